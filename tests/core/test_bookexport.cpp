// velko-export with documents, run as a user runs it but with the stand-in synthesizer compiled
// in, whose sound spells the text it was given: a document speaks as its text would from a text
// file, a book split into a named and tagged file a chapter, one file with its chapter marks,
// and the mistakes it is told of.
#include "CoreSupport.h"
#include "DocumentMaker.h"
#include "TagsRead.h"
#include "platform/SoundTags.h"
#include "sources/documents/DocumentText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <unistd.h>

namespace {
// Turns the UTF-8 bytes of a literal into a QString, so that expectations written with letters
// outside ASCII compare against the program's output.
QString x(const char* utf8) {
    return QString::fromUtf8(utf8);
}

ProgramRun runExport(const QStringList& args) {
    return runProgram(QStringLiteral(VELKO_EXPORT_FAKE_PATH), args);
}

// Wraps a body in a whole XHTML page with a doctype and a title, so each chapter file parses as a
// complete document.
QByteArray xhtml(const char* body) {
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE html>\n"
                      "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title></head>"
                      "<body>") +
           body + "</body></html>";
}

// An EPUB 3 book in Esperanto of two chapters, with its title, author and language.
QByteArray epubBook() {
    // The metadata gives the title, the author and the language eo that the tests expect in tags
    // and voices. The spine puts c1 before c2, and nav.xhtml lists both as the table of contents.
    const QByteArray opf =
        "<?xml version=\"1.0\"?><package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\">"
        "<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>La Libro</dc:title>"
        "<dc:creator>Iu A\xC5\xADtoro</dc:creator><dc:language>eo</dc:language></metadata>"
        "<manifest><item id=\"nav\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" "
        "properties=\"nav\"/>"
        "<item id=\"c1\" href=\"c1.xhtml\" media-type=\"application/xhtml+xml\"/>"
        "<item id=\"c2\" href=\"c2.xhtml\" media-type=\"application/xhtml+xml\"/></manifest>"
        "<spine><itemref idref=\"c1\"/><itemref idref=\"c2\"/></spine></package>";
    // The container file points at OEBPS/content.opf, and mimetype is the first entry.
    return makeZip({
        {QStringLiteral("mimetype"), "application/epub+zip", true},
        {QStringLiteral("META-INF/container.xml"),
         "<?xml version=\"1.0\"?><container version=\"1.0\" "
         "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"><rootfiles><rootfile "
         "full-path=\"OEBPS/content.opf\" media-type=\"application/oebps-package+xml\"/>"
         "</rootfiles></container>"},
        {QStringLiteral("OEBPS/content.opf"), opf},
        {QStringLiteral("OEBPS/nav.xhtml"),
         xhtml("<nav xmlns:epub=\"http://www.idpf.org/2007/ops\" epub:type=\"toc\"><ol>"
               "<li><a href=\"c1.xhtml\">\xC4\x88"
               "apitro unu</a></li>"
               "<li><a href=\"c2.xhtml\">\xC4\x88"
               "apitro du</a></li></ol></nav>")},
        {QStringLiteral("OEBPS/c1.xhtml"),
         xhtml("<h1>\xC4\x88"
               "apitro unu</h1><p>\xC4\x88u vi fartas bone? Jes, dankon.</p>")},
        {QStringLiteral("OEBPS/c2.xhtml"),
         xhtml("<h1>\xC4\x88"
               "apitro du</h1><p>\xC5\x9Ci \xC4\x9Duas la sunon.</p>")},
    });
}

class BookExport : public ::testing::Test {
protected:
    void SetUp() override {
        fake::reset();
        ASSERT_TRUE(tmp.isValid());
        write("libro.epub", epubBook());
        QString error;
        const std::optional<DocumentText> doc = readDocument(at("libro.epub"), &error);
        ASSERT_TRUE(doc) << error.toStdString();
        ASSERT_EQ(doc->chapters.size(), 2);
        // The same text as a text file File would load.
        write("libro.txt", doc->text);
        write("rakonto.txt", "Unu frazo. Alia frazo.\n");
    }
    void TearDown() override { fake::reset(); }

