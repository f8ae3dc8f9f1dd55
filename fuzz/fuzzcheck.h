#pragma once
// Shared pieces of the fuzz targets: an invariant check that stops the run (so libFuzzer keeps
// the input as a crash), and the ways the raw input becomes texts.
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

[[noreturn]] inline void fuzzFailed(const char* what, const char* file, int line) {
    std::fprintf(stderr, "invariant broken: %s (%s:%d)\n", what, file, line);
    std::abort();
}
#define FUZZ_CHECK(cond)                                                                           \
    do {                                                                                           \
        if (!(cond)) fuzzFailed(#cond, __FILE__, __LINE__);                                        \
    } while (0)

// A text from raw bytes. A first byte of 1 makes the rest UTF-16 code units in little-endian
// order, so lone surrogates and every other unit can occur; otherwise the bytes are UTF-8, which
// keeps the seeds readable.
inline QString fuzzText(QByteArrayView bytes) {
    if (!bytes.isEmpty() && bytes[0] == 1) {
        QString s;
        for (qsizetype i = 1; i + 1 < bytes.size(); i += 2)
            s += QChar(char16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8));
        return s;
    }
    return QString::fromUtf8(bytes);
}

// Reads an input as a few leading fields, each ended by a 0xFF byte, and a last text that takes
// the rest whole (so every byte value can occur in it).
class FuzzFields {
public:
    FuzzFields(const uint8_t* data, size_t size)
        : bytes_(reinterpret_cast<const char*>(data), qsizetype(size)) {}
    // One byte used as a small choice; 0 when the input is used up.
    int choice() {
        if (pos_ >= bytes_.size()) return 0;
        return uint8_t(bytes_[pos_++]);
    }
    QByteArrayView field() {
        qsizetype end = bytes_.indexOf('\xFF', pos_);
        if (end < 0) end = bytes_.size();
        const QByteArrayView f = bytes_.sliced(pos_, end - pos_);
        pos_ = end < bytes_.size() ? end + 1 : end;
        return f;
    }
    QByteArrayView rest() {
        const QByteArrayView r = bytes_.sliced(pos_);
        pos_ = bytes_.size();
        return r;
    }

private:
    QByteArrayView bytes_;
    qsizetype pos_ = 0;
};

// The pitch and speed texts the window can hold: the start-up literals and sign-padded numbers.
inline QString pitchChoice(int c) {
    static const char* const values[] = {"50", " 50", " 0", " 99", " 60"};
    return QString::fromLatin1(values[c % 5]);
}
inline QString speedChoice(int c) {
    static const char* const values[] = {"175", " 175", " 100", " 250", ""};
    return QString::fromLatin1(values[c % 5]);
}

// Where the synthesizer may be installed: the path is taken whole, spaces and all.
inline QString enginePathChoice(int c) {
    static const char* const values[] = {"/usr/bin/espeak-ng", "/opt/e speak/bin/espeak ng",
                                         "C:\\Program Files\\eSpeak\\command_line\\espeak.exe"};
    return QString::fromLatin1(values[c % 3]);
}

// Whether an argument would be read by the synthesizer as an option rather than as text.
inline bool looksLikeOption(const QString& arg) {
    return arg.size() > 1 && arg.startsWith(u'-');
}

// Whether the synthesizer, reading `args` the way its option parser does, would write a file:
// -w (alone or grouped after flags), or a long option that writes (--phonout, --split,
// --compile...), named whole or by a beginning that fits it alone. Values of options are skipped
// as the parser skips them, and "--" ends the options. Written apart from the program's own
// filter, which it checks.
inline bool synthesizerWouldWrite(const QStringList& args) {
    struct Long {
        const char* name;
        bool writes, required;
    };
    static const Long longs[] = {
        {"help", false, false},
        {"stdin", false, false},
        {"compile-debug", true, false},
        {"compile", true, false},
        {"punct", false, false},
        {"voices", false, false},
        {"stdout", false, false},
        {"split", true, false},
        {"path", false, true},
        {"phonout", true, true},
        {"pho", false, false},
        {"ipa", false, false},
        {"version", false, false},
        {"sep", false, false},
        {"tie", false, false},
        {"compile-mbrola", true, false},
        {"compile-intonations", true, false},
        {"compile-phonemes", true, false},
        {"load", false, false},
        {"ssml-break", false, true},
    };
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == u"--") return false;
        if (a.startsWith(u"--")) {
            const QString name = a.mid(2).section(u'=', 0, 0);
            const Long* exact = nullptr;
            QList<const Long*> begun;
            for (const Long& l : longs) {
                if (name == QLatin1String(l.name)) exact = &l;
                if (!name.isEmpty() && QLatin1String(l.name).startsWith(name)) begun.append(&l);
            }
            const Long* o = exact ? exact : begun.size() == 1 ? begun.first() : nullptr;
            if (!o) {
                // Unknown or ambiguous: the parser stops the program, unless every option the
                // beginning fits would write anyway.
                for (const Long* l : begun)
                    if (l->writes) return true;
                return false;
            }
            if (o->writes) return true;
            if (o->required && !a.contains(u'=')) ++i;
            continue;
        }
        if (a.size() < 2 || a[0] != u'-') continue;
        for (qsizetype k = 1; k < a.size(); ++k) {
            const QChar c = a[k];
            if (c == u'w') return true;
            if (QStringView(u"abdfgklpPsv").contains(c)) {
                if (k + 1 == a.size()) ++i; // the value is the next argument
                break;
            }
        }
    }
    return false;
}
