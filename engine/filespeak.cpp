/*
 * Builds the text after the synthesizer's path that makes it speak a file, adding pitch and speed
 * only when they differ from their start-up texts and quoting a path that holds a separator.
 */
#include "engine/filespeak.h"

QString fileSpeakOptions(const QString& voice, const QString& pitch, const QString& speed,
                         const QString& path) {
    QString options = QStringLiteral(" -v ") + voice;
    if (pitch != QStringLiteral("50")) options += QStringLiteral(" -p ") + pitch + u' ';
    if (speed != QStringLiteral("175")) options += QStringLiteral(" -s ") + speed;
    options += QStringLiteral(" -f ");
    const bool separated =
        path.contains(u' ') || path.contains(u'\t') || path.contains(u'\r') || path.contains(u'\n');
    if (separated)
        options += u'"' + path + u'"';
    else
        options += path;
    return options;
}

bool fileSpeakable(const QString& path) {
    return !path.contains(u'"');
}
