#pragma once
#include <cstddef>
#include <cstdint>

// The private writable memory of this process (the data of every library, the heap, anonymous
// mappings; not the stack) kept as it is at take(), and put back by restore(): afterwards that
// memory holds what a copy forked at take() would hold, without the fork. restore() puts back
// only the pages that differ, gives back pages touched since (they read as they did then: zeros,
// or the file's bytes), sets the heap's end back and removes the anonymous mappings made since;
// it allocates nothing, so that it may run while the allocator's own state is being put back.
// For a single-threaded process only, called where nothing on the stack points into memory
// allocated since take() (it would be gone). Raw system calls throughout.
class MemorySnapshot {
public:
    MemorySnapshot() = default;
    ~MemorySnapshot();
    MemorySnapshot(const MemorySnapshot&) = delete;
    MemorySnapshot& operator=(const MemorySnapshot&) = delete;

    // Copies the present pages of every private writable mapping. False when this process has
    // more than one thread, or its mappings cannot be read or are more than maxRanges or
    // maxBytes.
    bool take();
    // False when a mapping of take() is no longer there whole (then nothing is put back and the
    // process is to be given up).
    bool restore();
    bool taken() const { return storage_ != nullptr; }
    // False in a build under a sanitizer, whose runtime keeps memory of its own (shadows of
    // terabytes, its allocator) that is not this process's to put back: take() is refused.
    static bool supported();
    // The bytes kept.
    size_t size() const { return storageSize_; }

    // Mappings of take() at most, and their size at most (reserved, not only present).
    static constexpr int maxRanges = 1024;
    static constexpr size_t maxBytes = size_t(1) << 30;

private:
    struct Range {
        uintptr_t start = 0, end = 0;
        size_t present = 0; // offset in the storage of its bitmap of pages present at take()
        size_t pages = 0;   // offset in the storage of its first kept page
    };
    Range* ranges_ = nullptr;
    int count_ = 0;
    uintptr_t brk_ = 0;
    int pagemap_ = -1;
    void* storage_ = nullptr;
    size_t storageSize_ = 0;
};
