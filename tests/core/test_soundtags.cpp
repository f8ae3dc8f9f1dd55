// Tags and chapter marks of the saved sound files, written through TagLib before the file takes
// its name, read back through TagLib, the sound unharmed.
#include "CoreSupport.h"
#include "TagsRead.h"
#include "platform/SoundFileWriter.h"
#include "platform/SoundTags.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>

namespace {
// Two seconds of a 440 Hz tone at 22050 Hz.
std::vector<qint16> tone() {
    std::vector<qint16> s(size_t(22050 * 2));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = qint16(8000 * std::sin(2 * M_PI * 440 * double(i) / 22050));
    return s;
}

// Read back as TITLE, ALBUM and ARTIST, then track 1 of 2. The two chapters are title, start and
// end in milliseconds: 0–750 and 750–2000, so the last one ends where the two-second tone ends.
const SoundTags bookTags{
    QStringLiteral("Ĉapitro unu"),
    QStringLiteral("La Libro"),
    QStringLiteral("L. L. Zamenhof"),
    1,
    2,
    {{QStringLiteral("Antaŭparolo"), 0, 750}, {QStringLiteral("Ĉapitro unu"), 750, 2000}}};

// Writes the tone to `path` with `tags`; the writer's error, empty when it committed.
QString writeTagged(const QString& path, SoundFileWriter::TagSource tags) {
    SoundFileWriter writer;
    QString error;
    if (!writer.create(path, &error)) return error;
    writer.setTagSource(std::move(tags));
    const std::vector<qint16> samples = tone();
    // The chain stops at the first failing step, and that step's error is the one returned.
    if (!writer.begin(22050, 1, &error) || !writer.write(samples, &error) || !writer.commit(&error))
        return error;
    return QString();
}
} // namespace

TEST(SoundTags, EveryFormatTakesTheTagsAndKeepsItsSound) {
    QTemporaryDir dir;
    for (const char* name : {"a.wav", "a.flac", "a.ogg", "a.opus", "a.mp3"}) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(QString::fromUtf8(name));
        ASSERT_EQ(writeTagged(path, [] { return bookTags; }), QString());
        const TagsRead tags = readTags(path);
        ASSERT_TRUE(tags.ok);
        EXPECT_EQ(tags.field("TITLE"), QStringLiteral("Ĉapitro unu"));
        EXPECT_EQ(tags.field("ALBUM"), QStringLiteral("La Libro"));
        EXPECT_EQ(tags.field("ARTIST"), QStringLiteral("L. L. Zamenhof"));
        // ID3v2 writes the track as "n/N"; Vorbis comments have a field for each.
        const bool id3 = path.endsWith(u".mp3") || path.endsWith(u".wav");
        EXPECT_EQ(tags.field("TRACKNUMBER"), id3 ? QStringLiteral("1/2") : QStringLiteral("1"));
        // In the "1/2" form the total is part of TRACKNUMBER, so no separate TRACKTOTAL is
        // expected.
        EXPECT_EQ(tags.field("TRACKTOTAL"), id3 ? QString() : QStringLiteral("2"));
        const SoundRead sound = readSound(path);
        ASSERT_TRUE(sound.ok) << sound.error.toStdString();
        // Frames divided by rate gives seconds; within 0.05 of 2.0 shows the tags did not cut or
        // pad the sound.
        EXPECT_NEAR(double(sound.frames) / sound.rate, 2.0, 0.05);
    }
    // Hidden files are counted too, so exactly five files means no temporary file was left behind
    // by any of the commits.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 5);
}

TEST(SoundTags, Mp3HoldsChapterFramesUnderATableOfContents) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.mp3"));
    ASSERT_EQ(writeTagged(path, [] { return bookTags; }), QString());
    const TagsRead tags = readTags(path);
    // Each chapter keeps its title and both of its times, and the ids are numbered from chp1.
    ASSERT_EQ(tags.chapters.size(), 2);
    EXPECT_EQ(tags.chapters[0].id, QStringLiteral("chp1"));
    EXPECT_EQ(tags.chapters[0].title, QStringLiteral("Antaŭparolo"));
    EXPECT_EQ(tags.chapters[0].startMs, 0);
    EXPECT_EQ(tags.chapters[0].endMs, 750);
    EXPECT_EQ(tags.chapters[1].id, QStringLiteral("chp2"));
    EXPECT_EQ(tags.chapters[1].title, QStringLiteral("Ĉapitro unu"));
    EXPECT_EQ(tags.chapters[1].startMs, 750);
    EXPECT_EQ(tags.chapters[1].endMs, 2000);
    // The table of contents lists the chapter ids in chapter order.
    EXPECT_EQ(tags.contents, (QStringList{"chp1", "chp2"}));
}

