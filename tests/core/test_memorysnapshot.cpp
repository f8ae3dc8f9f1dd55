// A process's writable memory put back as it was: globals, the heap and the allocator's state,
// blocks and mappings made since, pages first touched since, rand(). Each case runs in a child
// forked for it, single-threaded as the voice servers are, and reports by its exit status.
#include "CoreSupport.h"
#include "platform/MemorySnapshot.h"

#include <array>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
// The cases change these two after take() and expect them back at 1 and at a thousand sevens, so
// nothing else in this file may change them before a snapshot is taken.
int global = 1;
std::vector<int> heapBlock(1000, 7);

// Runs `body` in a forked child; its exit status, or -1 when it did not exit.
int inChild(const std::function<int()>& body) {
    // The child leaves through _exit, so its atexit handlers and static destructors do not run. A
    // failed fork, a wait that returns another pid, or a child killed by a signal all give -1,
    // which never equals the 0 the tests expect.
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(body());
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// mincore needs a page-aligned start, so the address is rounded down: with 4096-byte pages,
// 0x12345 becomes 0x12000. Success means only that the page is mapped, resident or not; an
// unmapped page makes mincore fail.
bool mapped(const void* address) {
    unsigned char resident = 0;
    const auto page = uintptr_t(::sysconf(_SC_PAGESIZE));
    void* start = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(address) / page * page);
    return ::mincore(start, 1, &resident) == 0;
}

// Callers pass page-aligned addresses here. The low bit of the vector entry tells whether the page
// is resident.
bool resident(const void* address) {
    unsigned char r = 0;
    return ::mincore(const_cast<void*>(address), 1, &r) == 0 && (r & 1);
}

// brk with 0 leaves the break where it is and returns its current value.
uintptr_t kernelBreak() {
    return uintptr_t(::syscall(SYS_brk, 0));
}

// A case: what is set up before take(), what changes after it, and whether restore() put it
// back. What the cases share between those steps lives on the stack, which is not put back.
struct Case {
    const char* what;
    // Each function gets the same kept array from the child's stack, so a value stored by one step
    // can be read by a later one even across restore().
    std::function<bool(std::array<uintptr_t, 4>&)> before, after, check;
};
} // namespace

TEST(MemorySnapshot, PutsTheWritableMemoryBackAsItWas) {
    if (!MemorySnapshot::supported()) GTEST_SKIP() << "not under a sanitizer";
    // The page size is captured by the mapping case below.
    const long page = ::sysconf(_SC_PAGESIZE);
    const Case cases[] = {
        {"a global variable", [](auto&) { return true; },
         [](auto&) {
             global = 2;
             return true;
         },
         [](auto&) { return global == 1; }},
        {"a heap block allocated before", [](auto&) { return true; },
         [](auto&) {
             heapBlock.assign(1000, 9);
             return true;
         },
         [](auto&) { return heapBlock == std::vector<int>(1000, 7); }},
        {"the allocator: a block allocated since is allocated again at the same place",
         [](auto&) { return true; },
         [](auto& kept) {
             // The 200-byte blocks are released from their unique_ptr so they stay allocated. The
             // second one moves the allocator past kept[0], so without a restore the next block of
             // that size would land elsewhere.
             kept[0] =
                 reinterpret_cast<uintptr_t>(std::make_unique<std::array<char, 200>>().release());
             std::make_unique<std::array<char, 200>>().release();
             return true;
         },
         [](auto& kept) {
             return reinterpret_cast<uintptr_t>(
                        std::make_unique<std::array<char, 200>>().release()) == kept[0];
         }},
        {"a large block allocated since, a mapping of its own, is unmapped",
         [](auto&) { return true; },
         [](auto& kept) {
             // 8 MiB is far beyond a small block, so the allocator gives it a mapping of its own.
             // fill writes every page of it.
             auto* large = std::make_unique<std::array<char, 8 << 20>>().release();
             large->fill(1);
             kept[0] = reinterpret_cast<uintptr_t>(large->data());
             return mapped(large->data());
         },
         [](auto& kept) { return !mapped(reinterpret_cast<const void*>(kept[0])); }},
        {"a page first written since reads as zero again, given back",
         [page](auto& kept) {
             // Sixteen pages are mapped before take() but not touched. The sixth page, at offset 5
             // pages, is the one written after take().
             void* area = ::mmap(nullptr, size_t(page) * 16, PROT_READ | PROT_WRITE,
                                 MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
             // kept[0] is computed before the MAP_FAILED check, but a failed mapping returns false
             // and the child exits with 1 before kept[0] is used.
             kept[0] = reinterpret_cast<uintptr_t>(area) + uintptr_t(page) * 5;
             return area != MAP_FAILED;
         },
         [](auto& kept) {
             *reinterpret_cast<volatile char*>(kept[0]) = 42;
             // A write makes the page resident, which proves it was first touched after take().
             return resident(reinterpret_cast<const void*>(kept[0]));
         },
         [](auto& kept) {
             // Both must hold: the page is given back to the kernel and reads as zero again.
             return !resident(reinterpret_cast<const void*>(kept[0])) &&
                    *reinterpret_cast<volatile char*>(kept[0]) == 0;
         }},
        {"the heap's end where it was",
         [](auto& kept) {
             kept[0] = kernelBreak();
             return true;
         },
         [](auto& kept) {
             // 4000 leaked blocks of 1000 bytes, about 4 MB, are meant to push the break up. If
             // the break did not move, the case fails with 3.
             for (int i = 0; i < 4000; ++i)
                 std::make_unique<std::array<char, 1000>>().release();
             return kernelBreak() > kept[0];
         },
         [](auto& kept) { return kernelBreak() == kept[0]; }},
        {"rand() draws the same numbers again",
         [](auto&) {
             // Seeding before take() puts a known generator state into the snapshot.
             std::srand(1);
             return true;
         },
         [](auto& kept) {
             // The two draws after take() are recorded. After restore() the same two draws must
             // come out again.
             kept[0] = uintptr_t(std::rand());
             kept[1] = uintptr_t(std::rand());
             return true;
         },
         [](auto& kept) {
             const auto first = uintptr_t(std::rand());
             return first == kept[0] && uintptr_t(std::rand()) == kept[1];
         }},
    };
    // Each case gets a fresh child, so one case's changes never reach the next case or the test
    // process itself.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // 1: not set up, 2: not taken, 3: no change, 4: not restored, 5: not as it was.
        EXPECT_EQ(inChild([&] {
                      // kept lives on the stack, which restore() does not put back, so what
                      // after() stores survives for check().
                      std::array<uintptr_t, 4> kept{};
                      MemorySnapshot snapshot;
                      if (!c.before(kept)) return 1;
                      if (!snapshot.take()) return 2;
                      if (!c.after(kept)) return 3;
                      if (!snapshot.restore()) return 4;
                      return c.check(kept) ? 0 : 5;
                  }),
                  0);
    }
}

