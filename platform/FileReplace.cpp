/*
 * Replaces a file whole through a part file beside it. newFileBeside creates a uniquely named,
 * locked part; the content is written and synced; and rename gives the part the target's name. The
 * lock held from creation until the rename or unlink is what removeStaleParts tests, to tell a
 * live writer's part from one left behind. keepAside and sameFile stand apart and work on names
 * with stat and rename.
 */
#include "platform/FileReplace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString systemReason(int err) {
    return QString::fromLocal8Bit(std::strerror(err));
}

bool fail(const QString& path, int err, QString* error) {
    if (error) *error = path + QStringLiteral(": ") + systemReason(err);
    return false;
}

// Loops over partial writes and EINTR; a write of zero bytes sets EIO, so the caller can read
// errno after any false return.
bool writeAll(int fd, const QByteArray& bytes) {
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = EIO;
        if (n <= 0) return false;
        data += n;
        left -= n;
    }
    return true;
}
} // namespace

bool sameFile(const QString& a, const QString& b) {
    struct stat sa {
    }, sb{};
    // stat follows symbolic links, so a link and its target count as one file.
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

bool makeFolderOf(const QString& path, QString* error) {
    const QString folder = QFileInfo(path).absolutePath();
    if (QDir().mkpath(folder)) return true;
    if (error) *error = QCoreApplication::translate("FileReplace", "%1 cannot be made").arg(folder);
    return false;
}

QString partNameBeside(const QString& path) {
    const QFileInfo target(path);
    // The random 32-bit value is written as eight lower-case hex digits, zero-padded, which is the
    // form the pattern in removeStaleParts matches.
    return target.dir().filePath(
        QStringLiteral(".%1.%2.part")
            .arg(target.fileName())
            .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
}

QString newFileBeside(const QString& path, int* fd, QString* error) {
    int err = 0;
    // O_EXCL with O_NOFOLLOW makes the open fail on any existing name, link or not. Only EEXIST
    // draws a new name; any other error ends the search at once, and after 100 taken names the
    // reason given is EEXIST.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = partNameBeside(path);
        const QByteArray encoded = QFile::encodeName(name);
        const int made =
            ::open(encoded.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (made < 0) {
            err = errno;
            if (err != EEXIST) break;
            continue;
        }
        if (!fd) {
            ::close(made);
            return name;
        }
        // Locked, and still under its name: a cleaner that found it before the lock was taken
        // may have removed it.
        struct stat own {
        }, named{};
        // The lock is taken without waiting: if a cleaner holds it, this file is closed and
        // another name is tried.
        if (::flock(made, LOCK_EX | LOCK_NB) == 0 && ::fstat(made, &own) == 0 &&
            ::lstat(encoded.constData(), &named) == 0 && own.st_ino == named.st_ino &&
            own.st_dev == named.st_dev) {
            *fd = made;
            return name;
        }
        ::close(made);
    }
    fail(path, err, error);
    return QString();
}

bool replaceWith(const QString& temporary, const QString& path, QString* error) {
    const QByteArray from = QFile::encodeName(temporary);
    const auto dropped = [&](int err) {
        ::unlink(from.constData());
        return fail(path, err, error);
    };
    // The content reaches the disk before the name does: a crash leaves the old file or the new.
    const int fd = ::open(from.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return dropped(errno);
    if (::fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        return dropped(err);
    }
    ::close(fd);
    // Each failure path removes the part, so nothing is left beside the target.
    if (::rename(from.constData(), QFile::encodeName(path).constData()) != 0) return dropped(errno);
    return true;
}

bool replaceFileContent(const QString& path, const QByteArray& bytes, QString* error) {
    int fd = -1;
    const QString temporary = newFileBeside(path, &fd, error);
    if (temporary.isEmpty()) return false;
    const QByteArray from = QFile::encodeName(temporary);
    // Kept open (and locked) until it has its name. The content reaches the disk before the name
    // does: a crash leaves the old file or the new.
    int err = writeAll(fd, bytes) ? 0 : errno;
    if (err == 0 && ::fsync(fd) != 0) err = errno;
    if (err == 0 && ::rename(from.constData(), QFile::encodeName(path).constData()) != 0)
        err = errno;
    // The part is unlinked while its lock is still held, so a cleaner never finds it unlocked
    // under its name.
    if (err != 0) ::unlink(from.constData());
    // A failed close is reported only when no step before it failed.
    if (::close(fd) != 0 && err == 0) err = errno;
    return err == 0 || fail(path, err, error);
}

bool keepAside(const QString& path) {
    const QByteArray from = QFile::encodeName(path);
    // Tries up to 99 names: ".damaged", then ".damaged.2" through ".damaged.99".
    for (int n = 1; n < 100; ++n) {
        const QString to =
            path + QStringLiteral(".damaged") + (n == 1 ? QString() : QStringLiteral(".%1").arg(n));
        // Never over an earlier file kept aside.
        struct stat st {};
        if (::lstat(QFile::encodeName(to).constData(), &st) == 0) continue;
        return ::rename(from.constData(), QFile::encodeName(to).constData()) == 0;
    }
    return false;
}

void removeStaleParts(const QString& folder) {
    // Matches a hidden name that ends in one to eight hex digits and ".part", the form that
    // partNameBeside gives.
    static const QRegularExpression part(QStringLiteral("^\\..+\\.[0-9a-f]{1,8}\\.part$"));
    const QStringList names =
        QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QString& name : names) {
        if (!part.match(name).hasMatch()) continue;
        const QByteArray path = QFile::encodeName(QDir(folder).filePath(name));
        // O_NONBLOCK keeps the open from waiting on a FIFO that bears such a name; the S_ISREG
        // test below then passes it over.
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) continue;
        // A writer holds its part's lock until the part takes its final name or is removed.
        struct stat own {
        }, named{};
        // Getting the lock means no writer holds it; the inode check makes sure the name still
        // belongs to the file that was locked before that name is removed.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &own) == 0 && S_ISREG(own.st_mode) &&
            ::lstat(path.constData(), &named) == 0 && own.st_ino == named.st_ino &&
            own.st_dev == named.st_dev)
            ::unlink(path.constData());
        ::close(fd);
    }
}
