// A book's speech saved as one file with chapter marks, or as a file a part: the parts of a book,
// their file names, where the chapters of a document fall in its decoded text, where they begin
// in the sound, and the saves themselves with the stand-in synthesizer, whose sound spells the
// text it was given.
#include "CoreSupport.h"
#include "TagsRead.h"
#include "reader/BookSave.h"
#include "reader/SpeechSave.h"
#include "sources/documents/DocumentText.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {
using Outcome = SpeechExport::Outcome;

QString x(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The stretches of the parts as "title [start, end)".
QStringList shown(const QList<BookPart>& parts) {
    QStringList out;
    for (const BookPart& p : parts)
        out.append(QStringLiteral("%1 [%2, %3)").arg(p.title).arg(p.start).arg(p.end));
    return out;
}
} // namespace

TEST(BookParts, EachChapterIsAPartAndTheTextBeforeTheFirstOneOfItsOwn) {
    struct Case {
        const char* what;
        QList<BookChapter> chapters;
        QStringList parts;
    } cases[] = {
        {"no chapters: the whole book", {}, {"Libro [0, 30)"}},
        {"text before the first chapter",
         {{"Unu", 10}, {"Du", 20}},
         {"Libro [0, 10)", "Unu [10, 20)", "Du [20, 30)"}},
        {"a first chapter at the top", {{"Unu", 0}, {"Du", 20}}, {"Unu [0, 20)", "Du [20, 30)"}},
        {"blank space before the first chapter goes with it",
         {{"Unu", 4}, {"Du", 20}},
         {"Unu [0, 20)", "Du [20, 30)"}},
        {"chapters at one place are one",
         {{"Parto", 10}, {"Unu", 10}, {"", 10}, {"Du", 20}},
         {"Libro [0, 10)", "Parto – Unu [10, 20)", "Du [20, 30)"}},
        {"places out of order or past the end are held within the text",
         {{"Unu", 20}, {"Du", 10}, {"Tri", 99}},
         {"Libro [0, 20)", "Unu – Du [20, 30)", "Tri [30, 30)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Book book;
        book.text = QStringLiteral("  \r\nAntaux.\r\nUnu.\r\nDu.\r\nFin.\r\n");
        ASSERT_EQ(book.text.size(), 30);
        book.title = QStringLiteral("Libro");
        book.chapters = c.chapters;
        EXPECT_EQ(shown(bookParts(book)), c.parts);
    }
}

TEST(BookParts, FileNamesAreNumberedAndHoldWhatANameCan) {
    const QString longTitle = QString(118, u'a') + x("ĉĉ");
    struct Case {
        int number, count;
        QString title;
        SoundFormat format;
        QString name;
    } cases[] = {
        {1, 2, x("Unua ĉapitro"), SoundFormat::Mp3, x("01 Unua ĉapitro.mp3")},
        {7, 99, x("Sep"), SoundFormat::OggVorbis, x("07 Sep.ogg")},
        {7, 100, x("Sep"), SoundFormat::Flac, x("007 Sep.flac")},
        {12, 1200, x("X"), SoundFormat::Opus, x("0012 X.opus")},
        {3, 3, x("Ŝi/li kaj ni"), SoundFormat::Wav, x("03 Ŝi-li kaj ni.wav")},
        {3, 3, QStringLiteral("a\tb\nc") + QChar(0) + QStringLiteral("d\x1b  e\x7f"),
         SoundFormat::Mp3, x("03 a b c d e.mp3")},
        {3, 3, QStringLiteral("x") + QChar(0xD800) + QStringLiteral("y"), SoundFormat::Mp3,
         x("03 x y.mp3")},
        {4, 9, x("😀 Ridu"), SoundFormat::Mp3, x("04 😀 Ridu.mp3")},
        // Nothing FAT and exFAT refuse (players, phones): the title tag keeps the real title.
        {10, 25, x("2.2: Why are there different e-book formats?"), SoundFormat::Mp3,
         x("10 2.2- Why are there different e-book formats_.mp3")},
        {1, 2, x("a<b>c*d|e\\f\"g"), SoundFormat::Mp3, x("01 a_b_c_d-e-f_g.mp3")},
        // No dot or space at either end of the title.
        {5, 9, x("..."), SoundFormat::Mp3, x("05.mp3")},
        {5, 9, x(". Fino. . ."), SoundFormat::Mp3, x("05 Fino.mp3")},
        {1, 2, QString(119, u'd') + x(". b"), SoundFormat::Mp3,
         x("01 ") + QString(119, u'd') + x(".mp3")},
        {6, 9, x("  "), SoundFormat::Mp3, x("06.mp3")},
        {6, 9, QString(), SoundFormat::Mp3, x("06.mp3")},
        // Cut within 120 bytes, never within a letter: 118 + 2 fits, 118 + 2 + 2 does not.
        {1, 2, longTitle, SoundFormat::Mp3, x("01 ") + longTitle.chopped(1) + x(".mp3")},
        {1, 2, QString(200, u'b'), SoundFormat::Mp3, x("01 ") + QString(120, u'b') + x(".mp3")},
        // Letters beyond 16 bits are four bytes, and never split.
        {1, 2, QString(117, u'a') + QString::fromUcs4(U"\U0010FFDF\U0010FFDF"), SoundFormat::Mp3,
         x("01 ") + QString(117, u'a') + x(".mp3")},
        {1, 2, QString(114, u'a') + QString::fromUcs4(U"\U0001F600\U0001F600"), SoundFormat::Mp3,
         x("01 ") + QString(114, u'a') + QString::fromUcs4(U"\U0001F600") + x(".mp3")},
        // Qt's grapheme finder parts this pair after a Gujarati letter: still never split.
        {1, 2, QString(115, u'a') + QString::fromUcs4(U"\u0AF9\U0001BF41"), SoundFormat::Mp3,
         x("01 ") + QString(115, u'a') + QString::fromUcs4(U"\u0AF9") + x(".mp3")},
        // A letter and its accent stay together or go together.
        {1, 2, QString(119, u'c') + x("e\u0301"), SoundFormat::Mp3,
         x("01 ") + QString(119, u'c') + x(".mp3")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        EXPECT_EQ(partFileName(c.number, c.count, c.title, c.format), c.name);
    }
}

TEST(BookFromDocument, ChaptersMoveFromTheirBytesToTheDecodedText) {
    DocumentText doc;
    // Letters with diacritics take two bytes and become two characters ("ĉ" as "cx"), "😀" four
    // bytes and two characters; a mark of encoding at a line's start stays a character.
    doc.text = x("Antaŭparolo ĉe ŝi 😀.\r\nĈapitro unu\r\nTeksto.\r\n\uFEFFĈapitro du\r\nFino.\r\n")
                   .toUtf8();
    const qint64 first = doc.text.indexOf("\xC4\x88"
                                          "apitro unu");
    const qint64 second = doc.text.indexOf("\xEF\xBB\xBF");
    doc.chapters = {{x("Ĉapitro unu"), first, 1}, {x("Ĉapitro du"), second, 1}};
    doc.author = x("Aŭtoro");
    const Book book = bookFromDocument(doc, QStringLiteral("/libroj/la.libro.epub"));
    EXPECT_EQ(book.text, x("Antauxparolo cxe sxi 😀.\r\nCxapitro unu\r\nTeksto.\r\n\uFEFFCxapitro "
                           "du\r\nFino.\r\n"));
    ASSERT_EQ(book.chapters.size(), 2);
    EXPECT_EQ(book.chapters[0].title, x("Ĉapitro unu"));
    EXPECT_TRUE(book.text.mid(book.chapters[0].start).startsWith(x("Cxapitro unu")));
    // (Read as UTF-8, a text that begins with the mark loses it: it is put in here.)
    EXPECT_TRUE(book.text.mid(book.chapters[1].start).startsWith(QChar(0xFEFF) + x("Cxapitro du")));
    EXPECT_EQ(book.title, x("la.libro")) << "no title: the file's name";
    EXPECT_EQ(book.author, x("Aŭtoro"));
    doc.title = x("La Ĉefa Libro");
    EXPECT_EQ(bookFromDocument(doc, QStringLiteral("x.epub")).title, x("La Ĉefa Libro"));
}

TEST(ChapterClock, APlaceBeginsWhereTheUnitItLiesInBegins) {
    // Pieces whose units end at 10, 10 (two pieces of one unit), 25 and 40, each ending with the
    // sound at these frames.
    const QList<std::pair<qsizetype, qint64>> pieces = {{10, 100}, {10, 150}, {25, 400}, {40, 900}};
    struct Case {
        qsizetype place;
        qint64 frame;
    } cases[] = {
        {0, 0},    // the start
        {5, 0},    // within the first unit
        {10, 150}, // where the second unit begins: after both pieces of the first
        {11, 150}, {25, 400}, {39, 400}, {40, 900}, // after every piece: the end of the sound
        {99, 900},
    };
    QList<qsizetype> places;
    for (const Case& c : cases)
        places.append(c.place);
    ChapterClock clock(places);
    for (const auto& [end, frames] : pieces)
        clock.pieceEnded(end, frames);
    for (qsizetype i = 0; i < places.size(); ++i)
        EXPECT_EQ(clock.frameOf(i), cases[i].frame) << cases[i].place;
}

namespace {
class BookSaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        fake::reset();
        ASSERT_TRUE(tmp.isValid());
        book.title = x("La Libro");
        book.author = x("Iu Aŭtoro");
        book.text = QStringLiteral("Enkonduko de la libro.\r\nCxapitro unu\r\nLa unua parto.\r\n"
                                   "Cxapitro du\r\nLa dua parto. Kaj pli.\r\n");
        book.chapters = {{x("Ĉapitro unu"), book.text.indexOf(u"Cxapitro unu")},
                         {x("Ĉapitro du"), book.text.indexOf(u"Cxapitro du")}};
    }
    void TearDown() override { fake::reset(); }

    Voicing voicing() const {
        Voicing v;
        v.voice = QStringLiteral("en");
        return v;
    }

    // Runs a save to its end; its outcome and message.
    std::pair<Outcome, QString> run(BookSave& save) {
        std::optional<std::pair<Outcome, QString>> result;
        QObject::connect(&save, &BookSave::finished, [&](Outcome o, const QString& e) {
            result = {o, e};
        });
        QString error;
        if (!save.start(&error)) return {Outcome::Failed, error};
        serveEventsUntil([&] { return result.has_value(); });
        return result.value_or(std::pair{Outcome::Failed, QStringLiteral("timeout")});
    }

    // The samples the stand-in makes of `text` saved alone as a WAV file.
    std::vector<qint16> savedAlone(const QString& text) {
        const QString path = tmp.filePath(QStringLiteral("alone.wav"));
        SpeechSave alone(text, voicing(), path, fake::path(), 1);
        if (run(alone).first != Outcome::Saved) return {};
        std::vector<qint16> samples = readSound(path).samples;
        QFile::remove(path);
        return samples;
    }

    QStringList files(const QString& dir) const {
        return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    QTemporaryDir tmp;
    Book book;
};
} // namespace

TEST_F(BookSaveTest, SplitWritesAFileAPartWithItsOwnSpeechAndTags) {
    // A chapter with nothing to speak (blank) gets no file, and its number stays unused.
    const qsizetype empty = book.text.indexOf(u"Cxapitro du");
    book.text.insert(empty, QStringLiteral("  \r\n"));
    book.chapters.insert(1, {x("Malplena"), empty});
    book.chapters[2].start += 4;
    const QList<BookPart> parts = bookParts(book);
    ASSERT_EQ(parts.size(), 4);

    const QString folder = tmp.filePath(QStringLiteral("libro/ene"));
    BookSave save(book, voicing(), {folder, true, SoundFormat::Flac}, fake::path(), 2);
    QList<int> progress;
    QObject::connect(&save, &BookSave::progress, [&](int p) { progress.append(p); });
    ASSERT_EQ(run(save), std::pair(Outcome::Saved, QString()));
    EXPECT_EQ(files(folder), (QStringList{x("01 La Libro.flac"), x("02 Ĉapitro unu.flac"),
                                          x("04 Ĉapitro du.flac")}));
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    // The last piece of the book ends on its last line, before its line break.
    EXPECT_GT(progress.last(), 900);

    const QStringList names = files(folder);
    const int numbers[] = {1, 2, 4};
    for (qsizetype i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i].toStdString());
        const BookPart& part = parts[numbers[i] - 1];
        const QString path = QDir(folder).filePath(names[i]);
        // The part's text alone, as if it were the whole text.
        const SoundRead sound = readSound(path);
        EXPECT_TRUE(sound.samples == savedAlone(book.text.mid(part.start, part.end - part.start)))
            << fakeSpoken(sound.samples).toStdString();
        const TagsRead tags = readTags(path);
        EXPECT_EQ(tags.field("TITLE"), part.title);
        EXPECT_EQ(tags.field("ALBUM"), x("La Libro"));
        EXPECT_EQ(tags.field("ARTIST"), x("Iu Aŭtoro"));
        EXPECT_EQ(tags.field("TRACKNUMBER"), QString::number(numbers[i]));
        EXPECT_EQ(tags.field("TRACKTOTAL"), QStringLiteral("4"));
        EXPECT_EQ(tags.field("CHAPTER001"), QString()) << "a part's file has no chapter marks";
    }
    EXPECT_TRUE(fakeSpoken(readSound(QDir(folder).filePath(names[2])).samples)
                    .startsWith(QStringLiteral("Cxapitro du\r\nLa dua parto.")));
}

