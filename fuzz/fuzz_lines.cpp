// The line reader: every line of the file comes back once, in order and whole, decoded as UTF-8
// or as Windows-1252 (or, for UTF-16, as the same text in UTF-8), each ended by CR LF, up to the
// text limit; reading from a device that hands out a few bytes at a time gives the same result
// as reading it all at once.
#include "fuzz/fuzzcheck.h"
#include "sources/Cp1252.h"
#include "sources/LineReader.h"
#include "sources/TextFile.h"

#include <QBuffer>
#include <QIODevice>

namespace {
// A pipe-like device: sequential, and each read returns at most `step` bytes.
class TrickleDevice : public QIODevice {
public:
    TrickleDevice(QByteArray data, qint64 step) : data_(std::move(data)), step_(step) {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* out, qint64 max) override {
        const qint64 n = qMin(qMin(max, step_), qint64(data_.size()) - pos_);
        if (n <= 0) return 0; // the end, as a file or a drained pipe reports it
        std::memcpy(out, data_.constData() + pos_, size_t(n));
        pos_ += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray data_;
    qint64 step_;
    qint64 pos_ = 0;
};

// The lines of a file by the rule: a CR or a CR LF ends a line, an LF alone is a byte; a last line
// without an end is a line.
QList<QByteArray> expectedLines(QByteArrayView bytes) {
    QList<QByteArray> lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype cr = bytes.indexOf('\r', start);
        if (cr < 0) {
            lines.append(bytes.sliced(start).toByteArray());
            break;
        }
        lines.append(bytes.sliced(start, cr - start).toByteArray());
        start = cr + 1;
        if (start < bytes.size() && bytes[start] == '\n') ++start;
    }
    return lines;
}

bool sameResult(const LineText& a, const LineText& b) {
    return a.text == b.text && a.byteOrderMark == b.byteOrderMark &&
           a.limitReached == b.limitReached && a.error == b.error;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzFields in(data, size);
    const int shape = in.choice();
    QByteArray bytes = in.rest().toByteArray();
    // Now and then long enough to reach the text limit.
    if (!bytes.isEmpty() && shape % 3 == 1)
        bytes = bytes.repeated(int(lineTextLimit / bytes.size() + 2));

    const LineText read = readTextLines(bytes);
    FUZZ_CHECK(read.error.isEmpty());
    // UTF-16 (by its byte-order mark or its zero bytes) gives the lines of the same text in
    // UTF-8, through a pipe too.
    if (const std::optional<QByteArray> utf8 = utf16AsUtf8(bytes)) {
        if (utf16Kind(*utf8) == Utf16::No) {
            const LineText same = readTextLines(*utf8);
            FUZZ_CHECK(read.text == same.text && read.limitReached == same.limitReached);
        }
        TrickleDevice pipe(bytes, 1 + shape % 7);
        FUZZ_CHECK(sameResult(readTextLines(pipe), read));
        return 0;
    }
    const bool mark = bytes.startsWith("\xEF\xBB\xBF");
    FUZZ_CHECK(read.byteOrderMark == mark);
    const QList<QByteArray> expected = expectedLines(QByteArrayView(bytes).sliced(mark ? 3 : 0));

    // The text is whole lines, each ended by CR LF; a CR stands nowhere else.
    FUZZ_CHECK(read.text.isEmpty() || read.text.endsWith(u"\r\n"));
    QStringList lines = read.text.split(QStringLiteral("\r\n"));
    lines.removeLast();
    for (const QString& line : lines)
        FUZZ_CHECK(!line.contains(u'\r'));

    // The lines taken are the file's first lines, all in one decoding, nothing lost or changed.
    FUZZ_CHECK(lines.size() <= expected.size());
    // Only a line beyond lineByteLimit bytes is cut, within a UTF-8 sequence of the limit.
    auto same = [&](const QByteArray& got, qsizetype i) {
        if (expected[i].size() <= lineByteLimit) return got == expected[i];
        return i == lines.size() - 1 && read.limitReached && expected[i].startsWith(got) &&
               got.size() > lineByteLimit - 4 && got.size() <= lineByteLimit;
    };
    bool utf8 = true, ansi = true;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        utf8 = utf8 && same(lines[i].toUtf8(), i);
        const QByteArray back = toCp1252(lines[i]);
        ansi = ansi && same(back, i) && fromCp1252(back) == lines[i];
    }
    FUZZ_CHECK(utf8 || ansi);

    // Lines are added while the text holds at most lineTextLimit characters.
    if (!lines.isEmpty() && expected[lines.size() - 1].size() > lineByteLimit) {
        FUZZ_CHECK(read.limitReached);
    } else if (lines.size() < expected.size()) {
        FUZZ_CHECK(read.limitReached);
        FUZZ_CHECK(read.text.size() > lineTextLimit);
    } else {
        FUZZ_CHECK(!read.limitReached);
    }
    if (!lines.isEmpty()) FUZZ_CHECK(read.text.size() - lines.last().size() - 2 <= lineTextLimit);

    // The same file through a pipe that hands out a few bytes at a time.
    TrickleDevice pipe(bytes, 1 + shape % 7);
    FUZZ_CHECK(sameResult(readTextLines(pipe), read));
    return 0;
}
