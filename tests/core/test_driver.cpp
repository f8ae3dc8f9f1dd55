#include "core_support.h"
#include "engine/SynthDriver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

namespace {
class DriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        fake::clearLog();
        fake::setSpeakMs(0);
        fake::setMode("");
        synth = std::make_unique<SynthDriver>(dialogs);
    }
    ScriptedDialogs dialogs;
    std::unique_ptr<SynthDriver> synth;
    QTemporaryDir tmp;
};
} // namespace

TEST_F(DriverTest, FindsTheFirstLocation) {
    ASSERT_TRUE(synth->findEngine({fake::path(), QStringLiteral("/nonexistent/espeak")}));
    EXPECT_EQ(synth->enginePath(), fake::path());
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_FALSE(dialogs.ended);
}

TEST_F(DriverTest, FallsBackToTheSecondLocation) {
    ASSERT_TRUE(synth->findEngine({QStringLiteral("/nonexistent/espeak-ng"), fake::path()}));
    EXPECT_EQ(synth->enginePath(), fake::path());
}

TEST_F(DriverTest, WithNeitherLocationReportsTheSecondAndEnds) {
    EXPECT_FALSE(
        synth->findEngine({QStringLiteral("/nonexistent/a"), QStringLiteral("/nonexistent/b")}));
    EXPECT_EQ(dialogs.messages,
              QStringList{QStringLiteral("No such file or directory /nonexistent/b")});
    EXPECT_TRUE(dialogs.ended);
}

TEST_F(DriverTest, RunWaitPassesTheArgumentsAndServesEventsWhileWaiting) {
    ASSERT_TRUE(synth->findEngine({fake::path()}));
    fake::setSpeakMs(300);
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(20);
    QElapsedTimer clock;
    clock.start();
    synth->runWait(commandOf({"-v", "en", "-p", "50", "Hello world."}));
    EXPECT_GE(clock.elapsed(), 290);
    EXPECT_GE(ticks, 5); // the window's events kept being served
    EXPECT_EQ(fake::log(), (QList<QStringList>{{"-v", "en", "-p", "50", "Hello world."}}));
    EXPECT_EQ(synth->waitingCount(), 0);
}

TEST_F(DriverTest, AProcessThatEndsAtOnceEndsTheWait) {
    ASSERT_TRUE(synth->findEngine({fake::path()}));
    synth->runWait(commandOf({"x"}));
    EXPECT_EQ(fake::log().size(), 1);
    EXPECT_EQ(synth->waitingCount(), 0);
}

TEST_F(DriverTest, StopSpeakEndsTheWaitAtOnce) {
    ASSERT_TRUE(synth->findEngine({fake::path()}));
    fake::setSpeakMs(20000);
    QObject::connect(synth.get(), &SynthDriver::processStarted, synth.get(), [this] {
        QTimer::singleShot(50, synth.get(), [this] { synth->stopSpeak(); });
    });
    QElapsedTimer clock;
    clock.start();
    synth->runWait(commandOf({"long"}));
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(synth->waitingCount(), 0);
}

TEST_F(DriverTest, StopSpeakWithNothingRunningDoesNothing) {
    ASSERT_TRUE(synth->findEngine({fake::path()}));
    synth->stopSpeak();
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_TRUE(fake::log().isEmpty());
}

