// A full disk, on a real small file system (a tmpfs of this test's own, mounted in a mount
// namespace of its own): every format's save fails with "not enough space on …" wherever the
// space runs out (the sound, the encoder's last blocks, the tags), and leaves no file, partial or
// hidden; velko-export says so and exits 1, in one file and split into chapters alike. And a
// read-only state or settings folder: the places and the settings tell it once.
#include "CoreSupport.h"
#include "Needs.h"
#include "platform/SoundFileWriter.h"
#include "platform/SoundFormat.h"
#include "reader/PlaceStore.h"
#include "reader/SavedSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>

using namespace Qt::StringLiterals;

namespace {
// The small file system: 64 KiB, mounted over an empty folder for the whole test program.
class FullDisk : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new QTemporaryDir;
        // Mounts made here are seen by this process and its children alone.
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("velko-full", QFile::encodeName(folder_->path()).constData(), "tmpfs",
                    MS_NOSUID | MS_NODEV, "size=64k,mode=0700") != 0)
            why_ = QString::fromLocal8Bit(std::strerror(errno));
    }
    static void TearDownTestSuite() {
        if (why_.isEmpty()) ::umount2(QFile::encodeName(folder_->path()).constData(), MNT_DETACH);
        delete folder_;
    }
    void SetUp() override {
        // Under ./test.sh the file system must be there: a skip would hide the fault.
        VELKO_NEEDS(why_.isEmpty(),
                    "a small file system (mounting needs root): " + why_.toStdString());
        fake::reset();
        emptyFolder();
    }
    void TearDown() override { fake::reset(); }

    static QString at(const QString& name) { return folder_->filePath(name); }
    static QStringList files(const QString& dir = folder_->path()) {
        return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot,
                                   QDir::Name);
    }
    // What of the file system is in use, in bytes: back to nothing once a failed save is gone.
    static qint64 used() {
        struct statvfs s {};
        ::statvfs(QFile::encodeName(folder_->path()).constData(), &s);
        return qint64(s.f_blocks - s.f_bfree) * qint64(s.f_frsize);
    }
    static void emptyFolder() {
        for (const QString& name : files())
            QDir(at(name)).exists() ? void(QDir(at(name)).removeRecursively())
                                    : void(QFile::remove(at(name)));
    }
    static QString noSpace(const QString& path) {
        return path + QStringLiteral(": not enough space on ") + folder_->path();
    }

    static inline QTemporaryDir* folder_ = nullptr;
    static inline QString why_;
};

// Noise, which no encoder makes much smaller.
std::vector<qint16> noise(int seconds) {
    std::vector<qint16> s(size_t(22050 * seconds));
    QRandomGenerator random(7);
    for (qint16& v : s)
        v = qint16(int(random.bounded(20000)) - 10000);
    return s;
}
} // namespace

TEST_F(FullDisk, EveryFormatFailsWithNotEnoughSpaceAndLeavesNothing) {
    const std::vector<qint16> sound = noise(1);
    for (const char* name : {"a.wav", "a.flac", "a.ogg", "a.opus", "a.mp3"}) {
        SCOPED_TRACE(name);
        for (bool unnamed : {true, false}) {
            SCOPED_TRACE(unnamed ? "without a name" : "a part file");
            const QString path = at(QString::fromUtf8(name));
            SoundFileWriter writer(unnamed);
            QString error;
            ASSERT_TRUE(writer.create(path, &error)) << error.toStdString();
            bool ok = writer.begin(22050, 1, &error);
            // A minute of sound at most: far more than the file system holds in every format.
            for (int second = 0; ok && second < 60; ++second)
                ok = writer.write(sound, &error);
            if (ok) ok = writer.commit(&error);
            EXPECT_FALSE(ok);
            EXPECT_EQ(error, noSpace(path));
            EXPECT_EQ(files(), QStringList());
            EXPECT_EQ(used(), 0);
        }
    }
}

