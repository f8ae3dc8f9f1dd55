#include "engine/VoiceServer.h"

#include "engine/LibrarySynth.h"
#include "engine/SynthStream.h"
#include "engine/VoiceWire.h"

#include <clocale>
#include <csignal>
#include <cstdlib>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// A copy of a voice process: speaks one piece and ends.
[[noreturn]] void runCopy(Fd request, Fd pipe) {
    ::signal(SIGCHLD, SIG_DFL);
    struct stat file {};
    if (::fstat(request.get(), &file) != 0 || file.st_size <= 0) ::_exit(1);
    const void* bytes =
        ::mmap(nullptr, size_t(file.st_size), PROT_READ, MAP_PRIVATE, request.get(), 0);
    request.reset();
    if (bytes == MAP_FAILED) ::_exit(1);
    const std::optional<SynthRequest> r =
        VoiceWire::decoded(static_cast<const char*>(bytes), qsizetype(file.st_size));
    if (!r) ::_exit(1);
    SynthStreamWriter out(pipe.get());
    LibrarySynth::speak(*r, out);
    out.finish(SynthEnding::Spoken);
    ::_exit(0);
}

// A copy forked ahead of its piece: it waits on `socket` for the piece, which then starts without
// a fork; it ends unheard when the socket closes first. Without the voice it declines the piece,
// which then goes to the program.
void forkAhead(Fd socket, bool ready) {
    if (::fork() != 0) return;
    ::close(VoiceWire::socketFd);
    Fd request, pipe;
    if (!VoiceWire::receivePiece(socket.get(), &request, &pipe)) ::_exit(0);
    socket.reset();
    if (ready) runCopy(std::move(request), std::move(pipe));
    SynthStreamWriter(pipe.get()).finish(SynthEnding::Declined);
    ::_exit(0);
}
} // namespace

int serveVoice(const QByteArray& voice) {
    // As the program starts: every signal at its default and none blocked (a copy that nobody
    // reads ends of SIGPIPE at its next write), the C locale, rand() unseeded (as seeded with 1).
    for (int sig = 1; sig < NSIG; ++sig)
        if (sig != SIGKILL && sig != SIGSTOP) ::signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    std::setlocale(LC_ALL, "C");
    std::srand(1);
    bool ready = LibrarySynth::initialize() && LibrarySynth::setVoice(voice);
    // A voice that started a process of its own (an MBROLA voice) would share it between the
    // copies: the program speaks those.
    pid_t child;
    while ((child = ::waitpid(-1, nullptr, WNOHANG)) > 0) {
    }
    if (child == 0) ready = false;
    ::signal(SIGCHLD, SIG_IGN); // the copies are collected by the system

    Fd request, pipe, ahead;
    while (VoiceWire::receivePiece(VoiceWire::socketFd, &request, &pipe, &ahead)) {
        if (ahead.valid()) {
            forkAhead(std::move(ahead), ready);
            continue;
        }
        const pid_t copy = ready ? ::fork() : -1;
        if (copy == 0) {
            ::close(VoiceWire::socketFd);
            runCopy(std::move(request), std::move(pipe));
        }
        if (copy < 0) SynthStreamWriter(pipe.get()).finish(SynthEnding::Declined);
        request.reset();
        pipe.reset();
    }
    return 0;
}
