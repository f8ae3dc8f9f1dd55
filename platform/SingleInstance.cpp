/*
 * Takes a non-blocking exclusive flock on the lock file and keeps its descriptor in fd_; closing
 * it in the destructor lets the lock go.
 */
#include "platform/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

SingleInstance::SingleInstance(const QString& lockPath) {
    const auto failed = [this] { error_ = QString::fromLocal8Bit(std::strerror(errno)); };
    int fd = ::open(QFile::encodeName(lockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        failed();
        return;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Held by another instance is no error; anything else is.
        if (errno != EWOULDBLOCK) failed();
        ::close(fd);
        return;
    }
    fd_ = fd;
}

SingleInstance::~SingleInstance() {
    if (fd_ >= 0) ::close(fd_);
}

QString SingleInstance::defaultLockPath() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // Where no runtime folder is known, the temporary folder holds the lock.
    if (dir.isEmpty()) dir = QDir::tempPath();
    // The user id in the name gives each user a lock of their own.
    return dir + QStringLiteral("/velko-%1.lock").arg(::getuid());
}
