/*
 * Drives the form's File and Next buttons against files written into the fixture's temporary
 * folder, and checks what the boxes then hold: the chunk's text in text1, the path in text2, the
 * chunk's byte count in text3 and the bytes still unread in text5. As these cases show, a chunk
 * runs to the first CR at offset 20001 or later and includes that CR; a file with no CR is cut
 * after chunkMaxBytes without splitting a letter. File must come first: it opens the file and
 * reads the first chunk, and each Next reads the following one. Once a read reaches the end of the
 * file, Next is hidden and the file is closed.
 */
#include "app/settings.h"
#include "support.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <sys/resource.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {
// `size` bytes of "a" with a CR at each of `crs`.
QByteArray filler(qsizetype size, std::initializer_list<qsizetype> crs) {
    // Each position in `crs` must be below `size`, or the index runs past the buffer.
    QByteArray b(size, 'a');
    for (qsizetype p : crs)
        b[p] = '\r';
    return b;
}

// Caps the address space while it lives, so that a reader that wrongly takes a whole sparse file
// of gigabytes into memory fails quickly instead of exhausting the machine.
class AddressSpaceCap {
public:
    explicit AddressSpaceCap(qint64 extraBytes) {
        // The current limits are saved first, so the destructor can put them back even when the
        // cap below is never set.
        getrlimit(RLIMIT_AS, &saved_);
        QFile statm(u"/proc/self/statm"_s);
        if (!statm.open(QIODevice::ReadOnly)) return;
        // The first field of statm is the process's whole virtual size in pages, so the cap allows
        // the current address space plus `extraBytes` and no more.
        const qint64 pages = statm.readAll().split(' ').value(0).toLongLong();
        rlimit cap = saved_;
        // Only the soft limit is lowered; the hard limit stays as saved, so the destructor can
        // raise the soft limit again.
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
        // Names may contain a folder, as in "my_dir/story.txt", so the parent folder is made
        // first.
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Presses File and chooses `path` in the dialog.
    void choose(const QString& path) {
        // The scripted dialog returns the queued answers in order, so every click of File needs
        // one queued answer.
        dialogs.openFileAnswers.push_back(path);
        form->Command5->click();
    }
    void next() { form->CommandNxt->click(); }
    // This asks whether the button is visible relative to the form, so it works the same whether
    // or not the window itself is shown.
    bool nextShown() const { return form->CommandNxt->isVisibleTo(form.get()); }
    QString t(TextView& v) const { return v.text(); }
};
} // namespace

TEST_F(FilesTest, FileLoadsTheFirstChunk) {
    const QString path = write(u"first.txt"_s, filler(30000, {20000, 20001}));
    // The old text shows that the box is replaced rather than added to.
    form->Text1->setPlainText(u"old"_s);
    // Cleared here so the check below shows that File itself sets the stop flag.
    shell->state.stopFlag = 0;
    choose(path);

    EXPECT_EQ(dialogs.openFileFilters, QStringList{u"teksto(*.txt)|*.txt"_s});
    EXPECT_EQ(shell->state.stopFlag, 1);
    EXPECT_EQ(form->fileName, path);
    EXPECT_EQ(t(form->text2()), path);
    // The box reads each of the two CRs back as a line break.
    EXPECT_TRUE(t(form->text1()) == QString(20000, u'a') + u"\r\n\r\n"_s);
    // The CR at 20000 lies before offset 20001, so the chunk runs on to the CR at 20001: 20000 + 2
    // = 20002 bytes, which leaves 30000 − 20002 = 9998.
    EXPECT_EQ(t(form->text3()), u" 20002"_s);
    EXPECT_EQ(t(form->text5()), u" 9998"_s);
    EXPECT_EQ(shell->state.bytesLeft, 9998);
    EXPECT_TRUE(nextShown());
    EXPECT_TRUE(form->textFile.isOpen());
    // The busy state is switched on for the read and off again after it, once each.
    EXPECT_EQ(dialogs.busyHistory, (QList<bool>{true, false}));
    EXPECT_EQ(QApplication::focusWidget(), form->Text1);
    EXPECT_EQ(form->text1().selStart(), 0);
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
    // The same name is used for every case; each new File reopens it and replaces whatever was
    // read before.
    for (const Case& c : cases) {
        choose(write(u"b.txt"_s, c.bytes));
        EXPECT_EQ(t(form->text3()), QString::fromLatin1(c.size)) << c.what;
        EXPECT_EQ(t(form->text5()), QString::fromLatin1(c.left)) << c.what;
        EXPECT_EQ(nextShown(), c.next) << c.what;
        // The file stays open exactly as long as Next is offered. In the case where the last byte
        // is the cut CR, the size is 20002 and nothing is left, yet Next still shows, because the
        // reader has not yet seen the end.
        EXPECT_EQ(form->textFile.isOpen(), c.next) << c.what;
    }
}

