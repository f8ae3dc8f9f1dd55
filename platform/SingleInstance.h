#pragma once
#include <QString>

// Holds an exclusive lock on a file for the life of the object. The kernel drops the lock when
// the process ends, however it ends, so a lock left by a crashed instance never blocks a start.
class SingleInstance {
public:
    explicit SingleInstance(const QString& lockPath);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this object holds the lock; false when another instance holds it or the lock
    // file could not be made or locked (then error() says why).
    bool acquired() const { return fd_ >= 0; }
    // The system's description of why the lock file could not be made or locked; empty when it
    // is held here or by another instance.
    QString error() const { return error_; }

    // The lock file in the user's runtime directory.
    static QString defaultLockPath();

private:
    int fd_ = -1;
    QString error_;
};
