/*
 * Tests how a command line is split into arguments, how options that write files are taken out,
 * and how Fshellsub finds the engine and runs it. Each DriverTest starts with an empty log, no
 * speaking delay and no mode, then checks what the fake engine logged for each run, how long the
 * run took and how many waits are still counted.
 */
#include "engine/commandline.h"
#include "support.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {
QString exePath() {
    return fake::path();
}
} // namespace

TEST(SplitArguments, ReadsACommandLineAsWindowsDoes) {
    // Each tail is what follows the program name: quoted text keeps its line breaks, tabs,
    // backslashes and runs of spaces, an unclosed quote runs to the end, quotes inside a word join
    // it, and blank input gives no arguments.
    struct Case {
        const char* tail;
        QStringList args;
    } cases[] = {
        {"  -v en -p 50 \"Hello world.\"", {"-v", "en", "-p", "50", "Hello world."}},
        {" -v en \"\"", {"-v", "en", ""}},
        {" -v en \"a\r\nb\tc\\d   e\"", {"-v", "en", "a\r\nb\tc\\d   e"}},
        {" -v en -p  60 -s  200 \"x\"", {"-v", "en", "-p", "60", "-s", "200", "x"}},
        {" \"unbalanced", {"unbalanced"}},
        {" a\"b c\"d", {"ab cd"}},
        {"", {}},
        {" ", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(splitArguments(QString::fromUtf8(c.tail)), c.args) << c.tail;
}

TEST(SplitArguments, TakesTheEnginePathWhole) {
    const QString path = QStringLiteral("/opt/my synth/espeak-ng");
    // The engine path is matched as given, space and all, so only what follows it is split; a path
    // with only a space after it yields no arguments.
    EXPECT_EQ(commandArguments(path + QStringLiteral("  -v en \"x y\""), path),
              (QStringList{"-v", "en", "x y"}));
    EXPECT_EQ(commandArguments(path + u' ', path), QStringList());
}

class DriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        fake::clearLog();
        fake::setSpeakMs(0);
        fake::setMode("");
        shell = std::make_unique<Fshellsub>(dialogs);
    }
    ScriptedDialogs dialogs;
    std::unique_ptr<Fshellsub> shell;
    QTemporaryDir tmp;
};

TEST_F(DriverTest, FindsTheFirstLocation) {
    // The second location does not exist, but finding the first is enough and no message is shown.
    ASSERT_TRUE(shell->findEngine({exePath(), QStringLiteral("/nonexistent/espeak")}));
    EXPECT_EQ(shell->state.enginePath, exePath());
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_FALSE(dialogs.ended);
}

TEST_F(DriverTest, FallsBackToTheSecondLocation) {
    ASSERT_TRUE(shell->findEngine({QStringLiteral("/nonexistent/espeak-ng"), exePath()}));
    EXPECT_EQ(shell->state.enginePath, exePath());
}

TEST_F(DriverTest, WithNeitherLocationReportsTheSecondAndEnds) {
    EXPECT_FALSE(
        shell->findEngine({QStringLiteral("/nonexistent/a"), QStringLiteral("/nonexistent/b")}));
    // Only the last location tried is named, after the platform's text.
    EXPECT_EQ(dialogs.messages,
              QStringList{QStringLiteral("No such file or directory /nonexistent/b")});
    EXPECT_TRUE(dialogs.ended);
}

TEST_F(DriverTest, RunWaitPassesTheArgumentsAndServesEventsWhileWaiting) {
    ASSERT_TRUE(shell->findEngine({exePath()}));
    // With 300 ms of speech and a timer every 20 ms, at least five ticks show the wait kept the
    // event loop running; the 290 ms bound allows 10 ms short of the speaking time.
    fake::setSpeakMs(300);
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(20);
    QElapsedTimer clock;
    clock.start();
    shell->runWait(shell->state.enginePath + QStringLiteral("  -v en -p 50 \"Hello world.\""));
    EXPECT_GE(clock.elapsed(), 290);
    EXPECT_GE(ticks, 5); // the window's events kept being served
    EXPECT_EQ(fake::log(), (QList<QStringList>{{"-v", "en", "-p", "50", "Hello world."}}));
    EXPECT_EQ(shell->waitingCount(), 0);
}