TEST_F(BookSaveTest, OneFileMarksWhereEachPartsFirstUnitBegins) {
    // One synthesizer at a time: the stand-in's log is in the pieces' order.
    const QString path = tmp.filePath(QStringLiteral("libro.flac"));
    BookSave save(book, voicing(), {path}, fake::path(), 1);
    ASSERT_EQ(run(save), std::pair(Outcome::Saved, QString()));
    const QList<QStringList> pieces = fake::log();
    // The same speech as the text saved alone: marks change nothing of it.
    const SoundRead sound = readSound(path);
    ASSERT_TRUE(sound.samples == savedAlone(book.text));

    // Each piece's sound is ten samples a byte of its text: a part begins where the piece that
    // holds its first words begins.
    const auto startOf = [&](const QString& words) {
        qint64 samples = 0;
        for (const QStringList& piece : pieces) {
            if (piece.last().contains(words)) return samples * 1000 / 22050;
            samples += 10 * piece.last().toUtf8().size();
        }
        return qint64(-1);
    };
    const TagsRead tags = readTags(path);
    EXPECT_EQ(tags.field("TITLE"), x("La Libro"));
    EXPECT_EQ(tags.field("ALBUM"), x("La Libro"));
    EXPECT_EQ(tags.field("ARTIST"), x("Iu Aŭtoro"));
    EXPECT_EQ(tags.field("TRACKNUMBER"), QString());
    EXPECT_EQ(tags.field("CHAPTER001"), QStringLiteral("00:00:00.000"));
    EXPECT_EQ(tags.field("CHAPTER001NAME"), x("La Libro"));
    ASSERT_GT(startOf(QStringLiteral("Cxapitro unu")), 0);
    EXPECT_EQ(tags.field("CHAPTER002"),
              chapterCommentTime(startOf(QStringLiteral("Cxapitro unu"))));
    EXPECT_EQ(tags.field("CHAPTER002NAME"), x("Ĉapitro unu"));
    ASSERT_GT(startOf(QStringLiteral("Cxapitro du")), startOf(QStringLiteral("Cxapitro unu")));
    EXPECT_EQ(tags.field("CHAPTER003"), chapterCommentTime(startOf(QStringLiteral("Cxapitro du"))));
    EXPECT_EQ(tags.field("CHAPTER003NAME"), x("Ĉapitro du"));
    EXPECT_EQ(tags.field("CHAPTER004"), QString());
}

