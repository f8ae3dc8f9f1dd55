#include "sources/documents/DocumentText.h"

#include "sources/ChunkReader.h"
#include "sources/TextFile.h"
#include "sources/documents/DocumentBuilder.h"
#include "sources/documents/DocumentParts.h"
#include "sources/documents/ZipArchive.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace {
using DocumentReader = std::optional<DocumentText> (*)(const QByteArray&, const QString&, QString*,
                                                       DocumentWatcher*);

// The formats VELKO reads: the extensions that name each (as the File dialog lists them), its
// reader, and, for a format whose content must be of one kind (a zip archive, a PDF), what a
// message calls a document of it.
struct Format {
    DocumentFormat format;
    std::initializer_list<const char*> suffixes;
    DocumentReader read;
    const char* kind; // empty for a format of text, told by its content or its name alone
    bool zipped;
};
const Format formats[] = {
    {DocumentFormat::Epub,
     {".epub"},
     readEpub,
     QT_TRANSLATE_NOOP("Documents", "an EPUB book"),
     true},
    {DocumentFormat::Odt,
     {".odt"},
     readOdt,
     QT_TRANSLATE_NOOP("Documents", "an OpenDocument text"),
     true},
    {DocumentFormat::Docx,
     {".docx"},
     readDocx,
     QT_TRANSLATE_NOOP("Documents", "a Word document"),
     true},
    {DocumentFormat::Fb2, {".fb2"}, readFb2, "", false},
    {DocumentFormat::Fb2Zip,
     {".fb2.zip"},
     readFb2Zip,
     QT_TRANSLATE_NOOP("Documents", "a zipped FB2 book"),
     true},
    {DocumentFormat::Html, {".html", ".htm", ".xhtml"}, readHtml, "", false},
    {DocumentFormat::Markdown, {".md", ".markdown"}, readMarkdown, "", false},
    {DocumentFormat::Pdf,
     {".pdf"},
     readPdf,
     QT_TRANSLATE_NOOP("Documents", "a PDF document"),
     false},
};

const Format* formatOf(DocumentFormat f) {
    for (const Format& format : formats)
        if (format.format == f) return &format;
    return nullptr;
}

bool isZipFormat(DocumentFormat f) {
    const Format* format = formatOf(f);
    return format && format->zipped;
}

// The longest of the suffixes that end `name` (".fb2.zip" rather than another zip), with its
// format; an empty suffix and None when none does.
std::pair<QLatin1StringView, DocumentFormat> suffixOf(const QString& name) {
    std::pair<QLatin1StringView, DocumentFormat> found{QLatin1StringView(), DocumentFormat::None};
    for (const Format& format : formats)
        for (const char* suffix : format.suffixes) {
            const QLatin1StringView s(suffix);
            if (s.size() > found.first.size() && name.size() > s.size() &&
                name.endsWith(s, Qt::CaseInsensitive))
                found = {s, format.format};
        }
    return found;
}

// What a zip archive's entries show it to be; None when they show no format VELKO reads.
DocumentFormat zipFormatOf(const QByteArray& bytes) {
    ZipArchive zip;
    QString why;
    if (!zip.open(bytes, &why)) return DocumentFormat::None;
    if (zip.contains(QStringLiteral("META-INF/container.xml"))) return DocumentFormat::Epub;
    if (zip.contains(QStringLiteral("word/document.xml"))) return DocumentFormat::Docx;
    if (zip.contains(QStringLiteral("content.xml"))) return DocumentFormat::Odt;
    for (const QString& entry : zip.names())
        if (entry.endsWith(u".fb2", Qt::CaseInsensitive)) return DocumentFormat::Fb2Zip;
    return DocumentFormat::None;
}

// What text that is neither a PDF nor a zip archive shows itself to be.
DocumentFormat textFormatOf(const QByteArray& bytes) {
    const QByteArray start = bytes.first(std::min<qsizetype>(bytes.size(), 4096)).toLower();
    if (start.contains("<fictionbook")) return DocumentFormat::Fb2;
    if (start.contains("<html") || start.contains("<!doctype html")) return DocumentFormat::Html;
    return DocumentFormat::None;
}

QString formatName(DocumentFormat f) {
    const Format* format = formatOf(f);
    return QCoreApplication::translate("Documents", format ? format->kind : "");
}
} // namespace

DocumentFormat documentFormatOfName(const QString& path) {
    return suffixOf(QFileInfo(path).fileName()).second;
}

qsizetype chapterAt(const QList<DocumentChapter>& chapters, qint64 offset) {
    const auto after =
        std::upper_bound(chapters.cbegin(), chapters.cend(), offset,
                         [](qint64 at, const DocumentChapter& c) { return at < c.offset; });
    return (after - chapters.cbegin()) - 1;
}

QStringList chapterList(const QList<DocumentChapter>& chapters) {
    QStringList list;
    for (const DocumentChapter& c : chapters)
        list.append(QString(2 * std::max(c.level - 1, 0), u' ') + c.title);
    return list;
}

QStringList documentVoiceCodes(const QString& language) {
    const QString tag = language.trimmed().toLower().replace(u'_', u'-');
    if (tag.isEmpty()) return {};
    const QString primary = tag.section(u'-', 0, 0);
    return primary == tag ? QStringList{tag} : QStringList{tag, primary};
}

