/*
 * Writes SoundTags into a file already open as a descriptor, through a TagLib stream over it.
 * save() picks the tag by format: ID3v2 for MP3 and WAV, Vorbis comments for Ogg Vorbis, Opus and
 * FLAC. Each field is removed before it is set, so old values under the same name go and an empty
 * text clears them. writeSoundTags succeeds only when TagLib saved and the stream met no system
 * error.
 */
#include "platform/SoundTags.h"

#include "platform/FdStream.h"

#include <memory>
#include <taglib/chapterframe.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/opusfile.h>
#include <taglib/tableofcontentsframe.h>
#include <taglib/textidentificationframe.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>
#include <vector>

namespace {
TagLib::String tagText(const QString& text) {
    // Going through UTF-8 keeps characters beyond Latin-1, such as "ĉ".
    return TagLib::String(text.toStdString(), TagLib::String::UTF8);
}

// A text frame of the tag, left out when empty; frames the file had under that name go.
void setTextFrame(TagLib::ID3v2::Tag& tag, const char* id, const QString& text) {
    tag.removeFrames(id);
    if (text.isEmpty()) return;
    auto frame = std::make_unique<TagLib::ID3v2::TextIdentificationFrame>(TagLib::ByteVector(id),
                                                                          TagLib::String::UTF8);
    frame->setText(tagText(text));
    tag.addFrame(frame.release()); // the tag owns its frames
}

void setId3Tags(TagLib::ID3v2::Tag& tag, const SoundTags& tags) {
    setTextFrame(tag, "TIT2", tags.title);
    setTextFrame(tag, "TALB", tags.album);
    setTextFrame(tag, "TPE1", tags.artist);
    // Track 3 of 12 gives "3/12"; with no total, "3"; a track of 0 or less gives an empty text, so
    // TRCK is removed.
    const QString track = tags.track <= 0 ? QString()
                          : tags.tracks > 0
                              ? QStringLiteral("%1/%2").arg(tags.track).arg(tags.tracks)
                              : QString::number(tags.track);
    setTextFrame(tag, "TRCK", track);
}

// One CHAP frame a chapter, "chp1", "chp2"..., each titled by an embedded TIT2, listed in that
// order by one top-level table of contents titled by the album. A table of contents counts its
// entries in one byte: above 255 chapters the top level lists tables ("toc1", "toc2"...) of at
// most 255 chapters each, as the chapter addendum of ID3v2 allows (and deeper, should those be
// more than 255).
void setId3Chapters(TagLib::ID3v2::Tag& tag, const SoundTags& tags) {
    // Every old chapter and table of contents goes first, so a shorter chapter list leaves no
    // stale entries behind.
    tag.removeFrames("CHAP");
    tag.removeFrames("CTOC");
    if (tags.chapters.isEmpty()) return;
    const auto titleFrame = [](const QString& title) {
        auto frame = std::make_unique<TagLib::ID3v2::TextIdentificationFrame>(
            TagLib::ByteVector("TIT2"), TagLib::String::UTF8);
        frame->setText(tagText(title));
        return frame;
    };
    // No byte offsets: a player finds a chapter by its times.
    constexpr unsigned int noOffset = 0xFFFFFFFF;
    std::vector<TagLib::ByteVector> entries;
    for (qsizetype i = 0; i < tags.chapters.size(); ++i) {
        const SoundChapter& c = tags.chapters[i];
        // Ids count from 1: the chapter at index 0 is "chp1".
        const TagLib::ByteVector id(QByteArray("chp" + QByteArray::number(i + 1)).constData());
        auto chapter = std::make_unique<TagLib::ID3v2::ChapterFrame>(
            id, static_cast<unsigned int>(c.startMs), static_cast<unsigned int>(c.endMs), noOffset,
            noOffset);
        // An untitled chapter gets no embedded TIT2.
        if (!c.title.isEmpty()) chapter->addEmbeddedFrame(titleFrame(c.title).release());
        tag.addFrame(chapter.release()); // the tag owns its frames
        entries.push_back(id);
    }
    constexpr std::size_t maxEntries = 255;
    int tables = 0;
    // With 600 chapters, one pass makes toc1 (255), toc2 (255) and toc3 (90), and the top level
    // lists those three. `tables` keeps counting across passes, so table ids never repeat between
    // levels.
    while (entries.size() > maxEntries) {
        std::vector<TagLib::ByteVector> grouped;
        for (std::size_t from = 0; from < entries.size(); from += maxEntries) {
            const TagLib::ByteVector id(
                QByteArray("toc" + QByteArray::number(++tables)).constData());
            auto toc = std::make_unique<TagLib::ID3v2::TableOfContentsFrame>(id);
            toc->setIsOrdered(true);
            for (std::size_t i = from; i < std::min(entries.size(), from + maxEntries); ++i)
                toc->addChildElement(entries[i]);
            tag.addFrame(toc.release());
            grouped.push_back(id);
        }
        entries = std::move(grouped);
    }
    // The top level's id "toc" differs from every numbered table's.
    auto toc = std::make_unique<TagLib::ID3v2::TableOfContentsFrame>(TagLib::ByteVector("toc"));
    toc->setIsTopLevel(true);
    toc->setIsOrdered(true);
    if (!tags.album.isEmpty()) toc->addEmbeddedFrame(titleFrame(tags.album).release());
    for (const TagLib::ByteVector& id : entries)
        toc->addChildElement(id);
    tag.addFrame(toc.release());
}

void setXiphField(TagLib::Ogg::XiphComment& comment, const char* key, const QString& text) {
    comment.removeFields(key);
    if (!text.isEmpty()) comment.addField(key, tagText(text));
}

void setXiphTags(TagLib::Ogg::XiphComment& comment, const SoundTags& tags) {
    setXiphField(comment, "TITLE", tags.title);
    setXiphField(comment, "ALBUM", tags.album);
    setXiphField(comment, "ARTIST", tags.artist);
    // TRACKTOTAL is written only alongside a track number; without one both fields are cleared.
    setXiphField(comment, "TRACKNUMBER", tags.track > 0 ? QString::number(tags.track) : QString());
    setXiphField(comment, "TRACKTOTAL",
                 tags.track > 0 && tags.tracks > 0 ? QString::number(tags.tracks) : QString());
    for (qsizetype i = 0; i < tags.chapters.size(); ++i) {
        // Index 0 gives "CHAPTER001"; padding never truncates, so index 999 gives "CHAPTER1000".
        const QByteArray key = "CHAPTER" + QByteArray::number(i + 1).rightJustified(3, '0');
        setXiphField(comment, key.constData(), chapterCommentTime(tags.chapters[i].startMs));
        // An empty title removes that chapter's NAME field.
        setXiphField(comment, (key + "NAME").constData(), tags.chapters[i].title);
    }
}

template <class File> bool saveXiph(TagLib::IOStream* stream, const SoundTags& tags) {
    // The false argument skips reading audio properties; only tags are needed.
    File file(stream, false);
    // A file with no Xiph comment to edit fails here, before anything is written.
    if (!file.isValid() || !file.tag()) return false;
    setXiphTags(*file.tag(), tags);
    return file.save();
}

bool save(TagLib::IOStream* stream, SoundFormat format, const SoundTags& tags) {
    switch (format) {
    case SoundFormat::Mp3: {
        TagLib::MPEG::File file(stream, TagLib::ID3v2::FrameFactory::instance(), false);
        if (!file.isValid()) return false;
        // Creates an ID3v2 tag when the file has none.
        TagLib::ID3v2::Tag& tag = *file.ID3v2Tag(true);
        setId3Tags(tag, tags);
        setId3Chapters(tag, tags);
        // Saves only the ID3v2.4 tag and strips the other tag kinds the file may carry.
        return file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers, TagLib::ID3v2::v4,
                         TagLib::File::DoNotDuplicate);
    }
    case SoundFormat::OggVorbis:
        return saveXiph<TagLib::Ogg::Vorbis::File>(stream, tags);
    case SoundFormat::Opus:
        return saveXiph<TagLib::Ogg::Opus::File>(stream, tags);
    case SoundFormat::Flac: {
        TagLib::FLAC::File file(stream, TagLib::ID3v2::FrameFactory::instance(), false);
        if (!file.isValid()) return false;
        // Creates the Vorbis comment when the FLAC file has none.
        setXiphTags(*file.xiphComment(true), tags);
        return file.save();
    }
    case SoundFormat::Wav: {
        // Only the ID3v2 chunk: a RIFF INFO list holds Latin-1 alone, and would lose "ĉ".
        TagLib::RIFF::WAV::File file(stream, false);
        if (!file.isValid()) return false;
        // WAV gets the text frames only, never chapters.
        setId3Tags(*file.ID3v2Tag(), tags);
        return file.save(TagLib::RIFF::WAV::File::ID3v2, TagLib::File::StripOthers,
                         TagLib::ID3v2::v4);
    }
    }
    // Reached only for a format value the switch does not list.
    return false;
}
} // namespace

bool writeSoundTags(int fd, SoundFormat format, const SoundTags& tags, int* systemError) {
    FdStream stream(fd, QByteArrayLiteral("sound"));
    const bool saved = save(&stream, format, tags);
    // `systemError` may be null; when given, it receives the stream's error whatever the outcome.
    if (systemError) *systemError = stream.error();
    return saved && stream.error() == 0;
}

QString chapterCommentTime(qint64 ms) {
    // 3723456 ms gives s = 3723: "01:02:03.456". The widths are minimums, so 100 hours gives
    // "100:00:00.000" rather than wrapping.
    const qint64 s = ms / 1000;
    return QStringLiteral("%1:%2:%3.%4")
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'))
        .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}
