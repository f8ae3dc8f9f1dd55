#include "engine/VoiceServer.h"

#include "engine/LibrarySynth.h"
#include "engine/SynthStream.h"
#include "engine/VoiceWire.h"
#include "platform/MemorySnapshot.h"

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// How a server ends: its socket closed (every piece taken), or its memory no longer put back.
constexpr int socketClosed = 0, notRestored = 3;

// Speaks the piece of `request` into `pipe`. False when the request is no piece.
bool speakPiece(Fd request, Fd pipe) {
    struct stat file {};
    if (::fstat(request.get(), &file) != 0 || file.st_size <= 0) return false;
    void* bytes = ::mmap(nullptr, size_t(file.st_size), PROT_READ, MAP_PRIVATE, request.get(), 0);
    request.reset();
    if (bytes == MAP_FAILED) return false;
    const std::optional<SynthRequest> r =
        VoiceWire::decoded(static_cast<const char*>(bytes), qsizetype(file.st_size));
    if (r) {
        SynthStreamWriter out(pipe.get());
        LibrarySynth::speak(*r, out);
        out.finish(SynthEnding::Spoken);
    }
    ::munmap(bytes, size_t(file.st_size));
    return r.has_value();
}

// A copy of a voice process: speaks one piece and ends.
[[noreturn]] void runCopy(Fd request, Fd pipe) {
    ::signal(SIGCHLD, SIG_DFL);
    ::signal(SIGPIPE, SIG_DFL); // nobody reading: it ends at its next write
    ::_exit(speakPiece(std::move(request), std::move(pipe)) ? 0 : 1);
}

// Takes pieces from the socket until it closes, forking a copy for each.
void forkPerPiece(bool ready) {
    ::signal(SIGCHLD, SIG_IGN); // the copies are collected by the system
    Fd request, pipe;
    while (VoiceWire::receivePiece(VoiceWire::socketFd, &request, &pipe)) {
        const pid_t copy = ready ? ::fork() : -1;
        if (copy == 0) {
            ::close(VoiceWire::socketFd);
            runCopy(std::move(request), std::move(pipe));
        }
        if (copy < 0) SynthStreamWriter(pipe.get()).finish(SynthEnding::Declined);
        request.reset();
        pipe.reset();
    }
}

// One server among those that share the socket: speaks each piece it takes itself, then puts
// its memory back as it was before the first, so that every piece starts from the library's
// state after the voice was loaded, as a fresh copy would. Where its memory cannot be kept, it
// forks a copy for each piece instead.
[[noreturn]] void runServer(bool inPlace) {
    MemorySnapshot snapshot;
    if (!inPlace || !snapshot.take()) {
        forkPerPiece(true);
        ::_exit(socketClosed);
    }
    // A piece whose reader has gone ends at its next write (the stream's writer stops the
    // synthesis); the server goes on with the next.
    ::signal(SIGPIPE, SIG_IGN);
    for (;;) {
        Fd request, pipe;
        if (!VoiceWire::receivePiece(VoiceWire::socketFd, &request, &pipe)) ::_exit(socketClosed);
        speakPiece(std::move(request), std::move(pipe));
        if (!snapshot.restore()) ::_exit(notRestored);
    }
}

// Forks `servers` servers and keeps that many until the socket closes: one that could not put
// its memory back is replaced by a fresh one, one that ended otherwise (a crash) by one that
// forks a copy for each piece.
int keepServers(int servers) {
    auto start = [](bool inPlace) {
        const pid_t pid = ::fork();
        if (pid == 0) runServer(inPlace);
        return pid > 0;
    };
    for (int i = 0; i < servers; ++i)
        if (!start(true)) break;
    int status = 0;
    pid_t ended;
    while ((ended = ::waitpid(-1, &status, 0)) > 0 || (ended < 0 && errno == EINTR)) {
        if (ended < 0) continue;
        if (WIFEXITED(status) && WEXITSTATUS(status) == socketClosed) continue;
        start(WIFEXITED(status) && WEXITSTATUS(status) == notRestored);
    }
    return 0;
}
} // namespace

int serveVoice(const QByteArray& voice, int servers) {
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
    if (ready && servers > 0) return keepServers(servers);
    forkPerPiece(ready);
    return 0;
}
