// Whether the sound server answers, asked as a reading asks it before it begins.
#include "CoreSupport.h"
#include "NullSinkServer.h"
#include "platform/SoundServerProbe.h"
#include "platform/SoundServerWatch.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

TEST(SoundServerProbe, AServerThatRunsAnswersAndOneThatIsGoneOrNeverWasDoesNot) {
    NullSinkServer server;
    QString error;
    VELKO_NEEDS(server.start(&error), "a sound server: " + error.toStdString());
    QString why = QStringLiteral("stale");
    EXPECT_TRUE(soundServerAnswers(server.address(), 60000, &why));
    EXPECT_EQ(why, QString());

    server.stop();
    EXPECT_FALSE(soundServerAnswers(server.address(), 60000, &why));
    EXPECT_FALSE(why.isEmpty());

    QTemporaryDir nowhere;
    why.clear();
    EXPECT_FALSE(soundServerAnswers(
        QStringLiteral("unix:") + nowhere.filePath(QStringLiteral("none")), 60000, &why));
    EXPECT_FALSE(why.isEmpty());
}

TEST(SoundServerProbe, AServerThatNeverAnswersIsGivenUpAfterTheWait) {
    // A socket that takes the connection and never says a word, as a hung server does.
    QTemporaryDir dir;
    const QByteArray path = dir.filePath(QStringLiteral("native")).toLocal8Bit();
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(size_t(path.size()), sizeof(address.sun_path));
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    QString why;
    EXPECT_FALSE(
        soundServerAnswers(QStringLiteral("unix:") + QString::fromLocal8Bit(path), 300, &why));
    EXPECT_EQ(why, QStringLiteral("the sound server does not answer"));
    close(listener);
}

namespace {
// Waits until `done` holds, or gives up after a minute; whether it held.
template <typename Done> bool waitFor(Done done) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 60000)
        QThread::msleep(10);
    return done();
}
} // namespace

TEST(SoundServerWatch, AnswersWithoutAskingWhileItsConnectionStandsAndAsksOnceItFell) {
    NullSinkServer server;
    QString error;
    VELKO_NEEDS(server.start(&error), "a sound server: " + error.toStdString());
    SoundServerWatch watch(server.address());
    QString why = QStringLiteral("stale");
    EXPECT_TRUE(watch.answers(60000, &why));
    EXPECT_EQ(why, QString());
    ASSERT_TRUE(waitFor([&] { return watch.standing(); }));

    // The server stopped, a new connection gets no answer; the kept one is not asked again.
    ASSERT_EQ(::kill(pid_t(server.pid()), SIGSTOP), 0);
    EXPECT_FALSE(soundServerAnswers(server.address(), 300, &why));
    EXPECT_TRUE(watch.answers(300, &why));
    ::kill(pid_t(server.pid()), SIGCONT);

    // Gone, it is asked again, and does not answer.
    server.stop();
    EXPECT_TRUE(waitFor([&] { return !watch.standing(); }));
    EXPECT_FALSE(watch.answers(60000, &why));
    EXPECT_FALSE(why.isEmpty());

    // Back, it answers, and the connection is kept again.
    ASSERT_TRUE(server.start(&error)) << error.toStdString();
    EXPECT_TRUE(watch.answers(60000, &why));
    EXPECT_TRUE(waitFor([&] { return watch.standing(); }));
}