TEST_F(DriverTest, AProcessThatEndsAtOnceEndsTheWait) {
    ASSERT_TRUE(shell->findEngine({exePath()}));
    shell->runWait(shell->state.enginePath + QStringLiteral(" \"x\""));
    EXPECT_EQ(fake::log().size(), 1);
    EXPECT_EQ(shell->waitingCount(), 0);
}

TEST_F(DriverTest, StopSpeakEndsTheWaitAtOnce) {
    ASSERT_TRUE(shell->findEngine({exePath()}));
    fake::setSpeakMs(20000);
    // The stop is scheduled only once the process has started, and 50 ms later, well inside the
    // 20-second speech; ending under 5 seconds shows the stop ended the wait, not the speech.
    QObject::connect(shell.get(), &Fshellsub::processStarted, shell.get(), [this] {
        QTimer::singleShot(50, shell.get(), [this] { shell->stopSpeak(); });
    });
    QElapsedTimer clock;
    clock.start();
    shell->runWait(shell->state.enginePath + QStringLiteral(" \"long\""));
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(shell->waitingCount(), 0);
}

TEST_F(DriverTest, StopSpeakWithNothingRunningDoesNothing) {
    ASSERT_TRUE(shell->findEngine({exePath()}));
    shell->stopSpeak();
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_TRUE(fake::log().isEmpty());
}

TEST_F(DriverTest, NestedWaitsEachEndWithTheirOwnProcess) {
    ASSERT_TRUE(shell->findEngine({exePath()}));
    QStringList order;
    bool nested = false;
    fake::setSpeakMs(200);
    QObject::connect(
        shell.get(), &Fshellsub::processStarted, shell.get(), [&](const QStringList& args) {
            // Only the first start, the outer one, schedules an inner run; without this the inner
            // run's own processStarted would nest once more.
            if (nested) return;
            nested = true;
            // A zero timer runs the inner runWait from inside the event loop the outer wait is
            // serving.
            QTimer::singleShot(0, shell.get(), [&] {
                // The outer one logs first only once it is running: a slow start (a sanitizer
                // build) would otherwise let the inner one log before it.
                EXPECT_TRUE(fake::waitForLog(1));
                // The inner 400 ms speech outlasts the outer 200 ms one, so the inner call returns
                // while the outer wait is still counted.
                fake::setSpeakMs(400);
                shell->runWait(shell->state.enginePath + QStringLiteral(" \"inner\""));
                order << QStringLiteral("inner returned, waiting %1").arg(shell->waitingCount());
            });
            Q_UNUSED(args);
        });
    shell->runWait(shell->state.enginePath + QStringLiteral(" \"outer\""));
    order << QStringLiteral("outer returned, waiting %1").arg(shell->waitingCount());
    // The inner wait outlives the outer process; the outer call returns only after it.
    EXPECT_EQ(order, (QStringList{"inner returned, waiting 1", "outer returned, waiting 0"}));
    EXPECT_EQ(fake::log(), (QList<QStringList>{{"outer"}, {"inner"}}));
}

TEST_F(DriverTest, AStartThatFailsIsReportedAndEndsTheProgram) {
    // A file that opens for reading but cannot be run.
    const QString notProgram = tmp.filePath(QStringLiteral("espeak-ng"));
    QFile f(notProgram);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    ASSERT_TRUE(shell->findEngine({notProgram}));
    shell->runWait(notProgram + QStringLiteral(" \"x\""));
    // The platform's text for the failure is shown alone, and the program is ended.
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("Permission denied")});
    EXPECT_TRUE(dialogs.ended);
    EXPECT_EQ(shell->waitingCount(), 0);
}

