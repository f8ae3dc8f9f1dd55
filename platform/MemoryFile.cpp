#include "platform/MemoryFile.h"

#include <cerrno>
#include <sys/mman.h>

Fd memoryFile(const QByteArray& data, const char* name) {
    Fd fd(::memfd_create(name, MFD_CLOEXEC));
    if (!fd.valid()) return fd;
    // Written at its offsets, so that the file's position stays at the start.
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n =
            ::pwrite(fd.get(), data.constData() + done, size_t(data.size() - done), done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return Fd();
        }
        done += n;
    }
    return fd;
}
