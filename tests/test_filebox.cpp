/*
 * Tests of the window's file-name box and of speaking a file: each key typed or arrow pressed in
 * the box is spoken by name through the fake engine without a wait, Enter loads the named file
 * into the text box and shows its length, and the speak-file button hands the file to the engine
 * with only the changed pitch and speed. Arrays of cases run through one window per test, and the
 * log is awaited after each expected echo so that its order follows the keys.
 */
#include "engine/filespeak.h"
#include "support.h"

#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

namespace {
// The arguments each echo is logged with: the English voice, then the spoken name.
QStringList echo(const char* name) {
    return {QStringLiteral("-v"), QStringLiteral("en"), QString::fromUtf8(name)};
}
} // namespace

class FileBoxTest : public FormTest {
protected:
    QString fixture(const QString& name, const QByteArray& bytes) {
        const QString path = tmp.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Types the path into the file-name box and presses Enter there.
    void enterPath(const QString& path) {
        form->Text2->setFocus();
        form->text2().setText(path);
        QTest::keyClick(form->Text2, Qt::Key_Return);
    }
};

TEST_F(FileBoxTest, TypedKeysAreSpokenByNameInEnglishWithoutWaiting) {
    form->gengo_Click(2); // the echo stays English whatever the voice
    // Counts processes started with a wait; the echoes must add none.
    int waited = 0;
    QObject::connect(shell.get(), &Fshellsub::processStarted, [&] { ++waited; });
    struct Case {
        Qt::Key key;
        char typed; // 0: sent as a key without a character
        const char* spoken;
    } cases[] = {
        {Qt::Key_A, 'A', "capital, A"},
        {Qt::Key_A, 'a', "a"},
        {Qt::Key_Underscore, '_', "underscore"},
        {Qt::Key_Apostrophe, '\'', "single quotation mark"},
        {Qt::Key_Greater, '>', "grater than"},
        {Qt::Key_Percent, '%', "%"},
        {Qt::Key_Space, ' ', "space"},
        {Qt::Key_Backspace, 0, "back space"},
    };
    form->Text2->setFocus();
    QList<QStringList> expected;
    for (const Case& c : cases) {
        // A character is sent as typed text with its key, while Backspace has no character and is
        // sent by key alone.
        if (c.typed)
            QTest::keyClick(form->Text2, c.typed);
        else
            QTest::keyClick(form->Text2, c.key);
        expected.append(echo(c.spoken));
        // One echo at a time, so that the log keeps the order of the keys.
        ASSERT_TRUE(fake::waitForLog(int(expected.size()))) << c.spoken;
    }
    EXPECT_EQ(fake::log(), expected);
    EXPECT_EQ(waited, 0);
    // The characters still reach the box; the Backspace took the space off.
    EXPECT_EQ(form->Text2->text(), QStringLiteral("Aa_'>%"));
}

TEST_F(FileBoxTest, EnterSpeaksNothingAndLoadsTheTrimmedPath) {
    const QString path = fixture(QStringLiteral("three.txt"), "a\r\nb\rc");
    form->text1().setText(QStringLiteral("old text"));
    form->Text2->setFocus();
    // The spaces on both sides are trimmed before loading, and fileName keeps the trimmed path.
    form->text2().setText(QStringLiteral("  ") + path + QStringLiteral("   "));
    QTest::keyClick(form->Text2, Qt::Key_Return);
    // The lone CR and the unended last line both come back as CR LF, nine characters in all: a,
    // CR, LF, b, CR, LF, c, CR, LF.
    EXPECT_EQ(form->text1().text(), QStringLiteral("a\r\nb\r\nc\r\n"));
    EXPECT_EQ(form->text3().text(), QStringLiteral(" 9"));
    EXPECT_EQ(form->fileName, path);
    EXPECT_EQ(form->text1().selStart(), 0);
    EXPECT_TRUE(form->Text2->hasFocus());
    EXPECT_TRUE(dialogs.messages.isEmpty());
    // A key after Enter: its echo is the only one.
    QTest::keyClick(form->Text2, 'x');
    ASSERT_TRUE(fake::waitForLog(1));
    // The pause lets any echo of Enter itself arrive before the log is compared.
    QTest::qWait(300);
    EXPECT_EQ(fake::log(), QList<QStringList>{echo("x")});
}

TEST_F(FileBoxTest, ArrowKeysSpeakTheCharacterTheCaretPasses) {
    struct Case {
        const char* text;
        int caret;
        Qt::Key key;
        const char* spoken; // nullptr: nothing
        int caretAfter;     // once the box has moved the caret
    } cases[] = {
        {"abc", 1, Qt::Key_Right, "b", 2},
        {"abc", 1, Qt::Key_Left, "a", 0},
        {"abc", 1, Qt::Key_Up, "b", 1},
        {"abc", 1, Qt::Key_Down, "a", 1},
        {"abc", 0, Qt::Key_Right, "a", 1},
        {"abc", 0, Qt::Key_Left, nullptr, 0},
        {"abc", 0, Qt::Key_Down, nullptr, 0},
        {"abc", 3, Qt::Key_Right, nullptr, 3},
        {"abc", 3, Qt::Key_Up, nullptr, 3},
        {"abc", 3, Qt::Key_Left, "c", 2},
        {"a_C", 2, Qt::Key_Left, "underscore", 1},
        {"a_C", 2, Qt::Key_Right, "capital, C", 3},
        {"", 0, Qt::Key_Right, nullptr, 0},
        {"", 0, Qt::Key_Left, nullptr, 0},
        {"", 0, Qt::Key_Up, nullptr, 0},
    };
    form->Text2->setFocus();
    QList<QStringList> expected;
    for (const Case& c : cases) {
        form->text2().setText(QString::fromLatin1(c.text));
        form->text2().setSelStart(c.caret);
        QTest::keyClick(form->Text2, c.key);
        const QString label = QString::fromLatin1(c.text) + u'|' + QString::number(c.caret) + u'|' +
                              QString::number(c.key, 16);
        EXPECT_EQ(form->Text2->cursorPosition(), c.caretAfter) << label.toStdString();
        EXPECT_FALSE(form->Text2->hasSelectedText()) << label.toStdString();
        if (c.spoken) {
            expected.append(echo(c.spoken));
            ASSERT_TRUE(fake::waitForLog(int(expected.size()))) << label.toStdString();
        }
    }
    QTest::qWait(300); // an echo where none belongs would arrive by now
    EXPECT_EQ(fake::log(), expected);
}

TEST_F(FileBoxTest, LineReaderFillsTheTextBoxAndShowsTheCount) {
    // A 98-character line with its CR LF makes 100 characters, so 601 lines come to 60100.
    const QByteArray line98 = QByteArray(98, 'x') + "\r\n";
    struct Case {
        const char* name;
        QByteArray bytes;
        QString text; // as the box reads it back
        const char* count;
        int loadStop;
    } cases[] = {
        {"crlf-ended.txt", "a\r\nb\r\nc\r\n", "a\r\nb\r\nc\r\n", " 9", 0},
        {"crlf.txt", "a\r\nb\r\nc", "a\r\nb\r\nc\r\n", " 9", 0},
        {"cr-ended.txt", "a\rb\rc\r", "a\r\nb\r\nc\r\n", " 9", 0},
        {"cr.txt", "a\rb\rc", "a\r\nb\r\nc\r\n", " 9", 0},
        {"empty.txt", "", "", " 0", 0},
        // One line; the box shows each LF as a line break, read back as CR LF.
        {"lf.txt", "a\nb\nc\n", "a\r\nb\r\nc\r\n\r\n", " 11", 0},
        {"601.txt", line98.repeated(601), QString(line98.repeated(601)), " 60100", 0},
        {"700.txt", line98.repeated(700), QString(line98.repeated(601)), " 60100", 1},
        {"ĉeĥa nomo.txt", "ĉu?", "ĉu?\r\n", " 5", 0},
    };
    // Every case loads into the same window, and each path, including the one with non-ASCII
    // letters and a space, must become fileName.
    for (const Case& c : cases) {
        const QString path = fixture(QString::fromUtf8(c.name), c.bytes);
        // Set to 7 before each load and read back after it: 1 only when the file ran past 601
        // lines and the first 601 were kept, as for 700.txt, and 0 otherwise.
        form->loadStop = 7;
        enterPath(path);
        EXPECT_EQ(form->text1().text(), c.text) << c.name;
        EXPECT_EQ(form->text3().text(), QString::fromLatin1(c.count)) << c.name;
        EXPECT_EQ(form->loadStop, c.loadStop) << c.name;
        EXPECT_EQ(form->text1().selStart(), 0) << c.name;
        EXPECT_EQ(form->fileName, path) << c.name;
    }
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(FileBoxTest, ByteOrderMarkIsRemovedAndTheTextShown) {
    enterPath(fixture(QStringLiteral("bom.txt"), "\xef\xbb\xbfsaluton\r\nmondo"));
    // The mark is dropped, and the loaded text is also shown in a message; 16 counts saluton, CR,
    // LF, mondo, CR, LF.
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("saluton\r\nmondo\r\n")});
    EXPECT_EQ(form->text1().text(), QStringLiteral("saluton\r\nmondo\r\n"));
    EXPECT_EQ(form->text3().text(), QStringLiteral(" 16"));
}

