// When a save's progress is told to the listener.
#include "CoreSupport.h"
#include "platform/ProgressPace.h"

#include <utility>
#include <vector>

namespace {
// The progress told, of (permille, milliseconds) reported in order.
std::vector<int> told(const std::vector<std::pair<int, qint64>>& reported) {
    ProgressPace pace;
    std::vector<int> out;
    for (const auto& [permille, ms] : reported)
        if (pace.tell(permille, ms)) out.push_back(permille);
    return out;
}
} // namespace

TEST(ProgressPace, TellsEachTenthOnceButNeverTwoWithinTwoSeconds) {
    const auto everyTenMs = [](qint64 msPerPermille) {
        std::vector<std::pair<int, qint64>> reported;
        for (int permille = 0; permille <= 1000; ++permille)
            reported.push_back({permille, permille * msPerPermille});
        return reported;
    };
    // Twenty seconds in all: every tenth.
    EXPECT_EQ(told(everyTenMs(20)),
              (std::vector<int>{100, 200, 300, 400, 500, 600, 700, 800, 900}));
    // Ten seconds: a tenth every second, so every other one.
    EXPECT_EQ(told(everyTenMs(10)), (std::vector<int>{200, 400, 600, 800}));
    // Under two seconds: nothing but the end, which the task tells.
    EXPECT_EQ(told(everyTenMs(1)), std::vector<int>{});
}

TEST(ProgressPace, TellsBetweenTheTenthsOnceSecondsHaveGoneByWithTheTaskFurtherOn) {
    const std::vector<std::pair<int, qint64>> slow = {
        {10, 1000},    // too soon
        {30, 4000},    // four seconds: told
        {45, 7000},    // not yet four seconds since the last
        {50, 12000},   // told
        {50, 20000},   // no further
        {120, 22500},  // a tenth
        {1000, 30000}, // the end is the task's to tell
    };
    EXPECT_EQ(told(slow), (std::vector<int>{30, 50, 120}));
}
