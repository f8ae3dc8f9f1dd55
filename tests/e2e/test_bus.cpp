// Other programs hand text to the running program: `velko --speak`, `--read` and `--pause`, on a
// session bus of the test's own.
#include "e2e.h"

namespace {
const QString velkoE2E = QStringLiteral(VELKO_E2E_PATH);

class Bus : public E2E {
protected:
    void SetUp() override {
        E2E::SetUp();
        if (HasFatalFailure()) return;
        QString error;
        ASSERT_TRUE(bus_.start(env, &error)) << error.toStdString();
        env = bus_.env(env);
    }
    // The program run as another program runs it, to its end, from `workingDir` (this test's
    // own when empty).
    RunResult command(const QStringList& args, const QString& workingDir = {}) const {
        return run(velkoE2E, args, env, {}, 60000, workingDir);
    }

private:
    SessionBus bus_;
};

// Every StateChanged the program sends on the bus, as dbus-monitor prints them.
class StateMonitor {
public:
    // Returns once the monitor listens: it tells of its own name lost as it becomes a monitor.
    bool start(const QProcessEnvironment& env) {
        return monitor_.start(QStringLiteral("dbus-monitor"),
                              {QStringLiteral("--session"),
                               QStringLiteral("type='signal',interface='org.velko.Velko',"
                                              "member='StateChanged'")},
                              env) &&
               waitUntil([&] {
                   read();
                   return output_.contains("member=NameLost");
               });
    }
    QStringList states() {
        read();
        QStringList found;
        bool inState = false;
        for (const QByteArray& line : output_.split('\n')) {
            const QByteArray t = line.trimmed();
            if (t.startsWith("signal ")) inState = t.contains("member=StateChanged");
            if (inState && t.startsWith("string \"") && t.endsWith('"'))
                found.append(QString::fromUtf8(t.mid(8, t.size() - 9)));
        }
        return found;
    }

private:
    void read() { output_ += monitor_.readOutput(); }

    Child monitor_;
    QByteArray output_;
};
} // namespace

// The command returns while the reading it asked for goes on: the piece is held until released.
TEST_F(Bus, SpeakReachesTheRunningWindowAndReturnsAtOnce) {
    holdPieces();
    ASSERT_TRUE(startVelko());
    const RunResult r = command({QStringLiteral("--speak"), QStringLiteral("One. Two.")});
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    ASSERT_TRUE(waitForLog(1));
    release(QStringLiteral("One."));
    ASSERT_TRUE(waitForLog(2));
    release(QStringLiteral("Two."));
    EXPECT_EQ(log(), (QList<Args>{phrase("en", "50", QStringLiteral("One.")),
                                  phrase("en", "50", QStringLiteral("Two."))}));
    // One window: the command started none.
    EXPECT_EQ(app->shownWindows(QStringLiteral("VELKO")).size(), 1);
}

// The running program has another working folder: the command names the file there by its whole
// path. The file is opened as File opens it: its name chooses the voice.
TEST_F(Bus, ReadOfARelativePathReachesTheRunningWindow) {
    ASSERT_FALSE(writeFile(QStringLiteral("rakonto_eo.txt"), "Unu. Du.").isEmpty());
    ASSERT_TRUE(startVelko());
    const RunResult r =
        command({QStringLiteral("--read"), QStringLiteral("rakonto_eo.txt")}, tmp.path());
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    ASSERT_TRUE(waitForLog(2));
    ASSERT_TRUE(waitUntilSpoken());
    EXPECT_EQ(log(), (QList<Args>{phrase("eo", "50", QStringLiteral("Unu.")),
                                  phrase("eo", "50", QStringLiteral("Du."))}));
    EXPECT_EQ(app->boxText(place::Text2), tmp.filePath(QStringLiteral("rakonto_eo.txt")));
}

TEST_F(Bus, PauseOfTheCommandPausesAndOtherProgramsAreToldTheState) {
    holdPieces();
    ASSERT_TRUE(startVelko());
    StateMonitor monitor;
    ASSERT_TRUE(monitor.start(env));
    ASSERT_EQ(command({QStringLiteral("--speak"), QStringLiteral("One. Two. Three.")}).exitCode, 0);
    ASSERT_TRUE(waitForLog(1)); // "One." is being spoken
    const RunResult r = command({QStringLiteral("--pause")});
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    ASSERT_TRUE(waitUntilSpoken()) << "the pause did not stop the piece";
    EXPECT_TRUE(waitUntil([&] { return monitor.states().contains(QStringLiteral("paused")); }))
        << monitor.states().join(u',').toStdString();
    EXPECT_EQ(monitor.states(), (QStringList{QStringLiteral("reading"), QStringLiteral("paused")}));
    // Paused, not stopped: Speak goes on with the sentence that was interrupted.
    app->click(place::speak);
    ASSERT_TRUE(waitForLog(2));
    release(QStringLiteral("One."));
    ASSERT_TRUE(waitForLog(3));
    release(QStringLiteral("Two."));
    ASSERT_TRUE(waitForLog(4));
    release(QStringLiteral("Three."));
    EXPECT_EQ(log(), (QList<Args>{phrase("en", "50", QStringLiteral("One.")),
                                  phrase("en", "50", QStringLiteral("One.")),
                                  phrase("en", "50", QStringLiteral("Two.")),
                                  phrase("en", "50", QStringLiteral("Three."))}));
}

// With no VELKO running, the command becomes the window and reads; from then on it is the one
// other commands reach.
TEST_F(Bus, SpeakWhenNoneRunsStartsTheWindowThatReads) {
    app = std::make_unique<Velko>(env);
    QString error;
    ASSERT_TRUE(app->start(velkoE2E, &error, {QStringLiteral("--speak"), QStringLiteral("One.")}))
        << error.toStdString();
    ASSERT_TRUE(waitForLog(1));
    ASSERT_TRUE(waitUntilSpoken());
    const RunResult r = command({QStringLiteral("--speak"), QStringLiteral("Two.")});
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    ASSERT_TRUE(waitForLog(2));
    EXPECT_EQ(log(), (QList<Args>{phrase("en", "50", QStringLiteral("One.")),
                                  phrase("en", "50", QStringLiteral("Two."))}));
}

// A command that asks for no reading, or asks wrongly, ends without a window.
TEST_F(Bus, CommandsThatStartNoWindow) {
    const struct {
        const char* what;
        QStringList args;
        int code;
        const char* said; // on standard output for 0, standard error otherwise
    } cases[] = {
        {"pause with none running", {QStringLiteral("--pause")}, 0, ""},
        {"help", {QStringLiteral("--help")}, 0, "--speak <TEXT>"},
        {"read without a file", {QStringLiteral("--read")}, 2, "velko: "},
        {"two requests",
         {QStringLiteral("--speak"), QStringLiteral("x"), QStringLiteral("--pause")},
         2,
         "velko: "},
    };
    for (const auto& c : cases) {
        const RunResult r = command(c.args);
        EXPECT_EQ(r.exitCode, c.code) << c.what << ": " << r.err.constData();
        EXPECT_TRUE((c.code == 0 ? r.out : r.err).contains(c.said)) << c.what;
    }
    EXPECT_TRUE(log().isEmpty());
}
