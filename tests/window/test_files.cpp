/*
 * Drives the main window's File and Next buttons through the form's ui and the scripted dialogs to
 * check how a text file is read in chunks. The tests cover where a chunk ends, the space-padded
 * counts in the Size and BytesLeft boxes, and the voice taken from the file name. They also cover
 * how letters, marks and NULs come out, and what a missing file, a cancelled dialog or a file
 * closed from outside leave behind. Each test queues the dialog's answer before pressing File.
 */
#include "WindowSupport.h"
#include "engine/LanguageTable.h"
#include "platform/NumberText.h"

#include <QApplication>
#include <QDir>
#include <sys/resource.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {
// `size` bytes of "a" with a CR at each of `crs`.
QByteArray filler(qsizetype size, std::initializer_list<qsizetype> crs) {
    // Every byte not listed stays 'a', so the listed CRs are the only places a chunk can end;
    // positions count from 0.
    QByteArray b(size, 'a');
    for (qsizetype p : crs)
        b[p] = '\r';
    return b;
}

// Caps the address space while it lives, so that a reader that wrongly takes a whole sparse file
// of gigabytes into memory fails quickly instead of exhausting the machine.
class AddressSpaceCap {
public:
    // Lowers the soft address-space limit to what the process uses now plus extraBytes, and
    // restores the saved limits when the object goes out of scope.
    explicit AddressSpaceCap(qint64 extraBytes) {
        getrlimit(RLIMIT_AS, &saved_);
        QFile statm(u"/proc/self/statm"_s);
        // Without statm no cap is set, and the destructor writes back the limits read just above.
        if (!statm.open(QIODevice::ReadOnly)) return;
        // The first field of statm is the program's total size in pages; 50000 pages of 4096 bytes
        // plus an extra 1 GiB gives a soft limit of about 1.19 GiB.
        const qint64 pages = statm.readAll().split(' ').value(0).toLongLong();
        // Only the soft limit changes and the hard one is kept, so the destructor can raise the
        // soft limit again.
        rlimit cap = saved_;
        cap.rlim_cur = rlim_t(pages * qint64(sysconf(_SC_PAGESIZE)) + extraBytes);
        setrlimit(RLIMIT_AS, &cap);
    }
    ~AddressSpaceCap() { setrlimit(RLIMIT_AS, &saved_); }

private:
    rlimit saved_{};
};

class FilesTest : public FormTest {
protected:
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = tmp.filePath(name);
        // Makes parent folders so that names holding a folder, such as "my_dir/story.txt", can be
        // written.
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Presses File and chooses `path` in the dialog.
    void choose(const QString& path) {
        // The answer is queued first because the press opens the dialog, which hands back the
        // queued answers in order.
        dialogs.openFileAnswers.push_back(path);
        ui->press(Button::File);
    }
    void next() { ui->press(Button::Next); }
    bool nextShown() const { return ui->shown(Button::Next); }
    QString t(Box box) const { return ui->text(box); }
};
} // namespace

