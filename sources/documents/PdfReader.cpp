// PDF through poppler: the words of each page in poppler's reading order, its lines joined into
// paragraphs where the layout shows no break; the chapters from the outline.
#include "sources/documents/DocumentBuilder.h"
#include "sources/documents/DocumentParts.h"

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

// Marks the pages the outline's items lead to: only their paragraphs are kept, to find the
// titles in.
void markOutlinePages(const QVector<Poppler::OutlineItem>& items, std::vector<bool>& pages) {
    for (const Poppler::OutlineItem& item : items) {
        const auto destination = item.destination();
        const int page = destination ? destination->pageNumber() - 1 : -1;
        if (page >= 0 && page < int(pages.size())) pages[page] = true;
        if (item.hasChildren()) markOutlinePages(item.children(), pages);
    }
}

void addOutline(const QVector<Poppler::OutlineItem>& items, int level,
                const std::vector<PageText>& pages, DocumentBuilder& out) {
    for (const Poppler::OutlineItem& item : items) {
        const auto destination = item.destination();
        const int page = destination ? destination->pageNumber() - 1 : -1;
        if (page >= 0 && page < int(pages.size())) {
            // The paragraph that begins with the title, else the page's first.
            const PageText& p = pages[page];
            const QString title = DocumentBuilder::folded(item.name());
            qint64 at = p.start;
            for (std::size_t i = 0; i < p.lines.size() && !title.isEmpty(); ++i)
                if (p.lines[i].startsWith(title, Qt::CaseInsensitive)) {
                    at = p.lineStarts[i];
                    break;
                }
            out.addChapter(title, at, level);
        }
        if (item.hasChildren()) addOutline(item.children(), level + 1, pages, out);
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
    if (!pdf) return fail(QStringLiteral("is damaged or is not a PDF document"));
    if (pdf->isLocked()) return fail(QStringLiteral("is encrypted: it opens only with a password"));

    DocumentBuilder out(watcher);
    std::vector<PageText> pages(std::max(0, pdf->numPages()));
    const QVector<Poppler::OutlineItem> outline = pdf->outline();
    std::vector<bool> titled(pages.size());
    markOutlinePages(outline, titled);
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
    if (!anyText) return fail(QStringLiteral("has no text to read: it may be scanned images"));
    addOutline(outline, 1, pages, out);
    DocumentText doc = out.finish();
    doc.title = DocumentBuilder::folded(pdf->info(QStringLiteral("Title")));
    doc.author = DocumentBuilder::folded(pdf->info(QStringLiteral("Author")));
    return doc;
}
