#include "platform/WidgetTextViews.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>

namespace {
// A paragraph's layout is shaped anew for every paint of it unless its layout is kept. For a
// long paragraph (a text without line breaks) that costs far more at every selection change of
// the reader than keeping the layout does in memory, so the layouts of long ones are kept.
constexpr int keptLayoutLength = 4096;
} // namespace

PlainTextView::PlainTextView(QPlainTextEdit* box) : box_(box) {
    QTextDocument* doc = box_->document();
    QObject::connect(doc, &QTextDocument::contentsChanged, box_, [this] { dirty_ = true; });
    QObject::connect(doc, &QTextDocument::contentsChange, box_, [doc](int from, int, int added) {
        for (QTextBlock b = doc->findBlock(from); b.isValid() && b.position() <= from + added;
             b = b.next())
            if (b.length() > keptLayoutLength) b.layout()->setCacheEnabled(true);
    });
}

PlainTextView::~PlainTextView() = default;

void PlainTextView::refresh() const {
    if (!dirty_) return;
    const QString raw = box_->document()->toRawText();
    breaks_.clear();
    for (qsizetype i = 0; i < raw.size(); ++i)
        if (raw[i] == QChar::ParagraphSeparator) breaks_.push_back(int(i));
    text_ = QString(raw.size() + qsizetype(breaks_.size()), Qt::Uninitialized);
    QChar* out = text_.data();
    for (QChar c : raw) {
        if (c == QChar::ParagraphSeparator) {
            *out++ = u'\r';
            *out++ = u'\n';
        } else {
            *out++ = c;
        }
    }
    dirty_ = false;
}

QString PlainTextView::text() const {
    refresh();
    return text_;
}

qsizetype PlainTextView::length() const {
    refresh();
    return text_.size();
}

void PlainTextView::setText(const QString& text) {
    box_->setPlainText(text);
}

int PlainTextView::fromWidget(int pos) const {
    refresh();
    const auto before = std::lower_bound(breaks_.begin(), breaks_.end(), pos) - breaks_.begin();
    return pos + int(before);
}

int PlainTextView::toWidget(int pos) const {
    refresh();
    // The break with widget position b has its CR at b + j in this view (j breaks before it).
    std::size_t lo = 0, hi = breaks_.size();
    while (lo < hi) {
        std::size_t mid = (lo + hi) / 2;
        if (breaks_[mid] + int(mid) < pos)
            lo = mid + 1;
        else
            hi = mid;
    }
    const int j = int(lo); // breaks whose CR lies before pos
    if (j > 0 && pos == breaks_[j - 1] + (j - 1) + 1) return breaks_[j - 1] + 1;
    return pos - j;
}

int PlainTextView::selStart() const {
    return fromWidget(box_->textCursor().selectionStart());
}

int PlainTextView::selLength() const {
    const QTextCursor c = box_->textCursor();
    return fromWidget(c.selectionEnd()) - fromWidget(c.selectionStart());
}

void PlainTextView::setSelStart(int pos) {
    const int len = int(length());
    caret_ = std::clamp(pos, 0, len);
    QTextCursor c = box_->textCursor();
    c.setPosition(toWidget(caret_));
    box_->setTextCursor(c);
}

void PlainTextView::setSelLength(int len) {
    // A selection that starts with the LF of a line break runs len characters from that LF, as
    // long as the caret is still the one setSelStart placed.
    const QTextCursor now = box_->textCursor();
    const bool placed = caret_ >= 0 && caret_ <= int(length()) && !now.hasSelection() &&
                        toWidget(caret_) == now.position();
    const int start = placed ? caret_ : selStart();
    const int end = std::clamp(start + std::max(len, 0), start, int(length()));
    QTextCursor c = box_->textCursor();
    c.setPosition(toWidget(start));
    c.setPosition(toWidget(end), QTextCursor::KeepAnchor);
    box_->setTextCursor(c);
}

void PlainTextView::setFocus() {
    box_->setFocus(Qt::OtherFocusReason);
}

QString LineTextView::text() const {
    return box_->text();
}
void LineTextView::setText(const QString& text) {
    box_->setText(text);
}

int LineTextView::selStart() const {
    return box_->hasSelectedText() ? box_->selectionStart() : box_->cursorPosition();
}

void LineTextView::setSelStart(int pos) {
    box_->deselect();
    box_->setCursorPosition(std::clamp(pos, 0, int(box_->text().size())));
}

int LineTextView::selLength() const {
    return int(box_->selectedText().size());
}

void LineTextView::setSelLength(int len) {
    const int start = selStart();
    const int end = std::clamp(start + std::max(len, 0), start, int(box_->text().size()));
    box_->setSelection(start, end - start);
}

void LineTextView::setFocus() {
    box_->setFocus(Qt::OtherFocusReason);
}