TEST_F(FilesTest, FileLoadsTheFirstChunk) {
    const QString path = write(u"first.txt"_s, filler(30000, {20000, 20001}));
    ui->setText(Box::Main, u"old"_s);
    // Idle is set first so that the stop-flag check below shows the effect of pressing File.
    ui->session().setState(ReadingState::Idle);
    choose(path);

    // Text files first; documents as a second choice.
    EXPECT_EQ(dialogs.openFileFilters,
              (QStringList{u"teksto(*.txt)|*.txt"_s, documentFilterName()}));
    EXPECT_EQ(ui->session().stopFlag(), StopFlag::Stop);
    EXPECT_EQ(ui->fileName(), path);
    EXPECT_EQ(t(Box::FileName), path);
    // The box reads each of the two CRs back as a line break.
    EXPECT_TRUE(t(Box::Main) == QString(20000, u'a') + u"\r\n\r\n"_s);
    EXPECT_EQ(t(Box::Size), u" 20002"_s);
    // 30000 bytes less the 20002 taken by the first chunk.
    EXPECT_EQ(t(Box::BytesLeft), u" 9998"_s);
    EXPECT_EQ(ui->files().bytesLeft, 9998);
    EXPECT_TRUE(nextShown());
    EXPECT_TRUE(ui->files().textFile.isOpen());
    // The busy state goes on for the read and off again, once each.
    EXPECT_EQ(dialogs.busyHistory, (QList<bool>{true, false}));
    EXPECT_TRUE(ui->hasFocus(Box::Main));
    EXPECT_EQ(ui->view(Box::Main).selStart(), 0);
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(FilesTest, ChunkBoundary) {
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* size;
        const char* left;
        bool next;
    } cases[] = {
        {"CR at 20000 does not end the chunk", filler(20010, {20000}), " 20010", " 0", false},
        {"CR at 20001 ends it", filler(20010, {20001}), " 20002", " 8", true},
        {"a file of 20001 bytes", filler(20001, {20000}), " 20001", " 0", false},
        {"line feeds only", QByteArray(40000, '\n'), " 40000", " 0", false},
        {"last byte is the first CR past the boundary", filler(20002, {20001}), " 20002", " 0",
         true},
        {"empty file", QByteArray(), " 0", " 0", false},
    };
    // Taken together, the cases put the cut at the first CR after index 20000. A CR at 20000 alone
    // is not enough, and with no later CR the rest of the file is read. Next stays shown, with the
    // file open, whenever a chunk ended on such a CR, even when that CR was the last byte.
    for (const Case& c : cases) {
        choose(write(u"b.txt"_s, c.bytes));
        EXPECT_EQ(t(Box::Size), QString::fromLatin1(c.size)) << c.what;
        EXPECT_EQ(t(Box::BytesLeft), QString::fromLatin1(c.left)) << c.what;
        EXPECT_EQ(nextShown(), c.next) << c.what;
        EXPECT_EQ(ui->files().textFile.isOpen(), c.next) << c.what;
    }
}

TEST_F(FilesTest, NextReadsOnUntilTheFileEnds) {
    // CR LF lines: each chunk ends with the CR, and the LF opens the next chunk.
    QByteArray bytes;
    // Lines of 10 to 59 'k's plus CR LF, added until the file holds at least 50000 bytes; three
    // chunks are expected.
    for (int i = 0; bytes.size() < 50000; ++i)
        bytes += QByteArray(10 + i % 50, 'k') + "\r\n";
    const QString path = write(u"lines.txt"_s, bytes);
    choose(path);
    qint64 total = 0;
    QList<qint64> counts;
    QString firstText = t(Box::Main);
    for (int presses = 0; presses < 10; ++presses) {
        const qint64 count = t(Box::Size).trimmed().toLongLong();
        const qint64 left = t(Box::BytesLeft).trimmed().toLongLong();
        counts.append(count);
        total += count;
        // After every chunk, the bytes shown so far plus the bytes left must add up to the file
        // size.
        EXPECT_EQ(total + left, bytes.size());
        if (!nextShown()) break;
        next();
        // The LF left behind by the previous chunk's closing CR opens this chunk.
        EXPECT_TRUE(t(Box::Main).startsWith(u"\r\n"_s));
    }
    EXPECT_EQ(total, bytes.size());
    ASSERT_EQ(counts.size(), 3);
    EXPECT_EQ(firstText.left(12), QString::fromLatin1(bytes.left(12)));
    EXPECT_TRUE(bytes.left(counts[0]).endsWith('\r'));
    EXPECT_EQ(bytes.at(counts[0]), '\n');
    EXPECT_FALSE(ui->files().textFile.isOpen());
    EXPECT_EQ(ui->files().bytesLeft, 0);
}

TEST_F(FilesTest, NextAfterAChunkThatEndedTheFile) {
    choose(write(u"exact.txt"_s, filler(20002, {20001})));
    ASSERT_TRUE(nextShown());
    ASSERT_EQ(t(Box::BytesLeft), u" 0"_s);
    next();
    EXPECT_EQ(t(Box::Main), QString());
    EXPECT_EQ(t(Box::Size), u" 0"_s);
    EXPECT_EQ(t(Box::BytesLeft), u" 0"_s);
    EXPECT_FALSE(nextShown());
    EXPECT_FALSE(ui->files().textFile.isOpen());
}

