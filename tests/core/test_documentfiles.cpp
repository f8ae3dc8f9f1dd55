// Documents as files: the format picked by content and name, the voice of a language, what
// keeps a file from being read told in one sentence, the zip limits, and the place of a chapter
// in the chunks File reads.
#include "DocumentFixtures.h"
#include "sources/FileSlot.h"
#include "sources/documents/DocumentBuilder.h"

#include <QTemporaryDir>

namespace {

TEST(DocumentBuilder, FoldsWhitespaceDropsEmptyLinesAndControlCharacters) {
    DocumentBuilder b;
    // Spaces at both ends go, and the run of space, tab, newline and no-break space between the
    // words folds into one space, so the first line is "unu du".
    b.append(u"  unu \t\n du\u00A0 "_s);
    b.endLine();
    b.endLine(1); // nothing written: no chapter
    // A line of nothing but whitespace ends empty, and like the empty line before it, it adds
    // neither a blank line nor a chapter to the text.
    b.append(u" \r\n "_s);
    b.endLine();
    // The bell and the byte order mark are dropped outright rather than folded, which joins "tri"
    // and "kvar" with no space between them.
    b.append(u"tri\u0007\uFEFFkvar"_s);
    // A level given to a line that holds text makes it a chapter titled by that line. Its offset
    // 10 is the byte length of "unu du\r\n\r\n" (6 + 2 + 2): lines are parted by a blank line, and
    // the text ends in one CR LF.
    b.endLine(2);
    const DocumentText doc = b.finish();
    EXPECT_EQ(doc.text, "unu du\r\n\r\ntrikvar\r\n");
    ASSERT_EQ(doc.chapters.size(), 1);
    EXPECT_EQ(doc.chapters[0].title, u"trikvar"_s);
    EXPECT_EQ(doc.chapters[0].offset, 10);
}

// In these cases the content wins over the name: an EPUB named .zip or with no extension, a PDF
// named .html, an ODT named .bin and an FB2 found by its root element under .xml are each read as
// what they hold.
TEST(Documents, PicksTheFormatByContentAndName) {
    const QByteArray epub = makeZip(epub3Entries());
    const QByteArray pdf = makePdf(pdfBook());
    struct Case {
        const char* what;
        QByteArray bytes;
        QString name;
        QByteArray firstLine; // empty when the document cannot be read
    } cases[] = {
        {"an EPUB by its name", epub, u"a.epub"_s, utf8(heading1)},
        {"an EPUB under another name", epub, u"a.zip"_s, utf8(heading1)},
        {"an EPUB without a name", epub, u"a"_s, utf8(heading1)},
        {"a PDF named as HTML", pdf, u"a.html"_s, utf8(heading1)},
        {"an ODT by its entries", makeZip(odtEntries()), u"b.bin"_s, utf8(u"Ĉapitro unu"_s)},
        {"a DOCX by its name", makeZip(docxEntries()), u"C.DOCX"_s, utf8(u"Ĉapitro unu"_s)},
        {"a zipped FB2", makeZip({{u"x.fb2"_s, fb2Book()}}), u"x.fb2.zip"_s, utf8(heading1)},
        {"FB2 by its root", fb2Book(), u"x.xml"_s, utf8(heading1)},
        {"HTML by its doctype", "<!DOCTYPE html><p>Saluton</p>", u"x"_s, "Saluton"},
        {"Markdown by name", "# Saluton", u"x.markdown"_s, "Saluton"},
        {"XHTML read as HTML", xhtml(u"<p>Saluton</p>"_s), u"x.xhtml"_s, "Saluton"},
        {"plain text is none", "Saluton", u"x.txt"_s, ""},
    };
    for (const Case& c : cases) {
        QString error;
        const auto doc = readDocumentBytes(c.bytes, c.name, &error);
        // Plain UTF-8 text under .txt is refused, and the sentence is the name followed by a fixed
        // wording.
        if (c.firstLine.isEmpty()) {
            EXPECT_FALSE(doc) << c.what;
            EXPECT_EQ(error, c.name + u" is not a document format VELKO reads."_s) << c.what;
            continue;
        }
        ASSERT_TRUE(doc) << c.what << ": " << error.toStdString();
        EXPECT_TRUE(doc->text.startsWith(c.firstLine + "\r\n")) << c.what;
    }
}

TEST(Documents, NamesOfDocumentFormats) {
    // Extensions match in any letter case and after a directory part.
    for (const char* name : {"a.epub", "B.EPUB", "c.odt", "d.docx", "e.fb2", "f.fb2.zip", "g.html",
                             "h.htm", "i.xhtml", "j.md", "k.markdown", "dir/l.pdf"})
        EXPECT_TRUE(isDocumentPath(QString::fromLatin1(name))) << name;
    // "b.zip" fails here, though an EPUB named .zip reads by its content. "d.pdf.txt" is judged by
    // its last extension, and a name that is only an extension, or has none, also fails.
    for (const char* name : {"a.txt", "b.zip", "c.doc", ".epub", "epub", "d.pdf.txt", ""})
        EXPECT_FALSE(isDocumentPath(QString::fromLatin1(name))) << name;
    // The double extension is taken whole, so ".fb2.zip" is its own format rather than a plain
    // zip.
    EXPECT_EQ(documentFormatOfName(u"x.fb2.zip"_s), DocumentFormat::Fb2Zip);
    EXPECT_EQ(documentFilterName(), u"documents (*.epub *.odt *.docx *.fb2 *.fb2.zip *.html "
                                    u"*.htm *.xhtml *.md *.markdown *.pdf)"_s);
}

TEST(Documents, TheChapterAnOffsetLiesIn) {
    // Each chapter is a title, a byte offset and a level; "b" and "c" share offset 50.
    const QList<DocumentChapter> chapters = {
        {u"a"_s, 10, 1}, {u"b"_s, 50, 1}, {u"c"_s, 50, 2}, {u"d"_s, 90, 1}};
    // The answer is the index of the last chapter starting at or before the offset, and -1 before
    // the first. So 49 gives 0, 50 gives 2 (the later of the two that start there), and 1000 gives
    // 3.
    const std::pair<qint64, qsizetype> cases[] = {{0, -1}, {9, -1}, {10, 0}, {49, 0},
                                                  {50, 2}, {89, 2}, {90, 3}, {1000, 3}};
    for (const auto& [offset, chapter] : cases)
        EXPECT_EQ(chapterAt(chapters, offset), chapter) << offset;
    EXPECT_EQ(chapterAt({}, 5), -1);
}

TEST(Documents, VoiceCodesForTheLanguage) {
    EXPECT_EQ(documentVoiceCodes(u"eo"_s), QStringList{u"eo"_s});
    // A code with a region is trimmed, lowercased and its underscore made a hyphen, then followed
    // by its language alone. A code without a region gives one code, and a null one gives none.
    EXPECT_EQ(documentVoiceCodes(u"en-US"_s), (QStringList{u"en-us"_s, u"en"_s}));
    EXPECT_EQ(documentVoiceCodes(u" pt_BR "_s), (QStringList{u"pt-br"_s, u"pt"_s}));
    EXPECT_EQ(documentVoiceCodes(QString()), QStringList());
}

TEST(Documents, ReadsAFileAndTellsWhatKeepsItFromBeingRead) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"libro.epub"_s);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(makeZip(epub3Entries()));
    f.close();
    QString error;
    const auto doc = readDocument(path, &error);
    ASSERT_TRUE(doc) << error.toStdString();
    EXPECT_EQ(doc->text, bookText);

    const QString missing = dir.filePath(u"nenio.pdf"_s);
    EXPECT_FALSE(readDocument(missing, &error));
    // Only the start is compared, because the reason after the colon comes from the system.
    EXPECT_TRUE(error.startsWith(missing + u" cannot be opened: "_s)) << error.toStdString();
    EXPECT_FALSE(readDocument(dir.path(), &error));
    EXPECT_EQ(error, dir.path() + u" is not a regular file."_s);
    // A file larger than a document may be is not read at all (this one is sparse).
    const QString large = dir.filePath(u"granda.pdf"_s);
    QFile g(large);
    // resize makes a file of documentMaxBytes + 1 without writing its bytes, and its size alone
    // must refuse it. The sentence names 256 MiB, so changing the limit means changing this text
    // too.
    ASSERT_TRUE(g.open(QIODevice::WriteOnly) && g.resize(documentMaxBytes + 1));
    g.close();
    EXPECT_FALSE(readDocument(large, &error));
    EXPECT_EQ(error, large + u" is larger than 256 MiB, the most VELKO reads as a document."_s);
}

