// The sound file writer: the format from the name, every format readable by libsndfile with its
// length, and a file that only takes its name once it is complete.
#include "CoreSupport.h"
#include "platform/SoundFileWriter.h"
#include "platform/SoundFormat.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// One second of a 440 Hz tone at 22050 Hz, as the synthesizer's samples would come.
std::vector<qint16> tone(int seconds = 1) {
    std::vector<qint16> s(size_t(22050 * seconds));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = qint16(8000 * std::sin(2 * M_PI * 440 * double(i) / 22050));
    return s;
}

QStringList filesIn(const QString& dir) {
    return QDir(dir).entryList(QDir::Files | QDir::Hidden);
}
} // namespace

TEST(SoundFormat, TheExtensionChoosesTheFormat) {
    struct Case {
        const char* path;
        std::optional<SoundFormat> format;
    } cases[] = {
        {"speech.wav", SoundFormat::Wav},
        {"/a/b/SPEECH.WAV", SoundFormat::Wav},
        {"x.flac", SoundFormat::Flac},
        {"x.ogg", SoundFormat::OggVorbis},
        {"x.Opus", SoundFormat::Opus},
        {"x.mp3", SoundFormat::Mp3},
        {"x.mp3.txt", std::nullopt},
        {"speech", std::nullopt},
        {"folder.wav/speech", std::nullopt},
        {".wav", SoundFormat::Wav},
        {"x.oga", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(soundFormatFor(QString::fromUtf8(c.path)), c.format) << c.path;
    EXPECT_EQ(soundFilePatterns(), QStringLiteral("*.wav *.flac *.ogg *.opus *.mp3"));
    // By name, as --format gives it, and back.
    EXPECT_EQ(soundFormatNamed(QStringLiteral("OGG")), SoundFormat::OggVorbis);
    EXPECT_EQ(soundFormatNamed(QStringLiteral(".mp3")), std::nullopt);
    EXPECT_EQ(soundFormatNamed(QStringLiteral("aiff")), std::nullopt);
    for (SoundFormat f : {SoundFormat::Wav, SoundFormat::Flac, SoundFormat::OggVorbis,
                          SoundFormat::Opus, SoundFormat::Mp3})
        EXPECT_EQ(soundFormatNamed(soundFormatExtension(f)), f);
    EXPECT_EQ(soundFormatNames(), QStringLiteral("wav, flac, ogg, opus, mp3"));
}

TEST(SoundFileWriter, EveryFormatOpensWithLibsndfileAndHasTheLengthWritten) {
    QTemporaryDir dir;
    struct Case {
        const char* name;
        int format; // libsndfile's major format of the file
        int rate;
    } cases[] = {
        {"a.wav", 0x010000, 22050},
        {"a.flac", 0x170000, 22050},
        {"a.ogg", 0x200000, 22050},
        // Opus takes no 22050 Hz: the sound is converted to 24000 Hz.
        {"a.opus", 0x200000, 24000},
        {"a.mp3", 0x230000, 22050},
    };
    const std::vector<qint16> samples = tone(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromUtf8(c.name));
        SoundFileWriter writer;
        QString error;
        ASSERT_TRUE(writer.create(path, &error)) << error.toStdString();
        ASSERT_TRUE(writer.begin(22050, 1, &error)) << error.toStdString();
        // In two parts, as pieces come.
        const std::span<const qint16> all(samples);
        ASSERT_TRUE(writer.write(all.first(10000), &error)) << error.toStdString();
        ASSERT_TRUE(writer.write(all.subspan(10000), &error)) << error.toStdString();
        ASSERT_TRUE(writer.commit(&error)) << error.toStdString();
        const SoundRead read = readSound(path);
        ASSERT_TRUE(read.ok) << read.error.toStdString();
        EXPECT_EQ(read.format & 0x0fff0000, c.format);
        EXPECT_EQ(read.rate, c.rate);
        EXPECT_EQ(read.channels, 1);
        EXPECT_NEAR(double(read.frames) / read.rate, 2.0, 0.03);
        // Only the file itself is left in the folder.
        EXPECT_TRUE(filesIn(dir.path()).contains(QString::fromUtf8(c.name)));
    }
    EXPECT_EQ(filesIn(dir.path()).size(), 5);
    // WAV keeps every sample as it came.
    const SoundRead wav = readSound(dir.filePath(QStringLiteral("a.wav")));
    EXPECT_TRUE(wav.samples == samples);
}

TEST(SoundFileWriter, NothingIsLeftAndAnOldFileIsUntouchedUntilTheSoundIsCommitted) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("speech.wav"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the old file");
    }
    ::chmod(QFile::encodeName(path).constData(), 0640);
    for (bool unnamed : {true, false}) {
        for (bool abortExplicitly : {true, false}) {
            SCOPED_TRACE(unnamed ? "without a name" : "a part file");
            SoundFileWriter writer(unnamed);
            QString error;
            ASSERT_TRUE(writer.create(path, &error));
            ASSERT_TRUE(writer.begin(22050, 1, &error));
            ASSERT_TRUE(writer.write(tone(), &error));
            // The sound goes to a file without a name in the target's folder meanwhile, or to a
            // hidden file beside the target.
            EXPECT_EQ(filesIn(dir.path()).size(), unnamed ? 1 : 2);
            struct stat folder {
            }, sound{};
            ASSERT_EQ(::stat(QFile::encodeName(dir.path()).constData(), &folder), 0);
            ASSERT_EQ(::stat(QFile::encodeName(writer.temporaryPath()).constData(), &sound), 0);
            EXPECT_EQ(sound.st_dev, folder.st_dev);
            EXPECT_EQ(sound.st_nlink, unnamed ? 0u : 1u);
            if (abortExplicitly) writer.abort();
        }
    }
    EXPECT_EQ(filesIn(dir.path()), QStringList{QStringLiteral("speech.wav")});
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("the old file"));
    old.close();

    // Committed, the new sound replaces the old file and keeps its permissions.
    SoundFileWriter writer;
    QString error;
    ASSERT_TRUE(writer.create(path, &error));
    ASSERT_TRUE(writer.begin(22050, 1, &error));
    ASSERT_TRUE(writer.write(tone(), &error));
    ASSERT_TRUE(writer.commit(&error)) << error.toStdString();
    EXPECT_EQ(readSound(path).frames, 22050);
    EXPECT_EQ(QFileInfo(path).permissions() & 0x7777, QFile::ReadOwner | QFile::WriteOwner |
                                                          QFile::ReadUser | QFile::WriteUser |
                                                          QFile::ReadGroup);
    EXPECT_EQ(filesIn(dir.path()), QStringList{QStringLiteral("speech.wav")});
}

