// The chunks of a stream found once (ChunkIndex): the same cut as File's, whether the stream is
// whole or still growing; the byte a caret stands at; File reading on from a kept chunk.
#include "CoreSupport.h"
#include "sources/ChunkIndex.h"
#include "sources/FileSlot.h"

#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {
// CR LF lines of 1 to 400 characters, Esperanto letters among them, up to `size` bytes.
QByteArray lines(qsizetype size) {
    QByteArray s;
    for (int i = 0; s.size() < size; ++i) {
        const QString line =
            u"Linio %1 ĉe ŝi: "_s.arg(i) + QString((i * 37) % 400, QChar(u'a' + i % 26));
        s += line.toUtf8() + "\r\n";
    }
    return s;
}

// `size` bytes of words, each `word` repeated, with `gap` between them.
QByteArray words(qsizetype size, const QByteArray& word, const QByteArray& gap) {
    QByteArray s;
    while (s.size() < size)
        s += word + gap;
    return s;
}

struct Stream {
    const char* what;
    QByteArray bytes;
};

// Streams whose chunks end in every way File ends one.
QList<Stream> streams() {
    const qint64 max = chunkMaxBytes;
    return {
        {"CR LF lines", lines(150000)},
        {"lines of LF only, cut at the last LF before the megabyte",
         words(max * 5 / 2, "vorto", "\n")},
        {"no line ends, cut at the last space", words(max * 2 + 7, "ĉapeloj", " ")},
        {"no break at all, cut before a letter the limit splits", words(max + 5000, "ĉ", "")},
        {"a CR at the boundary does not end the chunk, the next byte's does",
         crFilled(60000, {chunkCrAfter, chunkCrAfter + 1, 40000})},
        {"exactly the limit without a CR", QByteArray(max, 'a')},
        {"ends right after a CR", crFilled(chunkCrAfter + 2, {chunkCrAfter + 1})},
        {"one byte", "x"},
        {"empty", QByteArray()},
    };
}

// Offsets worth asking about: a spread over the stream, and around each chunk's ends.
QList<qint64> offsetsOf(const QByteArray& s, const ChunkIndex& index) {
    QList<qint64> at = {-3, 0, s.size(), s.size() + 10};
    for (qint64 o = 0; o < s.size(); o += std::max<qint64>(997, s.size() / 40))
        at.append(o);
    for (qint64 c = 0; c < index.count(); ++c)
        for (qint64 d : {-1, 0, 1})
            at.append(index.end(c) + d);
    return at;
}

void expectSamePlace(const ChunkPlace& got, const ChunkPlace& want, const QString& where) {
    EXPECT_EQ(got.chunk, want.chunk) << where.toStdString();
    EXPECT_EQ(got.chunkStart, want.chunkStart) << where.toStdString();
    EXPECT_EQ(got.offset, want.offset) << where.toStdString();
    EXPECT_EQ(got.caret, want.caret) << where.toStdString();
}
} // namespace

TEST(ChunkIndex, FindsThePlacesChunkPlaceOfFinds) {
    for (const Stream& s : streams()) {
        const ChunkIndex index = ChunkIndex::of(s.bytes);
        ASSERT_TRUE(index.whole());
        ASSERT_GE(index.count(), 1) << s.what;
        EXPECT_EQ(index.end(index.count() - 1), s.bytes.size()) << s.what;
        for (qint64 offset : offsetsOf(s.bytes, index))
            expectSamePlace(chunkPlaceIn(index, s.bytes, offset), chunkPlaceOf(s.bytes, offset),
                            u"%1 at %2"_s.arg(QString::fromUtf8(s.what)).arg(offset));
    }
}

TEST(ChunkIndex, AGrowingStreamGivesTheChunksOfTheWholeOne) {
    for (const Stream& s : streams()) {
        const ChunkIndex whole = ChunkIndex::of(s.bytes);
        ChunkIndex growing;
        quint32 x = 7;
        for (qsizetype at = 0; at < s.bytes.size();) {
            // Steps of 1 byte to 64 KB, as lines or pages come.
            x = x * 1664525u + 1013904223u;
            at = std::min<qsizetype>(s.bytes.size(), at + 1 + (x >> 8) % 65536);
            growing.extend(QByteArrayView(s.bytes).first(at), false);
            ASSERT_FALSE(growing.whole());
            ASSERT_LE(growing.count(), whole.count()) << s.what;
            for (qint64 c = 0; c < growing.count(); ++c)
                ASSERT_EQ(growing.end(c), whole.end(c)) << s.what << " chunk " << c;
            // A place beyond the chunks known has none yet.
            const qint64 known = growing.count() ? growing.end(growing.count() - 1) : 0;
            EXPECT_EQ(growing.chunkAt(known), -1) << s.what;
            EXPECT_EQ(chunkPlaceIn(growing, s.bytes.first(at), known).chunk, -1) << s.what;
        }
        growing.extend(s.bytes, true);
        ASSERT_TRUE(growing.whole());
        ASSERT_EQ(growing.count(), whole.count()) << s.what;
        for (qint64 c = 0; c < whole.count(); ++c)
            EXPECT_EQ(growing.end(c), whole.end(c)) << s.what;
    }
}

