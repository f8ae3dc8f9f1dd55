// Saving speech with the real espeak-ng: the file is the sound of the pieces spoken one by one,
// whether the library or the program speaks them, in every format, and a save that is cancelled
// or cannot be written leaves nothing behind.
#include "CoreSupport.h"
#include "Processes.h"
#include "reader/SpeechSave.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <csignal>
#include <unistd.h>

namespace {
// A fixed path: the tests skip when nothing is installed there.
const QString espeak = QStringLiteral("/usr/bin/espeak-ng");

// The samples espeak-ng writes with -w for one argument list.
std::vector<qint16> spokenAlone(const QStringList& args, const QString& dir) {
    // The same file in the given folder is overwritten on each call.
    const QString wav = dir + QStringLiteral("/alone.wav");
    QProcess p;
    p.start(espeak, QStringList{QStringLiteral("-w"), wav} + args);
    // Returns an empty vector when the program takes longer than 60 seconds or exits nonzero;
    // callers that need sound check for this with ASSERT_FALSE.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
    return readSound(wav).samples;
}

class RealExport : public ::testing::Test {
protected:
    void SetUp() override {
        VELKO_NEEDS(QFile::exists(espeak), "espeak-ng is not installed");
        ASSERT_TRUE(tmp.isValid());
    }

    // Saves `text` as `name` in the temporary folder; the outcome and the message.
    std::pair<SpeechExport::Outcome, QString> save(const QString& text, const QString& name,
                                                   const QString& voice = QStringLiteral("en")) {
        // Only the voice is set; everything else in Voicing keeps its default.
        Voicing voicing;
        voicing.voice = voice;
        SpeechSave saving(text, voicing, tmp.filePath(name), espeak);
        std::optional<std::pair<SpeechExport::Outcome, QString>> result;
        QObject::connect(&saving, &SpeechSave::finished,
                         [&](SpeechExport::Outcome o, const QString& e) {
                             result = {o, e};
                         });
        QString error;
        // A start that fails at once comes back as Failed with start's message, and finished is
        // not waited for.
        if (!saving.start(&error)) return {SpeechExport::Outcome::Failed, error};
        serveEventsUntil([&] { return result.has_value(); }, 120000);
        // If finished never comes within 120 seconds, the result is Failed with the message
        // "timeout".
        return result.value_or(std::pair{SpeechExport::Outcome::Failed, QStringLiteral("timeout")});
    }

    QTemporaryDir tmp;
};
} // namespace

