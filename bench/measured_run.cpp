#include "bench/measured_run.h"

#include <QElapsedTimer>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// A control group made for one run, removed with it.
struct Group {
    std::string dir;
    bool v2 = false;
    Group() {
        static int made = 0;
        const std::string name =
            "/velko-bench-" + std::to_string(::getpid()) + '-' + std::to_string(++made);
        // cgroup v2 where it is mounted alone or beside v1 ("unified"), then v1's cpuacct.
        for (const auto& [root, isV2] : {std::pair<std::string, bool>{"/sys/fs/cgroup", true},
                                         {"/sys/fs/cgroup/unified", true},
                                         {"/sys/fs/cgroup/cpuacct", false}}) {
            const std::string probe = root + (isV2 ? "/cgroup.controllers" : "/cpuacct.usage");
            if (::access(probe.c_str(), R_OK) != 0) continue;
            if (::mkdir((root + name).c_str(), 0755) != 0) continue;
            dir = root + name;
            v2 = isV2;
            return;
        }
    }
    ~Group() {
        // A process of the run may still be on its way out.
        for (int i = 0; !dir.empty() && i < 200 && ::rmdir(dir.c_str()) != 0; ++i)
            ::usleep(10000);
    }
    bool empty() const {
        std::ifstream in(dir + "/cgroup.procs");
        std::string pid;
        return !(in >> pid);
    }
    bool valid() const { return !dir.empty(); }
    // The processor time of everything that ran in it, in seconds.
    double cpuSeconds() const {
        std::ifstream in(dir + (v2 ? "/cpu.stat" : "/cpuacct.usage"));
        if (!v2) {
            double ns = -1;
            in >> ns;
            return ns / 1e9;
        }
        std::string key;
        double value = 0;
        while (in >> key >> value)
            if (key == "usage_usec") return value / 1e6;
        return -1;
    }
};
} // namespace

MeasuredRun runMeasured(const std::vector<std::string>& args) {
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (std::string& a : copy)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    Group group;
    const std::string procs = group.dir + "/cgroup.procs";
    QElapsedTimer clock;
    clock.start();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Into the group before anything runs, so that nothing it starts escapes it.
        if (group.valid()) {
            const int fd = ::open(procs.c_str(), O_WRONLY);
            if (fd < 0 || ::write(fd, "0", 1) != 1) ::_exit(126);
            ::close(fd);
        }
        const int null = ::open("/dev/null", O_RDWR);
        for (int fd : {0, 1, 2})
            ::dup2(null, fd);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    MeasuredRun r;
    if (pid < 0) return r;
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    r.seconds = double(clock.nsecsElapsed()) / 1e9;
    r.peakKb = usage.ru_maxrss;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    r.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    if (group.valid()) {
        // What the run started ends with it; the last of it may still be on its way out.
        for (int i = 0; i < 200 && !group.empty(); ++i)
            ::usleep(10000);
        const double cpu = group.cpuSeconds();
        if (cpu >= 0) {
            r.cpuSeconds = cpu;
            r.cpuFromGroup = true;
        }
    }
    return r;
}
