/*
 * Tests the text-reading layer of the sources code: byte-to-text decoding of chunks, picking a
 * voice code out of a file name and finding its row, reading a file in bounded chunks, and mapping
 * carets between chunk text and a box. Each ChunkFile test writes its bytes into a temporary
 * directory with writeFile, opens a ChunkFile on that path, then calls readChunk with a byte limit
 * one or more times. It checks the returned bytes, the flags on each chunk and the file position.
 * The position must equal what was consumed so far, because every read continues from where the
 * previous one stopped.
 */
#include "engine/LanguageTable.h"
#include "sources/ChunkReader.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {
// Opening with WriteOnly truncates, so loops that reuse one name give each case a fresh file. The
// QFile closes when it leaves scope at the return, so the bytes are on disk before the caller
// opens the path. A failed open is recorded by EXPECT_TRUE but does not stop the test.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

// `size` bytes of "a" with a CR at each of `crs`.
QByteArray filler(qsizetype size, std::initializer_list<qsizetype> crs, char fill = 'a') {
    // Every position in crs must lie inside size. For example, filler(5, {1}) gives "a\raaa" with
    // five bytes.
    QByteArray b(size, fill);
    for (qsizetype p : crs)
        b[p] = '\r';
    return b;
}
} // namespace

// Each row pairs raw bytes with the exact QString that decodeChunk must return for them.
TEST(DecodeChunk, RewritesLettersMarksAndNuls) {
    struct Case {
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"\xC4\x88\xC4\x9C\xC4\xA4\xC4\xB4\xC5\x9C\xC5\xAC", u"CxGxHxJxSxUx"_s},
        {"\xC4\x89\xC4\x9D\xC4\xA5\xC4\xB5\xC5\x9D\xC5\xAD", u"cxgxhxjxsxux"_s},
        {"Sa\xC4\x9D"
         "a \xC5\xAD",
         u"Sagxa ux"_s},
        // A lead byte without a byte of its own row stays one character.
        {"\xC4", u"\u00C4"_s},
        {"a\xC4", u"a\u00C4"_s},
        {"\xC4\xAD\xFF", u"\u00C4\u00AD\u00FF"_s},
        {"\xC5\x88\x80", u"\u00C5\u02C6\u20AC"_s},
        {"\xC4\xC4\x88", u"\u00C4Cx"_s},
        // Byte-order marks at the start and inside; a cut-off mark at the end is not one.
        {"\xEF\xBB\xBFok", u"   ok"_s},
        {"a\xEF\xBB\xBF\x62", u"a   b"_s},
        {"a\xEF\xBB", u"a\u00EF\u00BB"_s},
        {"\xEF\xBB\xBF\xE9", u"   \u00E9"_s},
        {QByteArray("a\0b\0", 4), u"a b "_s},
        // Windows-1252, with the undefined bytes as the code point of the same number.
        {"\x80\x81\x8D\x9F\xE9\xFF", u"\u20AC\u0081\u008D\u0178\u00E9\u00FF"_s},
        {"\r\n\t~", u"\r\n\t~"_s},
        {"", u""_s},
    };
    // On failure the bytes are printed as spaced hex, because many inputs are not printable.
    for (const Case& c : cases)
        EXPECT_EQ(decodeChunk(c.bytes), c.text) << c.bytes.toHex(' ').constData();
}