TEST_F(BookSaveTest, APlainTextGetsNoTagsAndAFolderThatIsAFileIsRefused) {
    const QString path = tmp.filePath(QStringLiteral("plain.flac"));
    SpeechSave plain(book.text, voicing(), path, fake::path(), 2);
    ASSERT_EQ(run(plain), std::pair(Outcome::Saved, QString()));
    const TagsRead tags = readTags(path);
    for (const char* field : {"TITLE", "ALBUM", "ARTIST", "CHAPTER001"})
        EXPECT_EQ(tags.field(field), QString()) << field;

    BookSave intoAFile(book, voicing(), {path, true, SoundFormat::Mp3}, fake::path(), 2);
    EXPECT_EQ(run(intoAFile),
              std::pair(Outcome::Failed, path + QStringLiteral(": Not a directory")));
    EXPECT_EQ(files(tmp.path()), QStringList{QStringLiteral("plain.flac")});
}

TEST_F(BookSaveTest, ABookThatSpeaksNothingFailsAndLeavesNoFile) {
    book.text = QStringLiteral("  \r\n\r\n");
    book.chapters = {{x("Unu"), 0}, {x("Du"), 4}};
    const QString folder = tmp.filePath(QStringLiteral("nenio"));
    BookSave save(book, voicing(), {folder, true, SoundFormat::Wav}, fake::path(), 2);
    EXPECT_EQ(run(save),
              std::pair(Outcome::Failed, QStringLiteral("Nothing in the text makes a sound.")));
    EXPECT_TRUE(files(folder).isEmpty());
}

