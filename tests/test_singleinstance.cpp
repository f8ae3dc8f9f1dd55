/*
 * Checks SingleInstance, which holds a lock at a given path. Only one holder can acquire the lock
 * at a path, and a second holder is refused without an error, since another instance running is
 * not a failure. When the lock file cannot be created, acquired() is false and error() gives the
 * system's text for the reason.
 */
#include "platform/SingleInstance.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(SingleInstance, HoldsTheLockAndASecondInstanceIsToldWithoutAnError) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("velko.lock"));
    // The lock is held for as long as `first` lives, which covers the attempt made by `second`.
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
    // Each path fails in a different way, and the error text must be the system's own wording for
    // that failure.
    for (const Case& c : cases) {
        SingleInstance lock(c.path);
        EXPECT_FALSE(lock.acquired()) << c.what;
        EXPECT_EQ(lock.error(), c.error) << c.what;
    }
}