TEST_F(FileBoxTest, PathThatCannotBeOpenedShowsThePlatformTextAlone) {
    form->text1().setText(QStringLiteral("kept"));
    form->text3().setText(QStringLiteral(" 4"));
    // A file that cannot be opened leaves the text and its count as they were, yet still becomes
    // fileName, and only the platform's error text is shown.
    const QString missing = tmp.filePath(QStringLiteral("missing.txt"));
    enterPath(missing);
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("No such file or directory")});
    EXPECT_EQ(form->fileName, missing);
    EXPECT_EQ(form->text1().text(), QStringLiteral("kept"));
    EXPECT_EQ(form->text3().text(), QStringLiteral(" 4"));
    EXPECT_FALSE(form->textFile.isOpen());

    // An empty box and a folder fail the same way, each with its own text.
    dialogs.messages.clear();
    // A blank box trims to an empty path; the folder's message is checked only for the word
    // directory, since its wording comes from the platform.
    enterPath(QStringLiteral("  "));
    enterPath(tmp.path());
    ASSERT_EQ(dialogs.messages.size(), 2);
    EXPECT_FALSE(dialogs.messages[0].isEmpty());
    EXPECT_TRUE(dialogs.messages[1].contains(QStringLiteral("directory")))
        << dialogs.messages[1].toStdString();
    EXPECT_EQ(form->fileName, tmp.path());
    EXPECT_EQ(form->text1().text(), QStringLiteral("kept"));
}

