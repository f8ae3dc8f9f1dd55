/*
 * Turns the start, end and text of HTML elements into lines of a DocumentBuilder. Each tag name
 * maps to a role: skipped elements make start() return false, so the caller drops their contents
 * and sends no end(); blocks, headings and pre end the line before and after; br breaks it; inline
 * elements add nothing. The section and pre counters rise in start() and fall in end(), so they
 * stay balanced only while each accepted start gets its end.
 */
#include "sources/documents/HtmlTextWriter.h"

#include "sources/documents/DocumentBuilder.h"

namespace {
enum class Role { Inline, Block, Break, Skip, Pre, Heading };

bool among(QStringView name, std::initializer_list<const char16_t*> names) {
    for (const char16_t* n : names)
        if (name == QStringView(n)) return true;
    return false;
}

Role roleOf(QStringView name) {
    // Only the two-character names h1 to h6 are headings; "h7" falls through to inline, and "hr"
    // to block.
    if (name.size() == 2 && name[0] == u'h' && name[1] >= u'1' && name[1] <= u'6')
        return Role::Heading;
    if (among(name, {u"p",      u"div",        u"li",      u"blockquote", u"section", u"article",
                     u"header", u"footer",     u"main",    u"body",       u"html",    u"ul",
                     u"ol",     u"dl",         u"dt",      u"dd",         u"table",   u"caption",
                     u"thead",  u"tbody",      u"tfoot",   u"tr",         u"td",      u"th",
                     u"figure", u"figcaption", u"address", u"center",     u"details", u"summary",
                     u"dialog", u"fieldset",   u"legend",  u"form",       u"hgroup",  u"menu",
                     u"dir",    u"hr"}))
        return Role::Block;
    // wbr is inline, so it adds no line; only br breaks one.
    if (among(name, {u"br", u"wbr"})) return name == u"br" ? Role::Break : Role::Inline;
    if (among(name, {u"pre", u"listing", u"xmp", u"plaintext"})) return Role::Pre;
    if (among(name, {u"head",   u"title",    u"script",   u"style",  u"template", u"noscript",
                     u"nav",    u"aside",    u"svg",      u"math",   u"rt",       u"rp",
                     u"iframe", u"object",   u"embed",    u"canvas", u"audio",    u"video",
                     u"select", u"textarea", u"datalist", u"button"}))
        return Role::Skip;
    return Role::Inline;
}

// Footnotes and their markers, tables of contents and page lists, by epub:type or ARIA role:
// a listener would hear them out of place.
bool outOfPlace(const HtmlAttributes& a) {
    // epub:type may hold several space-separated words; any one listed word drops the element.
    for (const QString& word : a.epubType.split(u' ', Qt::SkipEmptyParts))
        if (among(word, {u"footnote", u"endnote", u"endnotes", u"rearnote", u"rearnotes",
                         u"noteref", u"toc", u"landmarks", u"page-list"}))
            return true;
    return among(a.role, {u"doc-footnote", u"doc-endnotes", u"doc-noteref", u"doc-toc",
                          u"doc-pagelist", u"navigation"});
}
// Elements whose header and footer are their own (a chapter's title): outside them, a header or
// footer is the page's banner or its end matter, as ARIA maps them.
bool sectioning(QStringView name) {
    return among(name, {u"article", u"section", u"main"});
}

} // namespace

bool HtmlTextWriter::start(QStringView name, const HtmlAttributes& attributes) {
    const Role role = roleOf(name);
    if (role == Role::Skip || outOfPlace(attributes) || attributes.hidden) return false;
    // Outside any article, section or main, header and footer are dropped whole, so a page banner
    // never reaches the text.
    if (sectioning_ == 0 && (name == u"header" || name == u"footer")) return false;
    if (sectioning(name)) ++sectioning_;
    // The line end comes before the id callback, so idSeen sees the line this element begins.
    if (role == Role::Break)
        out_.breakLine();
    else if (role != Role::Inline)
        out_.endLine();
    if (role == Role::Pre) ++preDepth_;
    if (!attributes.id.isEmpty() && idSeen) idSeen(attributes.id);
    return true;
}

void HtmlTextWriter::end(QStringView name) {
    // Clamped at zero so an unmatched end cannot drive the count negative.
    if (sectioning(name)) sectioning_ = std::max(0, sectioning_ - 1);
    switch (roleOf(name)) {
    case Role::Heading: {
        // For "h2" this gives 2, passed on as the chapter level only when chapters are on and 2 is
        // within documentHeadingChapterLevels; otherwise 0 makes a plain line.
        const int level = name[1].digitValue();
        out_.endLine(headingChapters_ && level <= documentHeadingChapterLevels ? level : 0);
        break;
    }
    case Role::Pre:
        preDepth_ = std::max(0, preDepth_ - 1);
        out_.endLine();
        break;
    case Role::Block:
        out_.endLine();
        break;
    default:
        break;
    }
}

void HtmlTextWriter::text(QStringView text) {
    if (preDepth_ == 0) {
        out_.append(text);
        return;
    }
    // Inside pre each newline becomes a line break: "a\nb" appends "a", breaks, then appends "b";
    // a trailing newline breaks and appends an empty slice.
    for (qsizetype from = 0;;) {
        const qsizetype nl = text.indexOf(u'\n', from);
        out_.append(text.sliced(from, (nl < 0 ? text.size() : nl) - from));
        if (nl < 0) break;
        out_.breakLine();
        from = nl + 1;
    }
}

bool HtmlTextWriter::stopped() const {
    return out_.stopped();
}