// Valid UTF-8 is decided for the whole chunk. A single byte that breaks UTF-8 anywhere makes every
// byte read as Windows-1252, so in "caf\xC3\xA9 \xE9t" even the valid é pair becomes "Ã©".
TEST(DecodeChunk, ReadsValidUtf8AsUtf8AndAnythingElseAsWindows1252) {
    struct Case {
        const char* what;
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"accents",
         "caf\xC3\xA9 na\xC3\xAFve \xC3\x9C"
         "ber",
         u"café naïve Über"_s},
        {"letters outside Esperanto",
         "\xC4\xAD \xC5\x88 \xC5\x81\xC3\xB3"
         "d\xC5\xBA",
         u"ĭ ň Łódź"_s},
        {"Esperanto letters among other accents",
         "\xC4\x89u caf\xC3\xA9? \xC4\x88"
         "e\xC5\xAD \xC5\x9C\xC3\xA9",
         u"cxu café? Cxeux Sxé"_s},
        {"three-byte characters", "\xE2\x82\xAC 5 \xE2\x80\x9Cok\xE2\x80\x9D", u"€ 5 “ok”"_s},
        {"a character beyond 16 bits takes two units", "a\xF0\x9F\x98\x80", u"a\U0001F600"_s},
        {"marks, NULs and line ends", QByteArray("\xEF\xBB\xBF\xC3\xA9\0\r\n\xEF\xBB\xBFx", 12),
         u"   é \r\n   x"_s},
        {"UTF-8 with one stray byte is Windows-1252", "caf\xC3\xA9 \xE9t\xC3\xA9 \xC4\x89",
         u"cafÃ© étÃ© cx"_s},
        {"a sequence cut short at the end", "caf\xC3", u"cafÃ"_s},
        {"an overlong encoding", "\xC0\xAF", u"À¯"_s},
        {"a surrogate encoded alone", "\xED\xA0\x80", u"í\u00A0€"_s},
        {"Windows-1252 quotes", "\x93ok\x94 \xE9", u"“ok” é"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodeChunk(c.bytes), c.text) << c.what;
}

