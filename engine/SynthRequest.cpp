#include "engine/SynthRequest.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace {
// An argument as the program receives it: its local 8-bit bytes, ended at a NUL as the system
// ends it.
QByteArray received(const QString& arg) {
    QByteArray bytes = arg.toLocal8Bit();
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0) bytes.truncate(nul);
    return bytes;
}

// The options the program takes with a value, as getopt reads them: the rest of the argument, or
// else the next argument whatever it holds.
constexpr const char* withValue = "abgklpsv";
// How many bytes of the voice name the program keeps, and of a punctuation list.
constexpr qsizetype voiceBytes = 39;
constexpr qsizetype punctuationChars = 99;

// The program's settings while it reads its options, with its own starting values.
struct Reading {
    int speed = -1, volume = -1, pitch = -1, wordGap = -1, capitals = -1, lineLength = 0;
    int punctuation = -1;
    QByteArray punctuationList;
    int encodingBits = 0;
    bool negativeEncoding = false;
    bool ssml = false;
    bool endPause = true;
    QByteArray voice;

    void take(char option, const QByteArray& value) {
        // The program reads its numbers with atoi, and -b with sscanf: the same here.
        static constexpr std::pair<char, int Reading::*> numbers[] = {
            {'a', &Reading::volume},     {'g', &Reading::wordGap}, {'k', &Reading::capitals},
            {'l', &Reading::lineLength}, {'p', &Reading::pitch},   {'s', &Reading::speed},
        };
        const char* v = value.constData();
        for (const auto& [name, field] : numbers)
            if (option == name) this->*field = std::atoi(v);
        if (option == 'v') voice = value.left(voiceBytes);
        if (option == 'b') {
            int n = 0;
            if (std::sscanf(v, "%d", &n) == 1 && n <= 4) {
                if (n < 0) negativeEncoding = true;
                encodingBits |= n;
            } else {
                encodingBits |= int(SynthRequest::Encoding::EightBit);
            }
        }
    }
};

std::optional<int> from(int value, int lowest) {
    return value >= lowest ? std::optional<int>(value) : std::nullopt;
}
} // namespace

std::optional<SynthRequest> synthRequestFor(const QStringList& args) {
    if (args.isEmpty()) return std::nullopt;
    std::vector<QByteArray> argv;
    argv.reserve(size_t(args.size()));
    for (const QString& a : args)
        argv.push_back(received(a));
    const size_t last = argv.size() - 1;

    Reading r;
    size_t i = 0;
    while (i < last) {
        const QByteArray& a = argv[i++];
        // A word before the text would be spoken in its place ("-" alone is a word).
        if (a.size() < 2 || a[0] != '-') return std::nullopt;
        if (a[1] == '-') {
            if (a == "--punct") {
                r.punctuation = 1;
            } else if (a.startsWith("--punct=")) {
                r.punctuation = 2;
                r.punctuationList = a.mid(8).left(punctuationChars);
            } else {
                return std::nullopt; // "--" and every other long option
            }
            continue;
        }
        for (qsizetype k = 1; k < a.size(); ++k) {
            const char c = a[k];
            if (c == 'm') {
                r.ssml = true;
            } else if (c == 'z') {
                r.endPause = false;
            } else if (c != 0 && std::strchr(withValue, c)) {
                if (k + 1 < a.size()) {
                    r.take(c, a.mid(k + 1));
                } else if (i < last) {
                    r.take(c, argv[i++]);
                } else {
                    return std::nullopt; // no value, or the text taken for it
                }
                break;
            } else {
                return std::nullopt;
            }
        }
    }
    // A last argument that is an option leaves the program without a text.
    if (argv[last].size() > 1 && argv[last][0] == '-') return std::nullopt;
    if (r.negativeEncoding || r.encodingBits > int(SynthRequest::Encoding::EightBit))
        return std::nullopt;

    SynthRequest q;
    if (!r.voice.isEmpty()) q.voice = r.voice;
    q.rate = from(r.speed, 1);
    q.volume = from(r.volume, 0);
    q.pitch = from(r.pitch, 0);
    q.wordGap = from(r.wordGap, 0);
    q.capitals = from(r.capitals, 0);
    q.lineLength = from(r.lineLength, 1);
    if (r.punctuation == 1) q.punctuation = SynthRequest::Punctuation::All;
    if (r.punctuation == 2) {
        q.punctuation = SynthRequest::Punctuation::Listed;
        q.punctuationList = r.punctuationList;
    }
    q.encoding = SynthRequest::Encoding(r.encodingBits);
    q.ssml = r.ssml;
    q.endPause = r.endPause;
    q.text = argv[last];
    return q;
}
