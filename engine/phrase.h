#pragma once
#include <QString>
#include <QStringList>
#include <optional>

class Dialogs;
class Fshellsub;

// `s` without leading and trailing space characters. Only the space counts: tabs and line breaks
// stay.
QString trimSpaces(QStringView s);

// A text prepared for the Esperanto voice: a caret after c, g, h, i, s or u becomes "x" (the
// x-system), minus signs become the word "minuso" unless the text holds a "---" rule, and double
// quotes become spaces.
QString espPrep(const QString& s);

// One phrase command line after the synthesizer's path, in two parts.
struct PhraseLine {
    QString options; // voice, pitch and speed
    QString body;    // the text spoken, holding no double quote and not beginning with "-"

    // What the command box shows: the options, then the body between double quotes.
    QString optionPart() const { return options + QStringLiteral(" \"") + body + u'"'; }
};

// The command line for speaking `text` in the voice specification `voice`, or nullopt when the
// piece has nothing worth speaking (empty, spaces, one line break, quotes, one control
// character). The window's pitch is left out while `asideMode` is 1 (the voice then carries its
// own), and the speed while it is still the start-up text "175".
std::optional<PhraseLine> phraseLine(const QString& text, const QString& voice, int asideMode,
                                     const QString& pitchValue, const QString& speedValue);

// A body longer than this (in UTF-8 bytes) is handed to the synthesizer on its standard input:
// the system refuses a single argument beyond 128 KiB.
inline constexpr qsizetype maxBodyArgumentBytes = 100000;

// Whether the system accepts `args` for a new process: no argument beyond 128 KiB, and all of
// them, with the environment, within the system's overall limit.
bool argumentsFit(const QStringList& args);

// Enter in the command box: runs the synthesizer with the box's text exactly as typed, with the
// focus on the main text box before and after. Arguments the system cannot take are reported
// instead of run.
void runCommandBox(Fshellsub& shell, Dialogs& dialogs);
