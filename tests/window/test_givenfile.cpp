// A file handed over from outside the window (velko --read): opened as File opens it, a reading
// under way ended first, and read once its text is shown.
#include "ReaderTest.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace {
class GivenFileTest : public ReaderTest {
protected:
    // Serves events until `n` pieces have been heard and the reading is over.
    bool readThrough(qsizetype n) {
        return serveEventsUntil([&] { return heard.size() >= n && !ui->session().readBusy(); });
    }
};
} // namespace

TEST_F(GivenFileTest, ATextFileIsShownAsFileShowsItAndRead) {
    const QString path = fixture(u"rakonto_eo.txt"_s, "Unu. Du.");
    form->readFileGiven(path);
    ASSERT_TRUE(readThrough(2));
    EXPECT_EQ(texts(), (QStringList{u"Unu."_s, u"Du."_s}));
    EXPECT_EQ(heard[0].args.mid(0, 2), (QStringList{u"-v"_s, u"eo"_s}));
    EXPECT_EQ(ui->text(Box::FileName), path);
    EXPECT_EQ(ui->fileName(), path);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(u'\n').toStdString();
}

// A document's text comes from a reading of its own, after the call has returned.
TEST_F(GivenFileTest, ADocumentIsReadOnceItsTextIsShown) {
    const QString path = fixture(u"libro.md"_s, "# Titolo\n\nSaluton, mondo.\n");
    form->readFileGiven(path);
    EXPECT_TRUE(heard.isEmpty()) << "read before the document was shown";
    ASSERT_TRUE(readThrough(2));
    EXPECT_EQ(texts(), (QStringList{u"Titolo\r\n\r\n"_s, u"Saluton, mondo.\r"_s}));
    EXPECT_EQ(ui->text(Box::Main), u"Titolo\r\n\r\nSaluton, mondo.\r\n"_s);
}

// The reading under way ends before the file is opened (its end would put the caret back at the
// top), and the file goes on from the place its reading was kept at, as File goes on.
TEST_F(GivenFileTest, AReadingUnderWayEndsFirstAndTheFileGoesOnFromItsPlace) {
    const QString path = fixture(u"tri.txt"_s, "Unu. Du. Tri.");
    whileSpoken = [&](const Heard& h) {
        // Paused at "Du.": the place is kept there.
        if (heard.size() == 2) ui->press(Button::Pause);
        // Another text is being read when the file is handed over again.
        if (h.text() == u"A.") form->readFileGiven(path);
    };
    form->readFileGiven(path);
    ASSERT_TRUE(readThrough(2));
    ASSERT_EQ(ui->session().state(), ReadingState::Paused);
    form->readGiven(u"A. B."_s);
    ASSERT_TRUE(readThrough(5));
    EXPECT_EQ(texts(), (QStringList{u"Unu."_s, u"Du."_s, u"A."_s, u"Du."_s, u"Tri."_s}));
    EXPECT_EQ(ui->text(Box::Main), u"Unu. Du. Tri."_s);
}

// A file that cannot be opened is told as File tells it, and nothing is read; when File shows it
// later, it is not read by itself.
TEST_F(GivenFileTest, AFileThatCannotBeOpenedIsToldAndNothingIsRead) {
    const QString path = tmp.filePath(u"poste.txt"_s);
    // A text file is opened at once; what the window would do after it is posted by then.
    form->readFileGiven(path);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.messages.size(), 1);
    ASSERT_EQ(fixture(u"poste.txt"_s, "Poste."), path);
    dialogs.openFileAnswers.push_back(path);
    ui->press(Button::File);
    QCoreApplication::processEvents();
    EXPECT_EQ(ui->text(Box::Main), u"Poste."_s);
    EXPECT_TRUE(heard.isEmpty());
}

// A pause handed over after a request still waiting for the reading to end: the pause wins.
TEST_F(GivenFileTest, APauseDropsARequestStillWaiting) {
    const QString path = fixture(u"dosiero.txt"_s, "Unu.");
    for (const bool file : {false, true}) {
        heard.clear();
        whileSpoken = [&](const Heard& h) {
            if (h.text() != u"A.") return;
            if (file)
                form->readFileGiven(path);
            else
                form->readGiven(u"C."_s);
            form->pauseGiven();
        };
        form->readGiven(u"A. B."_s);
        ASSERT_TRUE(readThrough(1));
        QCoreApplication::processEvents();
        EXPECT_EQ(texts(), QStringList{u"A."_s}) << file;
        EXPECT_EQ(ui->text(Box::Main), u"A. B."_s) << file;
        EXPECT_EQ(ui->session().state(), ReadingState::Paused) << file;
    }
}
