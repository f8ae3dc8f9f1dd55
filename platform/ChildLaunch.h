#pragma once
#include <csignal>
#include <sys/types.h>

// The fork and exec under ChildProcess::start. Everything the child needs is made ready before
// the fork: between fork and exec the child only makes system calls.
struct ChildLaunch {
    const char* path;
    char* const* argv;
    char* const* envp;   // the program's environment
    int inputFd;         // standard input, or -1 for /dev/null
    int outputFd;        // standard output, or -1 for /dev/null
    int descriptor3;     // the child's descriptor 3, or -1 for none
    bool ownGroup;       // a process group of its own
    bool endsWithParent; // SIGKILL when the parent ends
};

// Starts the child and waits until it has run the program (or failed to): 0 and its process id
// in `pid`, or the errno value of what failed.
int launchChild(const ChildLaunch& launch, pid_t* pid);
