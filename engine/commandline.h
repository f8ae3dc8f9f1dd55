#pragma once
#include <QString>
#include <QStringList>

// Splits the tail of a command line into arguments the way a Windows command line is read:
// spaces, tabs and line breaks separate arguments outside double quotes; a double quote opens or
// closes a quoted stretch and is itself dropped; a quoted stretch may be empty and still makes an
// argument (so "" gives one empty argument). Backslashes have no special meaning.
QStringList splitArguments(QStringView tail);

// The arguments of a whole command line that begins with the synthesizer's path. The path is
// taken whole (it may hold spaces) and the rest is split by splitArguments.
QStringList commandArguments(const QString& command, const QString& enginePath);

// A voice specification from a text's markup with every synthesizer option that writes a file
// taken out (-w and its grouped forms, --phonout, --split, --compile...), together with the file
// name it names. Markup may choose voices and pass options such as a speed, but a text read
// aloud must never make the synthesizer overwrite the user's files. Returned unchanged when it
// holds no such option.
QString withoutFileWriting(const QString& voiceSpec);
