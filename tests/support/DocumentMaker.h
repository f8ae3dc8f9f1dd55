#pragma once
// Documents made in memory for the tests, the fuzz targets and the benchmark: zip archives
// written through libzip, and small PDF files written object by object.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <zip.h>

struct ZipEntry {
    QString name;
    QByteArray bytes;
    bool stored = false; // kept as it is rather than deflated
};

// A zip archive holding `entries` in order; empty when libzip fails.
inline QByteArray makeZip(const QList<ZipEntry>& entries) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_error_fini(&error);
    if (!buffer) return {};
    zip_source_keep(buffer);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, nullptr);
    if (!archive) {
        zip_source_free(buffer);
        return {};
    }
    for (const ZipEntry& e : entries) {
        zip_source_t* s = zip_source_buffer(archive, e.bytes.constData(), e.bytes.size(), 0);
        const zip_int64_t index = zip_file_add(archive, e.name.toUtf8().constData(), s, 0);
        if (index < 0) {
            zip_source_free(s);
            continue;
        }
        zip_set_file_compression(archive, index, e.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
    }
    QByteArray out;
    if (zip_close(archive) != 0) {
        zip_discard(archive);
    } else if (zip_source_open(buffer) == 0) {
        char block[65536];
        for (zip_int64_t got; (got = zip_source_read(buffer, block, sizeof block)) > 0;)
            out.append(block, got);
        zip_source_close(buffer);
    }
    zip_source_free(buffer);
    return out;
}

struct EpubChapter {
    QString title; // in the navigation document
    QString body;  // the XHTML inside the chapter's <body>
};

// An EPUB 3 book of `chapters` in this order, each a content document OEBPS/c<n>.xhtml listed by
// the navigation document, in `language`.
inline QByteArray makeEpub(const QList<EpubChapter>& chapters, const QString& title,
                           const QString& language) {
    QString nav, manifest, spine;
    QList<ZipEntry> entries = {
        {QStringLiteral("mimetype"), "application/epub+zip", true},
        {QStringLiteral("META-INF/container.xml"),
         "<?xml version=\"1.0\"?><container version=\"1.0\" xmlns=\"urn:oasis:names:tc:"
         "opendocument:xmlns:container\"><rootfiles><rootfile full-path=\"OEBPS/content.opf\" "
         "media-type=\"application/oebps-package+xml\"/></rootfiles></container>"}};
    for (qsizetype i = 0; i < chapters.size(); ++i) {
        const QString n = QString::number(i + 1);
        const QString file = QStringLiteral("c%1.xhtml").arg(n);
        entries.append({QStringLiteral("OEBPS/") + file,
                        (QStringLiteral("<?xml version=\"1.0\"?><html "
                                        "xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>%1"
                                        "</title></head><body>")
                             .arg(n) +
                         chapters[i].body + QStringLiteral("</body></html>"))
                            .toUtf8()});
        manifest += QStringLiteral("<item id=\"c%1\" href=\"%2\" "
                                   "media-type=\"application/xhtml+xml\"/>")
                        .arg(n, file);
        spine += QStringLiteral("<itemref idref=\"c%1\"/>").arg(n);
        nav += QStringLiteral("<li><a href=\"%1\">%2</a></li>").arg(file, chapters[i].title);
    }
    entries.append({QStringLiteral("OEBPS/nav.xhtml"),
                    (QStringLiteral("<?xml version=\"1.0\"?><html "
                                    "xmlns=\"http://www.w3.org/1999/xhtml\" "
                                    "xmlns:epub=\"http://www.idpf.org/2007/ops\"><body><nav "
                                    "epub:type=\"toc\"><ol>") +
                     nav + QStringLiteral("</ol></nav></body></html>"))
                        .toUtf8()});
    entries.append(
        {QStringLiteral("OEBPS/content.opf"),
         (QStringLiteral("<?xml version=\"1.0\"?><package xmlns=\"http://www.idpf.org/2007/opf\" "
                         "version=\"3.0\"><metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
                         "<dc:title>%1</dc:title><dc:language>%2</dc:language></metadata>"
                         "<manifest><item id=\"nav\" href=\"nav.xhtml\" "
                         "media-type=\"application/xhtml+xml\" properties=\"nav\"/>")
              .arg(title, language) +
          manifest + QStringLiteral("</manifest><spine>") + spine +
          QStringLiteral("</spine></package>"))
             .toUtf8()});
    return makeZip(entries);
}

// Rewrites the uncompressed size every header of a zip archive declares for its entries.
inline void setDeclaredSizes(QByteArray& zip, quint32 size) {
    const auto put = [&](qsizetype at) {
        for (int k = 0; k < 4; ++k)
            zip[at + k] = char((size >> (8 * k)) & 0xFF);
    };
    for (qsizetype at = 0; (at = zip.indexOf("PK\x03\x04", at)) >= 0; at += 4)
        put(at + 22);
    for (qsizetype at = 0; (at = zip.indexOf("PK\x01\x02", at)) >= 0; at += 4)
        put(at + 24);
}

// A PDF text string in UTF-16 with its byte-order mark, as a hex string.
inline QByteArray pdfString(const QString& text) {
    QByteArray hex = "<FEFF";
    for (const QChar c : text)
        hex += QByteArray::number(c.unicode() + 0x10000, 16).mid(1).toUpper();
    return hex + ">";
}

