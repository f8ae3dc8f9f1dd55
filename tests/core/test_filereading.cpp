// The file read with File, without a window: what it announces for a text file and a document, in
// order; Next and a chapter; the place kept between two readings of the same file; failures.
#include "CoreSupport.h"
#include "DocumentMaker.h"
#include "reader/FileReading.h"
#include "reader/ReadingSession.h"

#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {
// A Markdown book of three chapters, each a title and a paragraph of about 9000 bytes: each
// chapter begins in a chunk of its own.
QByteArray book() {
    QByteArray text;
    for (const char* title : {"Unua", "Dua", "Tria"}) {
        text += "# ";
        text += title;
        text += "\n\n";
        for (int i = 0; i < 900; ++i)
            text += "Vorto ĉi. ";
        text += "\n\n";
        for (int i = 0; i < 1200; ++i)
            text += "Alia ŝi. ";
        text += "\n\n";
    }
    return text;
}

class FileReadingTest : public ::testing::Test {
protected:
    // A reading over a new store in the same state folder: what a restart of the program sees.
    void restart() {
        reading_.reset();
        events.clear();
        reading_ = std::make_unique<FileReading>(session, box, state.path());
        FileReading* r = reading_.get();
        QObject::connect(r, &FileReading::fileNamed, [this](const QString& path) {
            events.append(u"named "_s + QFileInfo(path).fileName());
        });
        QObject::connect(r, &FileReading::chunkShown, [this](const ShownChunk& chunk) {
            // The window shows the chunk with the caret where it says, every line break as CR LF.
            QString shown = chunk.text;
            shown.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n').replace(u"\n"_s, u"\r\n"_s);
            box.setText(shown);
            box.setSelStart(int(boxCaret(chunk.text, chunk.caret)));
            events.append(u"shown %1 next %2"_s.arg(chunk.text.size()).arg(int(chunk.nextShown)));
        });
        QObject::connect(r, &FileReading::restKnown, [this](bool next, qint64) {
            events.append(u"rest next %1"_s.arg(int(next)));
        });
        QObject::connect(r, &FileReading::failed,
                         [this](FileReading::Failure failure, const QString& message) {
                             events.append(u"failed %1 %2"_s.arg(int(failure)).arg(message));
                         });
        QObject::connect(r, &FileReading::placeContinued, [this](const ReadingPlace& place) {
            events.append(u"continued %1"_s.arg(place.chunk));
        });
        QObject::connect(r, &FileReading::languageKnown, [this](const QString& language) {
            events.append(u"language "_s + language);
        });
        QObject::connect(r, &FileReading::loadingChanged, [this](bool loading) {
            events.append(u"loading %1"_s.arg(int(loading)));
        });
    }
    void SetUp() override { restart(); }
    FileReading& reading() { return *reading_; }

