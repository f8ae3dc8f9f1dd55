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

TEST(ProgressPace, TellsEachTenthOnceAndNothingBetweenThemWhenTheyComeQuickly) {
    std::vector<std::pair<int, qint64>> quick;
    for (int permille = 0; permille <= 1000; permille += 4)
        quick.push_back({permille, permille}); // a thousandth a millisecond: one second in all
    EXPECT_EQ(told(quick), (std::vector<int>{100, 200, 300, 400, 500, 600, 700, 800, 900}));
}

TEST(ProgressPace, TellsBetweenTheTenthsOnceSecondsHaveGoneByWithTheTaskFurtherOn) {
    const std::vector<std::pair<int, qint64>> slow = {
        {10, 1000},    // too soon
        {30, 4000},    // four seconds: told
        {45, 7000},    // not yet four seconds since the last
        {45, 9000},    // no further
        {50, 12000},   // told
        {50, 20000},   // no further
        {120, 20500},  // a tenth
        {1000, 30000}, // the end is the task's to tell
    };
    EXPECT_EQ(told(slow), (std::vector<int>{30, 50, 120}));
}
