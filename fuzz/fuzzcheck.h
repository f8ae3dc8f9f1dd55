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