bool isDocumentPath(const QString& path) {
    return documentFormatOfName(path) != DocumentFormat::None;
}

QString voiceCodeFromAnyName(const QString& path) {
    if (documentFormatOfName(path) == DocumentFormat::None) return voiceCodeFromName(path);
    const QLatin1StringView suffix = suffixOf(QFileInfo(path).fileName()).first;
    return voiceCodeFromName(path.chopped(suffix.size()) + QStringLiteral(".txt"));
}

QString documentFilterPatterns() {
    QStringList patterns;
    for (const Format& format : formats)
        for (const char* suffix : format.suffixes)
            patterns.append(u'*' + QLatin1StringView(suffix));
    return patterns.join(u' ');
}

QString documentFilterName() {
    return QCoreApplication::translate("DocumentText", "documents (%1)")
        .arg(documentFilterPatterns());
}

namespace {
std::optional<DocumentText> readDocumentKnown(const QByteArray& bytes, const QString& name,
                                              QString* error, DocumentWatcher* watcher);
} // namespace

std::optional<DocumentText> readDocumentBytes(const QByteArray& bytes, const QString& name,
                                              QString* error, DocumentWatcher* watcher) {
    std::optional<DocumentText> read = readDocumentKnown(bytes, name, error, watcher);
    if (read) {
        read->title = DocumentBuilder::capped(read->title);
        read->author = DocumentBuilder::capped(read->author);
        read->language = DocumentBuilder::capped(read->language);
    }
    // The reason is one line in a message box: a parser's message may quote the document's
    // own line breaks.
    if (!read && error) {
        error->replace(u'\r', u' ');
        error->replace(u'\n', u' ');
    }
    return read;
}

namespace {
// A text file in UTF-16 as the stream File reads: the same text in UTF-8, its line ends as they
// are, so that it is cut into the chunks the UTF-8 file would be.
DocumentText plainText(const QByteArray& utf8, DocumentWatcher* watcher) {
    DocumentText document;
    document.text = utf8;
    if (watcher) watcher->grown(document.text);
    return document;
}

std::optional<DocumentText> readDocumentKnown(const QByteArray& bytes, const QString& name,
                                              QString* error, DocumentWatcher* watcher) {
    const DocumentFormat byName = documentFormatOfName(name);
    // UTF-16 text (Notepad's "Unicode"): a text file, Markdown or HTML is read as the same text
    // in UTF-8.
    if (byName == DocumentFormat::None || byName == DocumentFormat::Markdown ||
        byName == DocumentFormat::Html) {
        if (const std::optional<QByteArray> utf8 = utf16AsUtf8(bytes))
            return byName == DocumentFormat::None ? plainText(*utf8, watcher)
                                                  : readDocumentKnown(*utf8, name, error, watcher);
    }
    DocumentFormat format = byName;
    if (bytes.first(std::min<qsizetype>(bytes.size(), 1024)).contains("%PDF-")) {
        format = DocumentFormat::Pdf;
    } else if (bytes.startsWith("PK\x03\x04")) {
        // A zip archive is read as the format its name says, so that what is wrong with it is
        // told in those terms; else as its entries show.
        if (!isZipFormat(byName)) format = zipFormatOf(bytes);
        if (format == DocumentFormat::None)
            return documentFailed(error, name,
                                  QCoreApplication::translate(
                                      "Documents", "is a zip archive that holds no document VELKO "
                                                   "reads (EPUB, ODT, DOCX or FB2)"));
    } else if (isZipFormat(byName) || byName == DocumentFormat::Pdf) {
        return documentFailed(
            error, name,
            QCoreApplication::translate("Documents", "is not %1: its content is of another kind")
                .arg(formatName(byName)));
    } else if (byName == DocumentFormat::None) {
        format = textFormatOf(bytes);
    }
    if (const Format* known = formatOf(format)) return known->read(bytes, name, error, watcher);
    return documentFailed(
        error, name,
        QCoreApplication::translate("Documents", "is not a document format VELKO reads"));
}
} // namespace

std::optional<DocumentText> readDocument(const QString& path, QString* error,
                                         DocumentWatcher* watcher) {
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        return documentFailed(error, path,
                              QCoreApplication::translate("Documents", "is not a regular file"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return documentFailed(error, path,
                              QCoreApplication::translate("Documents", "cannot be opened: %1")
                                  .arg(file.errorString()));
    if (file.size() > documentMaxBytes)
        return documentFailed(error, path,
                              QCoreApplication::translate(
                                  "Documents", "is larger than %1 MiB, the most VELKO reads as a "
                                               "document")
                                  .arg(documentMaxBytes >> 20));
    // As much as the file holds, and a byte more to see one that has grown past the limit:
    // read(n) takes n bytes of memory whatever the file's size.
    const QByteArray bytes = file.read(std::min(file.size(), documentMaxBytes) + 1);
    if (bytes.size() > documentMaxBytes || (bytes.isEmpty() && file.error() != QFile::NoError))
        return documentFailed(
            error, path,
            QCoreApplication::translate("Documents", "cannot be read: %1").arg(file.errorString()));
    return readDocumentBytes(bytes, path, error, watcher);
}
