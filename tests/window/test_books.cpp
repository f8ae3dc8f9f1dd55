// Documents through the window: File reads one into the box as it reads a text file, "Chapters…"
// jumps to a chapter's title, and the place each file's reading reached is kept between runs.
#include "WindowSupport.h"

#include "reader/PlaceStore.h"
#include "sources/documents/DocumentText.h"
#include <QDir>
#include <QEvent>
#include <functional>

using namespace Qt::StringLiterals;

namespace {
class BooksTest : public FormTest {
protected:
    // Presses File, chooses `path`, and waits until the document has been read.
    void open(const QString& path) {
        dialogs.openFileAnswers.push_back(path);
        ui->press(Button::File);
        ASSERT_TRUE(serveEventsUntil([&] { return !ui->documentLoading(); }));
    }
    // A Markdown book of three chapters; the third begins beyond the first chunk.
    static QByteArray book() {
        QByteArray md = "# Unua ĉapitro\n\nSaluton, ŝi diris.\n\n# Dua\n\n";
        for (int i = 0; i < 400; ++i)
            md += "Jen frazo de la dua ĉapitro, kiu estas sufiĉe longa. " + QByteArray::number(i) +
                  "\n\n";
        return md + "## Tria\n\nLa fino.\n";
    }
    QString main() const { return ui->text(Box::Main); }
    qsizetype caret() const { return ui->view(Box::Main).selStart(); }
};
} // namespace

TEST_F(BooksTest, ADocumentIsShownAsTheTextFileOfItsLinesAndItsLanguageChoosesTheVoice) {
    struct Case {
        const char* name;
        const char* voice; // the name's, else the document's language
    } const cases[] = {{"libro.html", "eo"}, {"libro_de.html", "de"}};
    for (const Case& c : cases) {
        ui->chooseLanguage(0);
        const QString path =
            fixture(QString::fromUtf8(c.name),
                    "<html lang=\"eo\"><body><h1>Ĉapitro</h1><p>Ĝis   revido,\nĉiuj.</p></body>"
                    "</html>"_ba);
        open(path);
        EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(u'\n').toStdString();
        EXPECT_EQ(main(), u"Cxapitro\r\n\r\nGxis revido, cxiuj.\r\n"_s) << c.name;
        EXPECT_EQ(ui->fileName(), path);
        EXPECT_EQ(ui->text(Box::FileName), path);
        EXPECT_EQ(ui->voiceCode(), QString::fromUtf8(c.voice)) << c.name;
        EXPECT_FALSE(ui->shown(Button::Next));
        EXPECT_EQ(caret(), 0);
    }
}

TEST_F(BooksTest, ChaptersListsTheChaptersAndJumpsToTheTitleChosen) {
    EXPECT_EQ(ui->fileMenuCaptions(), (QStringList{QString::fromUtf8("&Chapters…\tCtrl+T"),
                                                   u"From the &beginning\tCtrl+B"_s}));
    open(fixture(u"libro.md"_s, book()));
    EXPECT_TRUE(main().startsWith(u"Unua cxapitro\r\n\r\nSaluton, sxi diris.\r\n\r\nDua\r\n"_s));
    EXPECT_TRUE(ui->shown(Button::Next));

    dialogs.chooseAnswers.push_back(2);
    ui->pressKey(Qt::Key_T, Qt::ControlModifier);
    ASSERT_EQ(dialogs.choices.size(), 1);
    EXPECT_EQ(dialogs.choices[0].items, (QStringList{u"Unua ĉapitro"_s, u"Dua"_s, u"  Tria"_s}));
    EXPECT_EQ(dialogs.choices[0].current, 0);
    EXPECT_TRUE(main().mid(caret()).startsWith(u"Tria\r\n\r\nLa fino.\r\n"_s)) << caret();
    EXPECT_FALSE(main().contains(u"Unua"_s));
    EXPECT_EQ(ui->status(), u"Tria"_s);

    // Back to the first: the list shows where the caret is; cancelling changes nothing.
    dialogs.chooseAnswers.push_back(std::nullopt);
    ui->chooseChapters();
    EXPECT_EQ(dialogs.choices[1].current, 2);
    EXPECT_TRUE(main().mid(caret()).startsWith(u"Tria"_s));
    dialogs.chooseAnswers.push_back(0);
    ui->chooseChapters();
    EXPECT_EQ(caret(), 0);
    EXPECT_TRUE(main().startsWith(u"Unua cxapitro"_s));
}

