// HTML through gumbo, an HTML5 parser: the body's text in document order; the head gives only
// the title and author, the html element the language.
#include "sources/documents/DocumentBuilder.h"
#include "sources/documents/DocumentParts.h"
#include "sources/documents/HtmlTextWriter.h"

#include <QCoreApplication>
#include <QHash>
#include <QMutex>
#include <QStringDecoder>
#include <gumbo.h>
#include <memory>
#include <vector>

namespace {
struct OutputFree {
    void operator()(GumboOutput* output) const {
        gumbo_destroy_output(&kGumboDefaultOptions, output);
    }
};
using Parsed = std::unique_ptr<GumboOutput, OutputFree>;

Parsed parse(const QByteArray& utf8) {
    // gumbo keeps every parse error with a copy of the elements open at that point: deeply
    // nested broken markup (tables in tables) would take gigabytes for errors nobody reads.
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0;
    return Parsed(gumbo_parse_with_options(&options, utf8.constData(), std::size_t(utf8.size())));
}

QString attribute(const GumboElement& e, const char* name) {
    const GumboAttribute* a = gumbo_get_attribute(&e.attributes, name);
    return a ? QString::fromUtf8(a->value) : QString();
}

QString tagName(const GumboElement& e) {
    return e.tag == GUMBO_TAG_UNKNOWN ? QString()
                                      : QString::fromUtf8(gumbo_normalized_tagname(e.tag));
}

// The element children of `node` with this tag.
std::vector<const GumboNode*> childrenTagged(const GumboNode* node, GumboTag tag) {
    std::vector<const GumboNode*> found;
    if (node->type != GUMBO_NODE_ELEMENT) return found;
    const GumboVector& c = node->v.element.children;
    for (unsigned i = 0; i < c.length; ++i) {
        const auto* child = static_cast<const GumboNode*>(c.data[i]);
        if (child->type == GUMBO_NODE_ELEMENT && child->v.element.tag == tag)
            found.push_back(child);
    }
    return found;
}

// The text of a node's children, as one string.
QString childText(const GumboNode* node) {
    QString text;
    const GumboVector& c = node->v.element.children;
    for (unsigned i = 0; i < c.length; ++i) {
        const auto* child = static_cast<const GumboNode*>(c.data[i]);
        if (child->type == GUMBO_NODE_TEXT || child->type == GUMBO_NODE_WHITESPACE)
            text += QString::fromUtf8(child->v.text.text);
    }
    return text;
}

// Walks `node` through the writer, without recursion: a document may nest without end.
void walk(const GumboNode* node, HtmlTextWriter& writer, const DocumentBuilder& out) {
    struct Open {
        const GumboNode* node;
        unsigned next; // the child to visit next
    };
    std::vector<Open> stack;
    const auto enter = [&](const GumboNode* n) {
        switch (n->type) {
        case GUMBO_NODE_ELEMENT: {
            const GumboElement& e = n->v.element;
            const HtmlAttributes a{attribute(e, "id"), attribute(e, "epub:type"),
                                   attribute(e, "role"),
                                   attribute(e, "aria-hidden").trimmed().toLower() == u"true"};
            if (writer.start(tagName(e), a)) stack.push_back({n, 0});
            break;
        }
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_CDATA:
        case GUMBO_NODE_WHITESPACE:
            writer.text(QString::fromUtf8(n->v.text.text));
            break;
        default: // comments; templates are never read
            break;
        }
    };
    enter(node);
    while (!stack.empty() && !out.stopped()) {
        Open& top = stack.back();
        const GumboVector& c = top.node->v.element.children;
        if (top.next < c.length) {
            enter(static_cast<const GumboNode*>(c.data[top.next++]));
            continue;
        }
        writer.end(tagName(top.node->v.element));
        stack.pop_back();
    }
}
} // namespace

bool readHtmlBody(const QByteArray& utf8, HtmlTextWriter& writer, const DocumentBuilder& out) {
    const Parsed doc = parse(utf8);
    if (!doc || !doc->root || doc->root->type != GUMBO_NODE_ELEMENT) return false;
    for (const GumboNode* body : childrenTagged(doc->root, GUMBO_TAG_BODY))
        walk(body, writer, out);
    return true;
}

QString htmlEntityText(QStringView name) {
    static QMutex lock;
    static QHash<QString, QString> known;
    if (name.isEmpty() || name.size() > 40) return QString();
    for (const QChar c : name)
        if (!(c.isDigit() || (c.unicode() < 128 && c.isLetter()))) return QString();
    const QMutexLocker locker(&lock);
    const auto found = known.constFind(name.toString());
    if (found != known.cend()) return *found;
    // gumbo reads the reference as a document of its own; a name HTML has gives one or two
    // characters, anything else stays as it was written.
    const Parsed doc = parse("&" + name.toLatin1() + ";");
    QString text;
    for (const GumboNode* body : childrenTagged(doc->root, GUMBO_TAG_BODY))
        text = childText(body);
    if (text.toUcs4().size() > 2) text.clear();
    known.insert(name.toString(), text);
    return text;
}

std::optional<DocumentText> readHtml(const QByteArray& bytes, const QString& name, QString* error,
                                     DocumentWatcher* watcher) {
    // gumbo reads UTF-8 only: the encoding the page declares (a byte-order mark, a meta
    // charset) is read by Qt, UTF-8 when it declares none.
    QByteArray utf8 = bytes;
    QStringDecoder decoder = QStringDecoder::decoderForHtml(bytes);
    if (decoder.isValid() && QByteArrayView(decoder.name()) != "UTF-8")
        utf8 = QString(decoder.decode(bytes)).toUtf8();
    else
        utf8 = asUtf8(bytes);
    const Parsed doc = parse(utf8);
    if (!doc || !doc->root || doc->root->type != GUMBO_NODE_ELEMENT)
        return documentFailed(error, name,
                              QCoreApplication::translate("Documents", "is not an HTML document"));
    const GumboElement& html = doc->root->v.element;
    QString language = attribute(html, "lang");
    if (language.isEmpty()) language = attribute(html, "xml:lang");
    if (watcher) watcher->languageKnown(language);
    DocumentBuilder out(watcher);
    out.reserve(utf8.size());
    HtmlTextWriter writer(out, true);
    for (const GumboNode* body : childrenTagged(doc->root, GUMBO_TAG_BODY))
        walk(body, writer, out);
    if (out.stopped()) return documentFailed(error, name, out.whyStopped());
    DocumentText text = out.finish();
    text.language = language;
    for (const GumboNode* head : childrenTagged(doc->root, GUMBO_TAG_HEAD)) {
        for (const GumboNode* title : childrenTagged(head, GUMBO_TAG_TITLE))
            if (text.title.isEmpty()) text.title = DocumentBuilder::folded(childText(title));
        for (const GumboNode* meta : childrenTagged(head, GUMBO_TAG_META))
            if (attribute(meta->v.element, "name").toLower() == u"author" && text.author.isEmpty())
                text.author = DocumentBuilder::folded(attribute(meta->v.element, "content"));
    }
    return text;
}
