#include "WindowSupport.h"

#include <QFile>
#include <QTimer>

namespace {
QStringList echo(const char* name) {
    return {QStringLiteral("-v"), QStringLiteral("en"), QString::fromUtf8(name)};
}
// An echo as started: its voice option and what it was handed to say, wherever it reads it.
QStringList echoed(const Launch& launch) {
    return launch.args.mid(0, 2) << launchText(launch);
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
        ui->focus(Box::FileName);
        ui->setText(Box::FileName, path);
        ui->key(Box::FileName, Qt::Key_Return);
    }
};

TEST_F(FileBoxTest, TypedKeysAreSpokenByNameInEnglishWithoutWaiting) {
    ui->chooseLanguage(2); // the echo stays English whatever the voice
    int waited = 0;
    QObject::connect(synth.get(), &SynthDriver::processStarted, [&] { ++waited; });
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
    ui->focus(Box::FileName);
    QList<QStringList> expected;
    for (const Case& c : cases) {
        ui->key(Box::FileName, c.key,
                c.typed >= 'A' && c.typed <= 'Z' ? Qt::ShiftModifier : Qt::NoModifier,
                c.typed ? QString(QChar(c.typed)) : QString());
        expected.append(echo(c.spoken));
        // One echo at a time, so that the log keeps the order of the keys.
        ASSERT_TRUE(fake::waitForLog(int(expected.size()))) << c.spoken;
    }
    EXPECT_EQ(fake::log(), expected);
    EXPECT_EQ(waited, 0);
    // The characters still reach the box; the Backspace took the space off.
    EXPECT_EQ(ui->text(Box::FileName), QStringLiteral("Aa_'>%"));
}

// Keys pressed with Ctrl type nothing into the box, though X11 gives them a character (Ctrl+1
// "1", Ctrl+, ",", Ctrl+H a backspace, Ctrl+Delete U+007F): they are not echoed. A key typed
// after them is, so the check waits for that later echo rather than for nothing.
TEST_F(FileBoxTest, KeysThatTypeNothingAreNotSpoken) {
    ui->focus(Box::FileName);
    ui->key(Box::FileName, Qt::Key_1, Qt::ControlModifier, QStringLiteral("1"));
    ui->key(Box::FileName, Qt::Key_Comma, Qt::ControlModifier, QStringLiteral(","));
    ui->key(Box::FileName, Qt::Key_H, Qt::ControlModifier, QStringLiteral("\b"));
    ui->key(Box::FileName, Qt::Key_Exclam, Qt::ControlModifier | Qt::ShiftModifier,
            QStringLiteral("!"));
    ui->key(Box::FileName, Qt::Key_Delete, Qt::NoModifier, QStringLiteral("\x7f"));
    ui->key(Box::FileName, Qt::Key_Z, Qt::NoModifier, QStringLiteral("z"));
    ASSERT_TRUE(fake::waitForLog(1));
    EXPECT_TRUE(serveEventsUntil([] { return childProcesses().isEmpty(); }));
    EXPECT_EQ(fake::log(), QList<QStringList>{echo("z")});
    EXPECT_EQ(ui->text(Box::FileName), QStringLiteral("z"));
}

// With a screen reader in use it speaks the typed keys itself, so the box echoes none until the
// user turns the echo back on; the check waits for that later echo rather than for nothing.
TEST_F(FileBoxTest, WithAScreenReaderTypedKeysAreSpokenOnlyWhenChosen) {
    ui->chooseScreenReaderInUse(true);
    ui->focus(Box::FileName);
    ui->key(Box::FileName, Qt::Key_Y, Qt::NoModifier, QStringLiteral("y"));
    ui->chooseKeyEcho(true);
    ui->key(Box::FileName, Qt::Key_Z, Qt::NoModifier, QStringLiteral("z"));
    ASSERT_TRUE(fake::waitForLog(1));
    EXPECT_TRUE(serveEventsUntil([] { return childProcesses().isEmpty(); }));
    EXPECT_EQ(fake::log(), QList<QStringList>{echo("z")});
    EXPECT_EQ(ui->text(Box::FileName), QStringLiteral("yz"));
}