TEST(Documents, BadDocumentsAreToldInOneSentence) {
    const QList<ZipEntry> epub = epub3Entries();
    // Appended to the trailer, this dictionary marks the PDF as encrypted, and the expected
    // sentence is the one about a password.
    const QByteArray encrypt = "/Encrypt << /Filter /Standard /V 1 /R 2 /P -4 /O <" +
                               QByteArray(64, 'A') + "> /U <" + QByteArray(64, 'B') +
                               "> >> /ID [<0123456789ABCDEF0123456789ABCDEF> "
                               "<0123456789ABCDEF0123456789ABCDEF>]";
    PdfSpec locked = pdfBook();
    locked.extraTrailer = encrypt;
    // Two pages without text and no outline leave nothing to read, and that is told apart from a
    // damaged file.
    PdfSpec scanned = pdfBook();
    scanned.pages = {{}, {}};
    scanned.outline.clear();
    // Half an archive fails as no zip at all, while bytes of another kind under .epub get their
    // own sentence below.
    QByteArray cut = makeZip(epub);
    cut.truncate(cut.size() / 2);
    struct Case {
        QByteArray bytes;
        QString name;
        QString error; // whole, or its beginning when it ends with "…"
    } cases[] = {
        {makeZip(without(epub, u"META-INF/container.xml"_s)), u"a.epub"_s,
         u"a.epub is not an EPUB book: it has no META-INF/container.xml."_s},
        {makeZip(with(epub, u"META-INF/container.xml"_s, "<container/>")), u"a.epub"_s,
         u"a.epub is damaged: its META-INF/container.xml names no package document."_s},
        {makeZip(without(epub, u"OEBPS/content.opf"_s)), u"a.epub"_s,
         u"a.epub is damaged: it names OEBPS/content.opf, which it does not hold."_s},
        {makeZip(with(epub, u"OEBPS/content.opf"_s, "<package><metadata></package>")), u"a.epub"_s,
         u"a.epub is damaged: OEBPS/content.opf is not well-formed XML (…"_s},
        {makeZip(with(epub, u"META-INF/encryption.xml"_s,
                      "<encryption><EncryptedData><CipherData><CipherReference "
                      "URI=\"OEBPS/text/ch2.xhtml\"/></CipherData></EncryptedData></encryption>")),
         u"a.epub"_s, u"a.epub is locked (DRM): its text is encrypted."_s},
        {"not a zip", u"a.epub"_s,
         u"a.epub is not an EPUB book: its content is of another kind."_s},
        {cut, u"a.epub"_s, u"a.epub is not a zip archive."_s},
        {makeZip({{u"a.txt"_s, "x"}}), u"a.zip"_s,
         u"a.zip is a zip archive that holds no document VELKO reads (EPUB, ODT, DOCX or FB2)."_s},
        {makeZip(without(odtEntries(), u"content.xml"_s)), u"b.odt"_s,
         u"b.odt is not an OpenDocument text: it has no content.xml."_s},
        {makeZip(with(odtEntries(), u"content.xml"_s, "<a><b></a>")), u"b.odt"_s,
         u"b.odt is damaged: content.xml is not well-formed XML (line 1, column 10: "
         u"Opening and ending tag mismatch)."_s},
        {makeZip(without(docxEntries(), u"word/document.xml"_s)), u"c.docx"_s,
         u"c.docx is not a Word document: it has no word/document.xml."_s},
        {makeZip(with(docxEntries(), u"word/styles.xml"_s, "<w:styles>")), u"c.docx"_s,
         u"c.docx is damaged: word/styles.xml is not well-formed XML (…"_s},
        {"<FictionBook><body><p>x</body></FictionBook>", u"d.fb2"_s,
         u"d.fb2 is not well-formed XML (line 1, column …"_s},
        {"<html><body/></html>", u"d.fb2"_s, u"d.fb2 is not an FB2 book: it begins with <html>."_s},
        {makeZip({{u"a.txt"_s, "x"}}), u"d.fb2.zip"_s,
         u"d.fb2.zip is not a zipped FB2 book: it holds no .fb2 file."_s},
        {makeZip({{u"x.fb2"_s, "<FictionBook>"}}), u"d.fb2.zip"_s,
         u"d.fb2.zip holds a book that cannot be read: x.fb2 is not well-formed XML (…"_s},
        {makePdf(locked), u"e.pdf"_s, u"e.pdf is encrypted: it opens only with a password."_s},
        {makePdf(scanned), u"e.pdf"_s, u"e.pdf has no text to read: it may be scanned images."_s},
        {"%PDF-1.4\n1 0 obj\n<< /Type /Catalog >>\nendobj\n%%EOF", u"e.pdf"_s,
         u"e.pdf is damaged or is not a PDF document."_s},
        {"%PDF-1.4\n" + QByteArray(300, 'x'), u"e.pdf"_s,
         u"e.pdf is damaged or is not a PDF document."_s},
        {"not a pdf", u"e.pdf"_s,
         u"e.pdf is not a PDF document: its content is of another kind."_s},
    };
    for (const Case& c : cases) {
        QString error;
        EXPECT_FALSE(readDocumentBytes(c.bytes, c.name, &error)) << c.error.toStdString();
        // For an expected error ending in "…" only its beginning is compared, and the message must
        // close with ")." around the XML parser's own detail.
        if (c.error.endsWith(u'…'))
            EXPECT_TRUE(error.startsWith(c.error.chopped(1)) && error.endsWith(u")."))
                << error.toStdString();
        else
            EXPECT_EQ(error, c.error);
    }
}