TEST_F(FilesTest, LettersMarksAndNulsAreRewritten) {
    const QByteArray bytes("\xEF\xBB\xBF\xC4\x88i\xC5\xAD \xC4 \xEF\xBB\xBF\0\xC3\xA9!", 18);
    choose(write(u"letters.txt"_s, bytes));
    // Each BOM comes out as three spaces and the NUL as one, so the text keeps 18 characters for
    // 18 bytes. The Esperanto letters are spelled with x, and the other high bytes show one
    // character per byte.
    EXPECT_EQ(t(Box::Main), u"   Cxiux \u00C4     \u00C3\u00A9!"_s);
    EXPECT_EQ(t(Box::Size), u" 18"_s);
}

TEST_F(FilesTest, VoiceFromTheFileName) {
    struct Case {
        const char* name;
        const char* code;
        const char* label;
    } cases[] = {
        {"story_eo.txt", "eo", "(eo) Esperanto"},
        {"story_en.txt", "pt", "(pt) Portuguese - Brazil"},
        {"story_EO.txt", "pt", "(pt) Portuguese - Brazil"},
        {"notes.txt", "pt", "(pt) Portuguese - Brazil"},
        {"story_eo.doc", "eo", "(eo) Esperanto"},
        {"my_dir/story.txt", "pt", "(pt) Portuguese - Brazil"},
        {"tale_en-us.txt", "en-us", "(en-us) American English"},
        {"a_b.c", "pt", "(pt) Portuguese - Brazil"},
    };
    for (const Case& c : cases) {
        // The voice is reset to pt each time, so a name that sets no voice shows up as pt.
        ui->chooseLanguage(23); // (pt) Portuguese
        ASSERT_EQ(ui->voiceCode(), u"pt"_s);
        choose(write(QString::fromLatin1(c.name), "x"));
        EXPECT_EQ(ui->voiceCode(), QString::fromLatin1(c.code)) << c.name;
        EXPECT_EQ(ui->voiceLabel(), QString::fromLatin1(c.label)) << c.name;
        EXPECT_TRUE(ui->title().contains(u"language:"_s + QString::fromLatin1(c.label) + u"  "_s))
            << c.name;
        EXPECT_EQ(t(Box::Main), u"x"_s) << c.name;
    }
    choose(write(u"story_eo.txt"_s, "x"));
    EXPECT_TRUE(ui->title().contains(u"language:(eo) Esperanto "_s));
}

TEST_F(FilesTest, NextAtStartUp) {
    // Next is shown at start-up, before any file is chosen.
    ASSERT_TRUE(nextShown());
    ui->setText(Box::Main, u"keep"_s);
    ui->setText(Box::BytesLeft, u"5"_s);
    next();
    EXPECT_FALSE(nextShown());
    EXPECT_EQ(t(Box::Main), u"keep"_s);
    EXPECT_EQ(t(Box::BytesLeft), u"5"_s);
    EXPECT_EQ(ui->fileName(), QString());

    // With a path typed but no file opened there is nothing to read: an empty chunk. (Next shows
    // at start-up only, so a new window is started.)
    restart({fake::path()});
    ASSERT_TRUE(nextShown());
    ui->setText(Box::FileName, u"typed_eo.txt"_s);
    next();
    EXPECT_EQ(t(Box::Main), QString());
    EXPECT_EQ(t(Box::Size), u" 0"_s);
    EXPECT_EQ(t(Box::BytesLeft), u" 0"_s);
    EXPECT_EQ(ui->fileName(), u"typed_eo.txt"_s);
    // The "_eo" at the end of the typed name picks the voice, even though no file was opened.
    EXPECT_EQ(ui->voiceCode(), u"eo"_s);
    EXPECT_FALSE(nextShown());
}

TEST_F(FilesTest, APathThatCannotBeOpened) {
    // A file in reading first, so there is state to keep.
    choose(write(u"open.txt"_s, filler(30000, {20001})));
    ASSERT_TRUE(ui->files().textFile.isOpen());
    const QString before1 = t(Box::Main);
    const QString missing = tmp.filePath(u"missing.txt"_s);
    choose(missing);

    ASSERT_EQ(dialogs.messages.size(), 1);
    // The message joins the path and the platform's text with a colon.
    EXPECT_EQ(dialogs.messages[0], missing + u":No such file or directory"_s);
    EXPECT_EQ(t(Box::FileName), QString());
    EXPECT_FALSE(nextShown());
    EXPECT_FALSE(ui->files().textFile.isOpen());
    // The earlier chunk and its bytes-left count stay as they were.
    EXPECT_EQ(t(Box::Main), before1);
    EXPECT_EQ(t(Box::BytesLeft), u" 9998"_s);
    EXPECT_EQ(ui->files().bytesLeft, 9998);
    EXPECT_EQ(ui->fileName(), missing);
}

