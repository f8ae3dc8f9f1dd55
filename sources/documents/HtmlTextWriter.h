#pragma once
#include <QString>
#include <QStringView>
#include <functional>

class DocumentBuilder;

// What the writer needs of an element's attributes.
struct HtmlAttributes {
    QString id;
    QString epubType; // epub:type, in XHTML the attribute "type" of the OPS namespace
    QString role;
    bool hidden = false; // aria-hidden="true": not for a reader
};

// Turns the elements and text of an HTML or XHTML body, as a parser meets them, into lines:
// block elements (p, div, li, h1-h6, blockquote, table cells...) and br make lines, inline ones
// run on; what is never read (head, script, style, navigation, asides, the page's own header
// and footer, what is hidden from readers, footnote bodies and their markers, ruby
// annotations, embedded graphics and forms) is left out whole. Headings h1 to
// h<documentHeadingChapterLevels> are chapters when `headingChapters` is set. Inside pre each
// line of the source is a line.
class HtmlTextWriter {
public:
    HtmlTextWriter(DocumentBuilder& out, bool headingChapters)
        : out_(out), headingChapters_(headingChapters) {}
    // An element starts (its local name, lower case). False when it and all it holds are left
    // out: the caller skips to its end, and calls no end() for it.
    bool start(QStringView name, const HtmlAttributes& attributes);
    void end(QStringView name);
    void text(QStringView text);
    // Whether the text written has to stop (DocumentBuilder::stopped).
    bool stopped() const;
    // Called as an element with an id starts, after the line it starts (if any) has begun.
    std::function<void(const QString& id)> idSeen;

private:
    DocumentBuilder& out_;
    bool headingChapters_;
    int preDepth_ = 0;
    int sectioning_ = 0; // the articles, sections and mains we are in
};
