// Documents read on a thread of their own: the text seen as it grows, the chunk asked for told
// before the whole document, a reading silenced by the next; and the chunks of a document read
// whole, as File would read them from its text.
#include "CoreSupport.h"
#include "DocumentMaker.h"
#include "sources/documents/DocumentLoader.h"

#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {
// A paragraph of about 300 bytes, with Esperanto letters, different for each `i`.
QString paragraph(int i) {
    // Pieces are added until the paragraph has 280 UTF-16 units, and the Esperanto letters take
    // two bytes each in UTF-8, hence about 300 bytes. Since i is in every piece, no two paragraphs
    // repeat.
    QString p = u"Alineo %1: ĉu ŝi ĝuas la ĥoron de ĵaŭdo?"_s.arg(i);
    while (p.size() < 280)
        p += u" Vorto%1 ĉe la ŭ-lando."_s.arg(i);
    return p;
}

QString chapterTitle(int c) {
    return u"Ĉapitro %1"_s.arg(c);
}

// An EPUB 3 book of `chapters` chapters of `paragraphs` paragraphs each.
QByteArray epub(int chapters, int paragraphs) {
    QList<EpubChapter> book;
    for (int c = 1; c <= chapters; ++c) {
        QString body = u"<h1>%1</h1>"_s.arg(chapterTitle(c));
        for (int p = 0; p < paragraphs; ++p)
            body += u"<p>"_s + paragraph(c * 1000 + p) + u"</p>\n"_s;
        book.append({chapterTitle(c), body});
    }
    return makeEpub(book, u"Provo"_s, u"eo"_s);
}

// The description declares the language eo, which the first test expects to be told before any
// text.
QByteArray fb2(int sections, int paragraphs) {
    QString body;
    for (int s = 1; s <= sections; ++s) {
        body += u"<section><title><p>%1</p></title>"_s.arg(chapterTitle(s));
        for (int p = 0; p < paragraphs; ++p)
            body += u"<p>"_s + paragraph(s * 1000 + p) + u"</p>"_s;
        body += u"</section>"_s;
    }
    return (u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><FictionBook "
            u"xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\"><description><title-info>"
            u"<book-title>Provo</book-title><lang>eo</lang></title-info></description><body>"_s +
            body + u"</body></FictionBook>"_s)
        .toUtf8();
}

// An OpenDocument text of `paragraphs`, not well-formed XML after them when `broken`.
QByteArray odt(int paragraphs, bool broken = false) {
    QString text;
    for (int p = 0; p < paragraphs; ++p)
        text += u"<text:p>"_s + paragraph(p) + u"</text:p>"_s;
    // The extra opening tag is never closed, so the XML breaks only after all the paragraphs.
    if (broken) text += u"<text:p>"_s;
    const QByteArray content =
        (u"<?xml version=\"1.0\"?><office:document-content "
         u"xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
         u"xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body>"
         u"<office:text>"_s +
         text + u"</office:text></office:body></office:document-content>"_s)
            .toUtf8();
    return makeZip({{u"mimetype"_s, "application/vnd.oasis.opendocument.text", true},
                    {u"content.xml"_s, content}});
}

QByteArray pdf(int pages) {
    PdfSpec spec;
    for (int page = 0; page < pages; ++page) {
        // Each page has a 16-point title line, flagged true, above forty 10-point lines of 90
        // characters, placed 16 points apart from 750 down to 126.
        QList<PdfText> texts = {{72, 780, 16, chapterTitle(page + 1), true}};
        for (int line = 0; line < 40; ++line)
            texts.append({72, 750.0 - 16 * line, 10, paragraph(page * 100 + line).left(90)});
        spec.pages.append(texts);
    }
    return makePdf(spec);
}

QByteArray markdown(int paragraphs) {
    QString md = u"# Provo\n\n"_s;
    for (int p = 0; p < paragraphs; ++p)
        md += paragraph(p) + u"\n\n"_s;
    return md.toUtf8();
}

// Tells what a reader shows of its text as it writes it, and stops it when told.
class Recorder : public DocumentWatcher {
public:
    // grown receives the whole text so far, so each text must start with the one before it if the
    // text grew only at its end.
    void grown(QByteArrayView text) override {
        if (!seen.isEmpty() && !text.startsWith(seen.last())) rewritten = true;
        seen.append(text.toByteArray());
        // Once the text reaches stopAfter bytes, cancelled() answers true to the reader's next
        // question; a stopAfter of zero never stops it.
        if (stopAfter > 0 && text.size() >= stopAfter) stop = true;
    }
    void languageKnown(const QString& language) override {
        // Only a language told while no text has been seen is kept, so a later announcement leaves
        // it as it was.
        if (seen.isEmpty()) languageFirst = language;
    }
    bool cancelled() const override { return stop; }