TEST_F(BookSaveTest, ACancelledSplitKeepsTheFinishedFilesAndLeavesNoHalfMadeOne) {
    fake::hold(true);
    const QString folder = tmp.filePath(QStringLiteral("libro"));
    BookSave save(book, voicing(), {folder, true, SoundFormat::Flac}, fake::path(), 1);
    QList<Outcome> outcomes;
    QObject::connect(&save, &BookSave::finished,
                     [&](Outcome o, const QString&) { outcomes.append(o); });
    QString error;
    ASSERT_TRUE(save.start(&error)) << error.toStdString();
    // Every piece of the first part is let go; the first of the second is held.
    const QString first = x("01 La Libro.flac");
    qsizetype released = 0;
    ASSERT_TRUE(serveEventsUntil([&] {
        const QList<QStringList> log = fake::log();
        for (; released < log.size(); ++released) {
            if (log[released].last().contains(u"Cxapitro unu")) return true;
            fake::release(log[released].last());
        }
        return false;
    }));
    ASSERT_TRUE(QFile::exists(QDir(folder).filePath(first)));
    // The second part is being made in a file without a name.
    EXPECT_EQ(files(folder), QStringList{first});
    save.cancel();
    EXPECT_EQ(outcomes, QList{Outcome::Cancelled});
    EXPECT_EQ(files(folder), QStringList{first});
    EXPECT_TRUE(serveEventsUntil([] { return childProcesses().isEmpty(); }));
    EXPECT_EQ(outcomes, QList{Outcome::Cancelled});
}
