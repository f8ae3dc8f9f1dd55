// velko-export run as a user runs it, with the real espeak-ng: what it writes, what it says and
// how it exits, for good and bad invocations.
#include "CoreSupport.h"
#include "Processes.h"
#include "SilentServer.h"
#include "engine/SynthWorkers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <csignal>
#include <unistd.h>

namespace {
using Outcome = ProgramRun;

// Runs a built program, the export program by default, with these arguments through runProgram.
// Outcome is ProgramRun, whose code, out and err fields the tests below compare.
Outcome runExport(const QStringList& args, const char* program = VELKO_EXPORT_PATH) {
    return runProgram(QString::fromUtf8(program), args);
}

// Each test gets a fresh temporary folder. It holds two files with the same text whose names
// differ only by the "_eo" ending, a file of blanks only, and an empty subfolder used as an input
// that is not a file.
class ExportProgram : public ::testing::Test {
protected:
    void SetUp() override {
        // Every test here runs the real synthesizer, so none can run when it is not installed.
        VELKO_NEEDS(QFile::exists(realEspeak), "espeak-ng is not installed");
        ASSERT_TRUE(tmp.isValid());
        // Both files hold the same bytes, so the file name alone is what can make a.wav and c.wav
        // differ below.
        write(QStringLiteral("story_eo.txt"), "Saluton, amiko. \xC4\x88u vi fartas bone?\n");
        write(QStringLiteral("story.txt"), "Saluton, amiko. \xC4\x88u vi fartas bone?\n");
        write(QStringLiteral("empty.txt"), "  \n\n");
        ASSERT_TRUE(QDir(tmp.path()).mkdir(QStringLiteral("folder")));
    }
    // An ASSERT inside a helper returns only from the helper, not from the test that called it.
    void write(const QString& name, const QByteArray& bytes) {
        QFile f(tmp.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QString at(const char* name) const { return tmp.filePath(QString::fromUtf8(name)); }
    // Lists plain files only, sorted by name. Hidden files are included, so a leftover temporary
    // ".name.*" file would show up in the listings the tests compare. Subfolders such as "folder"
    // are left out.
    QStringList files() const {
        return QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    QTemporaryDir tmp;
};
} // namespace

// Each run must exit 0 and write nothing to standard output or standard error, since standard
// error here is a pipe. Opus is the only format at 24000 Hz. More frames than the rate means more
// than one second of sound.
TEST_F(ExportProgram, GoodInvocationsWriteTheFileAndSayNothing) {
    struct Case {
        QStringList args;
        const char* file;
        int rate;
    } cases[] = {
        {{at("story_eo.txt"), at("a.wav")}, "a.wav", 22050},
        {{at("story.txt"), at("b.wav"), "--voice", "eo"}, "b.wav", 22050},
        {{at("story.txt"), at("c.wav")}, "c.wav", 22050},
        {{"--jobs=1", "--pitch", "70", "--speed", "220", at("story_eo.txt"), at("d.flac")},
         "d.flac",
         22050},
        {{at("story_eo.txt"), at("e.opus")}, "e.opus", 24000},
        {{at("story_eo.txt"), at("f.mp3")}, "f.mp3", 22050},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const Outcome o = runExport(c.args);
        EXPECT_EQ(o.code, 0);
        EXPECT_EQ(o.err, QString()) << "standard error is no terminal: no progress bar";
        EXPECT_EQ(o.out, QString());
        const SoundRead read = readSound(at(c.file));
        ASSERT_TRUE(read.ok) << read.error.toStdString();
        EXPECT_EQ(read.rate, c.rate);
        EXPECT_GT(read.frames, read.rate);
    }
    // The name asks for Esperanto as --voice does; without either, English speaks.
    EXPECT_TRUE(readSound(at("a.wav")).samples == readSound(at("b.wav")).samples);
    EXPECT_FALSE(readSound(at("a.wav")).samples == readSound(at("c.wav")).samples);
    // The exact listing proves that no temporary file was left beside the outputs.
    EXPECT_EQ(files(), (QStringList{"a.wav", "b.wav", "c.wav", "d.flac", "e.opus", "empty.txt",
                                    "f.mp3", "story.txt", "story_eo.txt"}));
}

// Help and version both exit 0 with their text on standard output only.
TEST_F(ExportProgram, HelpAndVersionGoToStandardOutput) {
    const Outcome help = runExport({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_TRUE(help.out.startsWith(QStringLiteral("Usage: velko-export INPUT OUTPUT ")));
    EXPECT_EQ(help.err, QString());
    const Outcome version = runExport({"--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out, QStringLiteral("velko-export 2.0\n"));
}

// File and system failures exit 1 with one line. Command-line mistakes exit 2 and add the "Try ...
// --help" line. For /sys either message is accepted, since the system may refuse the write for
// either reason. The last case runs a build of the program whose synthesizer path does not exist.
TEST_F(ExportProgram, BadInvocationsSayWhyInOneLineAndWriteNothing) {
    const QString tryHelp = QStringLiteral("Try 'velko-export --help'.\n");
    struct Case {
        QStringList args;
        int code;
        QStringList messages; // standard error, one of them
        const char* program = VELKO_EXPORT_PATH;
    } cases[] = {
        {{at("missing.txt"), at("x.wav")},
         1,
         {"velko-export: " + at("missing.txt") + ": No such file or directory\n"}},
        {{at("folder"), at("x.wav")}, 1, {"velko-export: " + at("folder") + ": Is a directory\n"}},
        {{at("story.txt"), at("x.aiff")},
         2,
         {"velko-export: Unknown sound format for " + at("x.aiff") +
          ": the name must end in .wav, .flac, .ogg, .opus or .mp3\n" + tryHelp}},
        {{at("story.txt"), at("nofolder/x.wav")},
         1,
         {"velko-export: " + at("nofolder/x.wav") + ": No such file or directory\n"}},
        {{at("story.txt"), "/sys/x.wav"},
         1,
         {"velko-export: /sys/x.wav: Permission denied\n",
          "velko-export: /sys/x.wav: Read-only file system\n"}},
        {{at("story.txt")},
         2,
         {"velko-export: an INPUT and an OUTPUT file are needed\n" + tryHelp}},
        {{at("story.txt"), at("x.wav"), "--speed", "fast"},
         2,
         {"velko-export: --speed takes a whole number from 100 to 250, not \"fast\"\n" + tryHelp}},
        {{at("story.txt"), at("x.wav")},
         1,
         {"velko-export: no synthesizer: No such file or directory /nonexistent/espeak-ng\n"},
         VELKO_EXPORT_NOSYNTH_PATH},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const Outcome o = runExport(c.args, c.program);
        EXPECT_EQ(o.code, c.code);
        EXPECT_TRUE(c.messages.contains(o.err)) << o.err.toStdString();
        EXPECT_EQ(o.out, QString());
    }
    // None of the bad invocations created anything, not even a temporary file.
    EXPECT_EQ(files(), (QStringList{"empty.txt", "story.txt", "story_eo.txt"}));
}

TEST_F(ExportProgram, AnInterruptedExportEndsItsSynthesizersAndLeavesNoFile) {
    write(QStringLiteral("long.txt"), QByteArray("Again and again this is spoken. ").repeated(400));
    // As a shell runs it in the foreground: the leader of a process group of its own, which a
    // Ctrl+C on the terminal signals as a whole.
    QProcess p;
    // Runs in the child before exec: setpgid(0, 0) makes it the leader of a new group, so the kill
    // below with a negative pid reaches it and every process of that group, and not the test
    // runner.
    p.setChildProcessModifier([] { ::setpgid(0, 0); });
    p.start(QStringLiteral(VELKO_EXPORT_PATH), {at("long.txt"), at("long.wav")});
    ASSERT_TRUE(p.waitForStarted());
    // Once the sound has begun to go into its temporary file, Ctrl+C.
    ASSERT_TRUE(serveEventsUntil([&] {
        const QStringList parts =
            QDir(tmp.path()).entryList({QStringLiteral(".long.wav.*")}, QDir::Files | QDir::Hidden);
        return !parts.isEmpty() && QFileInfo(tmp.filePath(parts.first())).size() > 0;
    }));
    // What speaks for it: through the library, its voice processes (VELKO's own, no
    // synthesizer program) and the copies they fork.
    QList<qint64> speaking;
    // Every direct child must run the voice program; each child and its own children are recorded
    // now, before the signal, so their end can be checked after it.
    for (qint64 child : childrenOf(p.processId())) {
        EXPECT_EQ(QFileInfo(QStringLiteral("/proc/%1/exe").arg(child)).canonicalFilePath(),
                  QFileInfo(SynthWorkers::voiceProgram()).canonicalFilePath());
        speaking += QList<qint64>{child} + childrenOf(child);
    }
    EXPECT_FALSE(speaking.isEmpty());
    ::kill(-pid_t(p.processId()), SIGINT);
    ASSERT_TRUE(p.waitForFinished(30000));
    // 130 is 128 plus SIGINT's number 2, the exit code shells use for a Ctrl+C.
    EXPECT_EQ(p.exitCode(), 130);
    EXPECT_EQ(QString::fromLocal8Bit(p.readAllStandardError()),
              QStringLiteral("velko-export: interrupted\n"));
    EXPECT_TRUE(serveEventsUntil(
        [&] { return std::all_of(speaking.begin(), speaking.end(), processEnded); }));
    // Neither long.wav nor its temporary file is left behind.
    EXPECT_EQ(files(), (QStringList{"empty.txt", "long.txt", "story.txt", "story_eo.txt"}));
}

TEST_F(ExportProgram, ABookSplitIntoChaptersLastsAsLongAsTheBookInOneFile) {
    write(QStringLiteral("libro.md"),
          "# Unua \xC4\x89"
          "apitro\n\nLa suno brilas. \xC4\x88u vi vidas la \xC4\x9D"
          "ardenon?\n\n"
          "# Dua \xC4\x89"
          "apitro\n\nJes, mi vidas \xC4\x9Din. \xC4\x9Ci estas tre bela.\n");
    // The same text and voice, once into a single file and once split, so their lengths can be
    // compared.
    const Outcome whole = runExport({at("libro.md"), at("libro.mp3"), "--voice", "eo"});
    ASSERT_EQ(whole.code, 0) << whole.err.toStdString();
    const Outcome split =
        runExport({at("libro.md"), at("libro"), "--voice", "eo", "--split", "chapters"});
    ASSERT_EQ(split.code, 0) << split.err.toStdString();
    const QStringList parts = QDir(at("libro")).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    // One file per heading, named by a two-digit number and the heading's text, with the extension
    // of the default Mp3 format.
    ASSERT_EQ(parts, (QStringList{QString::fromUtf8("01 Unua ĉapitro.mp3"),
                                  QString::fromUtf8("02 Dua ĉapitro.mp3")}));
    // Gives 0 for an unreadable file, so the checks below fail instead of dividing by a zero rate.
    const auto seconds = [](const QString& path) {
        const SoundRead read = readSound(path);
        return read.ok ? double(read.frames) / read.rate : 0.0;
    };
    const double one = seconds(at("libro.mp3"));
    const double first = seconds(QDir(at("libro")).filePath(parts[0]));
    const double second = seconds(QDir(at("libro")).filePath(parts[1]));
    EXPECT_GT(first, 1.5);
    EXPECT_GT(second, 1.5);
    // The same pieces in both: what differs is the encoder's frame at each file's end.
    EXPECT_NEAR(first + second, one, 0.1);
}

TEST_F(ExportProgram, NothingOfTheExportConnectsToASoundServer) {
    // A sound server that never answers held every voice process 30 seconds.
    const QString socket = tmp.filePath(QStringLiteral("pulse"));
    SilentServer server(socket);
    ASSERT_TRUE(server.listening());
    // Keeps any existing PULSE_SERVER value so it can be put back; the PulseAudio client library
    // reads this variable to find its server.
    const QByteArray old = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(socket));
    const Outcome o = runExport({at("story_eo.txt"), at("a.wav")});
    // Restored right after the run and before any check, unset if it was unset before, so later
    // tests see the environment as it was.
    if (old.isNull())
        qunsetenv("PULSE_SERVER");
    else
        qputenv("PULSE_SERVER", old);
    EXPECT_EQ(o.code, 0) << o.err.toStdString();
    // The run must succeed, and the listening socket must never have had a client.
    EXPECT_FALSE(server.connected()) << "something connected to the sound server";
}
