#pragma once
#include <QString>

// The options that hand a whole file to the synthesizer, as shown in the command box and put
// after the synthesizer's path. Pitch and speed are written only when they differ from the
// start-up texts "50" and "175" in any character. A path that holds a space (or another
// separator of the command line) is put between double quotes so that it stays one argument.
QString fileSpeakOptions(const QString& voice, const QString& pitch, const QString& speed,
                         const QString& path);

// Whether `path` can stand on that command line as one argument. The command line has no way to
// write a double quote inside an argument, so a path holding one cannot.
bool fileSpeakable(const QString& path);
