#include "sources/documents/DocumentText.h"

#include "sources/ChunkReader.h"
#include "sources/documents/DocumentBuilder.h"
#include "sources/documents/DocumentParts.h"
#include "sources/documents/ZipArchive.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace {
struct Extension {
    const char* suffix;
    DocumentFormat format;
};
// Longest first, so that ".fb2.zip" is not taken for another zip.
constexpr Extension extensions[] = {
    {".fb2.zip", DocumentFormat::Fb2Zip}, {".markdown", DocumentFormat::Markdown},
    {".xhtml", DocumentFormat::Html},     {".epub", DocumentFormat::Epub},
    {".docx", DocumentFormat::Docx},      {".html", DocumentFormat::Html},
    {".odt", DocumentFormat::Odt},        {".fb2", DocumentFormat::Fb2},
    {".htm", DocumentFormat::Html},       {".pdf", DocumentFormat::Pdf},
    {".md", DocumentFormat::Markdown},
};

bool isZipFormat(DocumentFormat f) {
    return f == DocumentFormat::Epub || f == DocumentFormat::Odt || f == DocumentFormat::Docx ||
           f == DocumentFormat::Fb2Zip;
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
    switch (f) {
    case DocumentFormat::Epub:
        return QStringLiteral("an EPUB book");
    case DocumentFormat::Odt:
        return QStringLiteral("an OpenDocument text");
    case DocumentFormat::Docx:
        return QStringLiteral("a Word document");
    case DocumentFormat::Fb2Zip:
        return QStringLiteral("a zipped FB2 book");
    default:
        return QStringLiteral("a PDF document");
    }
}
} // namespace

DocumentFormat documentFormatOfName(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    for (const Extension& e : extensions)
        if (name.endsWith(QLatin1StringView(e.suffix), Qt::CaseInsensitive) &&
            name.size() > qsizetype(qstrlen(e.suffix)))
            return e.format;
    return DocumentFormat::None;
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
    const DocumentFormat format = documentFormatOfName(path);
    if (format == DocumentFormat::None) return voiceCodeFromName(path);
    for (const Extension& e : extensions)
        if (e.format == format && path.endsWith(QLatin1StringView(e.suffix), Qt::CaseInsensitive))
            return voiceCodeFromName(path.chopped(qsizetype(qstrlen(e.suffix))) +
                                     QStringLiteral(".txt"));
    return QString();
}

QString documentFilterPatterns() {
    return QStringLiteral(
        "*.epub *.odt *.docx *.fb2 *.fb2.zip *.html *.htm *.xhtml *.md *.markdown *.pdf");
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
std::optional<DocumentText> readDocumentKnown(const QByteArray& bytes, const QString& name,
                                              QString* error, DocumentWatcher* watcher) {
    const DocumentFormat byName = documentFormatOfName(name);
    DocumentFormat format = byName;
    if (bytes.first(std::min<qsizetype>(bytes.size(), 1024)).contains("%PDF-")) {
        format = DocumentFormat::Pdf;
    } else if (bytes.startsWith("PK\x03\x04")) {
        // A zip archive is read as the format its name says, so that what is wrong with it is
        // told in those terms; else as its entries show.
        if (!isZipFormat(byName)) format = zipFormatOf(bytes);
        if (format == DocumentFormat::None)
            return documentFailed(error, name,
                                  QStringLiteral("is a zip archive that holds no document VELKO "
                                                 "reads (EPUB, ODT, DOCX or FB2)"));
    } else if (isZipFormat(byName) || byName == DocumentFormat::Pdf) {
        return documentFailed(
            error, name,
            QStringLiteral("is not %1: its content is of another kind").arg(formatName(byName)));
    } else if (byName == DocumentFormat::None) {
        format = textFormatOf(bytes);
    }
    switch (format) {
    case DocumentFormat::Epub:
        return readEpub(bytes, name, error, watcher);
    case DocumentFormat::Odt:
        return readOdt(bytes, name, error, watcher);
    case DocumentFormat::Docx:
        return readDocx(bytes, name, error, watcher);
    case DocumentFormat::Fb2:
        return readFb2(bytes, name, error, watcher);
    case DocumentFormat::Fb2Zip:
        return readFb2Zip(bytes, name, error, watcher);
    case DocumentFormat::Html:
        return readHtml(bytes, name, error, watcher);
    case DocumentFormat::Markdown:
        return readMarkdown(bytes, name, error, watcher);
    case DocumentFormat::Pdf:
        return readPdf(bytes, name, error, watcher);
    case DocumentFormat::None:
        break;
    }
    return documentFailed(error, name, QStringLiteral("is not a document format VELKO reads"));
}
} // namespace

std::optional<DocumentText> readDocument(const QString& path, QString* error,
                                         DocumentWatcher* watcher) {
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        return documentFailed(error, path, QStringLiteral("is not a regular file"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return documentFailed(error, path,
                              QStringLiteral("cannot be opened: %1").arg(file.errorString()));
    if (file.size() > documentMaxBytes)
        return documentFailed(error, path,
                              QStringLiteral("is larger than %1 MiB, the most VELKO reads as a "
                                             "document")
                                  .arg(documentMaxBytes >> 20));
    // As much as the file holds, and a byte more to see one that has grown past the limit:
    // read(n) takes n bytes of memory whatever the file's size.
    const QByteArray bytes = file.read(std::min(file.size(), documentMaxBytes) + 1);
    if (bytes.size() > documentMaxBytes || (bytes.isEmpty() && file.error() != QFile::NoError))
        return documentFailed(error, path,
                              QStringLiteral("cannot be read: %1").arg(file.errorString()));
    return readDocumentBytes(bytes, path, error, watcher);
}

// The readers without a watcher.
#define VELKO_UNWATCHED(read)                                                                      \
    std::optional<DocumentText> read(const QByteArray& bytes, const QString& name,                 \
                                     QString* error) {                                             \
        return read(bytes, name, error, nullptr);                                                  \
    }
VELKO_UNWATCHED(readEpub)
VELKO_UNWATCHED(readOdt)
VELKO_UNWATCHED(readDocx)
VELKO_UNWATCHED(readFb2)
VELKO_UNWATCHED(readFb2Zip)
VELKO_UNWATCHED(readHtml)
VELKO_UNWATCHED(readMarkdown)
VELKO_UNWATCHED(readPdf)
#undef VELKO_UNWATCHED