TEST_F(FilesTest, CancelledDialogChangesNothing) {
    choose(write(u"open_eo.txt"_s, filler(30000, {20001})));
    const QString path = ui->fileName();
    ui->chooseLanguage(0);
    ui->session().setState(ReadingState::Idle);
    // An empty answer is how the scripted dialog cancels.
    dialogs.openFileAnswers.push_back(std::nullopt);
    ui->press(Button::File);
    // File sets the stop flag even when the dialog is cancelled.
    EXPECT_EQ(ui->session().stopFlag(), StopFlag::Stop);
    EXPECT_EQ(ui->fileName(), path);
    EXPECT_EQ(t(Box::FileName), path);
    EXPECT_EQ(t(Box::Size), u" 20002"_s);
    // The en voice chosen after loading survives, so a cancelled dialog takes no voice from the
    // kept file name.
    EXPECT_EQ(ui->voiceCode(), u"en"_s);
    EXPECT_TRUE(ui->files().textFile.isOpen());
    EXPECT_TRUE(nextShown());
    EXPECT_TRUE(ui->hasFocus(Box::FileName));
    // The file still reads on where it stopped.
    next();
    EXPECT_EQ(t(Box::Size), u" 9998"_s);
}

TEST_F(FilesTest, NextFindsTheSlotClosedByAnotherReader) {
    choose(write(u"taken.txt"_s, filler(30000, {20001})));
    const QString text = t(Box::Main);
    // Closing the file under the window leaves Next with nothing to read: it hides itself and
    // keeps the shown chunk and count.
    ui->files().textFile.close();
    next();
    EXPECT_FALSE(nextShown());
    EXPECT_EQ(t(Box::Main), text);
    EXPECT_EQ(t(Box::BytesLeft), u" 9998"_s);
}

TEST_F(FilesTest, FilesOverTwoGigabytes) {
    // A cap of 1 GiB above current use makes any reader that takes the whole 3 GiB file into
    // memory fail at once.
    AddressSpaceCap cap(qint64(1) << 30);
    // Sparse: only the bytes written take room on disk.
    const qint64 size = (qint64(3) << 30) + 5;
    const QString path = tmp.filePath(u"big.txt"_s);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(filler(40004, {20001, 40003}));
        ASSERT_TRUE(f.resize(size));
    }
    choose(path);
    // size - 20002 is 3221205485, above 2^31, so the count must be kept in 64 bits.
    EXPECT_EQ(t(Box::BytesLeft), u" "_s + QString::number(size - 20002));
    next();
    EXPECT_EQ(t(Box::Size), u" 20002"_s);
    // The CR at 40003 ends the second chunk of 20002 bytes.
    EXPECT_EQ(t(Box::BytesLeft), u" "_s + QString::number(size - 40004));
    EXPECT_TRUE(nextShown());
    ui->files().textFile.close();
}

TEST_F(FilesTest, AFileWithoutLineEndsComesInPiecesWithoutSplittingALetter) {
    // No CR at all: the reader stops after chunkMaxBytes and Next goes on. The letter ĉ is placed
    // across that cut; it still arrives whole, as "cx", in the second piece.
    QByteArray bytes(chunkMaxBytes - 1, 'a');
    bytes += "\xC4\x89"
             "bc";
    choose(write(u"long.txt"_s, bytes));
    EXPECT_TRUE(nextShown());
    const QString first = t(Box::Main);
    EXPECT_EQ(first, QString(chunkMaxBytes - 1, u'a'));
    // Four bytes are left: the two of the letter and "bc".
    EXPECT_EQ(ui->text(Box::BytesLeft), signPadded(4));
    next();
    // The letter cut at the limit arrives whole in this piece, spelled with x.
    EXPECT_EQ(t(Box::Main), u"cxbc"_s);
    EXPECT_FALSE(nextShown());
    EXPECT_EQ(ui->text(Box::BytesLeft), signPadded(0));
}
