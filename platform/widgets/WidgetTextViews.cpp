#include "platform/widgets/WidgetTextViews.h"

#include <QLineEdit>
#include <QMimeData>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>

namespace {
// A paragraph's layout is shaped anew for every paint of it unless its layout is kept. For a
// long paragraph (a text without line breaks) that costs far more at every selection change of
// the reader than keeping the layout does in memory, so the layouts of long ones are kept.
constexpr int keptLayoutLength = 4096;

bool holdsAnything(const QMimeData* source) {
    return source && !source->formats().isEmpty();
}
} // namespace

bool PasteSafeTextEdit::canInsertFromMimeData(const QMimeData* source) const {
    return holdsAnything(source) && QPlainTextEdit::canInsertFromMimeData(source);
}

void PasteSafeTextEdit::insertFromMimeData(const QMimeData* source) {
    if (holdsAnything(source)) QPlainTextEdit::insertFromMimeData(source);
}

PlainTextView::PlainTextView(QPlainTextEdit* box) : box_(box) {
    QTextDocument* doc = box_->document();
    // A caret placed by this view stands until the cursor moves or an edit moves the text under
    // it; from then on the widget's cursor tells where the caret is.
    QObject::connect(doc, &QTextDocument::contentsChanged, box_, [this] {
        dirty_ = true;
        caret_ = -1;
    });
    QObject::connect(doc, &QTextDocument::contentsChange, box_, [doc](int from, int, int added) {
        for (QTextBlock b = doc->findBlock(from); b.isValid() && b.position() <= from + added;
             b = b.next())
            if (b.length() > keptLayoutLength) b.layout()->setCacheEnabled(true);
    });
    const auto moved = [this] {
        if (!placing_) caret_ = -1;
    };
    QObject::connect(box_, &QPlainTextEdit::cursorPositionChanged, box_, moved);
    QObject::connect(box_, &QPlainTextEdit::selectionChanged, box_, moved);
}

PlainTextView::~PlainTextView() = default;

namespace {
bool isBreak(QChar c) {
    return c == QChar::ParagraphSeparator || c == QChar::LineSeparator;
}
} // namespace

void PlainTextView::refresh() const {
    if (!dirty_) return;
    const QString raw = box_->document()->toRawText();
    breaks_.clear();
    for (qsizetype i = 0; i < raw.size(); ++i)
        if (isBreak(raw[i])) breaks_.push_back(int(i));
    text_ = QString(raw.size() + qsizetype(breaks_.size()), Qt::Uninitialized);
    QChar* out = text_.data();
    for (QChar c : raw) {
        if (isBreak(c)) {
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

void PlainTextView::place(int start, int end) {
    QTextCursor c = box_->textCursor();
    c.setPosition(toWidget(start));
    if (end != start) c.setPosition(toWidget(end), QTextCursor::KeepAnchor);
    placing_ = true;
    box_->setTextCursor(c);
    placing_ = false;
    caret_ = start;
}

int PlainTextView::selStart() const {
    if (caret_ >= 0 && caret_ <= int(length())) return caret_;
    return fromWidget(box_->textCursor().selectionStart());
}

int PlainTextView::selLength() const {
    // Counted from selStart, so that a selection made from the LF of a break reads back whole.
    const QTextCursor c = box_->textCursor();
    return c.hasSelection() ? fromWidget(c.selectionEnd()) - selStart() : 0;
}

void PlainTextView::setSelStart(int pos) {
    const int start = std::clamp(pos, 0, int(length()));
    place(start, start);
}

void PlainTextView::setSelLength(int len) {
    // A selection that starts with the LF of a line break runs len characters from that LF, as
    // long as the cursor is still the one this view placed.
    const int start = selStart();
    place(start, std::clamp(start + std::max(len, 0), start, int(length())));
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
