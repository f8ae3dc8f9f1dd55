// The export's pipeline with the stand-in synthesizer, whose sound spells the text it was given:
// pieces written in their order whatever order their processes end in, a bounded number of
// processes and of pieces held, and every way an export can end.
#include "CoreSupport.h"
#include "engine/SpeechExport.h"
#include "platform/SoundSink.h"

#include <QFile>
#include <QMap>
#include <QSet>

namespace {
// A piece as the phrase preparation makes it: the voice, then the text last.
SynthCommand piece(const QString& text) {
    SynthCommand c = commandOf({QStringLiteral("-v"), QStringLiteral("en"), text});
    c.endsWithText = true;
    return c;
}

class ExportTest : public ::testing::Test {
protected:
    void SetUp() override { fake::reset(); }
    void TearDown() override { fake::reset(); }

    // An export of these texts, one piece each, handed out as asked for.
    void makeExport(const QStringList& texts, int jobs, const QString& engine = fake::path()) {
        texts_ = texts;
        exporter = std::make_unique<SpeechExport>(
            engine,
            [this]() -> std::optional<ExportPiece> {
                if (asked >= texts_.size()) return std::nullopt;
                ++asked;
                return ExportPiece{piece(texts_[asked - 1]), asked};
            },
            sink, jobs);
        QObject::connect(exporter.get(), &SpeechExport::finished,
                         [this](SpeechExport::Outcome o, const QString& e) {
                             outcomes.append(o);
                             error = e;
                         });
        QObject::connect(exporter.get(), &SpeechExport::progress,
                         [this](qsizetype end) { progress.append(end); });
    }
    bool finish() {
        return serveEventsUntil([this] { return !outcomes.isEmpty(); });
    }

    MemorySink sink;
    std::unique_ptr<SpeechExport> exporter;
    QStringList texts_;
    qsizetype asked = 0;
    QList<SpeechExport::Outcome> outcomes;
    QString error;
    QList<qsizetype> progress;
};
} // namespace

TEST(ExportLaunch, APiecesOwnArgumentsWithItsSoundOnStandardOutput) {
    const Launch launch = exportLaunch(piece(QStringLiteral("Hi.")));
    EXPECT_EQ(launch.args, (QStringList{"--stdout", "--phonout=/dev/null", "-v", "en", "Hi."}));
    EXPECT_FALSE(launch.input.has_value());
}

TEST_F(ExportTest, PiecesAreWrittenInTheirOrderWhateverOrderTheyEndIn) {
    fake::hold(true);
    const QStringList texts = {"p0.", "p1.", "p2.", "p3.", "p4.", "p5."};
    makeExport(texts, 2);
    // Which pieces had been released when each piece's process started.
    QSet<QString> released;
    QMap<QString, QSet<QString>> releasedAtStart;
    QObject::connect(exporter.get(), &SpeechExport::pieceStarted,
                     [&](const Launch& l) { releasedAtStart[launchText(l)] = released; });
    auto release = [&](const QString& t) {
        released.insert(t);
        fake::release(t);
    };
    exporter->start();
    ASSERT_TRUE(fake::waitForLog(2));
    release("p1.");
    ASSERT_TRUE(fake::waitForLog(3));
    release("p2.");
    ASSERT_TRUE(fake::waitForLog(4));
    release("p3.");
    release("p0.");
    ASSERT_TRUE(fake::waitForLog(6));
    release("p4.");
    release("p5.");
    ASSERT_TRUE(finish());

    EXPECT_EQ(outcomes, QList{SpeechExport::Outcome::Saved});
    EXPECT_TRUE(sink.committed);
    EXPECT_EQ(sink.aborts, 0);
    EXPECT_EQ(sink.sampleRate, 22050);
    EXPECT_EQ(fakeSpoken(sink.samples), QStringLiteral("p0.p1.p2.p3.p4.p5."));
    EXPECT_EQ(progress, (QList<qsizetype>{1, 2, 3, 4, 5, 6}));
    // Two processes at a time: the third starts only when one has ended.
    EXPECT_EQ(releasedAtStart["p2."], QSet<QString>{"p1."});
    EXPECT_EQ(releasedAtStart["p3."], (QSet<QString>{"p1.", "p2."}));
    // With p0 still speaking, four pieces (two processes and two more) are all that is
    // planned: p4 waits for p0 to be written although p1 to p3 have ended.
    EXPECT_TRUE(releasedAtStart["p4."].contains("p0.")) << "p4 started before p0 was written";
    EXPECT_EQ(asked, 6);
}

