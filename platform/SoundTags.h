#pragma once
#include "platform/SoundFormat.h"

#include <QList>
#include <QString>

// A chapter of a sound: its title, and where it begins and ends, in milliseconds from the start.
struct SoundChapter {
    QString title;
    qint64 startMs = 0;
    qint64 endMs = 0;
};

// What a sound file says about itself: its title, album and artist, its place in the album
// (track of tracks; 0 for none) and its chapters. Empty texts are left out of the file.
struct SoundTags {
    QString title;
    QString album;
    QString artist;
    int track = 0;
    int tracks = 0;
    QList<SoundChapter> chapters;
};

// Writes `tags` into the sound file open as `fd` (for reading and writing), of `format`, through
// TagLib: for MP3 an ID3v2.4
// tag (TIT2, TALB, TPE1, TRCK "n/N") with one chapter frame (CHAP, its title in an embedded TIT2)
// a chapter under one ordered table of contents (CTOC); for Ogg Vorbis, Opus and FLAC Vorbis
// comments (TITLE, ALBUM, ARTIST, TRACKNUMBER, TRACKTOTAL, and CHAPTER001=HH:MM:SS.mmm with
// CHAPTER001NAME for each chapter); for WAV an ID3v2 chunk without chapters, which WAV has no
// common way to hold. False when the file cannot be tagged, with the errno of the read or write
// that failed in `systemError` (0 when TagLib could not tag it). Every write is checked.
bool writeSoundTags(int fd, SoundFormat format, const SoundTags& tags, int* systemError);

// A time as a chapter comment writes it: "HH:MM:SS.mmm".
QString chapterCommentTime(qint64 ms);