// The sound fits; the tags written into it at the end do not: the disk is filled as they are
// asked for.
TEST_F(FullDisk, TagsThatDoNotFitFailTheSave) {
    for (const char* name : {"a.wav", "a.flac", "a.ogg", "a.opus", "a.mp3"}) {
        SCOPED_TRACE(name);
        const QString path = at(QString::fromUtf8(name));
        SoundTags tags;
        tags.title = QStringLiteral("Libro");
        for (int i = 0; i < 400; ++i)
            tags.chapters.append({QStringLiteral("\u0108apitro %1").arg(i), i * 10, i * 10 + 10});
        SoundFileWriter writer;
        QString error;
        ASSERT_TRUE(writer.create(path, &error)) << error.toStdString();
        writer.setTagSource([&] {
            // A WAV file of this length fills its last page of the file system (WAV keeps no
            // chapters, and its short tag would fit in what is left of a page).
            if (path.endsWith(QStringLiteral(".wav"))) {
                EXPECT_EQ(QFileInfo(writer.temporaryPath()).size() % 4096, 0);
            }
            QFile filler(at(QStringLiteral("filler")));
            EXPECT_TRUE(filler.open(QIODevice::WriteOnly));
            const QByteArray block(4096, 'x');
            while (filler.write(block) == block.size() && filler.flush()) {
            }
            return tags;
        });
        ASSERT_TRUE(writer.begin(22050, 1, &error)) << error.toStdString();
        // 44 bytes of WAV header and 6122 samples: three pages.
        const std::vector<qint16> sound = noise(1);
        ASSERT_TRUE(writer.write(std::span(sound).first(6122), &error)) << error.toStdString();
        EXPECT_FALSE(writer.commit(&error));
        EXPECT_EQ(error, noSpace(path));
        EXPECT_EQ(files(), QStringList{QStringLiteral("filler")});
        QFile::remove(at(QStringLiteral("filler")));
        EXPECT_EQ(used(), 0);
    }
}

TEST_F(FullDisk, VelkoExportSaysSoAndExitsOne) {
    // The stand-in synthesizer's sound for a text far larger than the file system.
    qputenv("FAKE_ESPEAK_SAMPLES", "200");
    QTemporaryDir inputs;
    const QString text = inputs.filePath(QStringLiteral("longa.txt"));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("Jen frazo, kiu ripetiĝas. ").repeated(200));
    }
    for (const char* name : {"x.mp3", "x.wav", "x.ogg"}) {
        SCOPED_TRACE(name);
        const QString out = at(QString::fromUtf8(name));
        const ProgramRun run = runProgram(QStringLiteral(VELKO_EXPORT_FAKE_PATH), {text, out});
        EXPECT_EQ(run.code, 1);
        EXPECT_EQ(run.err, QStringLiteral("velko-export: ") + noSpace(out) + u'\n');
        EXPECT_EQ(files(), QStringList());
    }

    // Split: each chapter (a part of the text) goes to a file of its own until the space ends;
    // the one being written then is not kept, and none is left empty.
    const ProgramRun run =
        runProgram(QStringLiteral(VELKO_EXPORT_FAKE_PATH),
                   {text, at(QStringLiteral("parts")), QStringLiteral("--split"),
                    QStringLiteral("chapters"), QStringLiteral("--format"), QStringLiteral("wav")});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.startsWith(QStringLiteral("velko-export: ") + at(QStringLiteral("parts/"))))
        << run.err.toStdString();
    EXPECT_TRUE(run.err.endsWith(QStringLiteral(": not enough space on ") +
                                 at(QStringLiteral("parts")) + u'\n'))
        << run.err.toStdString();
    for (const QString& name : files(at(QStringLiteral("parts")))) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(name.startsWith(u'.'));
        const SoundRead read = readSound(at(QStringLiteral("parts/") + name));
        EXPECT_TRUE(read.ok) << read.error.toStdString();
        EXPECT_GT(read.frames, 0);
    }
}

// A read-only file system holds the state and settings folders: each write fails, and the first
// failure alone is told, with the system's reason.
TEST_F(FullDisk, AReadOnlyFolderIsToldOnce) {
    ASSERT_TRUE(QDir().mkpath(at(QStringLiteral("velko"))));
    const QByteArray folder = QFile::encodeName(folder_->path());
    ASSERT_EQ(::mount(nullptr, folder.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
        << std::strerror(errno);
    QStringList told;
    {
        PlaceStore places(
            at(QStringLiteral("velko")), [] { return qint64(0); }, 0);
        QObject::connect(&places, &PlaceStore::cannotWrite,
                         [&](const QString& reason) { told.append(reason); });
        places.record({u"/a.txt"_s, 1, 1}, {});
        places.record({u"/b.txt"_s, 1, 1}, {});
        EXPECT_FALSE(places.writeNow());
        SavedSettings settings(at(QStringLiteral("velko/velko.conf")));
        QObject::connect(&settings, &SavedSettings::cannotWrite,
                         [&](const QString& reason) { told.append(reason); });
        settings.setPitch(60);
        settings.flush();
        settings.setSpeed(200);
        settings.flush();
    }
    ::mount(nullptr, folder.constData(), nullptr, MS_REMOUNT, nullptr);
    const QString readOnly = QString::fromLocal8Bit(std::strerror(EROFS));
    EXPECT_EQ(told, (QStringList{at(u"velko/places.json"_s) + u": "_s + readOnly,
                                 at(u"velko/velko.conf"_s) + u": "_s + readOnly}));
}
