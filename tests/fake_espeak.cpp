// A stand-in for the synthesizer. It appends the arguments it was given (after its own path) to
// the file named by FAKE_ESPEAK_LOG, one line per start, then "speaks" for FAKE_ESPEAK_MS
// milliseconds (0 when unset). It ends at once on SIGTERM, as the real one does.
// FAKE_ESPEAK_MODE=crash makes it die of SIGSEGV after logging; =stdin logs its standard input
// as one more argument; =flood writes 16 MiB to each of its standard output and error. With
// FAKE_ESPEAK_HOLD set to a folder it speaks until a file named as its last argument appears
// there, the folder goes, or SIGTERM comes, so that a test decides when each piece ends.
// With --stdout among its arguments it then writes a WAV stream to its standard output, as the
// real one does (22050 Hz, mono, 16-bit, no length): FAKE_ESPEAK_SAMPLES samples (10 when unset)
// for every byte of its text (the last argument, or standard input with --stdin), each holding
// that byte's value, so that a test reads back from the sound which texts were spoken in which
// order.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace {
// Arguments are separated by 0x1F; backslash, line breaks and the separator are escaped.
std::string escaped(const char* s) {
    std::string out;
    for (; *s; ++s) {
        switch (*s) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\x1f':
            out += "\\u";
            break;
        default:
            out += *s;
        }
    }
    return out;
}

bool hasArgument(int argc, char** argv, const char* arg) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], arg) == 0) return true;
    return false;
}

std::string readAll(int fd) {
    std::string input;
    char buf[65536];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0)
        input.append(buf, size_t(n));
    return input;
}

void writeAll(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(1, bytes.data() + done, bytes.size() - done);
        if (n <= 0) return;
        done += size_t(n);
    }
}

// The sound of `text` as a WAV stream without a length.
void writeSound(const std::string& text) {
    const char* perByte = std::getenv("FAKE_ESPEAK_SAMPLES");
    const long each = perByte ? std::atol(perByte) : 10;
    std::string wav("RIFF\x24\xf0\xff\x7f"
                    "WAVEfmt ",
                    16);
    const unsigned char fmt[] = {16, 0, 0,    0,    1, 0, 1, 0, 0x22, 0x56,
                                 0,  0, 0x44, 0xac, 0, 0, 2, 0, 16,   0};
    wav.append(reinterpret_cast<const char*>(fmt), sizeof fmt);
    wav.append("data\x00\xf0\xff\x7f", 8);
    for (unsigned char c : text)
        for (long k = 0; k < each; ++k) {
            wav += char(c);
            wav += '\0';
        }
    writeAll(wav);
}
} // namespace

int main(int argc, char** argv) {
    // Every start is logged, even one stopped at once: SIGTERM waits until the line is written.
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    sigprocmask(SIG_BLOCK, &term, nullptr);
    const char* mode = std::getenv("FAKE_ESPEAK_MODE");
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += '\x1f';
        line += escaped(argv[i]);
    }
    const bool sound = hasArgument(argc, argv, "--stdout");
    std::string input;
    if (hasArgument(argc, argv, "--stdin") || (mode && std::strcmp(mode, "stdin") == 0))
        input = readAll(0);
    if (mode && std::strcmp(mode, "stdin") == 0) {
        line += '\x1f';
        line += "<stdin>" + escaped(input.c_str());
    }
    line += '\n';
    if (const char* log = std::getenv("FAKE_ESPEAK_LOG")) {
        int fd = ::open(log, O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (fd >= 0) {
            ::flock(fd, LOCK_EX);
            [[maybe_unused]] auto w = ::write(fd, line.data(), line.size());
            ::close(fd);
        }
    }
    sigprocmask(SIG_UNBLOCK, &term, nullptr);
    if (mode && std::strcmp(mode, "crash") == 0) {
        // The default action, even where a sanitizer has put in a handler of its own.
        std::signal(SIGSEGV, SIG_DFL);
        std::raise(SIGSEGV);
    }
    if (mode && std::strcmp(mode, "flood") == 0) {
        // Much more output than any pipe holds, on both streams.
        const std::string block(1 << 16, 'x');
        for (int i = 0; i < 256; ++i) {
            [[maybe_unused]] auto o = ::write(1, block.data(), block.size());
            [[maybe_unused]] auto e = ::write(2, block.data(), block.size());
        }
    }
    if (const char* hold = std::getenv("FAKE_ESPEAK_HOLD"); hold && *hold && argc > 1) {
        // Released by its file, or with all the others when the folder goes.
        const std::string release = std::string(hold) + '/' + argv[argc - 1];
        while (::access(release.c_str(), F_OK) != 0 && ::access(hold, F_OK) == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } else if (const char* ms = std::getenv("FAKE_ESPEAK_MS")) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atol(ms)));
    }
    if (sound) writeSound(hasArgument(argc, argv, "--stdin") ? input : std::string(argv[argc - 1]));
    return 0;
}
