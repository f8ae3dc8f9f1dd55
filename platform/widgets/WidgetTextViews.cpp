#include "platform/widgets/WidgetTextViews.h"

#include "platform/widgets/MarkColours.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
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

PasteSafeTextEdit::PasteSafeTextEdit(QWidget* parent) : QPlainTextEdit(parent) {
    QPalette p = palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        p.setColor(QPalette::Inactive, role, p.color(QPalette::Active, role));
    setPalette(p);
}

namespace {
// Whether the box would change its text for this key: a character typed (as a box takes one: a
// key with Ctrl, or Ctrl and Shift, types nothing), or an editing key.
bool editsText(const QKeyEvent* e) {
    static const QKeySequence::StandardKey edits[] = {
        QKeySequence::Cut,
        QKeySequence::Undo,
        QKeySequence::Redo,
        QKeySequence::Delete,
        QKeySequence::Backspace,
        QKeySequence::DeleteEndOfWord,
        QKeySequence::DeleteStartOfWord,
        QKeySequence::DeleteEndOfLine,
        QKeySequence::DeleteCompleteLine,
        QKeySequence::InsertParagraphSeparator,
        QKeySequence::InsertLineSeparator,
    };
    for (QKeySequence::StandardKey k : edits)
        if (e->matches(k)) return true;
    switch (e->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return true;
    default:
        break;
    }
    const QString t = e->text();
    if (t.isEmpty()) return false;
    const Qt::KeyboardModifiers m = e->modifiers() & ~Qt::KeypadModifier;
    if (m == Qt::ControlModifier || m == (Qt::ControlModifier | Qt::ShiftModifier)) return false;
    const QChar c = t.at(0);
    return c.isPrint() || c.category() == QChar::Other_Format ||
           c.category() == QChar::Other_PrivateUse || c.isHighSurrogate();
}
} // namespace

void PasteSafeTextEdit::keyPressEvent(QKeyEvent* event) {
    if (held_) {
        if (event->matches(QKeySequence::Paste)) {
            // In at the caret, never over the selection (the unit being read).
            QTextCursor c = textCursor();
            c.clearSelection();
            setTextCursor(c);
        } else if (editsText(event)) {
            // Moving, selecting and copying still work; what would change the text does not.
            event->accept();
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

void PasteSafeTextEdit::inputMethodEvent(QInputMethodEvent* event) {
    if (held_) {
        event->ignore();
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

void PasteSafeTextEdit::dropEvent(QDropEvent* event) {
    if (held_) {
        event->ignore();
        return;
    }
    QPlainTextEdit::dropEvent(event);
}

void PasteSafeTextEdit::setOverMark(const QTextCursor& over, const QTextCharFormat& format) {
    if (over.isNull() && over_.isNull()) return;
    over_ = over;
    overFormat_ = format;
    viewport()->update();
}

void PasteSafeTextEdit::paintEvent(QPaintEvent* event) {
    QPlainTextEdit::paintEvent(event);
    if (over_.isNull() || !over_.hasSelection()) return;
    const int from = over_.selectionStart(), to = over_.selectionEnd();
    QPainter painter(viewport());
    const QPointF offset = contentOffset();
    for (QTextBlock block = document()->findBlock(from); block.isValid() && block.position() < to;
         block = block.next()) {
        const QRectF area = blockBoundingGeometry(block).translated(offset);
        if (area.top() > viewport()->height()) break;
        if (!block.isVisible() || area.bottom() < 0) continue;
        QTextLayout* layout = block.layout();
        QTextLayout::FormatRange range;
        range.start = std::max(from - block.position(), 0);
        range.length = std::min(to - block.position(), block.length()) - range.start;
        range.format = overFormat_;
        // The block drawn again with the stretch as its selection, only where the stretch lies:
        // the rest of it stays as the box drew it.
        QRegion where;
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const int start = std::max(range.start, line.textStart());
            const int end =
                std::min(range.start + range.length, line.textStart() + line.textLength());
            if (start >= end) continue;
            const qreal left = line.cursorToX(start), right = line.cursorToX(end);
            where += QRectF(std::min(left, right), line.y(), std::abs(right - left), line.height())
                         .translated(area.topLeft())
                         .toAlignedRect();
        }
        if (where.isEmpty()) continue;
        painter.setClipRegion(where);
        layout->draw(&painter, area.topLeft(), {range});
    }
}

void PasteSafeTextEdit::mouseReleaseEvent(QMouseEvent* event) {
    // The middle button pastes the X selection where it is released.
    if (held_ && event->button() == Qt::MiddleButton) {
        event->accept();
        return;
    }
    QPlainTextEdit::mouseReleaseEvent(event);
}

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
    for (QTextCursor& c : marks_)
        c = QTextCursor();
    showMarks();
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

void PlainTextView::setMark(Mark mark, int start, int length) {
    QTextCursor& c = marks_[int(mark)];
    if (length <= 0) {
        c = QTextCursor();
    } else {
        c = QTextCursor(box_->document());
        const int end = std::min<qsizetype>(qsizetype(start) + length, this->length());
        c.setPosition(toWidget(start));
        c.setPosition(toWidget(int(end)), QTextCursor::KeepAnchor);
    }
    showMarks();
}

void PlainTextView::showMarks() {
    QList<QTextEdit::ExtraSelection> shown;
    const QPalette& p = box_->palette();
    const MarkColours colours = markColours(p);
    // The unit being read looks as a selection does; the place a pause keeps, underlined.
    if (!marks_[int(Mark::Reading)].isNull()) {
        QTextEdit::ExtraSelection e;
        e.cursor = marks_[int(Mark::Reading)];
        e.format.setBackground(colours.unitFill);
        e.format.setForeground(colours.unitText);
        shown.append(e);
    }
    if (!marks_[int(Mark::Paused)].isNull()) {
        QTextEdit::ExtraSelection e;
        e.cursor = marks_[int(Mark::Paused)];
        QColor back = p.color(QPalette::Active, QPalette::Highlight);
        back.setAlpha(60);
        e.format.setBackground(back);
        e.format.setUnderlineStyle(QTextCharFormat::SingleUnderline);
        e.format.setUnderlineColor(p.color(QPalette::Active, QPalette::Highlight));
        shown.append(e);
    }
    // The word being heard stands out of its unit, filled in a colour of its own: after the unit
    // so that it is drawn over it, and over a selected unit by the main box itself.
    QTextCharFormat word;
    word.setBackground(colours.wordFill);
    word.setForeground(colours.wordText);
    if (!marks_[int(Mark::Word)].isNull()) shown.append({marks_[int(Mark::Word)], word});
    if (auto* over = dynamic_cast<PasteSafeTextEdit*>(box_))
        over->setOverMark(marks_[int(Mark::Word)], word);
    box_->setExtraSelections(shown);
}
