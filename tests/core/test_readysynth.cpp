// The synthesizer the driver keeps started ahead of need with the options of the likeliest
// next piece: which piece takes it, when another is made ready, echoes, and one that died.
#include "DriverTest.h"
#include "Processes.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <functional>

namespace {
// The synthesizers kept ready, with their arguments.

// Serves events until `done` holds; false if it never does within ten seconds.
bool serveUntil(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 10000) return false;
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

SynthCommand piece(const QStringList& options, const char* text) {
    SynthCommand c = commandOf(options);
    c.args.append(QString::fromUtf8(text));
    c.endsWithText = true;
    return c;
}
} // namespace

// A synthesizer made ready with a piece's options (the session asks for the likeliest next
// piece's) speaks the next piece with those options: only its text has to be written.
TEST_F(DriverTest, TheNextPieceIsSpokenByTheSynthesizerMadeReadyForIt) {
    ASSERT_TRUE(synth->findEngine({fake::path()}));
    fake::hold();
    // Each piece is held until the test has seen which process speaks it.
    QMap<QString, QList<qint64>> speaking;
    QObject::connect(synth.get(), &SynthDriver::processStarted, [&](const Launch& launch) {
        QTimer::singleShot(0, [&, text = launchText(launch)] {
            ASSERT_TRUE(serveUntil([&] { return !fake::pidsSpeaking(text).isEmpty(); }));
            speaking[text] = fake::pidsSpeaking(text);
            fake::release(text);
        });
    });
    synth->runWait(piece({"-v", "eo", "-p", "50"}, "Unu."));
    synth->prepare({"-v", "eo", "-p", "50"});
    ASSERT_TRUE(serveUntil([] { return readySynthesizers().size() == 1; }));
    EXPECT_EQ(readyArguments(), (QList<QStringList>{{"-v", "eo", "-p", "50", "--stdin"}}));
    const qint64 ready = readySynthesizers().first();

    synth->runWait(piece({"-v", "eo", "-p", "50"}, "Du."));
    EXPECT_EQ(speaking.value(QStringLiteral("Du.")), QList<qint64>{ready});
    EXPECT_NE(speaking.value(QStringLiteral("Unu.")), QList<qint64>{ready});
    EXPECT_EQ(fake::log(), (QList<QStringList>{{"-v", "eo", "-p", "50", "Unu."},
                                               {"-v", "eo", "-p", "50", "Du."}}));
}

// A piece with other options (a voice tag, an aside, a moved bar) is never spoken by the
// synthesizer made ready with the old ones: that one ends unheard, and the piece gets its own.
TEST_F(DriverTest, APieceWithOtherOptionsEndsTheReadySynthesizerUnheard) {
    ASSERT_TRUE(synth->findEngine({fake::path()}));
    synth->prepare({"-v", "en", "-p", "50"});
    ASSERT_TRUE(serveUntil([] { return readySynthesizers().size() == 1; }));
    const qint64 old = readySynthesizers().first();
    synth->runWait(piece({"-v", "en", "-p", "30"}, "quietly)"));
    EXPECT_TRUE(serveUntil([old] { return processEnded(old); }));
    EXPECT_EQ(fake::log(), (QList<QStringList>{{"-v", "en", "-p", "30", "quietly)"}}));
}

// Settings asked for in a run (a bar dragged) make one synthesizer ready, with the last of
// them; stopSpeak leaves it alone, since it speaks nothing.
TEST_F(DriverTest, ARunOfSettingsMakesOneSynthesizerReady) {
    ASSERT_TRUE(synth->findEngine({fake::path()}));
    for (int pitch = 40; pitch <= 60; ++pitch)
        synth->prepare({"-v", "en", "-p", QString::number(pitch)});
    ASSERT_TRUE(serveUntil([] { return !readySynthesizers().isEmpty(); }));
    EXPECT_EQ(readyArguments(), (QList<QStringList>{{"-v", "en", "-p", "60", "--stdin"}}));
    const qint64 ready = readySynthesizers().first();
    // A later event that must follow any other start: one more piece, spoken and ended.
    synth->stopSpeak();
    synth->runWait(piece({"-v", "en", "-p", "60"}, "Fino."));
    EXPECT_EQ(fake::log(), (QList<QStringList>{{"-v", "en", "-p", "60", "Fino."}}));
    EXPECT_TRUE(processEnded(ready)) << "the ready one spoke the piece and ended";
    // What may wait now is one made ready for a next piece like the last.
    EXPECT_LE(readySynthesizers().size(), 1);
    for (const QStringList& args : readyArguments())
        EXPECT_EQ(args, (QStringList{"-v", "en", "-p", "60", "--stdin"}));
}

