// Whether the sound server answers, asked as a reading asks it before it begins.
#include "CoreSupport.h"
#include "NullSinkServer.h"
#include "platform/SoundServerProbe.h"

#include <QTemporaryDir>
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