TEST(SoundFileWriter, AFileThatCannotBeWrittenIsRefusedWithTheSystemsReason) {
    QTemporaryDir dir;
    QFile plain(dir.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("taken.wav")));
    struct Case {
        QString path;
        QStringList reasons; // what the message ends with; either of them
    } cases[] = {
        {dir.filePath(QStringLiteral("missing/speech.wav")), {": No such file or directory"}},
        {dir.filePath(QStringLiteral("plain/speech.wav")), {": Not a directory"}},
        {dir.filePath(QStringLiteral("taken.wav")), {": Is a directory"}},
        // Not writable even for the superuser.
        {QStringLiteral("/sys/speech.wav"), {": Permission denied", ": Read-only file system"}},
        {dir.filePath(QStringLiteral("speech.aiff")),
         {": the name must end in .wav, .flac, .ogg, .opus or .mp3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        SoundFileWriter writer;
        QString error;
        EXPECT_FALSE(writer.create(c.path, &error));
        EXPECT_TRUE(error.contains(c.path)) << error.toStdString();
        EXPECT_TRUE(std::any_of(c.reasons.begin(), c.reasons.end(), [&](const QString& r) {
            return error.endsWith(r);
        })) << error.toStdString();
    }
    EXPECT_EQ(filesIn(dir.path()), QStringList{QStringLiteral("plain")});
}

// A save ended by force leaves its part file (where the file system has no files without a
// name): the next save to that folder removes the parts whose writer is gone, and only those.
TEST(SoundFileWriter, PartsLeftBySavesEndedByForceGoAtTheNextSaveThere) {
    QTemporaryDir dir;
    const auto make = [&](const char* name) {
        QFile f(dir.filePath(QString::fromUtf8(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("sound");
    };
    make(".long.mp3.0badf00d.part"); // a writer killed
    make(".other.wav.12ab.part");    // an older writer's, killed
    make(".busy.mp3.00c0ffee.part"); // a writer still at work
    make(".notes.part");             // not a name of ours
    make("x.0badf00d.part");
    const int busy =
        ::open(QFile::encodeName(dir.filePath(QStringLiteral(".busy.mp3.00c0ffee.part"))),
               O_RDONLY | O_CLOEXEC);
    ASSERT_GE(busy, 0);
    ASSERT_EQ(::flock(busy, LOCK_EX), 0);
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("x.0badf00d.part")),
                            dir.filePath(QStringLiteral(".link.mp3.0badf00d.part"))));

    SoundFileWriter writer(false);
    QString error;
    ASSERT_TRUE(writer.create(dir.filePath(QStringLiteral("new.wav")), &error));
    ASSERT_TRUE(writer.begin(22050, 1, &error) && writer.write(tone(), &error));
    ASSERT_TRUE(writer.commit(&error)) << error.toStdString();
    ::close(busy);
    EXPECT_EQ(filesIn(dir.path()),
              (QStringList{".busy.mp3.00c0ffee.part", ".link.mp3.0badf00d.part", ".notes.part",
                           "new.wav", "x.0badf00d.part"}));
}
