// Markdown through cmark, the CommonMark reference parser: it decodes entities and escapes
// itself and hands over a tree whose iterator gives the blocks' starts and ends in order, which
// is all the lines need. (md4c streams as well, but leaves entities for the caller to decode.)
#include "sources/documents/DocumentBuilder.h"
#include "sources/documents/DocumentParts.h"

#include <QCoreApplication>
#include <cmark.h>
#include <memory>

namespace {
struct NodeFree {
    void operator()(cmark_node* node) const { cmark_node_free(node); }
};
struct IterFree {
    void operator()(cmark_iter* iter) const { cmark_iter_free(iter); }
};

QString literal(cmark_node* node) {
    return QString::fromUtf8(cmark_node_get_literal(node));
}
} // namespace

std::optional<DocumentText> readMarkdown(const QByteArray& bytes, const QString& name,
                                         QString* error, DocumentWatcher* watcher) {
    const QByteArray utf8 = asUtf8(bytes);
    const std::unique_ptr<cmark_node, NodeFree> root(
        cmark_parse_document(utf8.constData(), std::size_t(utf8.size()), CMARK_OPT_DEFAULT));
    if (!root)
        return documentFailed(
            error, name, QCoreApplication::translate("Documents", "cannot be read as Markdown"));
    const std::unique_ptr<cmark_iter, IterFree> iter(cmark_iter_new(root.get()));
    DocumentBuilder out(watcher);
    out.reserve(utf8.size());
    QString title;
    for (cmark_event_type event; (event = cmark_iter_next(iter.get())) != CMARK_EVENT_DONE;) {
        cmark_node* node = cmark_iter_get_node(iter.get());
        const bool entering = event == CMARK_EVENT_ENTER;
        switch (cmark_node_get_type(node)) {
        case CMARK_NODE_HEADING:
            if (entering) {
                out.endLine();
            } else {
                const int level = cmark_node_get_heading_level(node);
                if (level == 1 && title.isEmpty()) title = out.line();
                out.endLine(level <= documentHeadingChapterLevels ? level : 0);
            }
            break;
        case CMARK_NODE_CODE_BLOCK:
            // Each line of the code a line.
            out.endLine();
            for (const QString& line : literal(node).split(u'\n')) {
                out.append(line);
                out.breakLine();
            }
            out.endLine();
            break;
        case CMARK_NODE_TEXT:
        case CMARK_NODE_CODE:
            out.append(literal(node));
            break;
        case CMARK_NODE_SOFTBREAK:
            out.append(u" ");
            break;
        case CMARK_NODE_LINEBREAK:
            out.breakLine();
            break;
        case CMARK_NODE_IMAGE:
            // Its description is not read, as an HTML page's alt text is not.
            if (entering) cmark_iter_reset(iter.get(), node, CMARK_EVENT_EXIT);
            break;
        case CMARK_NODE_HTML_BLOCK:
        case CMARK_NODE_HTML_INLINE:
            break; // markup written into the text: nothing to read
        case CMARK_NODE_PARAGRAPH:
        case CMARK_NODE_BLOCK_QUOTE:
        case CMARK_NODE_LIST:
        case CMARK_NODE_ITEM:
        case CMARK_NODE_THEMATIC_BREAK:
            out.endLine();
            break;
        default:
            break;
        }
        if (out.stopped()) return documentFailed(error, name, out.whyStopped());
    }
    DocumentText doc = out.finish();
    doc.title = title;
    return doc;
}