// Entries that unpack to more than they may: one that says so, one that declares a small size
// and holds more, and more of them than a document may hold in all.
TEST(ZipLimits, AnEntryStopsAtItsLimitWhateverItDeclares) {
    // An entry of zeros one byte over the entry limit compresses to little, as the next check
    // requires, so the refusal comes from the unpacked size.
    const QByteArray zeros(documentEntryMaxBytes + 1, '\0');
    QList<ZipEntry> entries = with(epub3Entries(), u"OEBPS/text/ch2.xhtml"_s, zeros);
    const QByteArray bomb = makeZip(entries);
    ASSERT_LT(bomb.size(), 1 << 20);
    const QString tooLarge =
        u"a.epub is too large: its entry OEBPS/text/ch2.xhtml unpacks to more than 64 MiB."_s;
    QString error;
    EXPECT_FALSE(readEpub(bomb, u"a.epub"_s, &error));
    EXPECT_EQ(error, tooLarge);

    QByteArray liar = bomb;
    // With its declared sizes set to 100, reading still stops at the limit: the check is made on
    // the bytes unpacked, not on the size declared.
    setDeclaredSizes(liar, 100);
    ZipArchive zip;
    ASSERT_TRUE(zip.open(liar, &error)) << error.toStdString();
    EXPECT_FALSE(zip.read(u"OEBPS/text/ch2.xhtml"_s, &error));
    // ZipArchive's own message has neither the file name nor the full stop; readEpub adds both, as
    // the two sentences compared here show.
    EXPECT_EQ(error, u"is too large: its entry OEBPS/text/ch2.xhtml unpacks to more than 64 MiB"_s);
    EXPECT_FALSE(readEpub(liar, u"a.epub"_s, &error));
    EXPECT_EQ(error, tooLarge);
}

