#include "sources/LineReader.h"

#include <QBuffer>
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>

namespace {
QByteArray repeated(char c, qsizetype n) {
    return QByteArray(n, c);
}

// A pipe that hands out three bytes a read.
class Trickle : public QIODevice {
public:
    explicit Trickle(QByteArray data) : data_(std::move(data)) {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* out, qint64 max) override {
        const qint64 n = std::min({max, qint64(3), qint64(data_.size()) - pos_});
        std::memcpy(out, data_.constData() + pos_, size_t(n));
        pos_ += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray data_;
    qint64 pos_ = 0;
};
} // namespace

TEST(LineReader, EndsLinesAtCrOrCrLfOnly) {
    struct Case {
        QByteArray bytes;
        const char* text;
    } cases[] = {
        {"a\r\nb\r\nc\r\n", "a\r\nb\r\nc\r\n"},
        {"a\r\nb\r\nc", "a\r\nb\r\nc\r\n"},
        {"a\rb\rc\r", "a\r\nb\r\nc\r\n"},
        {"a\rb\rc", "a\r\nb\r\nc\r\n"},
        {"a\r\nb\rc", "a\r\nb\r\nc\r\n"},
        {"", ""},
        // An LF alone is part of the line.
        {"a\nb\nc\n", "a\nb\nc\n\r\n"},
        {"a\n\rb", "a\n\r\nb\r\n"},
        // Empty lines in between are lines; a final end adds none.
        {"a\r\r\nb\r\n", "a\r\n\r\nb\r\n"},
        {"\r", "\r\n"},
        {"\r\n", "\r\n"},
        {"\n", "\n\r\n"},
    };
    for (const Case& c : cases) {
        const LineText t = readTextLines(c.bytes);
        EXPECT_EQ(t.text, QString::fromLatin1(c.text)) << c.bytes.toHex().constData();
        EXPECT_FALSE(t.limitReached);
        EXPECT_FALSE(t.byteOrderMark);
        EXPECT_TRUE(t.error.isEmpty());
    }
}

TEST(LineReader, KeepsACrLfSplitAcrossReadsTogether) {
    // The device is read in blocks of 65536 bytes: put the CR at the end of the first block and
    // its LF at the start of the second, and either side of that. Three-byte characters keep the
    // first line under the limit.
    for (qsizetype crAt : {qsizetype(65535), qsizetype(65534), qsizetype(65536)}) {
        const QByteArray first =
            QByteArray("\xe3\x81\x82").repeated(crAt / 3) + repeated('x', crAt % 3);
        const LineText t = readTextLines(first + "\r\nyz\r");
        EXPECT_EQ(t.text.toStdString(), (first + "\r\nyz\r\n").toStdString()) << crAt;
    }
    // A CR as the last byte of a block, with nothing after it.
    const QByteArray first = QByteArray("\xe3\x81\x82").repeated(21845);
    EXPECT_EQ(readTextLines(first + "\r").text.toStdString(), (first + "\r\n").toStdString());
}

TEST(LineReader, AddsLinesWhileTheTextHoldsAtMost60000Characters) {
    // 98 characters and the line end make 100: after 600 lines the text holds exactly 60000,
    // so line 601 is still added and line 602 is not.
    const QByteArray line = repeated('x', 98) + "\r\n";
    struct Case {
        int lines;
        qsizetype length;
        bool stopped;
    } cases[] = {
        {600, 60000, false},
        {601, 60100, false},
        {602, 60100, true},
        {700, 60100, true},
    };
    for (const Case& c : cases) {
        const LineText t = readTextLines(line.repeated(c.lines));
        EXPECT_EQ(t.text.size(), c.length) << c.lines;
        EXPECT_EQ(t.limitReached, c.stopped) << c.lines;
    }
    // One line already past the limit is taken whole; the next is not.
    const LineText t = readTextLines(repeated('x', 70000) + "\r\nnext\r\n");
    EXPECT_EQ(t.text.size(), 70002);
    EXPECT_TRUE(t.limitReached);
}

TEST(LineReader, StopsReadingSoonAfterTheLimit) {
    QBuffer device;
    device.setData((repeated('x', 98) + "\r\n").repeated(100000)); // 10 MB
    device.open(QIODevice::ReadOnly);
    const LineText t = readTextLines(device);
    EXPECT_EQ(t.text.size(), 60100);
    EXPECT_LT(device.pos(), 1000000);
}

TEST(LineReader, CountsTheLimitInDecodedCharacters) {
    // "あ" is three bytes in UTF-8 and one character: 33 of them and the line end make 35
    // characters out of 101 bytes.
    const QByteArray line = QByteArray("\xe3\x81\x82").repeated(33) + "\r\n";
    const LineText t = readTextLines(line.repeated(2000));
    EXPECT_EQ(t.text.size(), 35 * (60000 / 35 + 1));
    EXPECT_EQ(t.text.left(2), QString::fromUtf8("\xe3\x81\x82\xe3\x81\x82"));
    EXPECT_TRUE(t.limitReached);
}

TEST(LineReader, DecodesUtf8WhenValidAndWindows1252Otherwise) {
    struct Case {
        QByteArray bytes;
        QByteArray text; // UTF-8
    } cases[] = {
        {"ĉu vi\r\nŝatas?", "ĉu vi\r\nŝatas?\r\n"},
        {"caf\xe9\r\n", "café\r\n"},
        // One invalid line makes the whole file Windows-1252.
        {"ĉu\r\ncaf\xe9\r\n", "Ä‰u\r\ncafé\r\n"},
        {"\x80\x9c\x9d", "€œ\xc2\x9d\r\n"},
        // NUL bytes are characters like any other.
        {QByteArray("a\0b", 3), QByteArray("a\0b\r\n", 5)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readTextLines(c.bytes).text, QString::fromUtf8(c.text))
            << c.bytes.toHex().constData();
}

TEST(LineReader, TakesTheByteOrderMarkOffTheStartOnly) {
    struct Case {
        QByteArray bytes;
        bool mark;
        const char* text; // UTF-8
    } cases[] = {
        {"\xef\xbb\xbfsaluton\r\nmondo", true, "saluton\r\nmondo\r\n"},
        {"\xef\xbb\xbf", true, ""},
        {"\xef\xbb\xbf\r\nx", true, "\r\nx\r\n"},
        {"\xef\xbb\xbf\xe9t\xe9", true, "été\r\n"},
        {"\xef\xbb", false, "ï»\r\n"},
        {"x\r\n\xef\xbb\xbfy", false, "x\r\n\xef\xbb\xbfy\r\n"},
    };
    for (const Case& c : cases) {
        const LineText t = readTextLines(c.bytes);
        EXPECT_EQ(t.byteOrderMark, c.mark) << c.bytes.toHex().constData();
        EXPECT_EQ(t.text, QString::fromUtf8(c.text)) << c.bytes.toHex().constData();
    }
}

// UTF-16 (with or without a byte-order mark) is read as the same lines in UTF-8 would be.
TEST(LineReader, ReadsUtf16LinesAsTheSameTextInUtf8) {
    const QString text = QString::fromUtf8("Saluton! \xC4\x88u vi fartas?\r\nJes, dankon.\r\n");
    for (const QByteArray& mark : {QByteArray("\xFF\xFE"), QByteArray()}) {
        QByteArray bytes = mark;
        for (QChar c : text)
            bytes.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
        const LineText read = readTextLines(bytes);
        const LineText same = readTextLines(text.toUtf8());
        Trickle pipe(bytes);
        EXPECT_EQ(readTextLines(pipe).text, same.text);
        EXPECT_EQ(read.text, same.text);
        EXPECT_EQ(read.text,
                  QString::fromUtf8("Saluton! \xC4\x88u vi fartas?\r\nJes, dankon.\r\n"));
        EXPECT_FALSE(read.limitReached);
    }
}
