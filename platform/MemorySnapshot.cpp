#include "platform/MemorySnapshot.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
constexpr uint64_t pagePresent = uint64_t(1) << 63, pageSwapped = uint64_t(1) << 62;

struct Mapping {
    uintptr_t start = 0, end = 0;
    bool anonymous = false; // no file behind it, nor the heap or the stack
};

// What take() keeps: private and writable, the stack and the kernel's own pages left out.
bool kept(const char* perms, const char* path) {
    if (perms[0] != 'r' || perms[1] != 'w' || perms[3] != 'p') return false;
    if (path[0] != '[') return true;
    return std::strcmp(path, "[heap]") == 0 || std::strncmp(path, "[anon:", 6) == 0;
}

int readAll(int fd, char* buffer, int size) {
    ssize_t n;
    do {
        n = ::read(fd, buffer, size_t(size));
    } while (n < 0 && errno == EINTR);
    return int(n);
}

uintptr_t hex(const char*& p) {
    uintptr_t v = 0;
    for (;; ++p) {
        const char c = *p;
        if (c >= '0' && c <= '9')
            v = v * 16 + uintptr_t(c - '0');
        else if (c >= 'a' && c <= 'f')
            v = v * 16 + uintptr_t(c - 'a' + 10);
        else
            return v;
    }
}

// The private writable mappings of this process, in order of address, into `out` (at most
// `room`); the number found, or -1 when /proc/self/maps cannot be read or holds more.
int writableMappings(Mapping* out, int room) {
    const int fd = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    char buffer[8192];
    int held = 0, count = 0;
    bool ok = true;
    for (;;) {
        const int n = readAll(fd, buffer + held, int(sizeof buffer) - held - 1);
        if (n < 0) ok = false;
        if (n <= 0) break;
        held += n;
        buffer[held] = 0;
        char* line = buffer;
        char* eol;
        while ((eol = static_cast<char*>(std::memchr(line, '\n', size_t(buffer + held - line))))) {
            *eol = 0;
            // "start-end perms offset dev inode path"
            const char* p = line;
            Mapping m;
            m.start = hex(p);
            ++p;
            m.end = hex(p);
            ++p;
            const char* perms = p;
            for (int field = 0; field < 4 && *p; ++field) {
                while (*p && *p != ' ')
                    ++p;
                while (*p == ' ')
                    ++p;
            }
            if (kept(perms, p)) {
                if (count == room) ok = false;
                m.anonymous = *p == 0 || std::strncmp(p, "[anon:", 6) == 0;
                if (ok) out[count++] = m;
            }
            line = eol + 1;
        }
        held = int(buffer + held - line);
        std::memmove(buffer, line, size_t(held));
        if (held == int(sizeof buffer) - 1) ok = false; // a line longer than the buffer
        if (!ok) break;
    }
    ::close(fd);
    return ok ? count : -1;
}

bool singleThreaded() {
    const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buffer[4096];
    const int n = readAll(fd, buffer, int(sizeof buffer) - 1);
    ::close(fd);
    if (n <= 0) return false;
    buffer[n] = 0;
    const char* threads = std::strstr(buffer, "\nThreads:");
    return threads && std::strncmp(threads + 9, "\t1\n", 3) == 0;
}

size_t pageSize() {
    static const size_t size = size_t(::sysconf(_SC_PAGESIZE));
    return size;
}

size_t roundUp(size_t n, size_t to) {
    return (n + to - 1) / to * to;
}

// Calls f(page index, present) for every page of [start, end), from the page map.
template <typename F> bool forEachPage(int pagemap, uintptr_t start, uintptr_t end, F f) {
    const size_t page = pageSize();
    uint64_t entries[512];
    for (uintptr_t at = start; at < end;) {
        const size_t want = std::min<size_t>((end - at) / page, std::size(entries));
        const ssize_t n =
            ::pread(pagemap, entries, want * sizeof(uint64_t), off_t(at / page * sizeof(uint64_t)));
        if (n <= 0) return false;
        const size_t got = size_t(n) / sizeof(uint64_t);
        for (size_t i = 0; i < got; ++i)
            if (!f((at - start) / page + i, (entries[i] & (pagePresent | pageSwapped)) != 0))
                return false;
        at += got * page;
    }
    return true;
}
} // namespace

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VELKO_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) ||                         \
    __has_feature(memory_sanitizer)
#define VELKO_SANITIZED 1
#endif
#endif

bool MemorySnapshot::supported() {
#ifdef VELKO_SANITIZED
    return false;
#else
    return true;
#endif
}

MemorySnapshot::~MemorySnapshot() {
    if (storage_) ::munmap(storage_, storageSize_);
    if (pagemap_ >= 0) ::close(pagemap_);
}