    QString fixture(const QString& name, const QByteArray& bytes) {
        const QString path = files.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // Opens `path` and waits until a document's reading is over.
    void open(const QString& path) {
        reading().open(path);
        ASSERT_TRUE(serveEventsUntil([this] { return !reading().loading(); }));
    }
    // The caret's place: the text from there on, shortened to keep failures readable.
    QString fromCaret() const { return box.text().mid(box.selStart(), 60); }

    QTemporaryDir files, state;
    ReadingSession session;
    MemoryTextView box;
    QStringList events;
    std::unique_ptr<FileReading> reading_;
};

TEST_F(FileReadingTest, ATextFileIsNamedThenShownChunkByChunkAndItsNameChoosesTheVoice) {
    const QString path = fixture(u"notoj_eo.txt"_s, crFilled(30000, {25000}));
    reading().open(path);
    EXPECT_EQ(events, (QStringList{u"named notoj_eo.txt"_s, u"shown 25001 next 1"_s}));
    EXPECT_EQ(reading().fileName(), path);
    EXPECT_EQ(session.voiceCode(), u"eo"_s);
    EXPECT_FALSE(reading().inDocument());

    events.clear();
    reading().readChunk(ChunkWanted::Next, path);
    EXPECT_EQ(events, (QStringList{u"shown 4999 next 0"_s}));
    events.clear();
    reading().readChunk(ChunkWanted::First, path);
    EXPECT_EQ(events, (QStringList{u"shown 25001 next 1"_s}));
}

TEST_F(FileReadingTest, APlaceIsKeptUntilTheFileChangesOrTheReadingMovesElsewhere) {
    const QString path = fixture(u"notoj.txt"_s, crFilled(30000, {25000}));
    reading().open(path);
    reading().readChunk(ChunkWanted::Next, path);
    box.setSelStart(1000);
    reading().keepPlace(true);

    restart();
    reading().open(path);
    EXPECT_EQ(events,
              (QStringList{u"named notoj.txt"_s, u"shown 4999 next 0"_s, u"continued 1"_s}));
    EXPECT_EQ(box.selStart(), 1000);
    EXPECT_TRUE(reading().placeKept());

    // Read by the file-name box, a file keeps no place; what the last one reached is kept first.
    box.setSelStart(2000);
    EXPECT_EQ(reading().readLines(path).fileName, path);
    EXPECT_FALSE(reading().placeKept());
    restart();
    reading().open(path);
    EXPECT_EQ(box.selStart(), 2000);

    // Paste: no file, no place; a file changed since starts at its beginning.
    reading().close();
    EXPECT_TRUE(reading().fileName().isEmpty());
    EXPECT_FALSE(reading().placeKept());
    fixture(u"notoj.txt"_s, crFilled(30001, {25000}));
    restart();
    reading().open(path);
    EXPECT_EQ(events, (QStringList{u"named notoj.txt"_s, u"shown 25001 next 1"_s}));
    EXPECT_EQ(box.selStart(), 0);
}

// With a screen reader the unit is marked and the caret stays where the reading began: the place
// kept is the unit being read, in a text file and in a document alike.
TEST_F(FileReadingTest, AMarkedReadingKeepsTheUnitBeingReadNotTheCaret) {
    for (const auto& [name, bytes] :
         {std::pair{u"notoj.txt"_s, crFilled(30000, {25000})}, std::pair{u"libro.md"_s, book()}}) {
        SCOPED_TRACE(name.toStdString());
        const QString path = fixture(name, bytes);
        open(path);
        box.setSelStart(0);
        const int unit = int(box.text().size() / 2);
        session.unitShown = UnitShown::Mark;
        session.setState(ReadingState::Reading);
        session.currentUnit = {unit, 5};
        reading().keepPlace(true);
        session.setState(ReadingState::Idle);
        session.unitShown = UnitShown::Selection;

        restart();
        open(path);
        EXPECT_EQ(box.selStart(), unit);
    }
}

TEST_F(FileReadingTest, ADocumentShowsItsFirstChunkThenItsRestAndItsChapters) {
    const QString path = fixture(u"libro.md"_s, book());
    open(path);
    ASSERT_EQ(events.size(), 6) << events.join(u" | "_s).toStdString();
    EXPECT_EQ(events[0], u"loading 1"_s);
    EXPECT_EQ(events[1], u"loading 0"_s);
    EXPECT_EQ(events[2], u"named libro.md"_s);
    // Next waits for the whole document; then it shows. Markdown names no language.
    EXPECT_TRUE(events[3].startsWith(u"shown "_s) && events[3].endsWith(u" next 0"_s));
    EXPECT_EQ(events.mid(4), (QStringList{u"loading 0"_s, u"rest next 1"_s}));
    ASSERT_TRUE(reading().inDocument());
    ASSERT_NE(reading().document(), nullptr);
    EXPECT_EQ(reading().chapterHere(), 0);

    events.clear();
    reading().goToChapter(2);
    EXPECT_TRUE(fromCaret().startsWith(u"Tria\r\n"_s));
    EXPECT_EQ(reading().chapterHere(), 2);
    box.setSelStart(box.selStart() + 12);
    const QString there = fromCaret();
    reading().keepPlace(true);

    restart();
    open(path);
    EXPECT_TRUE(events.contains(u"continued 2"_s)) << events.join(u" | "_s).toStdString();
    EXPECT_EQ(fromCaret(), there);
}

TEST_F(FileReadingTest, ADocumentsLanguageIsToldWhenItsNameAsksForNoVoice) {
    const QByteArray epub =
        makeEpub({{u"Unu"_s, u"<h1>Unu</h1><p>Saluton.</p>"_s}}, u"Provo"_s, u"de"_s);
    open(fixture(u"libro.epub"_s, epub));
    EXPECT_TRUE(events.contains(u"language de"_s)) << events.join(u" | "_s).toStdString();

    restart();
    open(fixture(u"libro_eo.epub"_s, epub));
    EXPECT_FALSE(events.contains(u"language de"_s)) << events.join(u" | "_s).toStdString();
    EXPECT_EQ(session.voiceCode(), u"eo"_s);
}

TEST_F(FileReadingTest, FailuresSayWhatWentWrongAndLeaveWhatIsShown) {
    reading().open(QString());
    EXPECT_EQ(events, (QStringList{u"failed %1 "_s.arg(int(FileReading::Failure::Unnamed))}));

    const QString shown = fixture(u"notoj.txt"_s, "Saluton.\r\n");
    reading().open(shown);
    events.clear();
    const QString missing = files.filePath(u"nenio.txt"_s);
    reading().open(missing);
    ASSERT_EQ(events.size(), 2);
    EXPECT_TRUE(events[1].startsWith(u"failed %1 "_s.arg(int(FileReading::Failure::OpenFailed))));
    EXPECT_TRUE(events[1].contains(missing));

    // A document that cannot be read changes nothing: the text file is still the one read.
    reading().open(shown);
    events.clear();
    open(fixture(u"rompita.epub"_s, "ne zip"));
    ASSERT_EQ(events.size(), 3) << events.join(u" | "_s).toStdString();
    EXPECT_TRUE(events[2].startsWith(u"failed %1 "_s.arg(int(FileReading::Failure::Document))));
    EXPECT_EQ(reading().fileName(), shown);
    EXPECT_TRUE(reading().placeKept());
    EXPECT_FALSE(reading().inDocument());
}
} // namespace