TEST_F(DriverTest, ASynthesizerThatCrashesSimplyEndsTheWait) {
    ASSERT_TRUE(shell->findEngine({exePath()}));
    // In crash mode the fake engine logs its arguments and then ends abnormally; that ends the
    // wait like any other end, with no message.
    fake::setMode("crash");
    shell->runWait(shell->state.enginePath + QStringLiteral(" \"x\""));
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_FALSE(dialogs.ended);
    EXPECT_EQ(fake::log().size(), 1);
}

TEST_F(DriverTest, AnEnginePathWithSpacesIsTakenWhole) {
    const QString dir = tmp.filePath(QStringLiteral("my synth"));
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString copy = dir + QStringLiteral("/espeak-ng");
    // The copy sits in a folder whose name holds a space, so the path must be taken whole when the
    // engine is started, not only when it is split.
    ASSERT_TRUE(QFile::copy(exePath(), copy));
    ASSERT_TRUE(shell->findEngine({copy}));
    shell->runWait(copy + QStringLiteral("  -v en \"two words\""));
    EXPECT_EQ(fake::log(), (QList<QStringList>{{"-v", "en", "two words"}}));
}

TEST_F(DriverTest, RunNoWaitReturnsAtOnceAndSpeaksInTheGivenVoice) {
    ASSERT_TRUE(shell->findEngine({exePath()}));
    fake::setSpeakMs(2000);
    QElapsedTimer clock;
    clock.start();
    // runNoWait takes the text and the voice rather than a command line; the 2-second speech
    // cannot have ended within the 1-second bound.
    EXPECT_TRUE(shell->runNoWait(QStringLiteral("Bye"), QStringLiteral("en")));
    EXPECT_LT(clock.elapsed(), 1000);
    // The call may return before the engine has written its log, so the log is awaited.
    ASSERT_TRUE(fake::waitForLog(1));
    EXPECT_EQ(fake::log(), (QList<QStringList>{{"-v", "en", "Bye"}}));
    // stopSpeak leaves a process started without waiting alone.
    EXPECT_EQ(shell->waitingCount(), 0);
}

TEST_F(DriverTest, StandardInputCanCarryTheText) {
    ASSERT_TRUE(shell->findEngine({exePath()}));
    fake::setMode("stdin");
    const QByteArray input = "spoken from standard input";
    // The input goes by pointer; in stdin mode the fake engine logs what it read, after a <stdin>
    // mark, in place of a text argument.
    shell->runWait(shell->state.enginePath + QStringLiteral(" -v en"), &input);
    EXPECT_EQ(fake::log(), (QList<QStringList>{{"-v", "en", "<stdin>spoken from standard input"}}));
}

TEST(WithoutFileWriting, TakesOutEveryOptionThatWritesAFile) {
    // Options that write files are taken out with their values, whether the value is joined
    // (-wout.wav), separate, or after =, and also when w is combined with another letter (-qw,
    // -xw); other options, quoted text, and a -p whose value is w all stay.
    struct Case {
        const char* spec;
        const char* kept;
    } cases[] = {
        {"en -s 120", "en -s 120"},
        {"eo -p 30", "eo -p 30"},
        {"en --ipa --punct", "en --ipa --punct"},
        {"en -pw", "en -pw"}, // -p takes "w" as its value
        {"en -w out.wav", "en"},
        {"en -wout.wav -s 120", "en -s 120"},
        {"en -qw out.wav", "en"},
        {"en -xw \"my thesis.odt\" -s 90", "en -s 90"},
        {"en --phonout=x.txt", "en"},
        {"en --phon x.txt -a 50", "en -a 50"},
        {"en --split=1 -w a.wav", "en"},
        {"en --compile=eo", "en"},
        {"en --co", "en"},
        {"en --compile-intonations -p 20", "en -p 20"},
        {"en -s 120 \"two words\" -w x", "en -s 120 \"two words\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(withoutFileWriting(QString::fromUtf8(c.spec)), QString::fromUtf8(c.kept))
            << c.spec;
}