// Every piece of a reading finds a synthesizer ready: the one a piece takes is replaced while
// that piece speaks.
TEST_F(DriverTest, APieceThatTakesTheReadySynthesizerHasAnotherMadeReady) {
    ASSERT_TRUE(synth->findEngine({fake::path()}));
    synth->prepare({"-v", "eo", "-p", "50"});
    ASSERT_TRUE(serveUntil([] { return readySynthesizers().size() == 1; }));
    QList<qint64> readyBefore;
    for (const char* text : {"Unu.", "Du.", "Tri."}) {
        ASSERT_TRUE(serveUntil([] { return readySynthesizers().size() == 1; })) << text;
        readyBefore.append(readySynthesizers().first());
        synth->runWait(piece({"-v", "eo", "-p", "50"}, text));
    }
    ASSERT_TRUE(serveUntil([] { return readySynthesizers().size() == 1; }));
    readyBefore.append(readySynthesizers().first());
    EXPECT_EQ(QSet<qint64>(readyBefore.begin(), readyBefore.end()).size(), 4)
        << "each piece had one of its own, and one waits for the next";
    EXPECT_EQ(readyArguments(), (QList<QStringList>{{"-v", "eo", "-p", "50", "--stdin"}}));
}

// Echoes are never waited for, so two of them may run at once and log in either order.
static QList<QStringList> echoesHeard() {
    QList<QStringList> log = fake::log();
    std::sort(log.begin(), log.end(),
              [](const QStringList& a, const QStringList& b) { return a.join(' ') < b.join(' '); });
    return log;
}

// Typed keys are echoed by a synthesizer made ready after the first one; the echoes are never
// waited for and are collected as they end.
TEST_F(DriverTest, EchoesAfterTheFirstAreSpokenByAReadySynthesizer) {
    ASSERT_TRUE(synth->findEngine({fake::path()}));
    ASSERT_TRUE(synth->runNoWait(QStringLiteral("a"), QStringLiteral("en")));
    ASSERT_TRUE(serveUntil([] { return readySynthesizers().size() == 1; }));
    EXPECT_EQ(readyArguments(), (QList<QStringList>{{"-v", "en", "--stdin"}}));
    ASSERT_TRUE(synth->runNoWait(QStringLiteral("b"), QStringLiteral("en")));
    ASSERT_TRUE(fake::waitForLog(2));
    EXPECT_EQ(echoesHeard(), (QList<QStringList>{{"-v", "en", "a"}, {"-v", "en", "b"}}));
    EXPECT_TRUE(serveUntil([] { return childProcesses().isEmpty(); }));
}

// A synthesizer made ready that has ended before its text came (killed, crashed) and is not
// collected yet still looks like a running process: its piece is spoken by a new one, not
// written into a dead pipe and lost.
TEST_F(DriverTest, APieceWhoseReadySynthesizerDiedIsSpokenByANewOne) {
    ASSERT_TRUE(synth->findEngine({fake::path()}));
    synth->prepare({"-v", "en", "-p", "50"});
    ASSERT_TRUE(serveUntil([] { return readySynthesizers().size() == 1; }));
    const pid_t ready = readySynthesizers().first();
    // Killed, and waited for without collecting it: no event has told the driver.
    ASSERT_EQ(::kill(ready, SIGKILL), 0);
    siginfo_t info{};
    ASSERT_EQ(::waitid(P_PID, id_t(ready), &info, WEXITED | WNOWAIT), 0);
    synth->runWait(piece({"-v", "en", "-p", "50"}, "Still heard."));
    EXPECT_EQ(fake::log(), (QList<QStringList>{{"-v", "en", "-p", "50", "Still heard."}}));
    EXPECT_TRUE(failures.isEmpty());
}

// The same for a key's echo: a dead ready synthesizer does not swallow it.
TEST_F(DriverTest, AnEchoWhoseReadySynthesizerDiedIsSpokenByANewOne) {
    ASSERT_TRUE(synth->findEngine({fake::path()}));
    ASSERT_TRUE(synth->runNoWait(QStringLiteral("a"), QStringLiteral("en")));
    ASSERT_TRUE(serveUntil([] { return readySynthesizers().size() == 1; }));
    const pid_t ready = readySynthesizers().first();
    ASSERT_EQ(::kill(ready, SIGKILL), 0);
    siginfo_t info{};
    ASSERT_EQ(::waitid(P_PID, id_t(ready), &info, WEXITED | WNOWAIT), 0);
    ASSERT_TRUE(synth->runNoWait(QStringLiteral("b"), QStringLiteral("en")));
    ASSERT_TRUE(fake::waitForLog(2));
    EXPECT_EQ(echoesHeard(), (QList<QStringList>{{"-v", "en", "a"}, {"-v", "en", "b"}}));
}