namespace {
// Counts the times a widget is shown: the status line speaks a text by showing itself anew.
class ShowCounter : public QObject {
public:
    explicit ShowCounter(QWidget* watched) { watched->installEventFilter(this); }
    int shows = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show) ++shows;
        return false;
    }
};
} // namespace

// Expects: a chapter chosen is said once: the text takes the focus with the caret on its heading,
// which a screen reader reads, and the status line shows the title without speaking it. (Other
// news, "From the beginning", is spoken.)
TEST_F(BooksTest, AChapterChosenIsShownInTheStatusLineNotSpokenOverTheText) {
    open(fixture(u"libro.md"_s, book()));
    ShowCounter spoken(ui->statusLine());
    struct Case {
        const char* what;
        std::function<void()> act;
        const char* status;
        int shows;
    } const cases[] = {
        {"a chapter chosen",
         [&] {
             dialogs.chooseAnswers.push_back(1);
             ui->chooseChapters();
         },
         "Dua", 0},
        {"from the beginning", [&] { ui->chooseFromStart(); }, "From the beginning", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        spoken.shows = 0;
        c.act();
        EXPECT_EQ(ui->status(), QString::fromUtf8(c.status));
        EXPECT_EQ(spoken.shows, c.shows);
    }
    EXPECT_TRUE(ui->hasFocus(Box::Main));
}

// Expects: during a reading, the Chapters list starts at the chapter being read, whether the unit
// being read is selected or, for a screen reader, marked with the caret left where the reading
// began.
TEST_F(BooksTest, DuringAReadingChaptersStartsAtTheChapterBeingRead) {
    open(fixture(u"libro.md"_s, book()));
    for (const bool screenReader : {false, true}) {
        SCOPED_TRACE(screenReader ? "marked" : "selected");
        ui->chooseScreenReaderInUse(screenReader);
        ui->view(Box::Main).setSelStart(0);
        dialogs.choices.clear();
        // Chapters opened (and cancelled) as the second chapter is read, then Pause.
        QMetaObject::Connection started =
            QObject::connect(synth.get(), &SynthDriver::processStarted, [&](const Launch& launch) {
                if (!dialogs.choices.isEmpty() || !launchText(launch).startsWith(u"Jen frazo"_s))
                    return;
                dialogs.chooseAnswers.push_back(std::nullopt);
                ui->chooseChapters();
                ui->press(Button::Pause);
            });
        ui->press(Button::Speak);
        QObject::disconnect(started);
        ASSERT_EQ(dialogs.choices.size(), 1);
        EXPECT_EQ(dialogs.choices[0].current, 1);
    }
}

TEST_F(BooksTest, SpeakFileLeavesADocumentToSpeakScreen) {
    open(fixture(u"libro.md"_s, book()));
    ui->press(Button::SpeakFile);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].contains(u"Speak[Screen]"_s));
    // A text file is still handed over whole.
    const QString text = fixture(u"notoj.txt"_s, "Saluton.\r\n");
    dialogs.openFileAnswers.push_back(text);
    ui->press(Button::File);
    ui->press(Button::SpeakFile);
    ASSERT_TRUE(fake::waitForLog(1));
    EXPECT_TRUE(fake::log().last().contains(text));
    EXPECT_EQ(dialogs.messages.size(), 1);
}

TEST_F(BooksTest, ATextFileHasNoChapters) {
    dialogs.openFileAnswers.push_back(fixture(u"notoj.txt"_s, "Saluton.\r\n"));
    ui->press(Button::File);
    ui->chooseChapters();
    EXPECT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.choices.isEmpty());
    EXPECT_EQ(main(), u"Saluton.\r\n"_s);
}