// The expected codes show that four characters are always dropped from the end, whatever the
// extension is. So "my_story_en.text" yields "en.", and the last underscore may sit in a directory
// name, giving "dir/story".
TEST(VoiceFromName, TakesTheTextBetweenLastUnderscoreAndExtension) {
    struct Case {
        const char* name;
        const char* code;
    } cases[] = {
        {"story_eo.txt", "eo"},
        {"/home/a/story_pt-pt.txt", "pt-pt"},
        {"story_EO.txt", "EO"},
        {"story_eo.doc", "eo"},
        {"my_story_en.text", "en."},
        {"notes.txt", ""},
        {"/tmp/my_dir/story.txt", "dir/story"},
        // An underscore in first place does not count.
        {"_eo.txt", ""},
        // Too short to drop an extension.
        {"a_b.c", ""},
        {"story_.txt", ""},
        {"x_", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(voiceCodeFromName(QString::fromUtf8(c.name)), QString::fromUtf8(c.code))
            << c.name;
}

// The expected row numbers follow the order in which fillLanguageTable fills langCodes. Matching
// is exact and case-sensitive, so "EO" and "en" find nothing and give -1.
TEST(VoiceFromName, MatchesRowsFromTheSecondOn) {
    LanguageTable st;
    fillLanguageTable(st);
    EXPECT_EQ(voiceRowForCode(st.langCodes, u"eo"_s), 2);
    EXPECT_EQ(voiceRowForCode(st.langCodes, u"en-us"_s), 1);
    EXPECT_EQ(voiceRowForCode(st.langCodes, u"cy"_s), 34);
    EXPECT_EQ(voiceRowForCode(st.langCodes, u"en"_s), -1);
    EXPECT_EQ(voiceRowForCode(st.langCodes, u"EO"_s), -1);
    EXPECT_EQ(voiceRowForCode(st.langCodes, QString()), -1);
    // Rows after the first empty one are not looked at.
    st.langCodes[40] = u"xx"_s;
    EXPECT_EQ(voiceRowForCode(st.langCodes, u"xx"_s), -1);
}

// A chunk ends right after the first CR at offset 20001 or later, if that CR falls within the
// limit. For example, with CRs at 20000 and 20001, the one at 20000 is ignored and the chunk is
// 20002 bytes long. When no such CR is within the limit, endsAtLine is false and the chunk ends
// elsewhere.
TEST(ChunkFile, EndsAtTheFirstCrPastTheBoundary) {
    QTemporaryDir dir;
    struct Case {
        const char* what;
        QByteArray bytes;
        qint64 limit;
        qsizetype chunk;
        bool endsAtLine;
    } cases[] = {
        {"CR at 20000 and 20001", filler(30000, {100, 20000, 20001}), 30000, 20002, true},
        {"CR at 20000 only", filler(20010, {20000}), 20010, 20010, false},
        {"last byte is the CR", filler(20002, {20001}), 20002, 20002, true},
        {"line feeds only", filler(50000, {}, '\n'), 50000, 50000, false},
        {"a line longer than many blocks", filler(3000000, {2900000, 2900001}), 3000000, 2900001,
         true},
        {"fewer bytes allowed than the file holds", filler(30000, {25000}), 100, 100, false},
        {"allowed bytes end before the CR", filler(30000, {25000}), 25000, 25000, false},
        {"more bytes allowed than the file holds", filler(300, {}), 1000, 300, false},
        {"nothing allowed", filler(300, {}), 0, 0, false},
    };
    for (const Case& c : cases) {
        ChunkFile f;
        // ASSERT inside the loop ends the whole test on the first case whose file cannot be
        // opened.
        ASSERT_TRUE(f.open(writeFile(dir, u"f.txt"_s, c.bytes), nullptr));
        const ChunkFile::Chunk chunk = f.readChunk(c.limit);
        EXPECT_FALSE(chunk.failed) << c.what;
        EXPECT_EQ(chunk.bytes.size(), c.chunk) << c.what;
        EXPECT_EQ(chunk.bytes, c.bytes.left(c.chunk)) << c.what;
        EXPECT_EQ(chunk.endsAtLine, c.endsAtLine) << c.what;
        // The file position must equal the chunk length, so that the next readChunk starts exactly
        // after it.
        EXPECT_EQ(f.file().pos(), c.chunk) << c.what;
    }
}

// When the limit falls inside a multi-byte character or a byte-order mark, the chunk stops before
// that sequence's first byte. For example, "ab\xC4\x89cd" with limit 3 yields "ab". A lead byte
// that is the last byte of the file is kept, because nothing can follow it.
TEST(ChunkFile, AChunkCutByTheLimitLeavesASplitLetterOrMarkToTheNext) {
    QTemporaryDir dir;
    struct Case {
        const char* what;
        QByteArray bytes;
        qint64 limit;
        qsizetype chunk;
    } cases[] = {
        {"letter across the cut",
         "ab\xC4\x89"
         "cd",
         3, 2},
        {"letter just inside",
         "ab\xC4\x89"
         "cd",
         4, 4},
        {"mark across the cut after one byte",
         "a\xEF\xBB\xBF"
         "b",
         2, 1},
        {"mark across the cut after two bytes",
         "a\xEF\xBB\xBF"
         "b",
         3, 1},
        {"lead byte as the last byte of the file", "ab\xC4", 3, 3},
        {"two-byte letter of another language", "ab\xC3\xA9", 3, 2},
        {"three-byte character after one byte", "ab\xE2\x82\xAC", 3, 2},
        {"three-byte character after two bytes", "ab\xE2\x82\xAC", 4, 2},
        {"four-byte character after three bytes", "ab\xF0\x9F\x98\x80", 5, 2},
        {"four-byte character just inside", "ab\xF0\x9F\x98\x80z", 6, 6},
    };
    for (const Case& c : cases) {
        ChunkFile f;
        ASSERT_TRUE(f.open(writeFile(dir, u"f.txt"_s, c.bytes), nullptr));
        const ChunkFile::Chunk first = f.readChunk(c.limit);
        EXPECT_EQ(first.bytes, c.bytes.left(c.chunk)) << c.what;
        // cutByLimit is expected to be true exactly when the first chunk is shorter than the file.
        EXPECT_EQ(first.cutByLimit, c.chunk < c.bytes.size()) << c.what;
        const ChunkFile::Chunk rest = f.readChunk(c.bytes.size());
        EXPECT_EQ(first.bytes + rest.bytes, c.bytes) << c.what;
        // Decoding each chunk on its own must give the same text as decoding the whole. Without
        // the split rule, a lone lead byte would decode as a Windows-1252 character.
        EXPECT_EQ(decodeChunk(first.bytes) + decodeChunk(rest.bytes), decodeChunk(c.bytes))
            << c.what;
    }
}

// Within the limit, the last line feed is preferred over any later space. For example,
// "Saluton\nmia amiko" with limit 14 sees "Saluton\nmia am" and returns "Saluton\n", not
// "Saluton\nmia ". With no break at all, the chunk is cut at the limit itself.
TEST(ChunkFile, AChunkCutByTheLimitEndsAfterItsLastLineFeedOrElseItsLastSpace) {
    QTemporaryDir dir;
    struct Case {
        const char* what;
        QByteArray bytes;
        qint64 limit;
        QByteArray chunk;
    } cases[] = {
        {"line feeds", "Saluton\nmia amiko\nkiel vi", 24, "Saluton\nmia amiko\n"},
        {"a line feed before the last space", "Saluton\nmia amiko", 14, "Saluton\n"},
        {"spaces only", "Saluton mia amiko", 10, "Saluton "},
        {"the cut right after a line feed", "Saluton\nmia", 8, "Saluton\n"},
        {"no break before the cut", "Saluton mia", 7, "Saluton"},
        {"a break only at the start", "\nSaluton", 4, "\n"},
        {"UTF-8 words",
         "\xC4\x89u vi \xC5\x9D"
         "ati\xC4\x89"
         "as",
         11, "\xC4\x89u vi "},
    };
    for (const Case& c : cases) {
        ChunkFile f;
        ASSERT_TRUE(f.open(writeFile(dir, u"f.txt"_s, c.bytes), nullptr));
        const ChunkFile::Chunk first = f.readChunk(c.limit);
        EXPECT_EQ(first.bytes, c.chunk) << c.what;
        EXPECT_TRUE(first.cutByLimit) << c.what;
        // The position must stop right after the kept break, so the words that were cut off are
        // read again by the next call.
        EXPECT_EQ(f.file().pos(), c.chunk.size()) << c.what;
        const ChunkFile::Chunk rest = f.readChunk(c.bytes.size());
        EXPECT_EQ(first.bytes + rest.bytes, c.bytes) << c.what;
    }
}

// The file holds about three chunkMaxBytes of identical LF-ended lines.
TEST(ChunkFile, AFileWithLineFeedsOnlyIsCutAtLinesAtTheMegabyte) {
    QTemporaryDir dir;
    const QByteArray line = "Saluton, mia kara amiko! \xC4\x88u vi fartas bone?\n";
    const QByteArray bytes = line.repeated(int(3 * chunkMaxBytes / line.size()));
    ChunkFile f;
    ASSERT_TRUE(f.open(writeFile(dir, u"lf.txt"_s, bytes), nullptr));
    qint64 left = f.size();
    QByteArray joined;
    int chunks = 0;
    while (left > 0) {
        // Each limit is chunkMaxBytes, or the smaller remainder of the file near its end.
        const ChunkFile::Chunk c = f.readChunk(std::min(left, chunkMaxBytes));
        ASSERT_FALSE(c.failed);
        ASSERT_FALSE(c.bytes.isEmpty());
        ++chunks;
        // Every chunk is whole lines: it decodes to whole words and letters.
        EXPECT_TRUE(c.bytes.endsWith('\n')) << chunks;
        EXPECT_LE(c.bytes.size(), chunkMaxBytes);
        if (c.cutByLimit) {
            // A chunk cut by the limit loses less than one line.
            EXPECT_GT(c.bytes.size(), chunkMaxBytes - line.size());
        }
        EXPECT_TRUE(decodeChunk(c.bytes).startsWith(u"Saluton, mia kara amiko! Cxu"_s)) << chunks;
        joined += c.bytes;
        left -= c.bytes.size();
    }
    // Each of the first three chunks stops short of chunkMaxBytes at a line end, so their
    // shortfall spills into a fourth chunk.
    EXPECT_EQ(chunks, 4);
    EXPECT_EQ(joined, bytes);
}

// Lines of 17 to 106 letters, each ending in CR LF, are added until the text reaches 70000 bytes.
TEST(ChunkFile, SuccessiveChunksCoverTheFileAndEndAtLines) {
    QTemporaryDir dir;
    QByteArray bytes;
    for (int i = 0; bytes.size() < 70000; ++i)
        bytes += QByteArray(17 + i % 90, char('a' + i % 26)) + "\r\n";
    ChunkFile f;
    ASSERT_TRUE(f.open(writeFile(dir, u"lines.txt"_s, bytes), nullptr));
    qint64 left = f.size();
    QByteArray seen;
    QList<QByteArray> chunks;
    for (;;) {
        const ChunkFile::Chunk c = f.readChunk(left);
        ASSERT_FALSE(c.failed);
        chunks.append(c.bytes);
        seen += c.bytes;
        // Only the final chunk, which reaches the end of the file, fails to end at a line.
        // Stopping there avoids calling readChunk with nothing left.
        if (!c.endsAtLine) break;
        left -= c.bytes.size();
    }
    EXPECT_EQ(seen, bytes);
    ASSERT_EQ(chunks.size(), 4);
    for (qsizetype i = 0; i + 1 < chunks.size(); ++i) {
        const QByteArray& c = chunks[i];
        EXPECT_TRUE(c.endsWith('\r')) << i;
        EXPECT_GT(c.size(), 20001) << i;
        // The CR that ends each chunk is its first CR at offset 20001 or later. Its LF therefore
        // opens the next chunk.
        EXPECT_EQ(c.indexOf('\r', 20001), c.size() - 1) << i;
        EXPECT_TRUE(chunks[i + 1].startsWith('\n')) << i;
    }
}

TEST(ChunkFile, OpensForReadingOnlyAndReportsFailures) {
    QTemporaryDir dir;
    ChunkFile f;
    ASSERT_TRUE(f.open(writeFile(dir, u"r.txt"_s, "abc"), nullptr));
    EXPECT_EQ(f.file().openMode(), QIODevice::ReadOnly);
    QString error;
    // A failed open leaves the ChunkFile closed, even though it was open on r.txt before, and it
    // fills error.
    EXPECT_FALSE(f.open(dir.filePath(u"missing.txt"_s), &error));
    EXPECT_FALSE(f.isOpen());
    EXPECT_FALSE(error.isEmpty());
    // A closed slot yields nothing.
    const ChunkFile::Chunk c = f.readChunk(100);
    EXPECT_TRUE(c.bytes.isEmpty());
    EXPECT_FALSE(c.endsAtLine);
}

// A box shows every line break as CR LF: a lone CR or LF of a chunk takes one place more there.
TEST(BoxCaret, CountsLoneBreaksTwiceAndGoesBothWays) {
    struct Case {
        const char16_t* text;
        qsizetype caret, box;
    } const cases[] = {
        {u"ab", 1, 1},
        {u"\nTria", 1, 2},       // a chunk that begins with the LF of a CR LF
        {u"a\r\nb", 3, 3},       // CR LF is CR LF in both
        {u"a\rb\nc\r\nd", 7, 9}, // a lone CR and a lone LF before the caret
        {u"a\r\r", 3, 5},        // two CRs, two breaks
        {u"ab", 4, 4},           // beyond the text, as far beyond in the box
        {u"", 0, 0},
    };
    // Both mappings are checked on every row, so they must invert each other. For example, in
    // "a\rb\nc\r\nd" caret 7 maps to box 9: the lone CR and the lone LF before the caret each add
    // one place.
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(boxCaret(text, c.caret), c.box) << text.toStdString();
        EXPECT_EQ(textCaret(text, c.box), c.caret) << text.toStdString();
    }
}