    QList<QByteArray> seen;
    bool rewritten = false; // a text seen did not begin with the one seen before it
    std::optional<QString> languageFirst;
    qint64 stopAfter = 0;
    bool stop = false;
};

class Files : public ::testing::Test {
protected:
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile f(path);
        // The QFile closes when it goes out of scope at return, so its bytes are written before
        // the path is used.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }
    QTemporaryDir dir;
};

// What a loader announced, in order.
struct Heard {
    // Each signal appends its word to order and keeps what it carried, so a test can check both
    // the sequence and the contents.
    explicit Heard(DocumentLoader& loader) {
        QObject::connect(&loader, &DocumentLoader::chunkReady, [this](const DocumentChunk& c) {
            order += u"chunk "_s;
            chunks.append(c);
        });
        QObject::connect(&loader, &DocumentLoader::finished, [this](const DocumentStream& s) {
            order += u"finished "_s;
            streams.append(s);
        });
        QObject::connect(&loader, &DocumentLoader::failed, [this](const QString& message) {
            order += u"failed "_s;
            messages.append(message);
        });
    }
    // Either a finished or a failed announcement ends a reading.
    bool ended() const { return !streams.isEmpty() || !messages.isEmpty(); }
    QString order;
    QList<DocumentChunk> chunks;
    QList<DocumentStream> streams;
    QStringList messages;
};

void expectSameDocument(const DocumentText& got, const DocumentText& want) {
    EXPECT_EQ(got.text, want.text);
    ASSERT_EQ(got.chapters.size(), want.chapters.size());
    for (qsizetype i = 0; i < want.chapters.size(); ++i) {
        EXPECT_EQ(got.chapters[i].title, want.chapters[i].title);
        EXPECT_EQ(got.chapters[i].offset, want.chapters[i].offset);
        EXPECT_EQ(got.chapters[i].level, want.chapters[i].level);
    }
    EXPECT_EQ(got.title, want.title);
    EXPECT_EQ(got.author, want.author);
    EXPECT_EQ(got.language, want.language);
}
} // namespace