// The saved file must be, sample for sample, the pieces' sounds joined in order, each made by
// running espeak-ng alone with -w on that piece's arguments. In the first case the parenthesised
// aside is the piece spoken with "-p 30" while the rest are at 50. In the second, the voice tags
// switch from eo to en and no pitch argument is given.
TEST_F(RealExport, TheFileIsItsPiecesSpokenOneByOneAsidesAtTheLowerPitch) {
    struct Case {
        const char* what;
        QString text;
        QList<QStringList> pieces;
        qsizetype aside; // the piece spoken at the lower pitch, -1 for none
    } cases[] = {
        {"an aside",
         QStringLiteral("Hello there. He said (very quietly) goodbye."),
         {{"-v", "en", "-p", "50", "Hello there."},
          {"-v", "en", "-p", "50", "He said"},
          {"-v", "en", "-p", "30", "very quietly)"},
          {"-v", "en", "-p", "50", "goodbye."}},
         2},
        {"voice tags",
         QStringLiteral("#VELKO#<<eo>>Bonan tagon, amiko. <<e=en>><<e>>Good day."),
         {{"-v", "eo", "Bonan tagon, amiko."}, {"-v", "en", "Good day."}},
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto [outcome, error] = save(c.text, QStringLiteral("marked.wav"));
        ASSERT_EQ(outcome, SpeechExport::Outcome::Saved) << error.toStdString();
        const SoundRead saved = readSound(tmp.filePath(QStringLiteral("marked.wav")));
        ASSERT_TRUE(saved.ok);
        EXPECT_EQ(saved.rate, 22050);

        // While the expected sound is built, the aside's start and length in it are noted, so the
        // same samples can be cut from the saved file.
        std::vector<qint16> expected;
        qsizetype asideStart = 0, asideLength = 0;
        for (qsizetype i = 0; i < c.pieces.size(); ++i) {
            const std::vector<qint16> alone = spokenAlone(c.pieces[i], tmp.path());
            ASSERT_FALSE(alone.empty()) << c.pieces[i].join(u' ').toStdString();
            if (i == c.aside) {
                asideStart = qsizetype(expected.size());
                asideLength = qsizetype(alone.size());
            }
            expected.insert(expected.end(), alone.begin(), alone.end());
        }
        // A loose length check within 5% first, so a large mismatch shows as sizes before the
        // exact comparison.
        EXPECT_NEAR(double(saved.samples.size()), double(expected.size()),
                    0.05 * double(expected.size()));
        // The synthesizer makes the same samples of the same arguments.
        EXPECT_TRUE(saved.samples == expected);
        if (c.aside < 0) continue;
        // The aside is the one at pitch 30: at the window's pitch it would sound otherwise.
        QStringList atWindowPitch = c.pieces[c.aside];
        // Index 3 is the value after "-p" in the aside's argument list, so this speaks the same
        // words at 50.
        atWindowPitch[3] = QStringLiteral("50");
        const std::vector<qint16> plain = spokenAlone(atWindowPitch, tmp.path());
        // The aside's samples in the saved file must differ from the same words at 50, which shows
        // that pitch 30 reached the file.
        const std::vector<qint16> aside(saved.samples.begin() + asideStart,
                                        saved.samples.begin() + asideStart + asideLength);
        EXPECT_FALSE(aside == plain);
    }
}

TEST_F(RealExport, TheLibrarySpeaksThePiecesItTakesAndTheProgramTheOthersTheSameSound) {
    // The expected sound is whatever spokenAlone returns for each list, an empty result included.
    const QList<QStringList> pieces = {
        {"-v", "en", "-p", "50", "Hello there."},
        {"-v", "en", "-x", "Good day."}, // not for the library: phonemes asked for
        {"-v", "qqq", "Nothing."},       // a voice the library declines: the program has none
        {"-v", "eo", "-p", "50", "Saluton, amiko."},
    };
    std::vector<qint16> expected;
    for (const QStringList& args : pieces) {
        const std::vector<qint16> alone = spokenAlone(args, tmp.path());
        expected.insert(expected.end(), alone.begin(), alone.end());
    }
    ASSERT_FALSE(expected.empty());
    const QStringList program = {"--stdout", "--phonout=/dev/null"};
    for (const auto synthesis :
         {SpeechExport::Synthesis::Library, SpeechExport::Synthesis::Processes}) {
        const bool library = synthesis == SpeechExport::Synthesis::Library;
        SCOPED_TRACE(library ? "library" : "processes");
        MemorySink sink;
        qsizetype next = 0;
        // Hands out one piece per call and then nullopt; the number given with each piece is next
        // after the increment, so it counts from 1. Two pieces are in progress at a time.
        SpeechExport exporter(
            espeak,
            [&]() -> std::optional<ExportPiece> {
                if (next == pieces.size()) return std::nullopt;
                SynthCommand c = commandOf(pieces[next++]);
                c.endsWithText = true;
                return ExportPiece{c, next};
            },
            sink, 2);
        // Chooses library or process synthesis before start.
        exporter.setSynthesis(synthesis);
        QList<QStringList> started;
        std::optional<SpeechExport::Outcome> outcome;
        QObject::connect(&exporter, &SpeechExport::pieceStarted,
                         [&](const Launch& launch) { started.append(launch.args); });
        QObject::connect(&exporter, &SpeechExport::finished,
                         [&](SpeechExport::Outcome o, const QString&) { outcome = o; });
        exporter.start();
        ASSERT_TRUE(serveEventsUntil([&] { return outcome.has_value(); }, 120000));
        EXPECT_EQ(*outcome, SpeechExport::Outcome::Saved);
        EXPECT_TRUE(sink.samples == expected)
            << sink.samples.size() << " samples, " << expected.size() << " expected";
        // Library: the pieces it takes are started with their own arguments, the others (the
        // declined one after the library's try) with the program's.
        QList<QStringList> expectedStarts;
        // With the library, each piece without -x is started with its own arguments, and the -x
        // and qqq pieces are also started with the program's arguments: five starts. With
        // processes, each piece starts once with the program's arguments: four starts.
        for (const QStringList& args : pieces) {
            if (library && !args.contains("-x")) expectedStarts.append(args);
            if (!library || args.contains("-x") || args.contains("qqq"))
                expectedStarts.append(program + args);
        }
        // Both lists are sorted, because the order in which pieces start is not what this test
        // checks.
        std::sort(started.begin(), started.end());
        std::sort(expectedStarts.begin(), expectedStarts.end());
        EXPECT_EQ(started, expectedStarts);
    }
}

// Every format's file must open with readSound at its rate, last more than 3 seconds, and last
// within 2% of the wav. The wav must stay first in the cases, since its length is the one taken as
// wavSeconds.
TEST_F(RealExport, EveryFormatOpensWithLibsndfileAndLastsAsLongAsTheWav) {
    const QString text =
        QStringLiteral("La suno brilas. Cxu vi vidas la gxardenon? Jes, mi vidas.");
    struct Case {
        const char* name;
        int rate;
    } cases[] = {
        {"s.wav", 22050}, {"s.flac", 22050}, {"s.ogg", 22050}, {"s.opus", 24000}, {"s.mp3", 22050}};
    double wavSeconds = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [outcome, error] = save(text, QString::fromUtf8(c.name), QStringLiteral("eo"));
        ASSERT_EQ(outcome, SpeechExport::Outcome::Saved) << error.toStdString();
        const SoundRead read = readSound(tmp.filePath(QString::fromUtf8(c.name)));
        ASSERT_TRUE(read.ok) << read.error.toStdString();
        EXPECT_EQ(read.rate, c.rate);
        const double seconds = double(read.frames) / read.rate;
        if (wavSeconds == 0) wavSeconds = seconds;
        EXPECT_GT(seconds, 3.0);
        EXPECT_NEAR(seconds, wavSeconds, 0.02 * wavSeconds);
    }
    // Exactly five files are left: the outputs, with no temporary file.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden).size(), 5);
}

