// PDF through poppler: the words of each page in poppler's reading order, its lines joined into
// paragraphs where the layout shows no break; the chapters from the outline.
#include "sources/documents/DocumentBuilder.h"
#include "sources/documents/DocumentParts.h"

#include <QCoreApplication>
#include <QRectF>
#include <mutex>
#include <poppler-qt6.h>
#include <vector>

namespace {
struct Line {
    QString text;
    QRectF box;
};

// The lines of a page: words poppler links as neighbours on one line.
std::vector<Line> pageLines(const Poppler::Page& page) {
    std::vector<Line> lines;
    Line line;
    for (const auto& word : page.textList()) {
        line.text += word->text();
        line.box = line.box.isNull() ? word->boundingBox() : line.box.united(word->boundingBox());
        if (word->nextWord()) {
            if (word->hasSpaceAfter()) line.text += u' ';
            continue;
        }
        line.text = DocumentBuilder::folded(line.text);
        if (!line.text.isEmpty()) lines.push_back(line);
        line = Line();
    }
    return lines;
}

bool isPageNumber(const QString& text) {
    if (text.isEmpty() || text.size() > 6) return false;
    for (const QChar c : text)
        if (!c.isDigit()) return false;
    return true;
}

// Whether `next` starts a paragraph of its own after `prev`, on a page whose lines reach `right`
// at most: a gap wider than a line's half, a change of size, an indented start, a line before
// it that ends well short of the others, or a step back up the page (the next column).
bool startsParagraph(const Line& prev, const Line& next, qreal right) {
    const qreal h = std::max<qreal>(prev.box.height(), 1);
    const qreal gap = next.box.top() - prev.box.bottom();
    if (gap > 0.6 * h || gap < -1.5 * h) return true;
    if (std::abs(next.box.height() - prev.box.height()) > 0.2 * h) return true;
    if (next.box.left() > prev.box.left() + 0.8 * h) return true;
    return prev.box.right() < right - 4 * h;
}

// Joins a line to the paragraph before it: a word split by a hyphen at the line's end is put
// back together.
void joinLine(QString& paragraph, const QString& line) {
    if (paragraph.size() > 1 && paragraph.back() == u'-' &&
        paragraph[paragraph.size() - 2].isLetter() && line.front().isLower()) {
        paragraph.chop(1);
        paragraph += line;
        return;
    }
    paragraph += u' ';
    paragraph += line;
}

struct PageText {
    qint64 start = 0;               // where the page's first line starts (or the next page's)
    std::vector<qint64> lineStarts; // of its paragraphs
    std::vector<QString> lines;
};

void quiet(const QString&, const QVariant&) {}

// How many levels of the outline are read: one deeper is no chapter a listener chooses from a
// list, and poppler takes longer over a level the deeper it lies (it checks the level against
// all those above it).
constexpr int outlineMaxDepth = 16;

struct OutlineEntry {
    QString title;
    int page; // 0 for the first; -1 when the item leads to no page
    int level;
};

// The outline's items in order, each after the one it lies under, to outlineMaxDepth levels;
// without recursion: an outline may nest without end.
std::vector<OutlineEntry> outlineEntries(const QVector<Poppler::OutlineItem>& top) {
    struct Level {
        QVector<Poppler::OutlineItem> items;
        qsizetype next = 0; // the item to take next
    };
    std::vector<OutlineEntry> entries;
    std::vector<Level> open{{top}};
    while (!open.empty()) {
        if (open.back().next == open.back().items.size()) {
            open.pop_back();
            continue;
        }
        const Poppler::OutlineItem item = open.back().items[open.back().next++];
        const auto destination = item.destination();
        entries.push_back(
            {item.name(), destination ? destination->pageNumber() - 1 : -1, int(open.size())});
        if (open.size() < std::size_t(outlineMaxDepth) && item.hasChildren())
            open.push_back({item.children()});
    }
    return entries;
}

void addOutline(const std::vector<OutlineEntry>& outline, const std::vector<PageText>& pages,
                DocumentBuilder& out) {
    for (const OutlineEntry& entry : outline) {
        if (entry.page < 0 || entry.page >= int(pages.size())) continue;
        // The paragraph that begins with the title, else the page's first.
        const PageText& p = pages[entry.page];
        const QString title = DocumentBuilder::folded(entry.title);
        qint64 at = p.start;
        for (std::size_t i = 0; i < p.lines.size() && !title.isEmpty(); ++i)
            if (p.lines[i].startsWith(title, Qt::CaseInsensitive)) {
                at = p.lineStarts[i];
                break;
            }
        out.addChapter(title, at, entry.level);
    }
}
} // namespace

std::optional<DocumentText> readPdf(const QByteArray& bytes, const QString& name, QString* error,
                                    DocumentWatcher* watcher) {
    const auto fail = [&](const QString& what) { return documentFailed(error, name, what); };
    // poppler's complaints about a damaged file would go to the terminal; the message says it.
    // Set once: documents may be read on several threads at a time.
    static std::once_flag quieted;
    std::call_once(quieted, [] { Poppler::setDebugErrorFunction(quiet, QVariant()); });
    const std::unique_ptr<Poppler::Document> pdf = Poppler::Document::loadFromData(bytes);
    if (!pdf)
        return fail(
            QCoreApplication::translate("Documents", "is damaged or is not a PDF document"));
    if (pdf->isLocked())
        return fail(QCoreApplication::translate("Documents",
                                                "is encrypted: it opens only with a password"));

    DocumentBuilder out(watcher);
    std::vector<PageText> pages(std::max(0, pdf->numPages()));
    const std::vector<OutlineEntry> outline = outlineEntries(pdf->outline());
    // Only the paragraphs of the pages the outline leads to are kept, to find the titles in.
    std::vector<bool> titled(pages.size());
    for (const OutlineEntry& entry : outline)
        if (entry.page >= 0 && entry.page < int(pages.size())) titled[entry.page] = true;
    bool anyText = false;
    for (int i = 0; i < int(pages.size()); ++i) {
        PageText& page = pages[i];
        page.start = out.lineStart();
        const std::unique_ptr<Poppler::Page> p = pdf->page(i);
        if (!p) continue;
        std::vector<Line> lines = pageLines(*p);
        anyText = anyText || !lines.empty();
        // A page number alone at the top or the bottom is not read.
        if (!lines.empty() && isPageNumber(lines.back().text)) lines.pop_back();
        if (!lines.empty() && isPageNumber(lines.front().text)) lines.erase(lines.begin());
        qreal right = 0;
        for (const Line& l : lines)
            right = std::max(right, l.box.right());
        QString paragraph;
        const auto flush = [&] {
            if (paragraph.isEmpty()) return;
            if (titled[i]) {
                page.lineStarts.push_back(out.lineStart());
                page.lines.push_back(paragraph);
            }
            out.append(paragraph);
            out.endLine();
            paragraph.clear();
        };
        for (std::size_t k = 0; k < lines.size(); ++k) {
            if (k > 0 && startsParagraph(lines[k - 1], lines[k], right)) flush();
            if (paragraph.isEmpty())
                paragraph = lines[k].text;
            else
                joinLine(paragraph, lines[k].text);
        }
        flush();
        if (out.stopped()) return fail(out.whyStopped());
    }
    if (!anyText)
        return fail(QCoreApplication::translate("Documents",
                                                "has no text to read: it may be scanned images"));
    addOutline(outline, pages, out);
    DocumentText doc = out.finish();
    doc.title = DocumentBuilder::folded(pdf->info(QStringLiteral("Title")));
    doc.author = DocumentBuilder::folded(pdf->info(QStringLiteral("Author")));
    return doc;
}