TEST_F(FileBoxTest, EnterSpeaksNothingAndLoadsTheTrimmedPath) {
    const QString path = fixture(QStringLiteral("three.txt"), "a\r\nb\rc");
    ui->setText(Box::Main, QStringLiteral("old text"));
    enterPath(QStringLiteral("  ") + path + QStringLiteral("   "));
    EXPECT_EQ(ui->text(Box::Main), QStringLiteral("a\r\nb\r\nc\r\n"));
    EXPECT_EQ(ui->text(Box::Size), QStringLiteral(" 9"));
    EXPECT_EQ(ui->fileName(), path);
    EXPECT_EQ(ui->view(Box::Main).selStart(), 0);
    EXPECT_TRUE(ui->hasFocus(Box::FileName));
    EXPECT_TRUE(dialogs.messages.isEmpty());
    // A key after Enter: its echo is the only one started, and the one the synthesizer gets.
    QList<QStringList> echoes;
    QObject::connect(synth.get(), &SynthDriver::detachedStarted,
                     [&](const Launch& launch) { echoes.append(echoed(launch)); });
    ui->key(Box::FileName, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    EXPECT_EQ(echoes, QList<QStringList>{echo("x")});
    ASSERT_TRUE(fake::waitForLog(1));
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
    QList<QStringList> echoes;
    QObject::connect(synth.get(), &SynthDriver::detachedStarted,
                     [&](const Launch& launch) { echoes.append(echoed(launch)); });
    ui->focus(Box::FileName);
    QList<QStringList> expected;
    for (const Case& c : cases) {
        ui->setText(Box::FileName, QString::fromLatin1(c.text));
        ui->view(Box::FileName).setSelStart(c.caret);
        ui->key(Box::FileName, c.key);
        const QString label = QString::fromLatin1(c.text) + u'|' + QString::number(c.caret) + u'|' +
                              QString::number(c.key, 16);
        EXPECT_EQ(ui->view(Box::FileName).selStart(), c.caretAfter) << label.toStdString();
        EXPECT_EQ(ui->view(Box::FileName).selLength(), 0) << label.toStdString();
        if (c.spoken) {
            expected.append(echo(c.spoken));
            ASSERT_TRUE(fake::waitForLog(int(expected.size()))) << label.toStdString();
        }
    }
    // Every echo the keys started, and no other, reached the synthesizer.
    EXPECT_EQ(echoes, expected);
    EXPECT_EQ(fake::log(), expected);
}

TEST_F(FileBoxTest, LineReaderFillsTheTextBoxAndShowsTheCount) {
    const QByteArray line98 = QByteArray(98, 'x') + "\r\n";
    struct Case {
        const char* name;
        QByteArray bytes;
        QString text; // as the box reads it back
        const char* count;
    } cases[] = {
        {"crlf-ended.txt", "a\r\nb\r\nc\r\n", "a\r\nb\r\nc\r\n", " 9"},
        {"crlf.txt", "a\r\nb\r\nc", "a\r\nb\r\nc\r\n", " 9"},
        {"cr-ended.txt", "a\rb\rc\r", "a\r\nb\r\nc\r\n", " 9"},
        {"cr.txt", "a\rb\rc", "a\r\nb\r\nc\r\n", " 9"},
        {"empty.txt", "", "", " 0"},
        // One line; the box shows each LF as a line break, read back as CR LF.
        {"lf.txt", "a\nb\nc\n", "a\r\nb\r\nc\r\n\r\n", " 11"},
        {"601.txt", line98.repeated(601), QString(line98.repeated(601)), " 60100"},
        {"700.txt", line98.repeated(700), QString(line98.repeated(601)), " 60100"},
        {"ĉeĥa nomo.txt", "ĉu?", "ĉu?\r\n", " 5"},
    };
    for (const Case& c : cases) {
        const QString path = fixture(QString::fromUtf8(c.name), c.bytes);
        enterPath(path);
        EXPECT_EQ(ui->text(Box::Main), c.text) << c.name;
        EXPECT_EQ(ui->text(Box::Size), QString::fromLatin1(c.count)) << c.name;
        EXPECT_EQ(ui->view(Box::Main).selStart(), 0) << c.name;
        EXPECT_EQ(ui->fileName(), path) << c.name;
    }
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(FileBoxTest, ByteOrderMarkIsRemovedAndTheTextShown) {
    enterPath(fixture(QStringLiteral("bom.txt"), "\xef\xbb\xbfsaluton\r\nmondo"));
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("saluton\r\nmondo\r\n")});
    EXPECT_EQ(ui->text(Box::Main), QStringLiteral("saluton\r\nmondo\r\n"));
    EXPECT_EQ(ui->text(Box::Size), QStringLiteral(" 16"));
}

TEST_F(FileBoxTest, PathThatCannotBeOpenedShowsThePlatformTextAlone) {
    ui->setText(Box::Main, QStringLiteral("kept"));
    ui->setText(Box::Size, QStringLiteral(" 4"));
    const QString missing = tmp.filePath(QStringLiteral("missing.txt"));
    enterPath(missing);
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("No such file or directory")});
    EXPECT_EQ(ui->fileName(), missing);
    EXPECT_EQ(ui->text(Box::Main), QStringLiteral("kept"));
    EXPECT_EQ(ui->text(Box::Size), QStringLiteral(" 4"));
    EXPECT_FALSE(ui->files().textFile.isOpen());

    // An empty box and a folder fail the same way, each with its own text.
    dialogs.messages.clear();
    enterPath(QStringLiteral("  "));
    enterPath(tmp.path());
    ASSERT_EQ(dialogs.messages.size(), 2);
    EXPECT_FALSE(dialogs.messages[0].isEmpty());
    EXPECT_TRUE(dialogs.messages[1].contains(QStringLiteral("directory")))
        << dialogs.messages[1].toStdString();
    EXPECT_EQ(ui->fileName(), tmp.path());
    EXPECT_EQ(ui->text(Box::Main), QStringLiteral("kept"));
}

