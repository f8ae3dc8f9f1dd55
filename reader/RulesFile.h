#pragma once
#include "reader/PronunciationRules.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The rules of a pronunciation file, and what was wrong with the lines left out.
struct RulesRead {
    QList<PronunciationRule> rules;
    QStringList problems; // one a damaged line: "Line 3: …", in the user's language
};

// A pronunciation file: UTF-8, one rule a line,
//   written<TAB>spoken[<TAB>kind[<TAB>case[<TAB>voice]]]
// where kind is "word" (the default), "anywhere" or "pattern", case "nocase" (the default) or
// "case", and voice a voice code or "*" (the default: every voice). An empty line, or one
// beginning with "#", is a comment; a line ending CR LF reads as one ending LF. A damaged line
// (too few or too many fields, an unknown kind or case, not UTF-8, a rule with a problem) is
// left out and told by its number; the rest is read.
RulesRead parseRules(const QByteArray& bytes);
// The rules as such a file, every field written out.
QByteArray formatRules(const QList<PronunciationRule>& rules);

// The file at `path`: nothing, with `error` set, when it cannot be read (a file that is not
// there is no error: it holds no rules).
RulesRead readRulesFile(const QString& path, QString* error = nullptr);
// Writes the file whole, beside the old one and renamed over it; false with `error` set when it
// could not be written, the old file left as it was.
bool writeRulesFile(const QString& path, const QList<PronunciationRule>& rules,
                    QString* error = nullptr);

// The rules file beside the settings file `settingsPath`: pronunciation.txt in its folder.
QString rulesFileBeside(const QString& settingsPath);
// The user's own rules: pronunciation.txt beside velko.conf.
QString userRulesFile();
