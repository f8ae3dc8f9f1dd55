#pragma once
#include <string>
#include <vector>

// A program run from an argument list, its standard streams on /dev/null, measured: its wall
// time, its peak resident size, and the processor time of it and of every process it starts
// (forked copies whose parent never waits for them included), taken from a control group of its
// own where one can be made (cgroup v2, else v1's cpuacct) and otherwise from the rusage of the
// processes it waited for.
struct MeasuredRun {
    double seconds = -1;
    double cpuSeconds = -1;
    bool cpuFromGroup = false; // the control group counted it
    long peakKb = 0;
    int status = -1;
};
MeasuredRun runMeasured(const std::vector<std::string>& args);