TEST(ChunkIndex, ChunksAreThoseFileReads) {
    QTemporaryDir dir;
    for (const Stream& s : streams()) {
        const QString path = dir.filePath(u"s.txt"_s);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(s.bytes);
        f.close();
        const ChunkIndex index = ChunkIndex::of(s.bytes);
        FileSlot slot;
        qint64 c = 0;
        for (ChunkStep step = readChunkStep(slot, true, path);;
             step = readChunkStep(slot, false, path), ++c) {
            ASSERT_EQ(step.outcome, ChunkStep::Outcome::Read) << s.what;
            // File shows Next after a chunk that ends at a CR even when nothing follows it.
            if (c == index.count()) {
                EXPECT_TRUE(step.text.isEmpty()) << s.what;
                break;
            }
            ASSERT_LT(c, index.count()) << s.what;
            EXPECT_EQ(step.chunk, c) << s.what;
            EXPECT_EQ(step.chunkStart, index.start(c)) << s.what;
            EXPECT_EQ(step.bytesLeft, s.bytes.size() - index.end(c)) << s.what;
            EXPECT_EQ(step.text, decodeChunk(QByteArrayView(s.bytes).sliced(
                                     index.start(c), index.end(c) - index.start(c))))
                << s.what;
            if (!step.nextShown) {
                EXPECT_EQ(c, index.count() - 1) << s.what;
                break;
            }
        }
    }
}

TEST(ChunkOffsetOfCaret, GivesTheByteWhereTheCaretStands) {
    struct Case {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"Esperanto letters become two characters", "a\xC4\x89u \xC5\xAD!"},
        {"a byte-order mark becomes three spaces", "\xEF\xBB\xBFok\xEF\xBB\xBF."},
        {"a character beyond 16 bits becomes two units", "a\xF0\x9F\x98\x80z\xC3\xA9"},
        {"NUL bytes and line ends", QByteArray("a\0b\r\nc", 6)},
        {"Windows-1252 takes a byte a character", "caf\xE9 \xC4\x89 \x80"},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        const QString text = decodeChunk(c.bytes);
        // Where characters start: the offsets whose bytes before them decode to the start of
        // the chunk's text, each with its caret.
        QList<std::pair<qint64, qsizetype>> starts;
        for (qint64 at = 0; at <= c.bytes.size(); ++at) {
            const QString head = decodeChunk(QByteArrayView(c.bytes).first(at));
            if (text.startsWith(head)) starts.append({at, head.size()});
        }
        for (qsizetype caret = -1; caret <= text.size() + 5; ++caret) {
            // The last start whose caret is not beyond this one.
            qint64 want = 0;
            for (const auto& [at, startCaret] : starts)
                if (startCaret <= caret) want = at;
            EXPECT_EQ(chunkOffsetOfCaret(c.bytes, caret), want) << c.what << ", caret " << caret;
        }
    }
    // A caret between the "c" and the "x" of a letter stands at the letter.
    EXPECT_EQ(chunkOffsetOfCaret("a\xC4\x89u", 2), 1);
    EXPECT_EQ(chunkOffsetOfCaret("a\xC4\x89u", 3), 3);
    // Inside a mark's three spaces, at the mark.
    EXPECT_EQ(chunkOffsetOfCaret("\xEF\xBB\xBFok", 2), 0);
}

TEST(FileSlot, ReadsOnFromAKeptChunk) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"libro.txt"_s);
    const QByteArray bytes = lines(90000);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    QList<ChunkStep> read;
    FileSlot slot;
    for (ChunkStep step = readChunkStep(slot, true, path);;
         step = readChunkStep(slot, false, path)) {
        read.append(step);
        if (!step.nextShown) break;
    }
    ASSERT_GT(read.size(), 3);
    const auto expectSame = [](const ChunkStep& got, const ChunkStep& want, qsizetype i) {
        EXPECT_EQ(got.outcome, ChunkStep::Outcome::Read) << i;
        EXPECT_EQ(got.chunk, want.chunk) << i;
        EXPECT_EQ(got.chunkStart, want.chunkStart) << i;
        EXPECT_EQ(got.text, want.text) << i;
        EXPECT_EQ(got.nextShown, want.nextShown) << i;
        EXPECT_EQ(got.bytesLeft, want.bytesLeft) << i;
    };
    for (qsizetype i = 0; i < read.size(); ++i) {
        FileSlot kept;
        expectSame(readChunkStepAt(kept, path, read[i].chunk, read[i].chunkStart), read[i], i);
        // Next goes on from there as from a reading that got there by Next.
        if (i + 1 < read.size()) expectSame(readChunkStep(kept, false, path), read[i + 1], i + 1);
    }
    // A start the file cannot have reads the first chunk.
    for (qint64 start : {qint64(-5), bytes.size(), bytes.size() + 100}) {
        FileSlot kept;
        expectSame(readChunkStepAt(kept, path, 2, start), read[0], start);
    }
    FileSlot missing;
    EXPECT_EQ(readChunkStepAt(missing, dir.filePath(u"nenio.txt"_s), 1, 10).outcome,
              ChunkStep::Outcome::OpenFailed);
}