TEST_F(FilesTest, NextReadsOnUntilTheFileEnds) {
    // CR LF lines: each chunk ends with the CR, and the LF opens the next chunk.
    QByteArray bytes;
    // Line lengths run from 10 to 59 letters, so the CRs fall at varied offsets around each
    // 20001-byte cut.
    for (int i = 0; bytes.size() < 50000; ++i)
        bytes += QByteArray(10 + i % 50, 'k') + "\r\n";
    const QString path = write(u"lines.txt"_s, bytes);
    choose(path);
    qint64 total = 0;
    QList<qint64> counts;
    QString firstText = t(form->text1());
    // The loop is bounded so a reader that never ends fails the counts check instead of hanging.
    // On every pass, bytes shown plus bytes left must equal the file size.
    for (int presses = 0; presses < 10; ++presses) {
        const qint64 count = t(form->text3()).trimmed().toLongLong();
        const qint64 left = t(form->text5()).trimmed().toLongLong();
        counts.append(count);
        total += count;
        EXPECT_EQ(total + left, bytes.size());
        if (!nextShown()) break;
        next();
        // The LF that follows the cut CR starts the next chunk, and the box shows it as a line
        // break.
        EXPECT_TRUE(t(form->text1()).startsWith(u"\r\n"_s));
    }
    EXPECT_EQ(total, bytes.size());
    ASSERT_EQ(counts.size(), 3);
    // The first 12 bytes are plain letters, so the box text can be compared directly with the
    // bytes.
    EXPECT_EQ(firstText.left(12), QString::fromLatin1(bytes.left(12)));
    EXPECT_TRUE(bytes.left(counts[0]).endsWith('\r'));
    EXPECT_EQ(bytes.at(counts[0]), '\n');
    EXPECT_FALSE(form->textFile.isOpen());
    EXPECT_EQ(shell->state.bytesLeft, 0);
}

TEST_F(FilesTest, NextAfterAChunkThatEndedTheFile) {
    choose(write(u"exact.txt"_s, filler(20002, {20001})));
    // All 20002 bytes went into the first chunk, yet Next is still offered because the end has not
    // been seen.
    ASSERT_TRUE(nextShown());
    ASSERT_EQ(t(form->text5()), u" 0"_s);
    // This read finds nothing: the result is an empty chunk with zero counts, and only now are
    // Next and the file given up.
    next();
    EXPECT_EQ(t(form->text1()), QString());
    EXPECT_EQ(t(form->text3()), u" 0"_s);
    EXPECT_EQ(t(form->text5()), u" 0"_s);
    EXPECT_FALSE(nextShown());
    EXPECT_FALSE(form->textFile.isOpen());
}

TEST_F(FilesTest, LettersMarksAndNulsAreRewritten) {
    // The length is passed explicitly because the bytes contain a NUL, which would otherwise end
    // the literal.
    const QByteArray bytes("\xEF\xBB\xBF\xC4\x88i\xC5\xAD \xC4 \xEF\xBB\xBF\0\xC3\xA9!", 18);
    choose(write(u"letters.txt"_s, bytes));
    EXPECT_EQ(t(form->text1()), u"   Cxiux \u00C4     \u00C3\u00A9!"_s);
    // The size counts the bytes read (18), not the characters shown after rewriting.
    EXPECT_EQ(t(form->text3()), u" 18"_s);
}