TEST_F(Files, TheTextIsSeenGrowingAtItsEnd) {
    struct Case {
        const char* name;
        QByteArray bytes;
        std::optional<QString> languageFirst; // told before any text
    } cases[] = {
        {"libro.epub", epub(6, 40), u"eo"_s},      {"libro.fb2", fb2(6, 40), u"eo"_s},
        {"libro.odt", odt(240), std::nullopt},     {"libro.pdf", pdf(12), std::nullopt},
        {"libro.md", markdown(240), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = write(QString::fromLatin1(c.name), c.bytes);
        QString error;
        Recorder recorder;
        // The same file is read twice, with and without a watcher, and the two results must be the
        // same document.
        const auto watched = readDocument(path, &error, &recorder);
        ASSERT_TRUE(watched.has_value()) << error.toStdString();
        const auto plain = readDocument(path, &error);
        ASSERT_TRUE(plain.has_value());
        expectSameDocument(*watched, *plain);
        EXPECT_FALSE(recorder.rewritten);
        ASSERT_GT(recorder.seen.size(), 10);
        // The first chunk's bytes are there long before the whole text.
        EXPECT_GT(recorder.seen.first().size(), 0);
        EXPECT_LT(recorder.seen.first().size(), chunkCrAfter);
        EXPECT_EQ(recorder.seen.last(), plain->text);
        // EPUB and FB2 declare eo in their metadata and so name it before any text; ODT, PDF and
        // Markdown here name no language before their text.
        EXPECT_EQ(recorder.languageFirst, c.languageFirst);
    }
}

TEST_F(Files, AReadingCancelledStopsSoon) {
    const QString path = write(u"libro.epub"_s, epub(20, 40));
    Recorder recorder;
    // With stopAfter at 1, the first text seen asks the reading to stop, so readDocument returns
    // nothing and says the file was closed.
    recorder.stopAfter = 1;
    QString error;
    EXPECT_FALSE(readDocument(path, &error, &recorder).has_value());
    EXPECT_EQ(error, path + u" was closed before it had been read."_s);
    // It stops at the end of the chapter being read, one of twenty.
    const QString whole = QString::fromUtf8(readDocument(path, &error)->text);
    // Stopping at the end of one chapter in twenty leaves about a twentieth of the text, well
    // under the tenth required.
    EXPECT_LT(recorder.seen.last().size() * 10, whole.toUtf8().size());
}

TEST_F(Files, TheChunkAskedForComesBeforeTheWholeDocument) {
    const QString path = write(u"libro.epub"_s, epub(8, 60));
    QString error;
    const DocumentText doc = *readDocument(path, &error);
    const DocumentStream whole(doc);
    ASSERT_GT(whole.chunkCount(), 5);
    const qint64 size = doc.text.size();
    const qint64 third = whole.chunks().start(3);
    // The offsets are the start, inside and at the start of chunk 3, the last byte, the end and
    // past the end; each must give the chunk that chunkPlaceOf finds for it.
    for (qint64 offset : {qint64(0), third + 517, third, size - 1, size, size + 1000}) {
        SCOPED_TRACE(offset);
        DocumentLoader loader;
        Heard heard(loader);
        loader.load(path, offset);
        // loading() is true as soon as load returns, and false once the end has been announced.
        EXPECT_TRUE(loader.loading());
        ASSERT_TRUE(serveEventsUntil([&] { return heard.ended(); }));
        EXPECT_FALSE(loader.loading());
        // One chunk comes, then the whole document, in that order.
        EXPECT_EQ(heard.order, u"chunk finished "_s);
        ASSERT_EQ(heard.chunks.size(), 1);
        const DocumentChunk& chunk = heard.chunks.first();
        const ChunkPlace place = chunkPlaceOf(doc.text, offset);
        EXPECT_EQ(chunk.chunk, place.chunk);
        EXPECT_EQ(chunk.chunkStart, place.chunkStart);
        EXPECT_EQ(chunk.caret, place.caret);
        // The chunk's text is the one the finished stream gives for the same index, and the chunk
        // carries the language eo.
        EXPECT_EQ(chunk.text, whole.chunkStep(place.chunk).text);
        EXPECT_EQ(chunk.language, u"eo"_s);
        ASSERT_EQ(heard.streams.size(), 1);
        expectSameDocument(heard.streams.first().document(), doc);
        EXPECT_EQ(heard.streams.first().chunkCount(), whole.chunkCount());
    }
}

TEST_F(Files, AFailedDocumentIsTold) {
    const QString broken = write(u"rompita.odt"_s, odt(480, true));
    const QString missing = dir.filePath(u"nenio.epub"_s);
    for (const QString& path : {broken, missing}) {
        QString error;
        // The direct reading gives the error that the loader must repeat word for word.
        ASSERT_FALSE(readDocument(path, &error).has_value());
        DocumentLoader loader;
        Heard heard(loader);
        loader.load(path);
        ASSERT_TRUE(serveEventsUntil([&] { return heard.ended(); }));
        // The broken text's first chunk was read before the end that breaks it.
        EXPECT_EQ(heard.order, path == broken ? u"chunk failed "_s : u"failed "_s);
        EXPECT_EQ(heard.messages, QStringList{error});
        EXPECT_FALSE(loader.loading());
    }
}

TEST_F(Files, ANewReadingSilencesTheOneGoingOn) {
    const QString first = write(u"unua.epub"_s, epub(20, 60));
    const QString second = write(u"dua.md"_s, markdown(10));
    QString error;
    const DocumentText secondDoc = *readDocument(second, &error);
    DocumentLoader loader;
    Heard heard(loader);
    // The second load starts before the first can finish, and only the second's chunk and document
    // are heard.
    loader.load(first);
    loader.load(second);
    ASSERT_TRUE(serveEventsUntil([&] { return heard.ended(); }));
    // Once every thread is seen to end, all they posted has come.
    ASSERT_TRUE(serveEventsUntil([&] { return !loader.threadsRunning(); }));
    EXPECT_EQ(heard.order, u"chunk finished "_s);
    ASSERT_EQ(heard.streams.size(), 1);
    expectSameDocument(heard.streams.first().document(), secondDoc);

    // Cancelled, nothing more is told.
    Heard after(loader);
    loader.load(first);
    loader.cancel();
    EXPECT_FALSE(loader.loading());
    ASSERT_TRUE(serveEventsUntil([&] { return !loader.threadsRunning(); }));
    EXPECT_EQ(after.order, QString());
}

TEST_F(Files, ALoaderEndsWhileItReads) {
    const QString path = write(u"libro.epub"_s, epub(20, 60));
    for (int i = 0; i < 3; ++i) {
        DocumentLoader loader;
        Heard heard(loader);
        loader.load(path);
        // Two loads leave two threads running when the loader is destroyed at the end of each
        // round, three times over.
        loader.load(path);
        // Ends here, its threads stopped and waited for.
    }
    // A loader that never loaded reports neither a reading nor a thread.
    DocumentLoader idle;
    EXPECT_FALSE(idle.loading());
    EXPECT_FALSE(idle.threadsRunning());
}

TEST_F(Files, ChunksAndPlacesOfADocumentAreThoseOfItsText) {
    const QString path = write(u"libro.epub"_s, epub(8, 60));
    QString error;
    const DocumentText doc = *readDocument(path, &error);
    const DocumentStream stream(doc);
    // File reading a file that holds the text.
    const QString textPath = write(u"teksto.txt"_s, doc.text);
    FileSlot slot;
    qint64 c = 0;
    // Each of FileSlot's steps over the text file must equal the stream's step for the same index,
    // down to bytesLeft and nextShown.
    for (ChunkStep step = readChunkStep(slot, true, textPath);;
         step = readChunkStep(slot, false, textPath), ++c) {
        ASSERT_LT(c, stream.chunkCount());
        const ChunkStep mine = stream.chunkStep(c);
        EXPECT_EQ(mine.outcome, ChunkStep::Outcome::Read);
        EXPECT_EQ(mine.text, step.text) << c;
        EXPECT_EQ(mine.chunk, step.chunk) << c;
        EXPECT_EQ(mine.chunkStart, step.chunkStart) << c;
        EXPECT_EQ(mine.bytesLeft, step.bytesLeft) << c;
        EXPECT_EQ(mine.nextShown, step.nextShown) << c;
        if (!step.nextShown) break;
    }
    // The loop breaks on the last chunk, so c ends as its index. Indexes out of range are clamped
    // to the last chunk and to 0.
    EXPECT_EQ(c, stream.chunkCount() - 1);
    EXPECT_EQ(stream.chunkStep(stream.chunkCount() + 3).chunk, stream.chunkCount() - 1);
    EXPECT_EQ(stream.chunkStep(-2).chunk, 0);

    // Each chapter's place, and the place kept at a caret found again from its offset.
    ASSERT_EQ(doc.chapters.size(), 8);
    for (qsizetype i = 0; i < doc.chapters.size(); ++i) {
        const ChunkPlace at = stream.chapterPlace(i);
        const ChunkPlace want = chunkPlaceOf(doc.text, doc.chapters[i].offset);
        EXPECT_EQ(at.chunk, want.chunk) << i;
        EXPECT_EQ(at.caret, want.caret) << i;
        // The chunk text spells the heading's Ĉ as "Cx", two characters where UTF-8 has two bytes.
        EXPECT_TRUE(stream.chunkStep(at.chunk).text.mid(at.caret).startsWith(u"Cxapitro"_s)) << i;
        // caret + 9 lies after "Cxapitro ", and offset + 9 after the 9 bytes of "Ĉapitro " (2 + 6
        // + 1), so here the caret and the offset advance alike.
        const ReadingPlace kept = stream.placeAt(at.chunk, at.caret + 9);
        EXPECT_EQ(kept.chapter, i);
        EXPECT_EQ(kept.chunk, at.chunk);
        EXPECT_EQ(kept.chunkStart, at.chunkStart);
        EXPECT_EQ(kept.offset, doc.chapters[i].offset + 9);
        // placeOf turns the kept offset back into the same chunk and caret.
        const ChunkPlace back = stream.placeOf(kept.offset);
        EXPECT_EQ(back.chunk, kept.chunk);
        EXPECT_EQ(back.caret, kept.caret);
    }
    // A chapter index past the end gives chunk 0, and the place at the first caret of the first
    // chunk is all zeros.
    EXPECT_EQ(stream.chapterPlace(99).chunk, 0);
    EXPECT_EQ(stream.placeAt(0, 0), (ReadingPlace{0, 0, 0, 0, 0}));

    const DocumentStream empty;
    // A stream with no document still has one chunk, empty and with no next.
    EXPECT_EQ(empty.chunkCount(), 1);
    EXPECT_EQ(empty.chunkStep(0).text, QString());
    EXPECT_FALSE(empty.chunkStep(0).nextShown);
}