    void write(const char* name, const QByteArray& bytes) {
        QFile f(at(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QString at(const char* name) const { return tmp.filePath(QString::fromUtf8(name)); }
    // Hidden files and directories are listed too, sorted by name, so a comparison catches any
    // folder or dot-file an export leaves behind.
    QStringList files(const QString& dir) const {
        return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot,
                                   QDir::Name);
    }

    QTemporaryDir tmp;
};
} // namespace

TEST_F(BookExport, ADocumentSpeaksAsItsTextWouldFromATextFileInItsOwnLanguage) {
    // The text file saved as Notepad's "Unicode" (UTF-16, little-endian, marked).
    {
        QFile f(at("libro.txt"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        // The mark is followed by the string's UTF-16 code units in the machine's own byte order.
        write("unikodo.txt", "\xFF\xFE" + QByteArray(reinterpret_cast<const char*>(text.utf16()),
                                                     text.size() * 2));
    }
    // The book takes its voice from its language, a text file needs --voice, and --voice de
    // overrides the book's own language.
    struct Case {
        QStringList args;
        const char* voice; // of every piece
    } cases[] = {
        {{at("libro.epub"), at("book.wav")}, "eo"},
        {{at("libro.txt"), at("text.wav"), "--voice", "eo"}, "eo"},
        {{at("unikodo.txt"), at("utf16.wav"), "--voice", "eo"}, "eo"},
        {{at("libro.epub"), at("german.wav"), "--voice", "de"}, "de"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.voice);
        fake::clearLog();
        const ProgramRun run = runExport(c.args);
        EXPECT_EQ(run.code, 0) << run.err.toStdString();
        // A successful run prints nothing on either stream.
        EXPECT_EQ(run.err + run.out, QString());
        const QList<QStringList> pieces = fake::log();
        ASSERT_FALSE(pieces.isEmpty());
        // Each logged synthesizer call must carry the expected voice as the argument after -v.
        for (const QStringList& piece : pieces)
            EXPECT_EQ(piece.value(piece.indexOf(QStringLiteral("-v")) + 1), x(c.voice));
    }
    const SoundRead book = readSound(at("book.wav"));
    ASSERT_TRUE(book.ok);
    // Spoken in the x-system, the same pieces as the text file's.
    EXPECT_TRUE(fakeSpoken(book.samples).contains(x("Cxu vi fartas bone?")))
        << fakeSpoken(book.samples).toStdString();
    // The whole sample arrays must match, so the book, the UTF-8 text and the UTF-16 text are
    // spoken as the same pieces with the same words.
    EXPECT_TRUE(book.samples == readSound(at("text.wav")).samples);
    EXPECT_TRUE(book.samples == readSound(at("utf16.wav")).samples);
    // The file says which book it holds.
    const TagsRead tags = readTags(at("book.wav"));
    EXPECT_EQ(tags.field("TITLE"), x("La Libro"));
    EXPECT_EQ(tags.field("ARTIST"), x("Iu Aŭtoro"));
    // A plain text file carries no title tag.
    EXPECT_EQ(readTags(at("text.wav")).field("TITLE"), QString());
}

TEST_F(BookExport, SplitWritesANamedTaggedFileAChapterWithItsOwnSpeech) {
    // Each case gives the arguments, the folder under the temporary directory, the files expected
    // there in name order, and the album and artist that every file should carry.
    struct Case {
        QStringList args;
        const char* folder;
        QStringList names;
        QStringList spoken; // what each file says first
        const char* album;
        const char* artist;
    } cases[] = {
        {{at("libro.epub"), at("flac"), "--split", "chapters", "--format", "flac"},
         "flac",
         {x("01 Ĉapitro unu.flac"), x("02 Ĉapitro du.flac")},
         {"Cxapitro unu\r\n\r\nCxu vi fartas bone?", "Cxapitro du\r\n\r\nSxi gxuas la sunon."},
         "La Libro",
         "Iu Aŭtoro"},
        // The folder and its parents are made; MP3 by default.
        {{"--split=chapters", at("libro.epub"), at("a/b/")},
         "a/b",
         {x("01 Ĉapitro unu.mp3"), x("02 Ĉapitro du.mp3")},
         {},
         "La Libro",
         "Iu Aŭtoro"},
        // A text file is one part, titled after its name.
        {{at("rakonto.txt"), at("wav"), "--split", "chapters", "--format=WAV"},
         "wav",
         {x("01 rakonto.wav")},
         {"Unu frazo."},
         "rakonto",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const ProgramRun run = runExport(c.args);
        EXPECT_EQ(run.code, 0) << run.err.toStdString();
        EXPECT_EQ(run.err + run.out, QString());
        const QString folder = at(c.folder);
        // The listing must match exactly, so no extra file or folder may appear beside the
        // chapters.
        ASSERT_EQ(files(folder), c.names);
        for (qsizetype i = 0; i < c.names.size(); ++i) {
            SCOPED_TRACE(c.names[i].toStdString());
            const QString path = QDir(folder).filePath(c.names[i]);
            const TagsRead tags = readTags(path);
            // The title is the name with its three-character track prefix and its extension taken
            // off: "01 Ĉapitro unu.flac" gives "Ĉapitro unu".
            EXPECT_EQ(tags.field("TITLE"), c.names[i].mid(3).section(u'.', 0, 0));
            EXPECT_EQ(tags.field("ALBUM"), x(c.album));
            EXPECT_EQ(tags.field("ARTIST"), x(c.artist));
            const QString track = QStringLiteral("%1").arg(i + 1);
            const QString total = QString::number(c.names.size());
            // FLAC keeps the track number and the total in two fields; the other formats carry
            // them as one, "1/2" for the first of two files.
            if (path.endsWith(u".flac")) {
                EXPECT_EQ(tags.field("TRACKNUMBER"), track);
                EXPECT_EQ(tags.field("TRACKTOTAL"), total);
            } else {
                EXPECT_EQ(tags.field("TRACKNUMBER"), track + u'/' + total);
            }
            // The MP3 case leaves `spoken` empty and checks only names and tags.
            if (c.spoken.isEmpty()) continue;
            const QString spoken = fakeSpoken(readSound(path).samples);
            EXPECT_TRUE(spoken.startsWith(c.spoken[i])) << spoken.toStdString();
            // A file holds its own chapter alone.
            for (qsizetype j = 0; j < c.spoken.size(); ++j) {
                if (j == i) continue;
                EXPECT_FALSE(spoken.contains(c.spoken[j])) << spoken.toStdString();
            }
        }
    }
}

TEST_F(BookExport, OneFileMarksWhereEachChapterBegins) {
    // Each format is exported whole from the same book, with no --split.
    for (const char* name : {"libro.mp3", "libro.ogg", "libro.opus", "libro.flac", "libro.wav"}) {
        SCOPED_TRACE(name);
        fake::clearLog();
        // One synthesizer at a time: the stand-in's log is in the pieces' order.
        const ProgramRun run = runExport({at("libro.epub"), at(name), "--jobs", "1"});
        ASSERT_EQ(run.code, 0) << run.err.toStdString();
        // Ten samples at 22050 Hz a byte of each piece's text: the second chapter begins with
        // the piece that speaks its heading, the sound ends after the last.
        qint64 samples = 0, second = -1;
        for (const QStringList& piece : fake::log()) {
            // `second` records the samples already spoken before the first piece whose text holds
            // the second heading.
            if (second < 0 && piece.last().contains(u"Cxapitro du")) second = samples;
            samples += 10 * piece.last().toUtf8().size();
        }
        // Above zero because the first chapter's pieces come before it.
        ASSERT_GT(second, 0);
        // Samples to milliseconds, rounded down: 44,100 samples give 2000 ms.
        second = second * 1000 / 22050;
        const qint64 end = samples * 1000 / 22050;
        const TagsRead tags = readTags(at(name));
        ASSERT_TRUE(tags.ok);
        EXPECT_EQ(tags.field("ALBUM"), x("La Libro"));
        const QString path = at(name);
        // MP3 carries chapter frames with start and end times, and a table of contents naming chp1
        // and chp2. The first chapter ends where the second begins, and the second ends with the
        // sound.
        if (path.endsWith(u".mp3")) {
            ASSERT_EQ(tags.chapters.size(), 2);
            EXPECT_EQ(tags.chapters[0].title, x("Ĉapitro unu"));
            EXPECT_EQ(tags.chapters[0].startMs, 0);
            EXPECT_EQ(tags.chapters[0].endMs, second);
            EXPECT_EQ(tags.chapters[1].title, x("Ĉapitro du"));
            EXPECT_EQ(tags.chapters[1].startMs, second);
            EXPECT_EQ(tags.chapters[1].endMs, end);
            EXPECT_EQ(tags.contents, (QStringList{"chp1", "chp2"}));
        } else if (path.endsWith(u".wav")) {
            // WAV is expected to carry no chapter marks at all.
            EXPECT_EQ(tags.field("CHAPTER001"), QString());
            EXPECT_TRUE(tags.chapters.isEmpty());
        } else {
            // Ogg, Opus and FLAC carry chapter comments: a start time for each number with a name
            // beside it, and the second start formatted by chapterCommentTime.
            EXPECT_EQ(tags.field("CHAPTER001"), QStringLiteral("00:00:00.000"));
            EXPECT_EQ(tags.field("CHAPTER001NAME"), x("Ĉapitro unu"));
            EXPECT_EQ(tags.field("CHAPTER002"), chapterCommentTime(second));
            EXPECT_EQ(tags.field("CHAPTER002NAME"), x("Ĉapitro du"));
        }
    }
}

TEST_F(BookExport, MistakesAreToldInOneLineAndMakeNothing) {
    // Data that is no zip archive, saved under a book's name.
    write("broken.epub", "not a zip at all");
    // A text file with a sound's name, saved over itself: by its name, a link or a second name.
    const QByteArray notes = "Ne forgesu la panon.\n";
    write("notoj.mp3", notes);
    // A symbolic link and, through POSIX link, a hard link to the same text file.
    ASSERT_TRUE(QFile::link(at("notoj.mp3"), at("ligilo.mp3")));
    ASSERT_EQ(::link(at("notoj.mp3").toUtf8().constData(), at("dua.mp3").toUtf8().constData()), 0);
    // The expected message names the output as it was given, whether it is the same path, a link
    // to the input or a second name for it.
    const auto isInput = [](const QString& output) {
        return "velko-export: " + output + " is the input file: its speech would replace it\n";
    };
    // Mistakes in the arguments exit with 2 and end with this hint; the other mistakes exit with 1
    // and give no hint.
    const QString tryHelp = QStringLiteral("Try 'velko-export --help'.\n");
    struct Case {
        QStringList args;
        int code;
        QString message;
    } cases[] = {
        {{at("broken.epub"), at("x.mp3")},
         1,
         "velko-export: " + at("broken.epub") +
             " is not an EPUB book: its content is of another kind.\n"},
        {{at("libro.epub"), at("libro.txt"), "--split", "chapters"},
         1,
         "velko-export: " + at("libro.txt") + ": Not a directory\n"},
        {{at("libro.epub"), at("out"), "--split", "chapters", "--format", "aiff"},
         2,
         "velko-export: unknown format \"aiff\" (known: wav, flac, ogg, opus, mp3)\n" + tryHelp},
        {{at("libro.epub"), at("x.mp3"), "--format", "ogg"},
         2,
         "velko-export: --format ogg does not match " + at("x.mp3") +
             ": without --split, OUTPUT's extension chooses the format\n" + tryHelp},
        {{at("libro.epub"), at("out"), "--split", "pages"},
         2,
         "velko-export: --split takes \"chapters\", not \"pages\"\n" + tryHelp},
        {{at("notoj.mp3"), at("notoj.mp3")}, 1, isInput(at("notoj.mp3"))},
        {{at("notoj.mp3"), at("ligilo.mp3")}, 1, isInput(at("ligilo.mp3"))},
        {{at("ligilo.mp3"), at("dua.mp3")}, 1, isInput(at("dua.mp3"))},
    };
    // A snapshot of the folder taken before any case, to show that no failed run leaves a file
    // behind.
    const QStringList before = files(tmp.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const ProgramRun run = runExport(c.args);
        EXPECT_EQ(run.code, c.code);
        // Each mistake must be the whole of the error output: one line, or two with the hint.
        EXPECT_EQ(run.err, c.message);
        EXPECT_EQ(run.out, QString());
    }
    EXPECT_EQ(files(tmp.path()), before);
    // No case got as far as the synthesizer.
    EXPECT_TRUE(fake::log().isEmpty());
    // The input that the same-file cases named as output still holds its text.
    QFile kept(at("notoj.mp3"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), notes);
}