TEST_F(RealExport, ACancelledSaveLeavesNoFileAndTheOldOneUntouched) {
    const QString path = tmp.filePath(QStringLiteral("speech.mp3"));
    {
        // An existing file at the save's path, so the test can show that a cancel leaves it as it
        // was.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    Voicing voicing;
    voicing.voice = QStringLiteral("en");
    SpeechSave saving(QStringLiteral("This sentence is spoken again and again. ").repeated(200),
                      voicing, path, espeak);
    QList<SpeechExport::Outcome> outcomes;
    int progress = 0;
    QObject::connect(&saving, &SpeechSave::finished,
                     [&](SpeechExport::Outcome o, const QString&) { outcomes.append(o); });
    QObject::connect(&saving, &SpeechSave::progress, [&](int p) { progress = p; });
    QString error;
    ASSERT_TRUE(saving.start(&error)) << error.toStdString();
    // Once some of the sound is in the file, cancel.
    ASSERT_TRUE(serveEventsUntil([&] { return progress > 0; }));
    saving.cancel();
    // No events are served between cancel and this check, so finished with Cancelled must already
    // have been emitted inside cancel().
    EXPECT_EQ(outcomes, QList{SpeechExport::Outcome::Cancelled});
    // The cancel came before progress reached 1000.
    EXPECT_LT(progress, 1000);
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("speech.mp3")});
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old"));
    // The synthesizer processes end after the cancel, without the test ending them.
    EXPECT_TRUE(serveEventsUntil([] { return childProcesses().isEmpty(); }));
}

TEST_F(RealExport, AFolderThatCannotBeWrittenIsToldAndNothingIsMade) {
    // The save's target sits in folders that do not exist.
    const auto [outcome, error] = save(QStringLiteral("Hello."), QStringLiteral("no/such/x.wav"));
    EXPECT_EQ(outcome, SpeechExport::Outcome::Failed);
    // The error is the full path followed by the system's reason.
    EXPECT_EQ(error, tmp.filePath(QStringLiteral("no/such/x.wav")) +
                         QStringLiteral(": No such file or directory"));
    // Nothing was created in the temporary folder, not even a subfolder.
    EXPECT_TRUE(QDir(tmp.path())
                    .entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot)
                    .isEmpty());
    // Checked at once, without serving events: no synthesizer process was started.
    EXPECT_TRUE(childProcesses().isEmpty());
}
