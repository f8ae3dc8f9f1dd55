#pragma once
// Documents read as text: EPUB, ODT, DOCX, FB2, HTML, Markdown and PDF become the same stream a
// text file gives File, with their chapters and what they say about themselves.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// What one entry of a zip archive (EPUB, ODT, DOCX, zipped FB2) may unpack to, whatever size it
// declares; the reading stops there.
inline constexpr qint64 documentEntryMaxBytes = qint64(64) << 20;
// What a whole document may hold: the file itself, all it unpacks to together, and its text.
inline constexpr qint64 documentMaxBytes = qint64(256) << 20;
// How many entries a zip archive may list.
inline constexpr qint64 documentMaxEntries = 10000;
// The most characters a title, an author or a chapter's title keeps: they go into tags, file
// names and lists, where a longer one says nothing more.
inline constexpr qsizetype documentNameMaxChars = 500;
// Headings of levels 1 to this are chapters where the chapters come from headings.
inline constexpr int documentHeadingChapterLevels = 3;

struct DocumentChapter {
    QString title;     // as the book writes it (UTF-16, "ĉ" not "cx"), whitespace folded
    qint64 offset = 0; // byte offset in DocumentText::text where the chapter's first line starts
    int level = 1;     // 1 for the top level of the book's contents, 2 below it...
};

struct DocumentText {
    // UTF-8, one paragraph, heading, list item or table row a line, each line ending CR LF and
    // followed by an empty line when another comes (so that each ends its unit); whitespace
    // inside a line folded to single spaces, no other empty line. Empty only when the document
    // holds no text.
    QByteArray text;
    // In reading order: offsets never decrease (two titles may lead to the same line, a part
    // and its first chapter), and each is the start of a line of `text`.
    QList<DocumentChapter> chapters;
    QString title;
    QString author;
    QString language; // as the document writes it ("eo", "en-US"), empty when it says none
    // What was passed over to read the rest (a part of the book that cannot be read), each a
    // sentence to tell the user once; empty for a document read whole.
    QStringList notices;
};

// The chapter a byte offset of the text lies in: the last whose offset is not after it; -1
// before the first chapter or when there is none.
qsizetype chapterAt(const QList<DocumentChapter>& chapters, qint64 offset);
// The chapters as a list to choose from: each title indented two spaces a level below the top.
QStringList chapterList(const QList<DocumentChapter>& chapters);
// The voice codes to try, in order, for a document's language: the whole tag in lower case, then
// its language alone ("en-US" gives "en-us" and "en"; "pt_BR" is read as "pt-BR"). Empty for
// no language.
QStringList documentVoiceCodes(const QString& language);

// Follows a document's text while its reader writes it, on the reader's thread.
class DocumentWatcher {
public:
    virtual ~DocumentWatcher() = default;
    // Lines have been added: `text` is the whole text so far. It only grows at its end, and the
    // finished document's text begins with it.
    virtual void grown(QByteArrayView text) = 0;
    // The language the document names, told as soon as its reader knows it: before the text
    // where the format gives it first (EPUB, FB2, HTML). The finished document's is the one that
    // holds.
    virtual void languageKnown(const QString& language) { Q_UNUSED(language); }
    // Whether the reading is to stop: the reader then fails soon after.
    virtual bool cancelled() const { return false; }
};

enum class DocumentFormat { None, Epub, Odt, Docx, Fb2, Fb2Zip, Html, Markdown, Pdf };

// The format a file's name asks for, by its extension (case ignored); None for any other name.
DocumentFormat documentFormatOfName(const QString& path);
// Whether the file's name is one of a document format VELKO reads (the File dialog's second
// filter, velko-export): .epub .odt .docx .fb2 .fb2.zip .html .htm .xhtml .md .markdown .pdf.
bool isDocumentPath(const QString& path);
// The voice code a name asks for, read as voiceCodeFromName reads a text file's: a document's
// extension, however long, is dropped as ".txt" would be ("libro_eo.epub" gives "eo").
QString voiceCodeFromAnyName(const QString& path);
// The File dialog's filter for documents: its name with the patterns, and the patterns alone.
QString documentFilterName();
QString documentFilterPatterns();

// Reads the document at `path`. The format comes from the content where it tells (a PDF, a zip
// archive) and from the extension otherwise; a zip archive takes the format its name says, or
// else the one its entries show. On failure returns nothing and sets `error` to one sentence
// that names `path` and says what is wrong. A `watcher` is told of the text as it grows.
std::optional<DocumentText> readDocument(const QString& path, QString* error,
                                         DocumentWatcher* watcher = nullptr);
// The same over the file's bytes; `name` is the file's name as the messages give it.
std::optional<DocumentText> readDocumentBytes(const QByteArray& bytes, const QString& name,
                                              QString* error, DocumentWatcher* watcher = nullptr);

// One format each, over the file's bytes; `name` names the file in the error, and `watcher`
// (if any) is told of the text as it grows. readDocumentBytes chooses among them.
std::optional<DocumentText> readEpub(const QByteArray& bytes, const QString& name, QString* error,
                                     DocumentWatcher* watcher = nullptr);
std::optional<DocumentText> readOdt(const QByteArray& bytes, const QString& name, QString* error,
                                    DocumentWatcher* watcher = nullptr);
std::optional<DocumentText> readDocx(const QByteArray& bytes, const QString& name, QString* error,
                                     DocumentWatcher* watcher = nullptr);
std::optional<DocumentText> readFb2(const QByteArray& bytes, const QString& name, QString* error,
                                    DocumentWatcher* watcher = nullptr);
std::optional<DocumentText> readFb2Zip(const QByteArray& bytes, const QString& name, QString* error,
                                       DocumentWatcher* watcher = nullptr);
std::optional<DocumentText> readHtml(const QByteArray& bytes, const QString& name, QString* error,
                                     DocumentWatcher* watcher = nullptr);
std::optional<DocumentText> readMarkdown(const QByteArray& bytes, const QString& name,
                                         QString* error, DocumentWatcher* watcher = nullptr);
std::optional<DocumentText> readPdf(const QByteArray& bytes, const QString& name, QString* error,
                                    DocumentWatcher* watcher = nullptr);