// A document of no language leaves the voice and names it once; one in English takes English.
TEST_F(FileReadingTest, ADocumentOfNoLanguageIsReadByTheVoiceThatWasAndSaysWhich) {
    QStringList notices;
    QObject::connect(&reading(), &FileReading::noticed,
                     [&](const QString& text) { notices.append(text); });
    session.chooseLanguage(12);
    open(fixture(u"libro.epub"_s, makeEpub({{u"Unu"_s, u"<p>Saluton.</p>"_s}}, u"P"_s, u"en"_s)));
    EXPECT_EQ(session.voiceCode(), u"en"_s);
    EXPECT_TRUE(notices.isEmpty()) << notices.join(u" | "_s).toStdString();
    session.chooseLanguage(12);
    open(fixture(u"notoj.epub"_s, makeEpub({{u"Unu"_s, u"<p>Saluton.</p>"_s}}, u"P"_s, QString())));
    EXPECT_EQ(session.voiceCode(), u"de"_s);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].contains(session.voiceLabel())) << notices[0].toStdString();
}

// The synthesizer reads a file's bytes as UTF-8: a UTF-16 file is handed over as a UTF-8 copy.
TEST_F(FileReadingTest, SpeakFileHandsTheSynthesizerUtf8) {
    const QString text = u"Ĉu vi parolas? Ĝis!"_s;
    QByteArray little("\xFF\xFE", 2), big("\xFE\xFF", 2);
    for (QChar c : text) {
        little += char(c.unicode() & 0xFF), little += char(c.unicode() >> 8);
        big += char(c.unicode() >> 8), big += char(c.unicode() & 0xFF);
    }
    struct Case {
        const char* name;
        QByteArray bytes;
        bool copied;
    };
    for (const Case& c : {Case{"utf8.txt", text.toUtf8(), false}, Case{"le.txt", little, true},
                          Case{"be.txt", big, true}}) {
        SCOPED_TRACE(c.name);
        const QString path = fixture(QString::fromLatin1(c.name), c.bytes);
        open(path);
        QString error;
        const QString speakable = reading().speakableFile(&error);
        EXPECT_EQ(speakable != path, c.copied);
        QFile file(speakable);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(error);
        EXPECT_EQ(QString::fromUtf8(file.readAll()), text);
    }
}
