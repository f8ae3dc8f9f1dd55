#pragma once
#include "platform/TextView.h"

#include <QPlainTextEdit>
#include <vector>

class QLineEdit;
class QMimeData;

// The main multi-line box. Qt 6.4's paste of mime data that holds no format at all (an empty
// clipboard: nothing owns it) reads past the end of the format list and crashes; here data
// without a format is refused and a paste of it inserts nothing. While it is held (a reading is
// going on), no key, input method, drop or middle-button paste changes its text, so that nothing
// typed replaces the unit being read; a paste (Ctrl+V, the Paste button's way in) still goes in,
// at the caret, never over a selection. The selection shows as clearly when the box has not the
// focus as when it has. A stretch can be drawn over everything it draws, its selection too (which
// covers the marks beneath it): the word being heard, inside a selected unit.
class PasteSafeTextEdit : public QPlainTextEdit {
public:
    explicit PasteSafeTextEdit(QWidget* parent = nullptr);
    void setHeld(bool held) { held_ = held; }
    bool held() const { return held_; }
    // Draws the stretch `over` (its selection) in `format`'s fill and text colour, over the
    // selection; a null cursor takes it away.
    void setOverMark(const QTextCursor& over, const QTextCharFormat& format);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool held_ = false;
    QTextCursor over_;
    QTextCharFormat overFormat_;
};

// TextView over a multi-line box. The widget keeps each line break as one character, a paragraph
// break or (typed with Shift+Enter) a line separator; this view reads every break back as CR LF
// and maps positions both ways. A position that falls between a CR and its LF maps to the start
// of the next line in the widget, but a caret placed there reads back where it was placed until
// the widget's cursor moves. The text read back is kept until the box changes, so reading it
// again costs nothing.
class PlainTextView : public TextView {
public:
    explicit PlainTextView(QPlainTextEdit* box);
    ~PlainTextView() override;
    QString text() const override;
    void setText(const QString& text) override;
    qsizetype length() const override;
    int selStart() const override;
    void setSelStart(int pos) override;
    int selLength() const override;
    void setSelLength(int len) override;
    void setFocus() override;
    void setMark(Mark mark, int start, int length) override;

    // Position mapping between this view (CR LF counted as two) and the widget (one).
    int toWidget(int pos) const;
    int fromWidget(int pos) const;

private:
    void refresh() const;
    // Selects from `start` to `end` (a caret when equal) and remembers `start` as the caret.
    void place(int start, int end);

    QPlainTextEdit* box_;
    mutable bool dirty_ = true;
    mutable QString text_;
    mutable std::vector<int> breaks_; // widget positions of the paragraph breaks
    // The position last given to setSelStart (the start of the selection setSelLength last
    // made). Between a CR and its LF it is one less than the widget shows; selStart reads it back
    // and setSelLength counts from it until the widget's cursor moves or the text changes.
    int caret_ = -1;
    bool placing_ = false; // the view itself is moving the widget's cursor
    // The marked stretches, as the widget's cursors (they follow edits).
    QTextCursor marks_[3];
    void showMarks();
};

// TextView over a single-line box.
class LineTextView : public TextView {
public:
    explicit LineTextView(QLineEdit* box) : box_(box) {}
    QString text() const override;
    void setText(const QString& text) override;
    int selStart() const override;
    void setSelStart(int pos) override;
    int selLength() const override;
    void setSelLength(int len) override;
    void setFocus() override;

private:
    QLineEdit* box_;
};
