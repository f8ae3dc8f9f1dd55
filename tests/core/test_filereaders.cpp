/*
 * Drives the chunk and line readers directly, with one FileSlot shared by both and files written
 * into a temporary folder. readChunkStep with true starts a file and with false continues it,
 * keeping the open file and the count of bytes left in the slot. readLineStep reads a whole file
 * and ends any chunked reading still holding the slot.
 */
#include "CoreSupport.h"
#include "reader/ReadingSession.h"
#include "sources/FileSlot.h"

#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {
class FileReaders : public ::testing::Test {
protected:
    // With append the bytes go after what the file already holds; a failed open is reported but
    // still returns the path.
    QString write(const QString& name, const QByteArray& bytes, bool append = false) {
        const QString path = tmp.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(append ? QIODevice::Append : QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    QTemporaryDir tmp;
    FileSlot slot;
};

// `size` bytes of "a" with a CR at each of `crs`.
QByteArray filler(qsizetype size, std::initializer_list<qsizetype> crs) {
    // Each position in crs must lie below size.
    QByteArray b(size, 'a');
    for (qsizetype p : crs)
        b[p] = '\r';
    return b;
}
} // namespace

TEST_F(FileReaders, ChunkStepsGiveWhatTheWindowShows) {
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* name;
        qsizetype textSize;
        bool next;
        qint64 left;
        const char* voice;
    } cases[] = {
        {"a chunk ended at a CR", filler(30000, {20001}), "a_eo.txt", 20002, true, 9998, "eo"},
        {"the whole file", filler(20010, {20000}), "plain_de.txt", 20010, false, 0, "de"},
        {"an empty file", QByteArray(), "e_pt-pt.txt", 0, false, 0, "pt-pt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = write(QString::fromLatin1(c.name), c.bytes);
        const ChunkStep step = readChunkStep(slot, true, path);
        EXPECT_EQ(step.outcome, ChunkStep::Outcome::Read);
        EXPECT_EQ(step.text.size(), c.textSize);
        EXPECT_EQ(step.nextShown, c.next);
        EXPECT_EQ(step.bytesLeft, c.left);
        EXPECT_EQ(slot.bytesLeft, c.left);
        // The voice the file's name asks for, as the session takes it.
        ReadingSession session;
        EXPECT_TRUE(session.takeVoiceFromFileName(path));
        EXPECT_EQ(session.voiceCode(), QString::fromLatin1(c.voice));
        // The file stays open only while a next chunk remains.
        EXPECT_EQ(slot.textFile.isOpen(), c.next);
    }
}

TEST_F(FileReaders, ChunkStepsThatReadNothing) {
    // With no path the result is NoPath, whether a reading starts or continues.
    EXPECT_EQ(readChunkStep(slot, true, QString()).outcome, ChunkStep::Outcome::NoPath);
    EXPECT_EQ(readChunkStep(slot, false, QString()).outcome, ChunkStep::Outcome::NoPath);

    const QString missing = tmp.filePath(u"missing.txt"_s);
    const ChunkStep failed = readChunkStep(slot, true, missing);
    EXPECT_EQ(failed.outcome, ChunkStep::Outcome::OpenFailed);
    // The message is the path, a colon and the system's error text, with no space between.
    EXPECT_EQ(failed.message, missing + u":No such file or directory"_s);
    EXPECT_FALSE(slot.textFile.isOpen());

    // The line reader took the slot while bytes were still unread: no next chunk.
    const QString path = write(u"two.txt"_s, filler(30000, {20001}));
    ASSERT_TRUE(readChunkStep(slot, true, path).nextShown);
    slot.textFile.close();
    // A continued reading whose file was closed reports SlotLost and does not reopen it.
    EXPECT_EQ(readChunkStep(slot, false, path).outcome, ChunkStep::Outcome::SlotLost);
}

// The file grows while it is read: the bytes it had when it was opened are read, and then the
// reading ends with Next hidden, instead of offering empty chunks for ever.
TEST_F(FileReaders, AFileThatGrowsEndsWithTheBytesItHadWhenOpened) {
    // The file has no CR, so the first chunk takes chunkMaxBytes and leaves 10 bytes.
    const QString path = write(u"growing.txt"_s, QByteArray(chunkMaxBytes + 10, 'g'));
    const ChunkStep first = readChunkStep(slot, true, path);
    ASSERT_TRUE(first.nextShown);
    ASSERT_EQ(first.bytesLeft, 10);
    write(u"growing.txt"_s, QByteArray(3 * chunkMaxBytes, 'h'), true);

    // Only the 10 'g' bytes counted at opening are read; the appended 'h' bytes are not.
    const ChunkStep second = readChunkStep(slot, false, path);
    EXPECT_EQ(second.outcome, ChunkStep::Outcome::Read);
    EXPECT_EQ(second.text, QString(10, u'g'));
    EXPECT_FALSE(second.nextShown);
    EXPECT_EQ(second.bytesLeft, 0);
    EXPECT_FALSE(slot.textFile.isOpen());
}

TEST_F(FileReaders, LineStepsGiveWhatTheWindowShows) {
    const QString path = write(u"lines.txt"_s, "\xEF\xBB\xBFone\r\ntwo");
    // The spaces around the path are trimmed, the BOM is reported and dropped, and the last line
    // gets a closing CR LF.
    const LineStep step = readLineStep(slot, u"  "_s + path + u" "_s);
    EXPECT_EQ(step.fileName, path);
    EXPECT_TRUE(step.error.isEmpty());
    EXPECT_TRUE(step.lines.byteOrderMark);
    EXPECT_EQ(step.lines.text, u"one\r\ntwo\r\n"_s);
    EXPECT_FALSE(step.chunkedEnded);
    EXPECT_FALSE(slot.textFile.isOpen());

    const LineStep missing = readLineStep(slot, u"/nonexistent/a.txt"_s);
    EXPECT_EQ(missing.fileName, u"/nonexistent/a.txt"_s);
    // The error is the bare system text, without the path that chunk failures carry.
    EXPECT_EQ(missing.error, u"No such file or directory"_s);

    // A chunked reading that still holds the slot ends, whether the open succeeds or not.
    const QString chunked = write(u"chunked.txt"_s, filler(30000, {20001}));
    // An existing file and a missing one both end the chunked reading and close the slot's file.
    for (const QString& next : {path, u"/nonexistent/b.txt"_s}) {
        ASSERT_TRUE(readChunkStep(slot, true, chunked).nextShown);
        const LineStep after = readLineStep(slot, next);
        EXPECT_TRUE(after.chunkedEnded);
        EXPECT_FALSE(slot.textFile.isOpen());
    }
}
