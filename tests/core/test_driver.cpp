#include "DriverTest.h"
#include "Processes.h"
#include "engine/SynthDriver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMap>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <functional>
#include <sys/wait.h>

TEST_F(DriverTest, FindsTheFirstLocation) {
    ASSERT_TRUE(synth->findEngine({fake::path(), QStringLiteral("/nonexistent/espeak")}));
    EXPECT_EQ(synth->enginePath(), fake::path());
    EXPECT_TRUE(failures.isEmpty());
}

TEST_F(DriverTest, FallsBackToTheSecondLocation) {
    ASSERT_TRUE(synth->findEngine({QStringLiteral("/nonexistent/espeak-ng"), fake::path()}));
    EXPECT_EQ(synth->enginePath(), fake::path());
}

TEST_F(DriverTest, WithNeitherLocationReportsTheSecond) {
    QString error;
    EXPECT_FALSE(synth->findEngine(
        {QStringLiteral("/nonexistent/a"), QStringLiteral("/nonexistent/b")}, &error));
    EXPECT_EQ(error, QStringLiteral("No such file or directory /nonexistent/b"));
}

TEST_F(DriverTest, RunWaitPassesTheArgumentsAndServesEventsWhileWaiting) {
    ASSERT_TRUE(synth->findEngine({fake::path()}));
    fake::hold();
    // The piece speaks until an event served during the wait ends it: the wait can only return
    // if events are served while it waits.
    bool served = false;
    QObject::connect(synth.get(), &SynthDriver::processStarted, [&] {
        QTimer::singleShot(20, [&] {
            served = true;
            fake::release(QStringLiteral("Hello world."));
        });
    });
    synth->runWait(commandOf({"-v", "en", "-p", "50", "Hello world."}));
    EXPECT_TRUE(served);
    EXPECT_EQ(fake::log(), (QList<QStringList>{{"-v", "en", "-p", "50", "Hello world."}}));
    EXPECT_EQ(synth->waitingCount(), 0);
}

TEST_F(DriverTest, AProcessThatEndsAtOnceEndsTheWait) {
    ASSERT_TRUE(synth->findEngine({fake::path()}));
    synth->runWait(commandOf({"x"}));
    EXPECT_EQ(fake::log().size(), 1);
    EXPECT_EQ(synth->waitingCount(), 0);
}

TEST_F(DriverTest, StopSpeakEndsTheWait) {
    ASSERT_TRUE(synth->findEngine({fake::path()}));
    fake::hold(); // never released: only stopSpeak can end it
    QObject::connect(synth.get(), &SynthDriver::processStarted, synth.get(), [this] {
        QTimer::singleShot(0, synth.get(), [this] {
            ASSERT_TRUE(fake::waitForLog(1)); // it speaks
            synth->stopSpeak();
        });
    });
    synth->runWait(commandOf({"long"}));
    EXPECT_EQ(synth->waitingCount(), 0);
    EXPECT_EQ(fake::log().size(), 1);
}

TEST_F(DriverTest, StopSpeakWithNothingRunningDoesNothing) {
    ASSERT_TRUE(synth->findEngine({fake::path()}));
    synth->stopSpeak();
    EXPECT_TRUE(failures.isEmpty());
    EXPECT_TRUE(fake::log().isEmpty());
}