TEST(SoundTags, XiphFormatsHoldChapterCommentsAndWavNone) {
    QTemporaryDir dir;
    for (const char* name : {"a.flac", "a.ogg", "a.opus", "a.wav"}) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(QString::fromUtf8(name));
        ASSERT_EQ(writeTagged(path, [] { return bookTags; }), QString());
        const TagsRead tags = readTags(path);
        ASSERT_TRUE(tags.ok);
        // WAV gets neither chapter comments nor chapter frames: no CHAPTER key at all.
        if (path.endsWith(u".wav")) {
            for (const QString& key : tags.fields.keys())
                EXPECT_FALSE(key.startsWith(u"CHAPTER")) << key.toStdString();
            EXPECT_TRUE(tags.chapters.isEmpty());
            continue;
        }
        // Keys are numbered from 001 with three digits and hold the start time only. CHAPTER003
        // being empty shows there is no entry past the last chapter.
        EXPECT_EQ(tags.field("CHAPTER001"), QStringLiteral("00:00:00.000"));
        EXPECT_EQ(tags.field("CHAPTER001NAME"), QStringLiteral("Antaŭparolo"));
        EXPECT_EQ(tags.field("CHAPTER002"), QStringLiteral("00:00:00.750"));
        EXPECT_EQ(tags.field("CHAPTER002NAME"), QStringLiteral("Ĉapitro unu"));
        EXPECT_EQ(tags.field("CHAPTER003"), QString());
    }
}

TEST(SoundTags, EmptyFieldsAreLeftOutAndNoTagSourceMeansNoTags) {
    QTemporaryDir dir;
    const QString tagged = dir.filePath(QStringLiteral("t.mp3"));
    ASSERT_EQ(writeTagged(tagged,
                          [] {
                              SoundTags tags;
                              tags.title = QStringLiteral("Nur titolo");
                              return tags;
                          }),
              QString());
    TagsRead tags = readTags(tagged);
    // Only the title was set, so the empty fields and the zero track are not written. No chapters
    // also means no table of contents.
    EXPECT_EQ(tags.fields.keys(), QStringList{"TITLE"});
    EXPECT_TRUE(tags.chapters.isEmpty());
    EXPECT_TRUE(tags.contents.isEmpty());
    const QString plain = dir.filePath(QStringLiteral("p.flac"));
    // A null tag source still writes the sound; it only leaves the file untagged.
    ASSERT_EQ(writeTagged(plain, nullptr), QString());
    tags = readTags(plain);
    EXPECT_FALSE(tags.fields.contains(QStringLiteral("TITLE")));
}

TEST(SoundTags, AFileWhoseTagsFailIsNotKeptAndTheOldOneStays) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.flac"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    // The sound under its temporary name is spoilt just before the tags go in: TagLib cannot
    // read it as FLAC.
    SoundFileWriter writer;
    QString error;
    ASSERT_TRUE(writer.create(path, &error));
    // The lambda holds the writer by reference to reach its temporary path. It overwrites that
    // file during commit, so the tags that follow cannot be written.
    writer.setTagSource([&writer] {
        QFile spoilt(writer.temporaryPath());
        if (spoilt.open(QIODevice::WriteOnly | QIODevice::Truncate)) spoilt.write("not flac");
        return bookTags;
    });
    const std::vector<qint16> samples = tone();
    ASSERT_TRUE(writer.begin(22050, 1, &error) && writer.write(samples, &error));
    EXPECT_FALSE(writer.commit(&error));
    // The error names the destination path, not the temporary one.
    EXPECT_EQ(error, path + QStringLiteral(": its tags could not be written"));
    // After the failure the temporary file is gone, and the old book.flac keeps its bytes "old".
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("book.flac")});
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old"));
}

// Hours are not capped at two digits. 3723004 ms = 3600000 + 120000 + 3000 + 4, which gives
// 01:02:03.004. 360000000 ms is 100 hours.
TEST(SoundTags, ChapterCommentTimesAreHoursMinutesSecondsAndMilliseconds) {
    struct Case {
        qint64 ms;
        const char* text;
    } cases[] = {
        {0, "00:00:00.000"},
        {750, "00:00:00.750"},
        {3723004, "01:02:03.004"},
        {360000000, "100:00:00.000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chapterCommentTime(c.ms), QString::fromUtf8(c.text)) << c.ms;
}

// A table of contents counts its entries in one byte: 600 chapters are three tables of at most
// 255 under the top level, which still leads to every chapter in order.
TEST(SoundTags, Mp3OfManyChaptersHasTablesOfAtMost255Entries) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.mp3"));
    SoundTags many = bookTags;
    many.chapters.clear();
    // Chapter i runs from 3i to 3i + 3 ms, so the 600th (i = 599) starts at 1797.
    for (int i = 0; i < 600; ++i)
        many.chapters.append({QStringLiteral("Ĉapitro %1").arg(i + 1), i * 3, i * 3 + 3});
    ASSERT_EQ(writeTagged(path, [&] { return many; }), QString());
    const TagsRead tags = readTags(path);
    ASSERT_EQ(tags.chapters.size(), 600);
    EXPECT_EQ(tags.chapters[599].title, QStringLiteral("Ĉapitro 600"));
    EXPECT_EQ(tags.chapters[599].startMs, 1797);
    EXPECT_LE(tags.contents.size(), 255);
    // 600 chapters need ceil(600 / 255) = 3 child tables, for example 255 + 255 + 90.
    EXPECT_EQ(tags.tables.size(), 3);
    for (const QStringList& children : tags.tables)
        EXPECT_LE(children.size(), 255);
    QStringList expected;
    for (int i = 1; i <= 600; ++i)
        expected.append(QStringLiteral("chp%1").arg(i));
    // Following the top-level table and then each child table must still give chp1 through chp600
    // in order.
    EXPECT_EQ(tags.chapterOrder(), expected);
}
