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

    // True when this object holds the lock; false when another instance holds it.
    bool acquired() const { return fd_ >= 0; }

    // The lock file in the user's runtime directory.
    static QString defaultLockPath();

private:
    int fd_ = -1;
};