// A wait nested inside another ends when, and only when, its own process ends; the outer wait
// then goes on waiting for its own. Each piece speaks until the test releases it, and each is
// released only after a later event: were one process's end to quit the other's wait, that
// wait would return before its piece was released.
TEST_F(DriverTest, NestedWaitsEachEndWithTheirOwnProcess) {
    ASSERT_TRUE(synth->findEngine({fake::path()}));
    fake::hold();
    struct Case {
        const char* what;
        bool outerEndsFirst;
    } cases[] = {{"the outer process ends first", true}, {"the inner process ends first", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fake::hold();
        QSet<QString> released;
        const auto releaseLater = [&](const QString& text) {
            QTimer::singleShot(0, [&, text] {
                released.insert(text);
                fake::release(text);
            });
        };
        QStringList returned; // each wait, as it returns, with what was released by then
        const auto note = [&](const char* wait, const char* text) {
            returned << QStringLiteral("%1 returned, %2 released: %3")
                            .arg(QLatin1String(wait), QLatin1String(text))
                            .arg(released.contains(QLatin1String(text)));
        };
        QMetaObject::Connection started =
            QObject::connect(synth.get(), &SynthDriver::processStarted, [&](const Launch& launch) {
                if (launchText(launch) == u"outer") {
                    // Once the outer piece speaks, an inner wait begins inside its wait.
                    QTimer::singleShot(0, [&] {
                        synth->runWait(commandOf({"inner"}));
                        note("inner", "inner");
                        if (!c.outerEndsFirst) releaseLater(QStringLiteral("outer"));
                    });
                } else if (c.outerEndsFirst) {
                    releaseLater(QStringLiteral("outer"));
                } else {
                    releaseLater(QStringLiteral("inner"));
                }
            });
        // The outer process ended while the inner wait went on: only then is the inner released.
        QMetaObject::Connection exited =
            QObject::connect(synth.get(), &SynthDriver::processExited, [&](const Launch& launch) {
                if (c.outerEndsFirst && launchText(launch) == u"outer")
                    releaseLater(QStringLiteral("inner"));
            });
        synth->runWait(commandOf({"outer"}));
        note("outer", "outer");
        QObject::disconnect(started);
        QObject::disconnect(exited);
        EXPECT_EQ(returned, (QStringList{"inner returned, inner released: 1",
                                         "outer returned, outer released: 1"}));
        EXPECT_EQ(synth->waitingCount(), 0);
    }
}

TEST_F(DriverTest, AStartThatFailsIsReportedAndTheWaitReturns) {
    // A file that opens for reading but cannot be run.
    const QString notProgram = tmp.filePath(QStringLiteral("espeak-ng"));
    QFile f(notProgram);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    ASSERT_TRUE(synth->findEngine({notProgram}));
    synth->runWait(commandOf({"x"}));
    EXPECT_EQ(failures, QStringList{QStringLiteral("Permission denied")});
    EXPECT_EQ(synth->waitingCount(), 0);
}

TEST_F(DriverTest, ASynthesizerThatCrashesSimplyEndsTheWait) {
    ASSERT_TRUE(synth->findEngine({fake::path()}));
    fake::setMode("crash");
    synth->runWait(commandOf({"x"}));
    EXPECT_TRUE(failures.isEmpty());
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
    fake::hold(); // it speaks until released: runNoWait cannot have waited for its end
    EXPECT_TRUE(synth->runNoWait(QStringLiteral("Bye"), QStringLiteral("en")));
    ASSERT_TRUE(fake::waitForLog(1));
    EXPECT_EQ(fake::log(), (QList<QStringList>{{"-v", "en", "Bye"}}));
    EXPECT_EQ(synth->waitingCount(), 0);
    fake::release(QStringLiteral("Bye"));
}

// A synthesizer started without waiting ("Bye", a spoken key) is not what stopSpeak ends.
TEST_F(DriverTest, RunNoWaitSurvivesStopSpeak) {
    ASSERT_TRUE(synth->findEngine({fake::path()}));
    fake::hold();
    ASSERT_TRUE(synth->runNoWait(QStringLiteral("Survivor"), QStringLiteral("en")));
    ASSERT_TRUE(fake::waitForLog(1));
    const QList<qint64> echo = fake::pidsSpeaking(QStringLiteral("Survivor"));
    ASSERT_EQ(echo.size(), 1);
    // stopSpeak during a wait: the piece waited for ends, which shows that stopSpeak has done
    // its work; the echo is still speaking, with no request to end pending.
    QObject::connect(synth.get(), &SynthDriver::processStarted, [&] {
        QTimer::singleShot(0, [&] {
            ASSERT_TRUE(fake::waitForLog(2));
            synth->stopSpeak();
        });
    });
    synth->runWait(commandOf({"piece"}));
    EXPECT_EQ(fake::pidsSpeaking(QStringLiteral("Survivor")), echo);
    EXPECT_FALSE(fake::terminationPending(echo.first()));
    fake::release(QStringLiteral("Survivor"));
}

// Listeners hear of a process as it was started: the arguments it got and its input, not the
// command it stands for.
TEST_F(DriverTest, AProcessIsAnnouncedAsItWasStarted) {
    ASSERT_TRUE(synth->findEngine({fake::path()}));
    fake::setMode("stdin");
    SynthCommand command = commandOf({"-v", "en"});
    command.args.append(QString(int(maxTextArgumentBytes) + 1, u'a'));
    command.endsWithText = true;
    Launch announced;
    QObject::connect(synth.get(), &SynthDriver::processStarted,
                     [&](const Launch& launch) { announced = launch; });
    synth->runWait(command);
    EXPECT_EQ(announced, (Launch{{"-v", "en", "--stdin"}, command.text().toUtf8()}));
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