TEST_F(DriverTest, NestedWaitsEachEndWithTheirOwnProcess) {
    ASSERT_TRUE(synth->findEngine({fake::path()}));
    QStringList order;
    bool nested = false;
    fake::setSpeakMs(200);
    QObject::connect(synth.get(), &SynthDriver::processStarted, synth.get(), [&] {
        if (nested) return;
        nested = true;
        QTimer::singleShot(0, synth.get(), [&] {
            // The outer one logs first only once it is running: a slow start (a sanitizer
            // build) would otherwise let the inner one log before it.
            EXPECT_TRUE(fake::waitForLog(1));
            fake::setSpeakMs(400);
            synth->runWait(commandOf({"inner"}));
            order << QStringLiteral("inner returned, waiting %1").arg(synth->waitingCount());
        });
    });
    synth->runWait(commandOf({"outer"}));
    order << QStringLiteral("outer returned, waiting %1").arg(synth->waitingCount());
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
    ASSERT_TRUE(synth->findEngine({notProgram}));
    synth->runWait(commandOf({"x"}));
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("Permission denied")});
    EXPECT_TRUE(dialogs.ended);
    EXPECT_EQ(synth->waitingCount(), 0);
}

TEST_F(DriverTest, ASynthesizerThatCrashesSimplyEndsTheWait) {
    ASSERT_TRUE(synth->findEngine({fake::path()}));
    fake::setMode("crash");
    synth->runWait(commandOf({"x"}));
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_FALSE(dialogs.ended);
    EXPECT_EQ(fake::log().size(), 1);
}

TEST_F(DriverTest, AnEnginePathWithSpacesIsTakenWhole) {
    const QString dir = tmp.filePath(QStringLiteral("my synth"));
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString copy = dir + QStringLiteral("/espeak-ng");
    ASSERT_TRUE(QFile::copy(fake::path(), copy));
    ASSERT_TRUE(synth->findEngine({copy}));
    synth->runWait(commandOf({"-v", "en", "two words"}));
    EXPECT_EQ(fake::log(), (QList<QStringList>{{"-v", "en", "two words"}}));
}

TEST_F(DriverTest, RunNoWaitReturnsAtOnceAndSpeaksInTheGivenVoice) {
    ASSERT_TRUE(synth->findEngine({fake::path()}));
    fake::setSpeakMs(2000);
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(synth->runNoWait(QStringLiteral("Bye"), QStringLiteral("en")));
    EXPECT_LT(clock.elapsed(), 1000);
    ASSERT_TRUE(fake::waitForLog(1));
    EXPECT_EQ(fake::log(), (QList<QStringList>{{"-v", "en", "Bye"}}));
    // stopSpeak leaves a process started without waiting alone.
    EXPECT_EQ(synth->waitingCount(), 0);
}

// How the text travels is the driver's business; listeners hear of the command as it was asked
// for, the text last.
TEST_F(DriverTest, ALongTextIsAnnouncedAsAskedFor) {
    ASSERT_TRUE(synth->findEngine({fake::path()}));
    fake::setMode("stdin");
    SynthCommand command = commandOf({"-v", "en"});
    command.args.append(QString(int(maxTextArgumentBytes) + 1, u'a'));
    command.endsWithText = true;
    QStringList announced;
    QObject::connect(synth.get(), &SynthDriver::processStarted,
                     [&](const QStringList& args) { announced = args; });
    synth->runWait(command);
    EXPECT_EQ(announced, command.args);
    EXPECT_EQ(fake::log(),
              (QList<QStringList>{{"-v", "en", "--stdin", "<stdin>" + command.text()}}));
}

TEST(LaunchFor, PutsOnlyALongTextOnStandardInput) {
    SynthCommand shortText = commandOf({"-v", "eo", "Saluton"});
    shortText.endsWithText = true;
    EXPECT_EQ(launchFor(shortText), (Launch{shortText.args, std::nullopt}));

    SynthCommand longText = commandOf({"-v", "eo"});
    const QString text(int(maxTextArgumentBytes) + 1, u'a');
    longText.args.append(text);
    longText.endsWithText = true;
    EXPECT_EQ(launchFor(longText), (Launch{{"-v", "eo", "--stdin"}, text.toUtf8()}));

    // Without a text of its own (the command box) the arguments go as they are, however long.
    const SynthCommand typed = commandOf({"-v", "eo", text});
    EXPECT_EQ(launchFor(typed), (Launch{typed.args, std::nullopt}));
}
