// A stand-in for the synthesizer. It reads its arguments as espeak-ng does (the same options,
// through getopt_long) and appends what that amounts to to the file named by FAKE_ESPEAK_LOG,
// one line per start: its arguments as given, but for the one that carried the text, and the text
// it would speak last, wherever it came from (the first argument that is no option, or standard
// input with "--stdin" or when there is neither). So a list whose options swallow the text, or a
// "--stdin" after "--", logs what the real one would say, not what it was meant to. Then it
// "speaks" for FAKE_ESPEAK_MS milliseconds (0 when unset). It ends at once on SIGTERM, as the real
// one does.
// FAKE_ESPEAK_MODE=crash makes it die of SIGSEGV after logging; =stdin logs its arguments as
// given and its standard input as one more argument; =flood writes 16 MiB to each of its standard
// output and error. With FAKE_ESPEAK_HOLD set to a folder it speaks until a file named as its
// last logged argument appears there, the folder goes, or SIGTERM comes, so that a test decides
// when each piece ends.
// With --stdout among its arguments it then writes a WAV stream to its standard output, as the
// real one does (22050 Hz, mono, 16-bit, no length): FAKE_ESPEAK_SAMPLES samples (10 when unset)
// for every byte of its text, each holding that byte's value, so that a test reads back from the
// sound which texts were spoken in which order.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <getopt.h>
#include <string>
#include <sys/file.h>
#include <thread>
#include <unistd.h>
#include <vector>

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

// Everything on standard input.
std::string readInput() {
    std::string input;
    char buf[65536];
    ssize_t n;
    while ((n = ::read(0, buf, sizeof buf)) > 0)
        input.append(buf, size_t(n));
    return input;
}

// Where the real synthesizer takes its text from, given these arguments: it reads them with
// getopt_long and these options, and ends without a word on an option it does not know, one that
// lacks its value, or one that only prints something.
struct TextSource {
    enum Kind { Argument, Input, Lines, File, Nothing } kind = Nothing;
    int index = -1; // Argument: the position of the text among the arguments, from 0
};

TextSource readLikeTheSynthesizer(int argc, char** argv) {
    static const option longOptions[] = {
        {"help", no_argument, nullptr, 'h'},
        {"stdin", no_argument, nullptr, 0x100},
        {"compile-debug", optional_argument, nullptr, 0x101},
        {"compile", optional_argument, nullptr, 0x102},
        {"punct", optional_argument, nullptr, 0x103},
        {"voices", optional_argument, nullptr, 0x104},
        {"stdout", no_argument, nullptr, 0x105},
        {"split", optional_argument, nullptr, 0x106},
        {"path", required_argument, nullptr, 0x107},
        {"phonout", required_argument, nullptr, 0x108},
        {"pho", no_argument, nullptr, 0x109},
        {"ipa", optional_argument, nullptr, 0x10a},
        {"version", no_argument, nullptr, 0x10b},
        {"sep", optional_argument, nullptr, 0x10c},
        {"tie", optional_argument, nullptr, 0x10d},
        {"compile-mbrola", optional_argument, nullptr, 0x10e},
        {"compile-intonations", no_argument, nullptr, 0x10f},
        {"compile-phonemes", no_argument, nullptr, 0x110},
        {nullptr, 0, nullptr, 0},
    };
    // getopt_long reorders the arguments: a copy is reordered, and the text found by its address.
    std::vector<char*> order(argv, argv + argc);
    order.push_back(nullptr);
    opterr = 0;
    optind = 1;
    bool input = false;
    bool file = false;
    int c;
    while ((c = getopt_long(argc, order.data(), "a:b:d:f:g:hk:l:mp:qs:v:w:xXz", longOptions,
                            nullptr)) != -1) {
        if (c == '?' || c == ':' || c == 'h' || c == 0x104 || c == 0x10b || c > 0x10d) return {};
        if (c == 0x100) input = true;
        if (c == 'f') file = true;
    }
    if (file) return {TextSource::File};
    if (optind < argc && !input) {
        for (int i = 1; i < argc; ++i)
            if (argv[i] == order[size_t(optind)]) return {TextSource::Argument, i - 1};
    }
    return {input ? TextSource::Input : TextSource::Lines};
}

int main(int argc, char** argv) {
    const char* mode = std::getenv("FAKE_ESPEAK_MODE");
    const bool raw = mode && std::strcmp(mode, "stdin") == 0;
    const std::vector<std::string> args(argv + 1, argv + argc);
    const TextSource source = readLikeTheSynthesizer(argc, argv);
    const bool fromInput = source.kind == TextSource::Input || source.kind == TextSource::Lines;
    // A synthesizer started ahead of its text reads it first; one never given a text ends here,
    // unheard and unlogged, as the real one does.
    std::string input;
    if (fromInput || raw) input = readInput();
    if (source.kind == TextSource::Input && input.empty() && !raw) return 0;

    // Every piece is logged, even one stopped at once: SIGTERM waits until the line is written.
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    sigprocmask(SIG_BLOCK, &term, nullptr);
    // The arguments as given and the input last (raw), or what they amount to: the text last,
    // in place of the argument that carried it or of "--stdin".
    std::string text;
    if (source.kind == TextSource::Argument) text = args[size_t(source.index)];
    if (fromInput) text = input;
    std::vector<std::string> logged;
    if (raw) {
        logged = args;
        logged.push_back("<stdin>" + input);
    } else {
        for (int i = 0; i < int(args.size()); ++i) {
            const bool carriesText = source.kind == TextSource::Argument ? i == source.index
                                     : source.kind == TextSource::Input
                                         ? args[size_t(i)] == "--stdin"
                                         : false;
            if (!carriesText) logged.push_back(args[size_t(i)]);
        }
        if (source.kind == TextSource::Argument || source.kind == TextSource::Input ||
            (source.kind == TextSource::Lines && !input.empty()))
            logged.push_back(text);
    }
    std::string line;
    for (std::size_t i = 0; i < logged.size(); ++i) {
        if (i > 0) line += '\x1f';
        line += escaped(logged[i].c_str());
    }
    line += '\n';
    // A held start names its process in a file beside its release file until it ends:
    // TEXT.PID.pid. The file is there before the log line, so a test that has read the line
    // finds it.
    const char* hold = std::getenv("FAKE_ESPEAK_HOLD");
    const bool held = hold && *hold && !logged.empty();
    const std::string release = held ? std::string(hold) + '/' + logged.back() : std::string();
    const std::string speaking =
        held ? release + '.' + std::to_string(::getpid()) + ".pid" : std::string();
    if (held) {
        if (FILE* f = std::fopen(speaking.c_str(), "w")) {
            std::fprintf(f, "%d\n", int(::getpid()));
            std::fclose(f);
        }
    }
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
    if (held) {
        // Released by its file, or with all the others when the folder goes.
        while (::access(release.c_str(), F_OK) != 0 && ::access(hold, F_OK) == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } else if (const char* ms = std::getenv("FAKE_ESPEAK_MS")) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atol(ms)));
    }
    if (std::find(args.begin(), args.end(), "--stdout") != args.end()) writeSound(text);
    if (!speaking.empty()) std::remove(speaking.c_str());
    return 0;
}