TEST_F(FileBoxTest, EndsAChunkedReadingStillHoldingTheFile) {
    const QString chunked =
        fixture(QStringLiteral("chunked.txt"), QByteArray(30000, 'c') + "\r\nrest");
    const QString lines = fixture(QStringLiteral("lines.txt"), "line\r\n");
    QString error;
    // A chunked reading is started on the text file with the next-chunk button shown; loading
    // through the box must close that file and hide the button.
    ASSERT_TRUE(form->textFile.open(chunked, &error));
    form->CommandNxt->show();
    enterPath(lines);
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_EQ(form->text1().text(), QStringLiteral("line\r\n"));
    EXPECT_FALSE(form->textFile.isOpen());
    EXPECT_TRUE(form->CommandNxt->isHidden());

    // The same when the named file cannot be opened: the chunked reading ends all the same.
    ASSERT_TRUE(form->textFile.open(chunked, &error));
    form->CommandNxt->show();
    enterPath(tmp.filePath(QStringLiteral("missing.txt")));
    EXPECT_EQ(dialogs.messages.size(), 1);
    EXPECT_FALSE(form->textFile.isOpen());
    EXPECT_TRUE(form->CommandNxt->isHidden());
}

TEST_F(FileBoxTest, BinaryFileLoadsAsWindows1252) {
    QByteArray bytes;
    // All 256 byte values, so every control byte and every byte above 127 is read.
    for (int b = 0; b < 256; ++b)
        bytes.append(char(b));
    enterPath(fixture(QStringLiteral("binary.bin"), bytes));
    EXPECT_TRUE(dialogs.messages.isEmpty());
    const QString text = form->text1().text();
    EXPECT_EQ(form->text3().text(), QStringLiteral(" ") + QString::number(text.size()));
    // The CR (byte 13) ended the first line; bytes above 127 are Windows-1252 characters.
    EXPECT_TRUE(text.endsWith(QString::fromUtf8("ýþÿ\r\n")));
    // Form feed (12), then the CR that ended the first line, now CR LF, then shift-out (14)
    // opening the second line.
    EXPECT_TRUE(text.contains(QString::fromUtf8("\x0c\r\n\x0e")));
    // Byte 128 is € in Windows-1252.
    EXPECT_TRUE(text.contains(QString::fromUtf8("€")));
}

