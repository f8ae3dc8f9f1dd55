#include "CoreSupport.h"
#include "platform/SingleInstance.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>

TEST(SingleInstance, HoldsTheLockAndASecondInstanceIsToldWithoutAnError) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("velko.lock"));
    SingleInstance first(path);
    EXPECT_TRUE(first.acquired());
    EXPECT_EQ(first.error(), QString());
    SingleInstance second(path);
    EXPECT_FALSE(second.acquired());
    EXPECT_EQ(second.error(), QString()) << "another instance runs: that is no error";
}

TEST(SingleInstance, ALockFileThatCannotBeMadeIsReportedWithTheSystemsError) {
    QTemporaryDir dir;
    // A plain file where a folder should be: the lock cannot be made, even by root.
    const QString file = dir.filePath(QStringLiteral("plain"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    struct Case {
        const char* what;
        QString path;
        QString error;
    } cases[] = {
        {"missing folder", dir.filePath(QStringLiteral("none/velko.lock")),
         QStringLiteral("No such file or directory")},
        {"a file as the folder", file + QStringLiteral("/velko.lock"),
         QStringLiteral("Not a directory")},
        {"a folder as the lock file", dir.path(), QStringLiteral("Is a directory")},
    };
    for (const Case& c : cases) {
        SingleInstance lock(c.path);
        EXPECT_FALSE(lock.acquired()) << c.what;
        EXPECT_EQ(lock.error(), c.error) << c.what;
    }
}

// A crashed instance: a process that took the lock and was killed outright. The kernel drops its
// lock with it, so the next start is not blocked; while it lived, a start was refused.
TEST(SingleInstance, TheLockOfAnInstanceKilledOutrightDoesNotBlock) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("velko.lock"));
    // flock(1) takes the same kind of lock and holds it while its command runs.
    QProcess holder;
    holder.start(QStringLiteral("flock"), {QStringLiteral("--exclusive"), QStringLiteral("--close"),
                                           path, QStringLiteral("cat")});
    ASSERT_TRUE(holder.waitForStarted()) << "flock(1) is missing";
    // cat echoes a line once flock has the lock and runs it.
    holder.write("locked\n");
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    {
        SingleInstance whileHeld(path);
        EXPECT_FALSE(whileHeld.acquired());
        EXPECT_EQ(whileHeld.error(), QString());
    }
    ::kill(pid_t(holder.processId()), SIGKILL);
    ASSERT_TRUE(holder.waitForFinished(10000));
    SingleInstance next(path);
    EXPECT_TRUE(next.acquired());
}

TEST(SingleInstance, TheLockIsFreedWhenTheInstanceEnds) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("velko.lock"));
    { SingleInstance first(path); }
    SingleInstance again(path);
    EXPECT_TRUE(again.acquired());
}