TEST(ZipLimits, AllEntriesTogetherStopAtTheDocumentsLimit) {
    const QByteArray part(documentEntryMaxBytes - 1, ' ');
    QList<ZipEntry> entries;
    // Each part is one byte under the entry limit, and there is one part more than fits the
    // document limit. With the 64 MiB and 256 MiB the messages name, count is 4 + 1 = 5, so the
    // first four reads total 256 MiB - 4 and the fifth goes over.
    const int count = int(documentMaxBytes / part.size()) + 1;
    for (int i = 0; i < count; ++i)
        entries.append({u"p%1"_s.arg(i), part});
    const QByteArray zipBytes = makeZip(entries);
    ZipArchive zip;
    QString error;
    ASSERT_TRUE(zip.open(zipBytes, &error));
    // The total is kept by the ZipArchive across reads, so every read before the last must pass
    // and only the last fails.
    for (int i = 0; i + 1 < count; ++i)
        ASSERT_TRUE(zip.read(u"p%1"_s.arg(i), &error)) << i << error.toStdString();
    EXPECT_FALSE(zip.read(u"p%1"_s.arg(count - 1), &error));
    EXPECT_EQ(error, u"is too large: its entries unpack to more than 256 MiB in all"_s);
}

TEST(ZipLimits, TooManyEntriesAreRefused) {
    QList<ZipEntry> entries;
    // One entry more than documentMaxEntries, all empty, is enough to refuse the archive; the
    // sentence names 10000.
    for (int i = 0; i <= documentMaxEntries; ++i)
        entries.append({u"e%1"_s.arg(i), QByteArray(), true});
    QString error;
    EXPECT_FALSE(readEpub(makeZip(entries), u"a.epub"_s, &error));
    EXPECT_EQ(error, u"a.epub lists more than 10000 entries."_s);
}