TEST_F(FileBoxTest, HundredMegabyteLineWithoutCrLoadsWhole) {
    const QString path = tmp.filePath(QStringLiteral("big.txt"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A hundred 1 MiB writes with no CR make one line of 104857600 characters; the CR LF added
        // at its end brings the count to 104857602, and as one line it is loaded whole, with
        // loadStop 0.
        const QByteArray mb(1 << 20, 'x');
        for (int i = 0; i < 100; ++i)
            f.write(mb);
    }
    enterPath(path);
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_EQ(form->text3().text(), QStringLiteral(" 104857602"));
    EXPECT_EQ(form->loadStop, 0);
}

TEST(FileSpeakOptions, WritesOnlyTheChangedSettings) {
    // Pitch and speed are written only when their text differs from the start-up texts 50 and 175,
    // each as -p or -s followed by the text as given, so a leading space doubles the gap; the path
    // follows -f, quoted when it holds a space or a tab.
    struct Case {
        const char* voice;
        const char* pitch;
        const char* speed;
        const char* path;
        const char* options;
    } cases[] = {
        {"eo", "50", "175", "/t/a.txt", " -v eo -f /t/a.txt"},
        {"en", " 60", "175", "/t/a.txt", " -v en -p  60  -f /t/a.txt"},
        {"en", "50", " 200", "/t/a.txt", " -v en -s  200 -f /t/a.txt"},
        {"en", " 60", " 200", "/t/a.txt", " -v en -p  60  -s  200 -f /t/a.txt"},
        // The scroll bars write " 50" and " 175": not the start-up texts, so they are written.
        {"en", " 50", " 175", "/t/a.txt", " -v en -p  50  -s  175 -f /t/a.txt"},
        {"en", "50", "175", "/t/my file.txt", " -v en -f \"/t/my file.txt\""},
        {"en", "50", "175", "/t/tab\there", " -v en -f \"/t/tab\there\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fileSpeakOptions(QString::fromUtf8(c.voice), QString::fromUtf8(c.pitch),
                                   QString::fromUtf8(c.speed), QString::fromUtf8(c.path)),
                  QString::fromUtf8(c.options));
}

TEST_F(FileBoxTest, SpeakFileHandsTheFileToTheSynthesizer) {
    const QString plain = fixture(QStringLiteral("story.txt"), "x");
    const QString spaced = fixture(QStringLiteral("my story.txt"), "x");
    // The cases share one window in order, so the third, changing nothing, keeps the English
    // voice, 60 and 200 set by the second.
    struct Case {
        int language, pitch, speed; // -1: left at start-up
        QString path;
        QString options;
        QStringList args;
    } cases[] = {
        {2, -1, -1, plain, QStringLiteral(" -v eo -f ") + plain, {"-v", "eo", "-f", plain}},
        {0,
         60,
         200,
         plain,
         QStringLiteral(" -v en -p  60  -s  200 -f ") + plain,
         {"-v", "en", "-p", "60", "-s", "200", "-f", plain}},
        {-1,
         -1,
         -1,
         spaced,
         QStringLiteral(" -v en -p  60  -s  200 -f \"") + spaced + u'"',
         {"-v", "en", "-p", "60", "-s", "200", "-f", spaced}},
    };
    for (const Case& c : cases) {
        fake::clearLog();
        if (c.language >= 0) form->gengo_Click(c.language);
        if (c.pitch >= 0) form->HScrollP->setValue(c.pitch);
        if (c.speed >= 0) form->HScrollS->setValue(c.speed);
        form->fileName = c.path;
        form->Text2->setFocus();
        QTest::mouseClick(form->flspeak, Qt::LeftButton);
        // The options run are shown in the command box, and focus ends in the text box.
        EXPECT_EQ(form->text4().text(), c.options);
        EXPECT_EQ(fake::log(), QList<QStringList>{c.args});
        EXPECT_TRUE(form->Text1->hasFocus());
        // Enter in the command box runs the same command again.
        fake::clearLog();
        QTest::keyClick(form->Text4, Qt::Key_Return);
        EXPECT_EQ(fake::log(), QList<QStringList>{c.args});
    }
}

TEST_F(FileBoxTest, SpeakFileWithoutAFileOnlyStopsTheSpeech) {
    // The speech would last a minute; a 10-second guard stops it only if the click made inside
    // processStarted, once speaking has begun, does not.
    fake::setSpeakMs(60000);
    form->text4().setText(QStringLiteral("before"));
    form->fileName.clear();
    bool stoppedByGuard = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        stoppedByGuard = true;
        shell->stopSpeak();
    });
    QObject::connect(shell.get(), &Fshellsub::processStarted, [&] {
        guard.start(10000);
        ASSERT_TRUE(fake::waitForLog(1)); // it has started speaking
        form->flspeak_Click();
    });
    // With no fileName, the click must end the running speech, start nothing of its own and leave
    // the command box as it was.
    shell->runWait(shell->state.enginePath + QStringLiteral(" -v en \"long\""));
    EXPECT_FALSE(stoppedByGuard);
    EXPECT_EQ(form->text4().text(), QStringLiteral("before"));
    EXPECT_EQ(fake::log().size(), 1);
}
