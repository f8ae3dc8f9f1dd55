/*
 * Subscribes a netlink connector socket to the kernel's process events and, on a reader thread,
 * records the fork, exec and exit of each new process whose parent is watched. start opens and
 * binds the socket, sends the listen operation and launches readLoop; watch adds parents, and
 * children copies out the records that reached an exec. The watched set and the child list are
 * shared between the reader and callers under one mutex. A fork is recorded only if watch named
 * its parent before the reader handled that fork event. The destructor raises stop_, which the
 * loop sees within its 100 ms poll.
 */
#include "bench/proc_events.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <linux/cn_proc.h>
#include <linux/connector.h>
#include <linux/netlink.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Sends one process-connector operation (listen or ignore) on `fd`.
bool sendOperation(int fd, proc_cn_mcast_op op) {
    // A netlink header, the connector's header and the operation, one after the other (the
    // connector's header ends in a flexible array, so the three are laid out by hand).
    alignas(nlmsghdr) char request[NLMSG_LENGTH(sizeof(cn_msg) + sizeof op)] = {};
    auto* header = reinterpret_cast<nlmsghdr*>(request);
    // The length covers all three parts, that is the whole buffer.
    header->nlmsg_len = sizeof request;
    header->nlmsg_type = NLMSG_DONE;
    header->nlmsg_pid = static_cast<__u32>(::getpid());
    auto* message = static_cast<cn_msg*>(NLMSG_DATA(header));
    message->id.idx = CN_IDX_PROC;
    message->id.val = CN_VAL_PROC;
    // Counts only the operation bytes that follow the connector header.
    message->len = sizeof op;
    std::memcpy(message->data, &op, sizeof op);
    // A short send counts as failure, as does an error.
    return ::send(fd, request, sizeof request, 0) == static_cast<ssize_t>(sizeof request);
}

// The arguments of a running process after its path, as the kernel keeps them.
QStringList argumentsOf(pid_t pid) {
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    QStringList args;
    if (!file.open(QIODevice::ReadOnly)) return args;
    QList<QByteArray> parts = file.readAll().split('\0');
    // The cmdline file ends every argument with a zero byte, so splitting leaves one empty
    // trailing part. For "/bin/x\0-a\0" the parts are "/bin/x", "-a" and "", and the result is
    // ["-a"].
    if (!parts.isEmpty() && parts.last().isEmpty()) parts.removeLast();
    // Starts at 1 to skip the program path.
    for (qsizetype i = 1; i < parts.size(); ++i)
        args.append(QString::fromLocal8Bit(parts[i]));
    return args;
}
} // namespace

ProcEvents::~ProcEvents() {
    stop_ = true;
    // The reader is joined before the socket is closed, so it never polls a closed descriptor.
    if (reader_.joinable()) reader_.join();
    if (socket_ >= 0) {
        sendOperation(socket_, PROC_CN_MCAST_IGNORE);
        ::close(socket_);
    }
}

bool ProcEvents::start(QString* error) {
    socket_ = ::socket(PF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_CONNECTOR);
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    address.nl_groups = CN_IDX_PROC;
    // Joining the CN_IDX_PROC multicast group is what delivers the events to this socket.
    address.nl_pid = static_cast<__u32>(::getpid());
    // One condition for all three steps, so errno still holds the reason from whichever step
    // failed.
    if (socket_ < 0 ||
        ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        !sendOperation(socket_, PROC_CN_MCAST_LISTEN)) {
        if (error)
            *error = QStringLiteral("the process connector: ") +
                     QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // The thread uses this object, which the destructor keeps alive by joining it.
    reader_ = std::thread([this] { readLoop(); });
    return true;
}

void ProcEvents::watch(pid_t parent) {
    std::lock_guard lock(mutex_);
    watched_.insert(parent);
}

std::vector<ProcEvents::Child> ProcEvents::children(pid_t parent) const {
    std::lock_guard lock(mutex_);
    std::vector<Child> found;
    for (const Child& c : children_)
        if (c.parent == parent && c.execNs >= 0) found.push_back(c);
    return found;
}

void ProcEvents::readLoop() {
    alignas(nlmsghdr) char buffer[8192];
    while (!stop_) {
        pollfd p{socket_, POLLIN, 0};
        // Wakes now and then to see whether it should stop.
        if (::poll(&p, 1, 100) <= 0) continue;
        int n = int(::recv(socket_, buffer, sizeof buffer, 0));
        if (n <= 0) continue;
        // One datagram may hold several netlink messages; NLMSG_NEXT shrinks n as it walks them.
        for (auto* h = reinterpret_cast<nlmsghdr*>(buffer); NLMSG_OK(h, n); h = NLMSG_NEXT(h, n)) {
            const auto* message = static_cast<const cn_msg*>(NLMSG_DATA(h));
            if (message->id.idx != CN_IDX_PROC || message->id.val != CN_VAL_PROC) continue;
            const auto* event = reinterpret_cast<const proc_event*>(message->data);
            const long long ns = static_cast<long long>(event->timestamp_ns);
            std::lock_guard lock(mutex_);
            switch (event->what) {
            case proc_event::PROC_EVENT_FORK: {
                const auto& f = event->event_data.fork;
                // A new process (not a thread) of a watched parent.
                if (f.child_pid == f.child_tgid && watched_.count(f.parent_tgid))
                    children_.push_back({f.child_pid, f.parent_tgid, -1, -1, {}});
                break;
            }
            case proc_event::PROC_EVENT_EXEC:
                for (Child& c : children_) {
                    // Exited records are skipped, so a reused pid never updates an old record.
                    if (c.pid != event->event_data.exec.process_pid || c.exitNs >= 0) continue;
                    c.execNs = ns;
                    // Read from /proc when the event is handled; if the process has already
                    // exited, the list comes back empty.
                    c.args = argumentsOf(c.pid);
                }
                break;
            case proc_event::PROC_EVENT_EXIT: {
                const auto& e = event->event_data.exit;
                // A thread's exit is ignored; only the whole process ends a record.
                if (e.process_pid != e.process_tgid) break;
                for (Child& c : children_)
                    if (c.pid == e.process_pid && c.exitNs < 0) c.exitNs = ns;
                break;
            }
            default:
                break;
            }
        }
    }
}
