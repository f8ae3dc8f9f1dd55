#include "engine/SynthWorkers.h"

#include "engine/LibrarySynth.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// The first descriptor a voice process keeps: its socket.
constexpr int controlFd = 3;

// A request as it travels to a copy of a voice process: its numbers (each set one after a 1,
// an unset one as a 0), its choices, then its byte strings, each after its length and before a
// NUL. Read in the copy without a copy of its own, straight from the memory it arrives in.
constexpr qsizetype numberBytes = 1 + 4;

QByteArray encoded(const SynthRequest& r) {
    QByteArray bytes;
    auto number = [&](qint32 n) {
        char b[4];
        qToLittleEndian(n, b);
        bytes.append(b, 4);
    };
    for (const std::optional<int>& v :
         {r.rate, r.volume, r.pitch, r.wordGap, r.capitals, r.lineLength}) {
        bytes.append(char(v.has_value()));
        number(v.value_or(0));
    }
    bytes.append(char(r.punctuation));
    bytes.append(char(r.encoding));
    bytes.append(char(r.ssml));
    bytes.append(char(r.endPause));
    for (const QByteArray* b : {&r.voice, &r.punctuationList, &r.text}) {
        number(qint32(b->size()));
        bytes.append(*b);
        bytes.append('\0');
    }
    return bytes;
}

std::optional<SynthRequest> decoded(const char* data, qsizetype size) {
    SynthRequest r;
    qsizetype at = 0;
    auto number = [&](qint32* n) {
        if (size - at < 4) return false;
        *n = qFromLittleEndian<qint32>(data + at);
        at += 4;
        return true;
    };
    for (std::optional<int>* v :
         {&r.rate, &r.volume, &r.pitch, &r.wordGap, &r.capitals, &r.lineLength}) {
        qint32 n = 0;
        if (size - at < numberBytes) return std::nullopt;
        const bool set = data[at++] != 0;
        number(&n);
        *v = set ? std::optional<int>(n) : std::nullopt;
    }
    if (size - at < 4) return std::nullopt;
    r.punctuation = SynthRequest::Punctuation(data[at]);
    r.encoding = SynthRequest::Encoding(data[at + 1]);
    r.ssml = data[at + 2] != 0;
    r.endPause = data[at + 3] != 0;
    at += 4;
    for (QByteArray* b : {&r.voice, &r.punctuationList, &r.text}) {
        qint32 n = 0;
        if (!number(&n) || n < 0 || size - at < qsizetype(n) + 1) return std::nullopt;
        *b = QByteArray::fromRawData(data + at, n);
        at += n + 1;
    }
    return r;
}

// An anonymous in-memory file holding `data`.
int memoryFile(const QByteArray& data) {
    const int fd = ::memfd_create("velko-piece", MFD_CLOEXEC);
    if (fd < 0) return -1;
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::pwrite(fd, data.constData() + done, size_t(data.size() - done), done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ::close(fd);
            return -1;
        }
        done += n;
    }
    return fd;
}

// A message of one byte, with room for descriptors beside it. Not to be copied: it points into
// itself.
struct PieceMessage {
    char tag = 'P';
    iovec iov{&tag, 1};
    alignas(cmsghdr) char space[CMSG_SPACE(4 * sizeof(int))] = {};
    msghdr msg{};
    explicit PieceMessage(size_t room) {
        msg.msg_iov = &iov;
        msg.msg_iovlen = 1;
        msg.msg_control = space;
        msg.msg_controllen = room;
    }
    PieceMessage(const PieceMessage&) = delete;
};