TEST_F(FileBoxTest, EndsAChunkedReadingStillHoldingTheFile) {
    const QString chunked =
        fixture(QStringLiteral("chunked.txt"), QByteArray(30000, 'c') + "\r\nrest");
    const QString lines = fixture(QStringLiteral("lines.txt"), "line\r\n");
    // File starts a chunked reading of the first file: Next shows and the file stays open.
    const auto startChunked = [&] {
        dialogs.openFileAnswers.push_back(chunked);
        ui->press(Button::File);
        ASSERT_TRUE(ui->shown(Button::Next));
        ASSERT_TRUE(ui->files().textFile.isOpen());
    };
    startChunked();
    enterPath(lines);
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_EQ(ui->text(Box::Main), QStringLiteral("line\r\n"));
    EXPECT_FALSE(ui->files().textFile.isOpen());
    EXPECT_TRUE(!ui->shown(Button::Next));

    // The same when the named file cannot be opened: the chunked reading ends all the same.
    startChunked();
    enterPath(tmp.filePath(QStringLiteral("missing.txt")));
    EXPECT_EQ(dialogs.messages.size(), 1);
    EXPECT_FALSE(ui->files().textFile.isOpen());
    EXPECT_TRUE(!ui->shown(Button::Next));
}

TEST_F(FileBoxTest, BinaryFileLoadsAsWindows1252) {
    QByteArray bytes;
    for (int b = 0; b < 256; ++b)
        bytes.append(char(b));
    enterPath(fixture(QStringLiteral("binary.bin"), bytes));
    EXPECT_TRUE(dialogs.messages.isEmpty());
    const QString text = ui->text(Box::Main);
    EXPECT_EQ(ui->text(Box::Size), QStringLiteral(" ") + QString::number(text.size()));
    // The CR (byte 13) ended the first line; bytes above 127 are Windows-1252 characters.
    EXPECT_TRUE(text.endsWith(QString::fromUtf8("ýþÿ\r\n")));
    EXPECT_TRUE(text.contains(QString::fromUtf8("\x0c\r\n\x0e")));
    EXPECT_TRUE(text.contains(QString::fromUtf8("€")));
}

TEST_F(FileBoxTest, HundredMegabyteLineWithoutCrLoadsWhole) {
    const QString path = tmp.filePath(QStringLiteral("big.txt"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QByteArray mb(1 << 20, 'x');
        for (int i = 0; i < 100; ++i)
            f.write(mb);
    }
    enterPath(path);
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_EQ(ui->text(Box::Size), QStringLiteral(" 104857602"));
}

TEST_F(FileBoxTest, SpeakFileHandsTheFileToTheSynthesizer) {
    const QString plain = fixture(QStringLiteral("story.txt"), "x");
    const QString spaced = fixture(QStringLiteral("my story.txt"), "x");
    // Any character a file name may hold, a double quote too, reaches the synthesizer.
    const QString quoted = fixture(QStringLiteral("a\"b c.txt"), "x");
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
        {-1,
         -1,
         -1,
         quoted,
         QStringLiteral(" -v en -p  60  -s  200 -f \"") + tmp.path() +
             QStringLiteral("/a\"\"b c.txt\""),
         {"-v", "en", "-p", "60", "-s", "200", "-f", quoted}},
    };
    for (const Case& c : cases) {
        fake::clearLog();
        if (c.language >= 0) ui->chooseLanguage(c.language);
        if (c.pitch >= 0) ui->moveBar(Bar::Pitch, c.pitch);
        if (c.speed >= 0) ui->moveBar(Bar::Speed, c.speed);
        enterPath(c.path);
        fake::clearLog();
        ui->press(Button::SpeakFile);
        EXPECT_EQ(ui->text(Box::Command), c.options);
        EXPECT_EQ(fake::log(), QList<QStringList>{c.args});
        EXPECT_TRUE(ui->hasFocus(Box::Main));
        // Enter in the command box runs the same command again.
        fake::clearLog();
        ui->focus(Box::Command);
        ui->key(Box::Command, Qt::Key_Return);
        EXPECT_EQ(fake::log(), QList<QStringList>{c.args});
    }
}

TEST_F(FileBoxTest, SpeakFileWithoutAFileOnlyStopsTheSpeech) {
    fake::setSpeakMs(60000);
    ui->setText(Box::Command, QStringLiteral("before"));
    ASSERT_TRUE(ui->fileName().isEmpty());
    bool stoppedByGuard = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        stoppedByGuard = true;
        synth->stopSpeak();
    });
    QObject::connect(synth.get(), &SynthDriver::processStarted, [&] {
        guard.start(10000);
        ASSERT_TRUE(fake::waitForLog(1)); // it has started speaking
        ui->press(Button::SpeakFile);
    });
    synth->runWait(commandOf({"-v", "en", "long"}));
    EXPECT_FALSE(stoppedByGuard);
    EXPECT_EQ(ui->text(Box::Command), QStringLiteral("before"));
    EXPECT_EQ(fake::log().size(), 1);
}