TEST_F(BooksTest, AReopenedFileGoesOnWhereItsReadingStoodAndCtrlBStartsOver) {
    struct Case {
        const char* name;
        QByteArray bytes;
        QString there; // what the text holds from the caret kept on
    } const cases[] = {
        {"libro.md", book(), u"Tria\r\n\r\nLa fino.\r\n"_s},
        {"notoj.txt", crFilled(30000, {25000}), QString(4999, u'a')},
        // The same in UTF-16 (Notepad's "Unicode"): read whole, as a document is, and cut into
        // the same chunks.
        {"unikodo.txt",
         [] {
             QByteArray utf16;
             for (char byte : crFilled(30000, {25000}))
                 utf16.append(byte).append('\0');
             return utf16;
         }(),
         QString(4999, u'a')},
    };
    for (const Case& c : cases) {
        const QString path = fixture(QString::fromUtf8(c.name), c.bytes);
        open(path);
        const QString first = main();
        if (isDocumentPath(path)) {
            dialogs.chooseAnswers.push_back(2);
            ui->chooseChapters();
        } else {
            ui->press(Button::Next);
        }
        const QString there = main().mid(caret());
        ASSERT_EQ(there, c.there) << c.name;

        // A new window over the same state: the place comes back, and the window says so.
        restart({fake::path()});
        open(path);
        EXPECT_EQ(main().mid(caret()), there) << c.name;
        EXPECT_TRUE(ui->status().startsWith(u"Continued from part 2."_s))
            << ui->status().toStdString();

        ui->pressKey(Qt::Key_B, Qt::ControlModifier);
        EXPECT_EQ(caret(), 0);
        EXPECT_EQ(main(), first) << c.name;
        EXPECT_EQ(ui->status(), u"From the beginning"_s);

        // Started over, it starts over next time too.
        restart({fake::path()});
        open(path);
        EXPECT_EQ(caret(), 0);
        EXPECT_EQ(main(), first) << c.name;
        EXPECT_FALSE(ui->status().startsWith(u"Continued"_s));
    }
}

TEST_F(BooksTest, AChangedFileStartsAfresh) {
    const QString path = fixture(u"notoj.txt"_s, crFilled(30000, {25000}));
    open(path);
    ui->press(Button::Next);
    restart({fake::path()});
    fixture(u"notoj.txt"_s, crFilled(30001, {25000}));
    open(path);
    EXPECT_EQ(main(), QString(25000, u'a') + u"\r\n"_s);
}

TEST_F(BooksTest, ABadDocumentSaysWhyAndChangesNothing) {
    ui->setText(Box::Main, u"malnova teksto"_s);
    const QString before = ui->fileName();
    const bool nextShown = ui->shown(Button::Next);
    const QString path = fixture(u"rompita.epub"_s, "PK\x03\x04 not a zip at all"_ba);
    open(path);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].contains(path)) << dialogs.messages[0].toStdString();
    EXPECT_EQ(main(), u"malnova teksto"_s);
    EXPECT_EQ(ui->fileName(), before);
    EXPECT_EQ(ui->shown(Button::Next), nextShown);
}

TEST_F(BooksTest, ExitWritesWhereTheCaretStands) {
    const QString path = fixture(u"notoj.txt"_s, crFilled(30000, {25000}));
    open(path);
    ui->press(Button::Next);
    ui->view(Box::Main).setSelStart(100);
    ui->chooseExit();
    ASSERT_TRUE(dialogs.ended);
    // Read back as the next run reads it, the window still standing.
    const PlaceStore store;
    const std::optional<ReadingPlace> kept = store.placeOf(*fileKeyOf(path));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->chunk, 1);
    EXPECT_EQ(kept->chunkStart, 25001);
    EXPECT_EQ(kept->caret, 100);
}

// Expects: "Save chapters as…" on a document writes a file a chapter, in the folder named after
// the file chosen, each holding its chapter's speech; without a document it says why.
TEST_F(BooksTest, SaveChaptersWritesAFileAChapterIntoAFolderNamedAfterTheFileChosen) {
    ui->chooseSaveChapters();
    EXPECT_EQ(dialogs.messages,
              QStringList{u"Chapters come with a document: open one with File."_s});
    EXPECT_TRUE(dialogs.saveFileCalls.isEmpty());

    open(fixture(u"libro.md"_s, "# Unua\n\nSaluton.\n\n# Dua\n\nAdiaŭ.\n"_ba));
    dialogs.messages.clear();
    dialogs.saveFileAnswers.push_back(tmp.filePath(u"libro.wav"_s));
    ui->chooseSaveChapters();
    ASSERT_TRUE(serveEventsUntil([this] {
        return !dialogs.progressBoxes.isEmpty() && !dialogs.progressBoxes.last()->open;
    }));
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(u'\n').toStdString();
    const QDir folder(tmp.filePath(u"libro"_s));
    EXPECT_EQ(folder.entryList(QDir::Files, QDir::Name),
              (QStringList{u"01 Unua.wav"_s, u"02 Dua.wav"_s}));
    const QString first = fakeSpoken(readSound(folder.filePath(u"01 Unua.wav"_s)).samples);
    EXPECT_TRUE(first.contains(u"Saluton."_s) && !first.contains(u"Adi"_s)) << first.toStdString();
    EXPECT_EQ(ui->status(), u"Saved to libro"_s);
}
