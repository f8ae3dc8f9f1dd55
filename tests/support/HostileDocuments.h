#pragma once
// Hostile documents made in memory for the tests and the benchmark: small files that would take
// a reader gigabytes or hours if it were not bounded.
#include "DocumentMaker.h"

#include <QByteArray>
#include <QList>
#include <QString>

// An EPUB of one chapter whose package document declares an entity of `entityChars` letters and
// writes it `times` times in the book's title (`inTitle`), or in the chapter's one paragraph.
inline QByteArray entityEpub(int times, int entityChars, bool inTitle) {
    const QByteArray dtd =
        "<!DOCTYPE package [<!ENTITY e \"" + QByteArray(entityChars, 'a') + "\">]>";
    QByteArray refs;
    refs.reserve(3 * qsizetype(times));
    for (int i = 0; i < times; ++i)
        refs += "&e;";
    const QByteArray title = inTitle ? refs : "Titolo";
    const QByteArray paragraph = inTitle ? "Saluton." : refs;
    return makeZip({
        {QStringLiteral("mimetype"), "application/epub+zip", true},
        {QStringLiteral("META-INF/container.xml"),
         "<?xml version=\"1.0\"?><container version=\"1.0\" xmlns=\"urn:oasis:names:tc:"
         "opendocument:xmlns:container\"><rootfiles><rootfile full-path=\"content.opf\" "
         "media-type=\"application/oebps-package+xml\"/></rootfiles></container>"},
        {QStringLiteral("content.opf"),
         "<?xml version=\"1.0\"?>" + dtd +
             "<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\"><metadata "
             "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>" +
             title +
             "</dc:title></metadata><manifest><item id=\"c\" href=\"c.xhtml\" "
             "media-type=\"application/xhtml+xml\"/></manifest><spine><itemref idref=\"c\"/>"
             "</spine></package>"},
        {QStringLiteral("c.xhtml"),
         "<?xml version=\"1.0\"?><!DOCTYPE html [<!ENTITY e \"" + QByteArray(entityChars, 'a') +
             "\">]><html xmlns=\"http://www.w3.org/1999/xhtml\"><body><p>" + paragraph +
             "</p></body></html>"},
    });
}

// An EPUB whose spine lists its one chapter `times` times.
inline QByteArray longSpineEpub(int times) {
    QByteArray spine;
    spine.reserve(24 * qsizetype(times));
    for (int i = 0; i < times; ++i)
        spine += "<itemref idref=\"c\"/>";
    return makeZip({
        {QStringLiteral("mimetype"), "application/epub+zip", true},
        {QStringLiteral("META-INF/container.xml"),
         "<?xml version=\"1.0\"?><container version=\"1.0\" xmlns=\"urn:oasis:names:tc:"
         "opendocument:xmlns:container\"><rootfiles><rootfile full-path=\"content.opf\" "
         "media-type=\"application/oebps-package+xml\"/></rootfiles></container>"},
        {QStringLiteral("content.opf"),
         "<?xml version=\"1.0\"?><package xmlns=\"http://www.idpf.org/2007/opf\" "
         "version=\"3.0\"><metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>"
         "Titolo</dc:title></metadata><manifest><item id=\"c\" href=\"c.xhtml\" "
         "media-type=\"application/xhtml+xml\"/></manifest><spine>" +
             spine + "</spine></package>"},
        {QStringLiteral("c.xhtml"), "<?xml version=\"1.0\"?><html "
                                    "xmlns=\"http://www.w3.org/1999/xhtml\"><body><p>Saluton."
                                    "</p></body></html>"},
    });
}

// An HTML page of `levels` tables each in a cell of the one before, the innermost holding a
// word; no table is closed.
inline QByteArray nestedTablesHtml(int levels) {
    QByteArray html = "<!DOCTYPE html><html><body>";
    html.reserve(html.size() + 15 * qsizetype(levels) + 64);
    for (int i = 0; i < levels; ++i)
        html += "<table><tr><td>";
    return html + "Saluton</body></html>";
}

// A Word document of `fields` page-number fields each inside the one before, a word shown in
// each, then a paragraph after all of them have ended.
inline QByteArray nestedFieldsDocx(int fields) {
    const QByteArray w = "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText> PAGE "
                         "</w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>"
                         "<w:r><w:t>x</w:t></w:r>";
    const QByteArray end = "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
    QByteArray body;
    body.reserve((w.size() + end.size()) * qsizetype(fields) + 256);
    body += "<w:p>";
    for (int i = 0; i < fields; ++i)
        body += w;
    for (int i = 0; i < fields; ++i)
        body += end;
    body += "</w:p><w:p><w:r><w:t>Fino.</w:t></w:r></w:p>";
    return makeZip({{QStringLiteral("word/document.xml"),
                     "<?xml version=\"1.0\"?><w:document xmlns:w=\"http://schemas."
                     "openxmlformats.org/wordprocessingml/2006/main\"><w:body>" +
                         body + "</w:body></w:document>"}});
}

// A PDF of one page whose outline is a chain `depth` items deep, each the only child of the one
// before, titled "Parto 1", "Parto 2"..., all leading to the page.
inline QByteArray outlineChainPdf(int depth) {
    QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R /Outlines 5 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 6 0 R "
        ">> >> /Contents 4 0 R >>",
    };
    const QByteArray stream = "BT /F1 12 Tf 72 720 Td (Saluton) Tj ET\n";
    objects.append("<< /Length " + QByteArray::number(stream.size()) + " >>\nstream\n" + stream +
                   "endstream");
    objects.append("<< /Type /Outlines /First 7 0 R /Last 7 0 R /Count " +
                   QByteArray::number(depth) + " >>");
    objects.append("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    for (int i = 0; i < depth; ++i) {
        const int self = 7 + i;
        QByteArray item = "<< /Title (Parto " + QByteArray::number(i + 1) + ") /Parent " +
                          QByteArray::number(i == 0 ? 5 : self - 1) +
                          " 0 R /Dest [3 0 R /XYZ 0 842 0]";
        if (i + 1 < depth)
            item += " /First " + QByteArray::number(self + 1) + " 0 R /Last " +
                    QByteArray::number(self + 1) + " 0 R /Count 1";
        objects.append(item + " >>");
    }
    return pdfFile(objects);
}