// A piece for a voice process: the descriptors of its request and of its pipe, in one message.
bool sendPiece(int socket, int request, int pipe) {
    PieceMessage m(CMSG_SPACE(2 * sizeof(int)));
    cmsghdr* c = CMSG_FIRSTHDR(&m.msg);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    c->cmsg_len = CMSG_LEN(2 * sizeof(int));
    const int fds[2] = {request, pipe};
    std::memcpy(CMSG_DATA(c), fds, sizeof fds);
    ssize_t n;
    do {
        n = ::sendmsg(socket, &m.msg, MSG_NOSIGNAL | MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    return n == 1;
}

// Waits for the next piece. False once the program has closed its end of the socket.
bool receivePiece(int socket, int* request, int* pipe) {
    for (;;) {
        PieceMessage m(sizeof PieceMessage::space);
        const ssize_t n = ::recvmsg(socket, &m.msg, MSG_CMSG_CLOEXEC);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        std::vector<int> fds;
        for (cmsghdr* c = CMSG_FIRSTHDR(&m.msg); c; c = CMSG_NXTHDR(&m.msg, c)) {
            if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS) continue;
            const size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
            for (size_t i = 0; i < count; ++i) {
                int fd;
                std::memcpy(&fd, CMSG_DATA(c) + i * sizeof(int), sizeof fd);
                fds.push_back(fd);
            }
        }
        if (fds.size() == 2) {
            *request = fds[0];
            *pipe = fds[1];
            return true;
        }
        for (int fd : fds)
            ::close(fd);
    }
}

void answerDeclined(int pipe) {
    SynthStreamWriter(pipe).finish(SynthEnding::Declined);
}

// A copy of a voice process: speaks one piece and ends.
[[noreturn]] void runCopy(int request, int pipe) {
    ::signal(SIGCHLD, SIG_DFL);
    struct stat file {};
    if (::fstat(request, &file) != 0 || file.st_size <= 0) ::_exit(1);
    const void* bytes = ::mmap(nullptr, size_t(file.st_size), PROT_READ, MAP_PRIVATE, request, 0);
    ::close(request);
    if (bytes == MAP_FAILED) ::_exit(1);
    const std::optional<SynthRequest> r =
        decoded(static_cast<const char*>(bytes), qsizetype(file.st_size));
    if (!r) ::_exit(1);
    SynthStreamWriter out(pipe);
    LibrarySynth::speak(*r, out);
    out.finish(SynthEnding::Spoken);
    ::_exit(0);
}

// Puts the descriptors of a voice process in place and starts the voice program: standard input
// and output on /dev/null, the socket next, every other descriptor closed. The process is forked
// from a program that may run threads, so until the exec only async-signal-safe calls are made:
// a lock another thread held at the fork (the allocator's, say) would never be released here.
[[noreturn]] void execVoice(int socket, const char* program, char* const argv[], pid_t parent) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(0);
    ::setpgid(0, 0);
    for (int sig = 1; sig < NSIG; ++sig) {
        if (sig == SIGKILL || sig == SIGSTOP) continue;
        struct sigaction dfl {};
        dfl.sa_handler = SIG_DFL;
        ::sigaction(sig, &dfl, nullptr);
    }
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    const int kept = ::fcntl(socket, F_DUPFD, 10);
    const int null = ::open("/dev/null", O_RDWR);
    if (kept < 0 || null < 0) ::_exit(127);
    for (int fd : {0, 1, 2})
        ::dup2(null, fd);
    ::dup2(kept, controlFd);
    if (::close_range(controlFd + 1, ~0U, 0) != 0)
        for (int fd = controlFd + 1; fd < 1024; ++fd)
            ::close(fd);
    ::execv(program, argv);
    ::_exit(127);
}
} // namespace

int SynthWorkers::serveVoice(const QByteArray& voice) {
    // As the program starts: the C locale, rand() unseeded (as seeded with 1).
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

    int request = -1, pipe = -1;
    while (receivePiece(controlFd, &request, &pipe)) {
        const pid_t copy = ready ? ::fork() : -1;
        if (copy == 0) {
            ::close(controlFd);
            runCopy(request, pipe);
        }
        if (copy < 0) answerDeclined(pipe);
        ::close(request);
        ::close(pipe);
    }
    return 0;
}

QString SynthWorkers::voiceProgram() {
    // Installed, the voice program is beside this program, wherever the package put both; a
    // program run from the build that made it uses that build's.
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    const QString beside =
        QFileInfo(self).absolutePath() + QStringLiteral("/../" VELKO_VOICE_INSTALLED);
    const QString build = QStringLiteral(VELKO_BUILD_DIR) + QLatin1Char('/');
    if (!QFileInfo(beside).isExecutable() && self.startsWith(build))
        return QStringLiteral(VELKO_VOICE_BUILT);
    return beside;
}

SynthWorkers::~SynthWorkers() {
    shutdown();
}

bool SynthWorkers::standFor(const QString& enginePath) {
    const QString engine = QFileInfo(enginePath).canonicalFilePath();
    return !engine.isEmpty() &&
           engine == QFileInfo(QStringLiteral(VELKO_LIBRARY_ENGINE)).canonicalFilePath();
}

int SynthWorkers::start(const SynthRequest& request) {
    Voice* voice = voiceFor(request.voice);
    if (!voice) return -1;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return -1;
    // A larger pipe lets the copy write longer stretches between two reads of this end.
    ::fcntl(fds[1], F_SETPIPE_SZ, 1 << 18);
    const int requestFd = memoryFile(encoded(request));
    const bool sent = requestFd >= 0 && sendPiece(voice->control, requestFd, fds[1]);
    if (requestFd >= 0) ::close(requestFd);
    ::close(fds[1]);
    if (!sent) {
        ::close(fds[0]);
        // A voice process that takes no more pieces is ended; the next piece forks another.
        end(voice->pid);
        ::close(voice->control);
        voices_.erase(voices_.begin() + (voice - voices_.data()));
        return -1;
    }
    return fds[0];
}

