// Saving through the library when its helpers fail: a voice process, or the copy of it that
// speaks a piece, stopped or killed mid-save, and a voice program that cannot run. The save
// completes with the samples the program makes alone; and no helper reaches for a sound server.
#include "CoreSupport.h"
#include "Processes.h"
#include "SilentServer.h"
#include "engine/SpeechExport.h"
#include "engine/SynthWorkers.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <cstring>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {
const QString espeak = QStringLiteral("/usr/bin/espeak-ng");
const QStringList programArgs = {"--stdout", "--phonout=/dev/null"};

// One save of `pieces`, each spoken alone, through the library where it can.
struct Saving {
    explicit Saving(const QList<QStringList>& list, int jobs)
        : pieces(list), exporter(
                            espeak,
                            [this]() -> std::optional<ExportPiece> {
                                if (next == pieces.size()) return std::nullopt;
                                SynthCommand c = commandOf(pieces[next++]);
                                c.endsWithText = true;
                                return ExportPiece{c, next};
                            },
                            sink, jobs) {
        QObject::connect(&exporter, &SpeechExport::pieceStarted,
                         [this](const Launch& launch) { started.append(launch.args); });
        QObject::connect(&exporter, &SpeechExport::finished,
                         [this](SpeechExport::Outcome o, const QString& e) {
                             result = {o, e};
                         });
    }
    bool finish() {
        return serveEventsUntil([&] { return result.has_value(); }, 240000);
    }

    QList<QStringList> pieces;
    qsizetype next = 0;
    MemorySink sink;
    SpeechExport exporter;
    QList<QStringList> started;
    std::optional<std::pair<SpeechExport::Outcome, QString>> result;
};

class ExportRecovery : public ::testing::Test {
protected:
    void SetUp() override {
        if (!QFile::exists(espeak)) GTEST_SKIP() << "espeak-ng is not installed";
        ASSERT_TRUE(tmp.isValid());
    }
    // The samples espeak-ng writes with -w for each argument list, one after another.
    std::vector<qint16> spokenAlone(const QList<QStringList>& pieces) {
        std::vector<qint16> all;
        const QString wav = tmp.filePath(QStringLiteral("alone.wav"));
        for (const QStringList& args : pieces) {
            QProcess p;
            p.start(espeak, QStringList{QStringLiteral("-w"), wav} + args);
            if (!p.waitForFinished(120000) || p.exitCode() != 0) return {};
            const std::vector<qint16> s = readSound(wav).samples;
            all.insert(all.end(), s.begin(), s.end());
        }
        return all;
    }
    QTemporaryDir tmp;
};

// This process's voice processes: its children that run the voice program.
QList<qint64> voiceProcesses() {
    const QString program = QFileInfo(SynthWorkers::voiceProgram()).canonicalFilePath();
    QList<qint64> found;
    for (qint64 child : childrenOf(::getpid()))
        if (QFileInfo(QStringLiteral("/proc/%1/exe").arg(child)).canonicalFilePath() == program)
            found.append(child);
    return found;
}
} // namespace