TEST_F(FilesTest, VoiceFromTheFileName) {
    struct Case {
        const char* name;
        const char* code;
    } cases[] = {
        {"story_eo.txt", "eo"},      {"story_en.txt", "pt"}, {"story_EO.txt", "pt"},
        {"notes.txt", "pt"},         {"story_eo.doc", "eo"}, {"my_dir/story.txt", "pt"},
        {"tale_en-us.txt", "en-us"}, {"a_b.c", "pt"},
    };
    for (const Case& c : cases) {
        // Before each case the voice is reset to pt, so a case whose name gives no usable code is
        // seen still to hold pt.
        form->gengo_Click(23); // (pt) Portuguese
        ASSERT_EQ(form->voiceCode, u"pt"_s);
        choose(write(QString::fromLatin1(c.name), "x"));
        EXPECT_EQ(form->voiceCode, QString::fromLatin1(c.code)) << c.name;
        // The expected label is looked up from the code, so the label and the title are both
        // checked against the chosen voice.
        const int row = voiceRowForCode(shell->state.langCodes, form->voiceCode);
        EXPECT_EQ(form->voiceLabel, shell->state.langLabels[row]) << c.name;
        EXPECT_TRUE(form->windowTitle().contains(u"language:"_s + form->voiceLabel + u"  "_s))
            << c.name;
        EXPECT_EQ(t(form->text1()), u"x"_s) << c.name;
    }
    // This last check gives the full title text for the eo voice, which the loop only checks
    // through the voice label.
    choose(write(u"story_eo.txt"_s, "x"));
    EXPECT_TRUE(form->windowTitle().contains(u"language:(eo) Esperanto "_s));
}

TEST_F(FilesTest, NextAtStartUp) {
    // Next is offered before any file has been chosen.
    ASSERT_TRUE(nextShown());
    form->Text1->setPlainText(u"keep"_s);
    form->text5().setText(u"5"_s);
    // With no file and no typed path, Next only hides itself; the text and the count stay as they
    // were.
    next();
    EXPECT_FALSE(nextShown());
    EXPECT_EQ(t(form->text1()), u"keep"_s);
    EXPECT_EQ(t(form->text5()), u"5"_s);
    EXPECT_EQ(form->fileName, QString());

    // With a path typed but no file opened there is nothing to read: an empty chunk.
    form->CommandNxt->show();
    form->text2().setText(u"typed_eo.txt"_s);
    // The path typed in text2 is taken as the file name, and its "_eo" suffix sets the voice, even
    // though nothing is read.
    next();
    EXPECT_EQ(t(form->text1()), QString());
    EXPECT_EQ(t(form->text3()), u" 0"_s);
    EXPECT_EQ(t(form->text5()), u" 0"_s);
    EXPECT_EQ(form->fileName, u"typed_eo.txt"_s);
    EXPECT_EQ(form->voiceCode, u"eo"_s);
    EXPECT_FALSE(nextShown());
}

TEST_F(FilesTest, APathThatCannotBeOpened) {
    // A file in reading first, so there is state to keep.
    choose(write(u"open.txt"_s, filler(30000, {20001})));
    ASSERT_TRUE(form->textFile.isOpen());
    const QString before1 = t(form->text1());
    const QString missing = tmp.filePath(u"missing.txt"_s);
    // No file is written under this name, so opening it fails.
    choose(missing);

    ASSERT_EQ(dialogs.messages.size(), 1);
    QFile probe(missing);
    probe.open(QIODevice::ReadOnly);
    // A QFile opened on the same path gives the same error text, so the expected message is built
    // from it rather than written out.
    EXPECT_EQ(dialogs.messages[0], missing + u':' + probe.errorString());
    EXPECT_TRUE(probe.errorString().contains(u"No such file"_s));
    EXPECT_EQ(t(form->text2()), QString());
    EXPECT_FALSE(nextShown());
    EXPECT_FALSE(form->textFile.isOpen());
    // The failed open clears the path box and drops the file that was open, but the last chunk's
    // text and its bytes-left count stay.
    EXPECT_EQ(t(form->text1()), before1);
    EXPECT_EQ(t(form->text5()), u" 9998"_s);
    EXPECT_EQ(shell->state.bytesLeft, 9998);
    EXPECT_EQ(form->fileName, missing);
}