SynthWorkers::Voice* SynthWorkers::voiceFor(const QByteArray& name) {
    auto found = std::find_if(voices_.begin(), voices_.end(),
                              [&](const Voice& v) { return v.name == name; });
    if (found != voices_.end()) {
        std::rotate(found, found + 1, voices_.end());
        return &voices_.back();
    }
    // Voice processes sent away earlier that have ended are collected; then the one used longest
    // ago is sent away, its socket closed: it forks copies for the pieces it has been sent and
    // ends, and its copies speak on.
    std::erase_if(leaving_, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
    if (voices_.size() >= maxVoices) {
        ::close(voices_.front().control);
        leaving_.push_back(voices_.front().pid);
        voices_.erase(voices_.begin());
    }
    // Without its program no voice process can start: the pieces go to the espeak-ng program.
    const QString path = voiceProgram();
    if (!QFileInfo(path).isExecutable()) return nullptr;
    int sockets[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sockets) != 0) return nullptr;
    // Everything the child needs is made before the fork: it allocates nothing.
    const QByteArray program = QFile::encodeName(path);
    QByteArray voice = name;
    char programName[] = "velko-voice";
    char* const argv[] = {programName, voice.data(), nullptr};
    // Signals wait until the voice process has put back the default handlers.
    sigset_t all, old;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &old);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) execVoice(sockets[1], program.constData(), argv, parent);
    ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
    ::close(sockets[1]);
    if (pid < 0) {
        ::close(sockets[0]);
        return nullptr;
    }
    // Both sides set the group, so that it is there before either goes on.
    ::setpgid(pid, pid);
    voices_.push_back({name, pid, sockets[0]});
    return &voices_.back();
}

void SynthWorkers::end(pid_t pid) {
    ::kill(-pid, SIGKILL); // the voice process and the copies it has forked
    ::waitpid(pid, nullptr, 0);
}

void SynthWorkers::shutdown() {
    for (const Voice& v : voices_) {
        end(v.pid);
        ::close(v.control);
    }
    voices_.clear();
    for (pid_t pid : leaving_)
        end(pid);
    leaving_.clear();
}

WorkerSynthesis::WorkerSynthesis(int fd, const QString& text) : fd_(fd), text_(text) {
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &PieceSynthesis::changed);
}

WorkerSynthesis::~WorkerSynthesis() {
    close();
}

void WorkerSynthesis::close() {
    if (fd_ < 0) return;
    notifier_->setEnabled(false);
    ::close(fd_);
    fd_ = -1;
}

namespace {
// What the export keeps of a stream: its format and its samples. (The words go unused.)
struct Collected : SynthOutput {
    QByteArray& samples;
    std::optional<WavFormat>& format;
    Collected(QByteArray& s, std::optional<WavFormat>& f) : samples(s), format(f) {}
    void begin(int sampleRate) override { format = WavFormat{1, sampleRate, 16}; }
    void sound(std::span<const qint16> s) override {
        const qsizetype at = samples.size();
        samples.resize(at + qsizetype(s.size()) * 2);
        qToLittleEndian<qint16>(s.data(), qsizetype(s.size()), samples.data() + at);
    }
    void word(const SynthWord&) override {}
};
} // namespace

void WorkerSynthesis::read(QByteArray& samples) {
    Collected out(samples, format_);
    readInto(out);
}

void WorkerSynthesis::readInto(SynthOutput& out) {
    if (paused_ || fd_ < 0) return;
    QByteArray& bytes = readBuffer();
    bytes.resize(readBytes);
    ssize_t n;
    do {
        n = ::read(fd_, bytes.data(), size_t(readBytes));
    } while (n < 0 && errno == EINTR);
    if (n < 0 && errno == EAGAIN) return;
    if (n > 0) {
        if (!stream_.feed(QByteArrayView(bytes.constData(), n), out)) {
            error_ = QCoreApplication::translate("SpeechExport",
                                                 "The synthesizer's sound for \"%1\" came garbled.")
                         .arg(text_.left(80));
            close();
        }
        return;
    }
    close();
    ended_ = true;
    if (stream_.state() == SynthStream::State::Reading)
        error_ = QCoreApplication::translate("SpeechExport",
                                             "The synthesizer ended before it had spoken \"%1\".")
                     .arg(text_.left(80));
}

PieceSynthesis::State WorkerSynthesis::state() const {
    if (!error_.isEmpty()) return State::Failed;
    if (!ended_) return State::Running;
    return stream_.state() == SynthStream::State::Declined ? State::Declined : State::Done;
}

void WorkerSynthesis::setReadingPaused(bool paused) {
    paused_ = paused;
    if (fd_ >= 0) notifier_->setEnabled(!paused);
}

void WorkerSynthesis::terminate() {
    close();
}