TEST_F(ExportTest, APieceWhoseTurnHasNotComeWaitsOnItsFullPipe) {
    fake::hold(true);
    // 40 KB of sound for each byte: the second piece makes 4 MB, twice what may be held.
    qputenv("FAKE_ESPEAK_SAMPLES", "20000");
    const QString big = QStringLiteral("b").repeated(100);
    makeExport({"a", big}, 2);
    exporter->start();
    ASSERT_TRUE(fake::waitForLog(2));
    fake::release(big);
    // The process is found waiting in a write to its standard output, its sound not taken.
    QList<qint64> pids;
    ASSERT_TRUE(serveEventsUntil([&] {
        pids = fake::pidsSpeaking(big);
        if (pids.isEmpty()) return false;
        QFile syscall(QStringLiteral("/proc/%1/syscall").arg(pids.first()));
        return syscall.open(QIODevice::ReadOnly) && syscall.readAll().startsWith("1 0x1 ");
    })) << "the second piece never waited on its pipe";
    fake::release(QStringLiteral("a"));
    ASSERT_TRUE(finish());
    EXPECT_EQ(outcomes, QList{SpeechExport::Outcome::Saved});
    EXPECT_EQ(sink.samples.size(), size_t(101 * 20000));
    EXPECT_EQ(fakeSpoken(sink.samples, 20000), QStringLiteral("a") + big);
}

TEST_F(ExportTest, ATextTooLongForAnArgumentGoesOnStandardInput) {
    const QString text = QStringLiteral("0123456789").repeated(10001);
    fake::setMode("stdin"); // the arguments logged as given, the input after them
    makeExport({text}, 1);
    exporter->start();
    ASSERT_TRUE(finish());
    EXPECT_EQ(outcomes, QList{SpeechExport::Outcome::Saved});
    ASSERT_EQ(fake::log().size(), 1);
    const QStringList args = fake::log().first();
    EXPECT_EQ(args, (QStringList{"--stdout", "--phonout=/dev/null", "-v", "en", "--stdin",
                                 "<stdin>" + text}))
        << args.size() << " arguments";
    EXPECT_EQ(fakeSpoken(sink.samples), text);
}

TEST_F(ExportTest, CancelEndsEveryProcessAndAbortsTheSink) {
    fake::hold(true);
    makeExport({"c0.", "c1.", "c2."}, 2);
    exporter->start();
    ASSERT_TRUE(fake::waitForLog(2));
    ASSERT_EQ(fake::pidsSpeaking("c0.").size(), 1);
    exporter->cancel();
    EXPECT_EQ(outcomes, QList{SpeechExport::Outcome::Cancelled});
    EXPECT_EQ(sink.aborts, 1);
    EXPECT_FALSE(sink.committed);
    // Both processes end without being released.
    EXPECT_TRUE(serveEventsUntil(
        [] { return fake::pidsSpeaking("c0.").isEmpty() && fake::pidsSpeaking("c1.").isEmpty(); }));
    EXPECT_TRUE(serveEventsUntil([] { return childProcesses().isEmpty(); }));
    // Nothing more happens: a second cancel and the end of the object add nothing.
    exporter->cancel();
    exporter.reset();
    EXPECT_EQ(outcomes.size(), 1);
    EXPECT_EQ(sink.aborts, 1);
    EXPECT_EQ(fake::log().size(), 2);
}

TEST_F(ExportTest, EveryFailureEndsTheExportWithItsReason) {
    struct Case {
        const char* what;
        const char* mode;
        QString engine;
        QStringList texts;
        QString failWrite;
        QString error;
    } cases[] = {
        {"the synthesizer crashes",
         "crash",
         fake::path(),
         {"x1."},
         {},
         "The synthesizer ended with signal 11 (Segmentation fault) while speaking \"x1.\"."},
        {"no synthesizer",
         "",
         "/nonexistent/espeak-ng",
         {"x1."},
         {},
         "No such file or directory /nonexistent/espeak-ng"},
        {"no piece at all", "", fake::path(), {}, {}, "Nothing in the text makes a sound."},
        {"a synthesizer that makes no sound",
         "",
         "/bin/true",
         {"x1.", "x2."},
         {},
         "Nothing in the text makes a sound."},
        {"the file cannot take the sound",
         "",
         fake::path(),
         {"x1."},
         "disk full: No space",
         "disk full: No space"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fake::setMode(c.mode);
        sink = MemorySink{};
        sink.failWrite = c.failWrite;
        outcomes.clear();
        asked = 0;
        makeExport(c.texts, 2, c.engine);
        exporter->start();
        ASSERT_TRUE(finish());
        EXPECT_EQ(outcomes, QList{SpeechExport::Outcome::Failed});
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(sink.aborts, 1);
        EXPECT_FALSE(sink.committed);
        exporter.reset();
    }
}