TEST_F(FilesTest, CancelledDialogChangesNothing) {
    choose(write(u"open_eo.txt"_s, filler(30000, {20001})));
    const QString path = form->fileName;
    // The voice is set to en so the check below shows that a cancelled dialog does not derive a
    // new voice from the "_eo" name.
    form->gengo_Click(0);
    shell->state.stopFlag = 0;
    dialogs.openFileAnswers.push_back(std::nullopt);
    form->Command5->click();
    // The stop flag is set even when the dialog is cancelled.
    EXPECT_EQ(shell->state.stopFlag, 1);
    EXPECT_EQ(form->fileName, path);
    EXPECT_EQ(t(form->text2()), path);
    EXPECT_EQ(t(form->text3()), u" 20002"_s);
    EXPECT_EQ(form->voiceCode, u"en"_s);
    EXPECT_TRUE(form->textFile.isOpen());
    EXPECT_TRUE(nextShown());
    EXPECT_EQ(QApplication::focusWidget(), form->Text2);
    // The file still reads on where it stopped.
    next();
    // The rest of the file is 30000 − 20002 = 9998 bytes, with no further CR.
    EXPECT_EQ(t(form->text3()), u" 9998"_s);
}

TEST_F(FilesTest, NextFindsTheSlotClosedByAnotherReader) {
    choose(write(u"taken.txt"_s, filler(30000, {20001})));
    const QString text = t(form->text1());
    // The file is closed behind the form's back, and Next must cope without reading.
    form->textFile.close();
    next();
    EXPECT_FALSE(nextShown());
    EXPECT_EQ(t(form->text1()), text);
    EXPECT_EQ(t(form->text5()), u" 9998"_s);
}

TEST_F(FilesTest, FilesOverTwoGigabytes) {
    // A reader that loaded the whole 3 GiB file into memory would fail under this cap, instead of
    // using up the machine.
    AddressSpaceCap cap(qint64(1) << 30);
    // Sparse: only the bytes written take room on disk.
    const qint64 size = (qint64(3) << 30) + 5;
    const QString path = tmp.filePath(u"big.txt"_s);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(filler(40004, {20001, 40003}));
        // Growing the file by resize fills the rest with zero bytes without writing them, so the
        // file stays sparse.
        ASSERT_TRUE(f.resize(size));
    }
    choose(path);
    // The bytes left, about 3 GiB, are more than a 32-bit count can hold.
    EXPECT_EQ(t(form->text5()), u" "_s + QString::number(size - 20002));
    next();
    // The second CR is at 40003, so the second chunk is 40004 − 20002 = 20002 bytes.
    EXPECT_EQ(t(form->text3()), u" 20002"_s);
    EXPECT_EQ(t(form->text5()), u" "_s + QString::number(size - 40004));
    EXPECT_TRUE(nextShown());
    form->textFile.close();
}

TEST_F(FilesTest, AFileWithoutLineEndsComesInPiecesWithoutSplittingALetter) {
    // No CR at all: the reader stops after chunkMaxBytes and Next goes on. The letter ĉ is placed
    // across that cut; it still arrives whole, as "cx", in the second piece.
    QByteArray bytes(chunkMaxBytes - 1, 'a');
    bytes += "\xC4\x89"
             "bc";
    choose(write(u"long.txt"_s, bytes));
    EXPECT_TRUE(nextShown());
    const QString first = t(form->text1());
    EXPECT_EQ(first, QString(chunkMaxBytes - 1, u'a'));
    // Four bytes are left: the two bytes of the letter, then "bc".
    EXPECT_EQ(form->Text5->text(), signPadded(4));
    next();
    EXPECT_EQ(t(form->text1()), u"cxbc"_s);
    EXPECT_FALSE(nextShown());
    EXPECT_EQ(form->Text5->text(), signPadded(0));
}
