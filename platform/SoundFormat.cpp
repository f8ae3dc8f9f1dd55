/*
 * Maps file names and extensions to SoundFormat through one table, and builds from that same table
 * the lists of extensions that messages and the save dialog show. The table's order is therefore
 * the order of those lists, and lookups ignore case by lowering the name first.
 */
#include "platform/SoundFormat.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

namespace {
struct Extension {
    const char* name;
    SoundFormat format;
};
// Each format appears exactly once, so a lookup by extension has one answer and
// soundFormatExtension finds every enum value here.
constexpr Extension extensions[] = {{"wav", SoundFormat::Wav},
                                    {"flac", SoundFormat::Flac},
                                    {"ogg", SoundFormat::OggVorbis},
                                    {"opus", SoundFormat::Opus},
                                    {"mp3", SoundFormat::Mp3}};
} // namespace

std::optional<SoundFormat> soundFormatFor(const QString& path) {
    // The extension of the file's own name: a dot in a folder's name says nothing.
    const QString name = QFileInfo(path).fileName();
    // Only the last dot counts: "talk.old.WAV" gives "WAV" and then Wav. A name without a dot
    // gives nullopt, and "talk." gives an empty extension, which matches no entry.
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0) return std::nullopt;
    return soundFormatNamed(name.mid(dot + 1));
}

std::optional<SoundFormat> soundFormatNamed(const QString& name) {
    const QString lower = name.toLower();
    for (const Extension& e : extensions)
        if (lower == QLatin1String(e.name)) return e.format;
    return std::nullopt;
}

QString soundFormatExtension(SoundFormat format) {
    for (const Extension& e : extensions)
        if (e.format == format) return QLatin1String(e.name);
    // Not reached for any of the five formats, since each is in the table.
    return {};
}

QString soundFormatNames() {
    QStringList names;
    for (const Extension& e : extensions)
        names.append(QLatin1String(e.name));
    return names.join(QStringLiteral(", "));
}

QString soundFilePatterns() {
    QStringList patterns;
    for (const Extension& e : extensions)
        patterns.append(QStringLiteral("*.") + QLatin1String(e.name));
    return patterns.join(u' ');
}

// The extensions in this message are written out by hand, not built from the table, so a new entry
// must be added here as well.
QString unknownFormatMessage(const QString& path) {
    return QCoreApplication::translate("SoundFormat",
                                       "Unknown sound format for %1: the name must end in .wav, "
                                       ".flac, .ogg, .opus or .mp3")
        .arg(path);
}