TEST_F(ExportRecovery, AStoppedOrKilledHelperIsReplacedAndTheSaveHasTheSameSamples) {
    // A long first piece, so that its copy is caught speaking, then pieces that come after.
    const QList<QStringList> pieces = {
        {"-v", "en", QStringLiteral("This sentence is spoken again and again. ").repeated(60)},
        {"-v", "en", "The second piece."},
        {"-v", "en", "-p", "70", "The third piece, higher."},
        {"-v", "en", "The last piece."},
    };
    const std::vector<qint16> expected = spokenAlone(pieces);
    ASSERT_FALSE(expected.empty());
    struct Case {
        const char* what;
        int signal;
        bool copy; // the copy speaking the first piece, else the voice process
    } cases[] = {
        {"a voice process stopped", SIGSTOP, false},
        {"a copy stopped mid-piece", SIGSTOP, true},
        {"a voice process killed", SIGKILL, false},
        {"a copy killed mid-piece", SIGKILL, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Saving saving(pieces, 1);
        saving.exporter.setStallTime(5s);
        saving.exporter.start();
        // Once some of the first piece's sound is in, the helper is hit.
        qint64 target = 0;
        ASSERT_TRUE(serveEventsUntil([&] {
            if (saving.sink.samples.empty()) return false;
            for (qint64 voice : voiceProcesses()) {
                const QList<qint64> copies = childrenOf(voice);
                if (!c.copy)
                    target = voice;
                else if (!copies.isEmpty())
                    target = copies.first();
            }
            return target != 0;
        }));
        ASSERT_FALSE(saving.result.has_value()) << "the save ended before the helper was hit";
        ::kill(pid_t(target), c.signal);
        ASSERT_TRUE(saving.finish());
        EXPECT_EQ(saving.result->first, SpeechExport::Outcome::Saved)
            << saving.result->second.toStdString();
        EXPECT_TRUE(saving.sink.samples == expected)
            << saving.sink.samples.size() << " samples, " << expected.size() << " expected";
        // Nothing stopped is left behind.
        EXPECT_TRUE(serveEventsUntil([] { return childProcesses().isEmpty(); }));
    }
}

TEST_F(ExportRecovery, AVoiceProgramThatCannotRunIsToldAtStartAndTheProgramSpeaks) {
    // There, executable, and no program: its exec fails.
    const QString notAProgram = tmp.filePath(QStringLiteral("velko-voice"));
    {
        QFile f(notAProgram);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a program\n");
    }
    ASSERT_TRUE(
        QFile::setPermissions(notAProgram, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    SynthWorkers workers(notAProgram);
    EXPECT_EQ(workers.start(*synthRequestFor({"-v", "en", "Hello."})), -1);
    EXPECT_EQ(workers.error(), QStringLiteral("The voice program %1 cannot run: %2")
                                   .arg(notAProgram, QString::fromLocal8Bit(strerror(ENOEXEC))));

    const QList<QStringList> pieces = {{"-v", "en", "Hello there."},
                                       {"-v", "eo", "-p", "50", "Saluton, amiko."}};
    Saving saving(pieces, 2);
    saving.exporter.setVoiceProgram(notAProgram);
    saving.exporter.start();
    ASSERT_TRUE(saving.finish());
    EXPECT_EQ(saving.result->first, SpeechExport::Outcome::Saved)
        << saving.result->second.toStdString();
    EXPECT_TRUE(saving.sink.samples == spokenAlone(pieces));
    // Each piece went to the program at once, never first to a voice process that came short.
    EXPECT_EQ(saving.started,
              (QList<QStringList>{programArgs + pieces[0], programArgs + pieces[1]}));
}

TEST_F(ExportRecovery, NoHelperConnectsToTheSoundServerWhenTheSoundGoesToAFile) {
    SilentServer server(tmp.filePath(QStringLiteral("pulse")));
    ASSERT_TRUE(server.listening());
    const QByteArray old = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(tmp.filePath(QStringLiteral("pulse"))));

    // Through the library, and through the program (phonemes asked for: not the library's).
    const QList<QStringList> pieces = {{"-v", "en", "Hello there."},
                                       {"-v", "en", "-x", "Good day."}};
    Saving saving(pieces, 2);
    saving.exporter.setStallTime(60s);
    saving.exporter.start();
    const bool finished = saving.finish();
    if (old.isNull())
        qunsetenv("PULSE_SERVER");
    else
        qputenv("PULSE_SERVER", old);
    ASSERT_TRUE(finished);
    EXPECT_EQ(saving.result->first, SpeechExport::Outcome::Saved)
        << saving.result->second.toStdString();
    EXPECT_FALSE(server.connected()) << "a helper connected to the sound server";
    EXPECT_EQ(saving.started.size(), 2);
}