// The bytes a simple font of the made PDFs draws `text` with: ASCII as it is, the Esperanto
// letters at the codes its encoding gives them, the string's delimiters escaped.
inline QByteArray pdfDrawn(const QString& text) {
    static const QString letters = QStringLiteral("ĈĜĤĴŜŬĉĝĥĵŝŭ");
    QByteArray b = "(";
    for (const QChar c : text) {
        const qsizetype k = letters.indexOf(c);
        if (k >= 0)
            b += char(0x80 + k);
        else if (c == u'(' || c == u')' || c == u'\\')
            b += QByteArray("\\") + char(c.unicode());
        else
            b += char(c.unicode() < 128 ? c.unicode() : '?');
    }
    return b + ")";
}

struct PdfText {
    double x, y, size;
    QString text;
    bool bold = false;
};
struct PdfOutline {
    QString title;
    int page; // 0 for the first
    QList<PdfOutline> children;
};
struct PdfSpec {
    QList<QList<PdfText>> pages;
    QList<PdfOutline> outline;
    QString title, author;
    QByteArray extraTrailer; // e.g. an /Encrypt entry
};

// A PDF file of `objects` (numbered from 1, the first the catalog) with its cross-reference
// table; `trailer` is added to the trailer's dictionary, `binaryMark` to the header.
inline QByteArray pdfFile(const QList<QByteArray>& objects, const QByteArray& trailer = {},
                          const QByteArray& binaryMark = {}) {
    QByteArray pdf = "%PDF-1.4\n" + binaryMark;
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype o : offsets)
        pdf += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
    return pdf + "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R " +
           trailer + " >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
}

// A PDF of A4-sized pages, their text drawn in Helvetica, with an outline when one is given.
inline QByteArray makePdf(const PdfSpec& spec) {
    QList<QByteArray> objects; // object n is objects[n - 1]
    const auto add = [&](const QByteArray& body) {
        objects.append(body);
        return int(objects.size());
    };
    const auto ref = [](int n) { return QByteArray::number(n) + " 0 R"; };
    add(""); // 1: catalog, written last
    add(""); // 2: pages, written last
    const QByteArray encoding = "<< /Type /Encoding /BaseEncoding /WinAnsiEncoding /Differences "
                                "[128 /Ccircumflex /Gcircumflex /Hcircumflex /Jcircumflex "
                                "/Scircumflex /Ubreve /ccircumflex /gcircumflex /hcircumflex "
                                "/jcircumflex /scircumflex /ubreve] >>";
    const int enc = add(encoding);
    const int f1 =
        add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding " + ref(enc) + " >>");
    const int f2 = add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding " +
                       ref(enc) + " >>");
    QList<int> pageObjects;
    for (const QList<PdfText>& page : spec.pages) {
        QByteArray stream;
        for (const PdfText& t : page)
            stream += "BT /" + QByteArray(t.bold ? "F2 " : "F1 ") + QByteArray::number(t.size) +
                      " Tf " + QByteArray::number(t.x) + " " + QByteArray::number(t.y) + " Td " +
                      pdfDrawn(t.text) + " Tj ET\n";
        if (page.isEmpty()) stream = "0 0 1 rg 100 100 300 300 re f\n"; // a picture, no text
        const int content = add("<< /Length " + QByteArray::number(stream.size()) +
                                " >>\nstream\n" + stream + "endstream");
        pageObjects.append(add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] "
                               "/Resources << /Font << /F1 " +
                               ref(f1) + " /F2 " + ref(f2) + " >> >> /Contents " + ref(content) +
                               " >>"));
    }
    QByteArray kids;
    for (int p : pageObjects)
        kids += ref(p) + " ";
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " +
                 QByteArray::number(pageObjects.size()) + " >>";
    QByteArray catalog = "<< /Type /Catalog /Pages 2 0 R";
    if (!spec.outline.isEmpty()) {
        const int root = add("");
        // Writes a list of items under `parent`; returns their first and last objects.
        std::function<std::pair<int, int>(const QList<PdfOutline>&, int)> items =
            [&](const QList<PdfOutline>& list, int parent) {
                QList<int> ids;
                for (qsizetype i = 0; i < list.size(); ++i)
                    ids.append(add(""));
                for (qsizetype i = 0; i < list.size(); ++i) {
                    const PdfOutline& o = list[i];
                    QByteArray body = "<< /Title " + pdfString(o.title) + " /Parent " +
                                      ref(parent) + " /Dest [" + ref(pageObjects[o.page]) +
                                      " /XYZ 0 842 0]";
                    if (i > 0) body += " /Prev " + ref(ids[i - 1]);
                    if (i + 1 < ids.size()) body += " /Next " + ref(ids[i + 1]);
                    if (!o.children.isEmpty()) {
                        const auto [first, last] = items(o.children, ids[i]);
                        body += " /First " + ref(first) + " /Last " + ref(last) + " /Count " +
                                QByteArray::number(o.children.size());
                    }
                    objects[ids[i] - 1] = body + " >>";
                }
                return std::pair<int, int>(ids.first(), ids.last());
            };
        const auto [first, last] = items(spec.outline, root);
        objects[root - 1] = "<< /Type /Outlines /First " + ref(first) + " /Last " + ref(last) +
                            " /Count " + QByteArray::number(spec.outline.size()) + " >>";
        catalog += " /Outlines " + ref(root) + " /PageMode /UseOutlines";
    }
    objects[0] = catalog + " >>";
    const int info =
        add("<< /Title " + pdfString(spec.title) + " /Author " + pdfString(spec.author) + " >>");

    return pdfFile(objects, "/Info " + ref(info) + " " + spec.extraTrailer, "%\xE2\xE3\xCF\xD3\n");
}