TEST(MemorySnapshot, TheSameSnapshotPutsBackAgainAndAgain) {
    if (!MemorySnapshot::supported()) GTEST_SKIP() << "not under a sanitizer";
    EXPECT_EQ(inChild([] {
                  MemorySnapshot snapshot;
                  if (!snapshot.take()) return 2;
                  // All fifty rounds restore from one snapshot. Each round grows heapBlock to 5000
                  // elements and leaks another 1 MiB block.
                  for (int round = 0; round < 50; ++round) {
                      global = round + 2;
                      heapBlock.assign(5000, round);
                      std::make_unique<std::array<char, 1 << 20>>().release();
                      if (!snapshot.restore()) return 4;
                      if (global != 1 || heapBlock != std::vector<int>(1000, 7)) return 5;
                  }
                  return 0;
              }),
              0);
}

TEST(MemorySnapshot, ARangeGoneSinceIsNotPutBack) {
    if (!MemorySnapshot::supported()) GTEST_SKIP() << "not under a sanitizer";
    EXPECT_EQ(inChild([] {
                  // The first of the four pages is written before take() so that it is resident
                  // when the snapshot is taken.
                  const size_t size = size_t(::sysconf(_SC_PAGESIZE)) * 4;
                  void* area = ::mmap(nullptr, size, PROT_READ | PROT_WRITE,
                                      MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
                  if (area == MAP_FAILED) return 1;
                  static_cast<char*>(area)[0] = 1;
                  MemorySnapshot snapshot;
                  if (!snapshot.take()) return 2;
                  ::munmap(area, size);
                  // Once the range is unmapped, restore() must report failure; a success makes the
                  // child exit with 5.
                  return snapshot.restore() ? 5 : 0;
              }),
              0);
}

TEST(MemorySnapshot, IsNotTakenWhileAnotherThreadRuns) {
    // No supported() check here: take() has to refuse whether or not snapshots are supported.
    EXPECT_EQ(inChild([] {
                  std::mutex m;
                  std::condition_variable cv;
                  bool done = false;
                  // The second thread waits on the condition variable, so it is still alive while
                  // take() runs.
                  std::thread other([&] {
                      std::unique_lock lock(m);
                      cv.wait(lock, [&] { return done; });
                  });
                  MemorySnapshot snapshot;
                  const bool taken = snapshot.take();
                  {
                      // done is set under the mutex so the wait's predicate sees it; notify_all
                      // and join then end the thread before the child exits.
                      const std::lock_guard lock(m);
                      done = true;
                  }
                  cv.notify_all();
                  other.join();
                  return taken ? 5 : 0;
              }),
              0);
}
