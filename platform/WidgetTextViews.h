#pragma once
#include "platform/TextView.h"

#include <vector>

class QLineEdit;
class QPlainTextEdit;

// TextView over a multi-line box. The widget keeps each line break as one paragraph break; this
// view reads every break back as CR LF and maps positions both ways. A position that falls
// between a CR and its LF maps to the start of the next line. The text read back is kept until
// the box changes, so reading it again costs nothing.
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

    // Position mapping between this view (CR LF counted as two) and the widget (one).
    int toWidget(int pos) const;
    int fromWidget(int pos) const;

private:
    void refresh() const;

    QPlainTextEdit* box_;
    mutable bool dirty_ = true;
    mutable QString text_;
    mutable std::vector<int> breaks_; // widget positions of the paragraph breaks
    // The position last given to setSelStart. Between a CR and its LF it is one less than what
    // selStart reads back; a following setSelLength counts from it.
    int caret_ = -1;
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
