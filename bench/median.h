#pragma once
// The median of a benchmark's figures; not a number when there are none, so that a figure that
// was never taken cannot pass for one.
#include <algorithm>
#include <limits>
#include <vector>

inline double median(std::vector<double> values) {
    if (values.empty()) return std::numeric_limits<double>::quiet_NaN();
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}