TEST(ChunkPlace, FindsTheChunkAndCaretFileGivesForAnOffset) {
    // Lines of varied length, some with Esperanto letters, and one longer than a chunk may be.
    QByteArray stream;
    QList<qint64> starts;
    for (int i = 0; i < 4000; ++i) {
        starts.append(stream.size());
        if (i == 2500)
            stream += QByteArray("vorto ").repeated(int(chunkMaxBytes / 6) + 5000) + "\r\n";
        else
            stream += utf8(u"Linio %1 ĉe ŝi %2\r\n"_s.arg(i).arg(QString(i % 70, u'ŭ')));
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(u"s.txt"_s);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(stream);
    f.close();
    // The chunks as File and Next read them.
    QList<QByteArray> chunks;
    QList<qint64> chunkStarts;
    FileSlot slot;
    // The first call starts reading the file and each later one takes the next chunk, until
    // nextShown turns false on the last.
    for (ChunkStep step = readChunkStep(slot, true, path);;
         step = readChunkStep(slot, false, path)) {
        ASSERT_EQ(step.outcome, ChunkStep::Outcome::Read);
        chunkStarts.append(chunkStarts.isEmpty() ? 0 : chunkStarts.last() + chunks.last().size());
        chunks.append(
            stream.sliced(chunkStarts.last(), stream.size() - chunkStarts.last() - slot.bytesLeft));
        EXPECT_EQ(step.text, decodeChunk(chunks.last()));
        if (!step.nextShown) break;
    }
    ASSERT_GT(chunks.size(), 3);
    for (qsizetype i = 0; i < starts.size(); i += 7) {
        // For every seventh line start, the place must lie in the chunk File read there:
        // chunkStart is that chunk's start, offset is the bytes into it, and caret is the position
        // in its decoded text.
        const ChunkPlace place = chunkPlaceOf(stream, starts[i]);
        ASSERT_LT(place.chunk, chunks.size()) << i;
        EXPECT_EQ(place.chunkStart, chunkStarts[place.chunk]) << i;
        EXPECT_EQ(place.chunkStart + place.offset, starts[i]);
        EXPECT_LE(place.offset, chunks[place.chunk].size()) << i;
        const QString text = decodeChunk(chunks[place.chunk]);
        // Each line begins with six ASCII bytes, so this slice decodes whole and can be found at
        // the caret, which counts characters rather than the bytes that offset counts.
        const QString line = decodeChunk(stream.sliced(starts[i], 6)); // "Linio ", "vorto "
        EXPECT_EQ(text.mid(place.caret, line.size()), line) << i;
    }
    // The stream's end, one past its last byte, still belongs to the last chunk.
    const ChunkPlace end = chunkPlaceOf(stream, stream.size());
    EXPECT_EQ(end.chunk, chunks.size() - 1);
}
} // namespace
