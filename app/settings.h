#pragma once
#include "engine/EngineState.h"

#include <QString>
#include <QStringList>

// The 35 languages of the language menu: what the menu shows, and the label the title shows.
// Both texts are kept exactly as the program has always shown them.
struct LanguageRow {
    const char* caption;
    const char* label;
};
inline constexpr int languageCount = 35;
extern const LanguageRow languageRows[languageCount];

// Stores the 35 labels and the empty end row, then cuts each voice code out of its label: the
// text between the first "(" and the next ")".
void fillLanguageTable(EngineState& state);

// A number as the program shows it: one space where a minus sign would stand ("60" -> " 60").
QString signPadded(qint64 value);

// The window title for the given settings.
QString composeTitle(const QString& voiceLabel, const QString& pitchValue,
                     const QString& speedValue);