bool MemorySnapshot::take() {
    if (storage_ || !supported() || !singleThreaded()) return false;
    pagemap_ = ::open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    if (pagemap_ < 0) return false;
    Mapping found[maxRanges];
    const int count = writableMappings(found, maxRanges);
    if (count < 0) return false;
    const size_t page = pageSize();
    size_t reserved = 0;
    for (int i = 0; i < count; ++i)
        reserved += found[i].end - found[i].start;
    if (reserved > maxBytes) return false;
    // First the room: the ranges, a bitmap each, the pages present now.
    size_t bitmaps = 0, pages = 0;
    for (int i = 0; i < count; ++i) {
        const size_t n = (found[i].end - found[i].start) / page;
        bitmaps += roundUp(n, 64) / 8;
        if (!forEachPage(pagemap_, found[i].start, found[i].end, [&](size_t, bool present) {
                pages += present;
                return true;
            }))
            return false;
    }
    const size_t head = roundUp(size_t(count) * sizeof(Range) + bitmaps, page);
    // Room for a few pages more, which taking the copy may bring in (pages of the page map's
    // own reading, say).
    const size_t size = head + (pages + 64) * page;
    void* storage =
        ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (storage == MAP_FAILED) return false;
    char* base = static_cast<char*>(storage);
    auto* ranges = reinterpret_cast<Range*>(base);
    size_t bits = size_t(count) * sizeof(Range), kept = head;
    for (int i = 0; i < count; ++i) {
        Range& r = ranges[i];
        r.start = found[i].start;
        r.end = found[i].end;
        r.present = bits;
        r.pages = kept;
        auto* bitmap = reinterpret_cast<uint64_t*>(base + bits);
        const bool ok = forEachPage(pagemap_, r.start, r.end, [&](size_t index, bool present) {
            if (!present) return true;
            if (kept + page > size) return false;
            bitmap[index / 64] |= uint64_t(1) << (index % 64);
            std::memcpy(base + kept, reinterpret_cast<const void*>(r.start + index * page), page);
            kept += page;
            return true;
        });
        if (!ok) {
            ::munmap(storage, size);
            return false;
        }
        bits += roundUp((r.end - r.start) / page, 64) / 8;
    }
    ranges_ = ranges;
    count_ = count;
    brk_ = uintptr_t(::syscall(SYS_brk, 0));
    storage_ = storage;
    storageSize_ = size;
    return true;
}

bool MemorySnapshot::restore() {
    if (!storage_) return false;
    const size_t page = pageSize();
    // The heap's end where it was: grown back where it shrank, so that its pages can be put
    // back; what it grew by since is given back.
    if (uintptr_t(::syscall(SYS_brk, brk_)) != brk_) return false;
    Mapping now[maxRanges];
    const int count = writableMappings(now, maxRanges);
    if (count < 0) return false;
    // Every range of take() is still mapped whole, writable and private.
    int j = 0;
    for (int i = 0; i < count_; ++i) {
        uintptr_t at = ranges_[i].start;
        while (j < count && now[j].end <= at)
            ++j;
        for (int k = j; k < count && at < ranges_[i].end && now[k].start <= at; ++k)
            at = now[k].end;
        if (at < ranges_[i].end) return false;
    }
    const char* base = static_cast<const char*>(storage_);
    for (int i = 0; i < count_; ++i) {
        const Range& r = ranges_[i];
        const auto* bitmap = reinterpret_cast<const uint64_t*>(base + r.present);
        const char* kept = base + r.pages;
        // Pages first touched since are given back: they read again as they did.
        uintptr_t runStart = 0, runEnd = 0;
        auto giveBack = [&] {
            if (runEnd > runStart)
                ::madvise(reinterpret_cast<void*>(runStart), runEnd - runStart, MADV_DONTNEED);
            runStart = runEnd = 0;
        };
        const bool read = forEachPage(pagemap_, r.start, r.end, [&](size_t index, bool present) {
            const uintptr_t address = r.start + index * page;
            if (bitmap[index / 64] & (uint64_t(1) << (index % 64))) {
                auto* p = reinterpret_cast<char*>(address);
                if (std::memcmp(p, kept, page) != 0) std::memcpy(p, kept, page);
                kept += page;
            } else if (present) {
                if (runEnd != address) {
                    giveBack();
                    runStart = address;
                }
                runEnd = address + page;
            }
            return true;
        });
        giveBack();
        if (!read) return false;
    }
    // Anonymous mappings made since are nobody's now: what pointed to them has been put back.
    const auto storageStart = reinterpret_cast<uintptr_t>(storage_);
    const uintptr_t storageEnd = storageStart + storageSize_;
    int i = 0;
    for (int k = 0; k < count; ++k) {
        if (!now[k].anonymous) continue;
        uintptr_t at = now[k].start;
        while (at < now[k].end) {
            while (i < count_ && ranges_[i].end <= at)
                ++i;
            // The next stretch that is the snapshot's or the storage's, from `at` on.
            uintptr_t keepStart = now[k].end, keepEnd = now[k].end;
            if (i < count_ && ranges_[i].start < keepStart) {
                keepStart = std::max(ranges_[i].start, at);
                keepEnd = ranges_[i].end;
            }
            if (storageEnd > at && storageStart < keepStart) {
                keepStart = std::max(storageStart, at);
                keepEnd = storageEnd;
            }
            if (keepStart > at) ::munmap(reinterpret_cast<void*>(at), keepStart - at);
            at = std::min(keepEnd, now[k].end);
        }
    }
    return true;
}
