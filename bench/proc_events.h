#pragma once
// The kernel's process events (the netlink process connector, root only): when a child of a
// watched process started a program and when it ended, time-stamped by the kernel on the
// monotonic clock. A program's own start and end are thus known without polling, and to the
// microsecond, whatever the load on the machine.
#include <QString>
#include <QStringList>

#include <atomic>
#include <mutex>
#include <set>
#include <sys/types.h>
#include <thread>
#include <vector>

class ProcEvents {
public:
    // One child of a watched process. The times are monotonic nanoseconds; -1 until they happen.
    struct Child {
        pid_t pid = 0;
        pid_t parent = 0;
        long long execNs = -1;
        long long exitNs = -1;
        QStringList args; // the arguments of the program it started, after its path
    };

    ProcEvents() = default;
    ProcEvents(const ProcEvents&) = delete;
    ProcEvents& operator=(const ProcEvents&) = delete;
    ~ProcEvents();

    // Subscribes to the events; false with the reason in `error` (not root, or no connector).
    bool start(QString* error);
    // From now on, the children that `parent` starts are recorded.
    void watch(pid_t parent);
    // The recorded children of `parent` that started a program, in the order they started it.
    std::vector<Child> children(pid_t parent) const;

private:
    void readLoop();

    int socket_ = -1;
    std::atomic<bool> stop_{false};
    std::thread reader_;
    mutable std::mutex mutex_;
    std::set<pid_t> watched_;
    std::vector<Child> children_;
};
