// FictionBook 2: XML whose <description> holds only what the book says about itself and whose
// <body> elements hold the text, in nested <section>s each with its <title>. Zipped books hold
// one .fb2 file.
#include "sources/documents/DocumentBuilder.h"
#include "sources/documents/DocumentParts.h"
#include "sources/documents/ZipArchive.h"

#include <QCoreApplication>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

namespace {
// Lines of the text: paragraphs, verse lines, and the rest of what a section holds.
bool isLine(QStringView name) {
    for (const char16_t* n :
         {u"p", u"v", u"subtitle", u"text-author", u"td", u"th", u"date", u"empty-line", u"title",
          u"epigraph", u"cite", u"poem", u"stanza", u"section", u"body", u"annotation", u"tr"})
        if (name == QStringView(n)) return true;
    return false;
}

// The book's title, author and language, from <title-info>.
void readDescription(QXmlStreamReader& xml, DocumentText& doc) {
    bool inTitleInfo = false;
    QStringList author;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        const QStringView name = xml.name();
        if (token == QXmlStreamReader::EndElement) {
            if (name == u"description") break;
            if (name == u"title-info") inTitleInfo = false;
            if (name == u"author" && doc.author.isEmpty()) doc.author = author.join(u' ');
            continue;
        }
        if (token != QXmlStreamReader::StartElement) continue;
        if (name == u"title-info") {
            inTitleInfo = true;
        } else if (!inTitleInfo) {
            continue;
        } else if (name == u"book-title") {
            doc.title = DocumentBuilder::folded(xml.readElementText());
        } else if (name == u"lang") {
            doc.language = DocumentBuilder::folded(xml.readElementText());
        } else if (name == u"author") {
            author.clear();
        } else if (name == u"first-name" || name == u"middle-name" || name == u"last-name" ||
                   name == u"nickname") {
            const QString part = DocumentBuilder::folded(xml.readElementText());
            if (!part.isEmpty() && (name != u"nickname" || author.isEmpty())) author.append(part);
        }
    }
}
} // namespace

std::optional<DocumentText> readFb2(const QByteArray& bytes, const QString& name, QString* error,
                                    DocumentWatcher* watcher) {
    // The parser expands the entities the book declares a whole run of text at once.
    if (xmlExpandedBound(bytes) > documentMaxBytes)
        return documentFailed(error, name, documentTooLong());
    QXmlStreamReader xml(bytes);
    // A book that uses an entity it does not declare ("&nbsp;", "&mdash;") is still read.
    UndeclaredEntities entities;
    xml.setEntityResolver(&entities);
    DocumentText meta;
    DocumentBuilder out(watcher);
    out.reserve(bytes.size());
    int depth = 0;       // of the section we are in
    qint64 titleAt = -1; // the start of the section title being read, -1 outside one
    QString title;       // its lines so far
    bool root = true;
    bool sectionStart = false; // nothing has come yet in the section just begun
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        const QStringView el = xml.name();
        if (token == QXmlStreamReader::StartElement) {
            if (root && el != u"FictionBook")
                return documentFailed(error, name,
                                      QCoreApplication::translate(
                                          "Documents", "is not an FB2 book: it begins with <%1>")
                                          .arg(el.toString()));
            root = false;
            // Only a section's own title, its first element, names a chapter (not a poem's).
            const bool sectionTitle = sectionStart && el == u"title";
            sectionStart = el == u"section";
            const auto a = xml.attributes();
            if (el == u"description") {
                readDescription(xml, meta);
                if (watcher) watcher->languageKnown(meta.language);
            } else if (el == u"binary" || el == u"image" ||
                       (el == u"body" &&
                        (a.value("name"_L1) == u"notes" || a.value("name"_L1) == u"comments")) ||
                       (el == u"a" && a.value("type"_L1) == u"note")) {
                xml.skipCurrentElement(); // pictures, footnotes and their markers
            } else if (isLine(el)) {
                out.endLine();
                if (el == u"section") ++depth;
                if (sectionTitle && titleAt < 0) {
                    titleAt = out.lineStart();
                    title.clear();
                }
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (el == u"p" && titleAt >= 0 && !out.line().isEmpty()) {
                // A title of several lines is one chapter title, its lines as sentences.
                if (!title.isEmpty()) title += title.back().isPunct() ? u" " : u". ";
                title += out.line();
            }
            if (isLine(el)) out.endLine();
            if (el == u"section") depth = std::max(0, depth - 1);
            if (el == u"title" && titleAt >= 0) {
                out.addChapter(title, titleAt, depth);
                titleAt = -1;
            }
        } else if (token == QXmlStreamReader::Characters && !root) {
            out.append(xml.text());
        }
        if (out.stopped()) return documentFailed(error, name, out.whyStopped());
    }
    if (xml.hasError())
        return documentFailed(
            error, name,
            QCoreApplication::translate("Documents", "is not well-formed XML (%1)")
                .arg(xmlProblem(xml)));
    if (root)
        return documentFailed(
            error, name,
            QCoreApplication::translate("Documents", "is not an FB2 book: it is empty"));
    DocumentText doc = out.finish();
    doc.title = meta.title;
    doc.author = meta.author;
    doc.language = meta.language;
    return doc;
}

std::optional<DocumentText> readFb2Zip(const QByteArray& bytes, const QString& name, QString* error,
                                       DocumentWatcher* watcher) {
    ZipArchive zip;
    QString why;
    if (!zip.open(bytes, &why)) return documentFailed(error, name, why);
    for (const QString& entry : zip.names()) {
        if (!entry.endsWith(u".fb2", Qt::CaseInsensitive)) continue;
        const auto book = zip.read(entry, &why);
        if (!book) return documentFailed(error, name, why);
        QString inner;
        auto doc = readFb2(*book, entry, &inner, watcher);
        if (!doc)
            return documentFailed(
                error, name,
                QCoreApplication::translate("Documents", "holds a book that cannot be read: ") +
                    inner.chopped(1));
        return doc;
    }
    return documentFailed(error, name,
                          QCoreApplication::translate(
                              "Documents", "is not a zipped FB2 book: it holds no .fb2 file"));
}
