/*
 * Binds a listening, nonblocking unix stream socket at a path and never reads from it. connected()
 * drains the accept queue, closing every connection it takes.
 */
#include "SilentServer.h"

#include <QFile>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

SilentServer::SilentServer(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    // A path that leaves no room for the terminating zero already in the zeroed address leaves fd_
    // at -1, so listening() is false.
    if (size_t(name.size()) >= sizeof address.sun_path) return;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd_ >= 0 && (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
                     ::listen(fd_, 64) != 0)) {
        ::close(fd_);
        fd_ = -1;
    }
}

SilentServer::~SilentServer() {
    if (fd_ >= 0) ::close(fd_);
}

bool SilentServer::connected() {
    bool any = false;
    // The socket is nonblocking, so accept4 fails once the queue is empty, which ends the loop; it
    // also fails at once when fd_ is -1.
    for (int client; (client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
        ::close(client);
        any = true;
    }
    return any;
}
