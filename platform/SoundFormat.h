#pragma once
#include <QString>
#include <optional>

// The kinds of sound file the speech can be saved as, chosen by the file name's extension.
enum class SoundFormat { Wav, Flac, OggVorbis, Opus, Mp3 };

// The format an output file's name asks for, by its extension in any case (".wav", ".flac",
// ".ogg" for Ogg Vorbis, ".opus", ".mp3"); nullopt for any other name.
std::optional<SoundFormat> soundFormatFor(const QString& path);

// The format a name such as "mp3" or "OGG" stands for (an extension without its dot); nullopt for
// any other name.
std::optional<SoundFormat> soundFormatNamed(const QString& name);
// The format's extension without its dot: "wav", "flac", "ogg", "opus", "mp3".
QString soundFormatExtension(SoundFormat format);
// The formats' names as a list for a message: "wav, flac, ogg, opus, mp3".
QString soundFormatNames();

// The extensions, as the save dialog's filter and the messages list them: "*.wav *.flac ...".
QString soundFilePatterns();
// "Unknown sound format ...": what to tell a user whose file name has no known extension.
QString unknownFormatMessage(const QString& path);
