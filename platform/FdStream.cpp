/*
 * Implements TagLib's stream on a descriptor with positional reads and writes, so the descriptor's
 * own offset is never used and pos_ alone is the position. Each failure records its errno in
 * error_, and only the first is kept. insert and removeBlock shift the file's tail with moveTail
 * before they write or truncate.
 */
#include "platform/FdStream.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
constexpr qint64 moveBlock = qint64(1) << 16; // bytes moved at a time
}

// Loops over short reads and EINTR; an end of file before `size` bytes returns false and leaves
// error_ unset.
bool FdStream::readAt(qint64 at, char* data, qint64 size) {
    while (size > 0) {
        const ssize_t n = ::pread(fd_, data, size_t(size), off_t(at));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n < 0 && !error_) error_ = errno;
            return false;
        }
        data += n;
        at += n;
        size -= n;
    }
    return true;
}

bool FdStream::writeAt(qint64 at, const char* data, qint64 size) {
    while (size > 0) {
        const ssize_t n = ::pwrite(fd_, data, size_t(size), off_t(at));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of zero bytes is recorded as EIO, so that a failed write always leaves an
            // errno.
            if (!error_) error_ = n < 0 ? errno : EIO;
            return false;
        }
        data += n;
        at += n;
        size -= n;
    }
    return true;
}

TagLib::ByteVector FdStream::readBlock(unsigned long length) {
    // Clamps the read to what lies past the position: a file 100 bytes long, read at 90 asking for
    // 50, gives 10. A position past the end gives an empty block; on a failed read the block is
    // empty and the position stays where it was.
    const qint64 size = std::clamp<qint64>(this->length() - pos_, 0, qint64(length));
    TagLib::ByteVector block(static_cast<unsigned int>(size), 0);
    if (size > 0 && !readAt(pos_, block.data(), size)) return TagLib::ByteVector();
    pos_ += size;
    return block;
}

void FdStream::writeBlock(const TagLib::ByteVector& data) {
    if (writeAt(pos_, data.data(), data.size())) pos_ += data.size();
}

void FdStream::moveTail(qint64 from, qint64 to) {
    const qint64 end = length();
    if (from == to || from >= end) {
        // A tail at or past the end has nothing to move, but moving back still shortens the file,
        // never below `to`: end 100, from 120, to 90 truncates to 90.
        if (to < from) truncate(long(std::max(to, end - (from - to))));
        return;
    }
    std::vector<char> block(size_t(std::min(moveBlock, end - from)));
    if (to > from) {
        // Moving on: from the end backwards, so that nothing is written over before it is read.
        for (qint64 left = end - from; left > 0;) {
            const qint64 n = std::min<qint64>(left, qint64(block.size()));
            left -= n;
            if (!readAt(from + left, block.data(), n) || !writeAt(to + left, block.data(), n))
                return;
        }
    } else {
        // Moving back goes front to back, so each block is read before anything writes over it;
        // the file is then cut by the distance moved.
        for (qint64 done = 0; done < end - from;) {
            const qint64 n = std::min<qint64>(end - from - done, qint64(block.size()));
            if (!readAt(from + done, block.data(), n) || !writeAt(to + done, block.data(), n))
                return;
            done += n;
        }
        truncate(long(end - (from - to)));
    }
}

void FdStream::insert(const TagLib::ByteVector& data, unsigned long start, unsigned long replace) {
    // For example, start 10, replace 4 and 6 bytes of data: the tail at 14 moves to 16, the file
    // grows by 2, and the data is written at 10.
    moveTail(qint64(start) + qint64(replace), qint64(start) + data.size());
    if (writeAt(qint64(start), data.data(), data.size())) pos_ = qint64(start) + data.size();
}

void FdStream::removeBlock(unsigned long start, unsigned long length) {
    if (length == 0) return;
    moveTail(qint64(start) + qint64(length), qint64(start));
}

void FdStream::seek(long offset, Position p) {
    const qint64 base = p == Beginning ? 0 : p == Current ? pos_ : length();
    pos_ = std::max<qint64>(0, base + offset);
}

long FdStream::length() {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
        if (!error_) error_ = errno;
        return 0;
    }
    return long(st.st_size);
}

void FdStream::truncate(long length) {
    if (::ftruncate(fd_, off_t(length)) != 0 && !error_) error_ = errno;
}
