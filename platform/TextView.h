#pragma once
#include <QString>

// What the logic needs of a text box. Positions count every line break as CR LF (two
// characters), whatever the widget stores, so that counts and positions stay those of the text.
class TextView {
public:
    virtual ~TextView() = default;
    virtual QString text() const = 0;
    virtual void setText(const QString& text) = 0;
    // Length of text(), without building it where the widget can avoid that.
    virtual qsizetype length() const { return text().size(); }
    // 0-based start of the selection (the caret when nothing is selected).
    virtual int selStart() const = 0;
    // Places a caret at `pos` and removes any selection.
    virtual void setSelStart(int pos) = 0;
    virtual int selLength() const = 0;
    // Selects `len` characters from the current selection start; past the end selects to the end.
    virtual void setSelLength(int len) = 0;
    virtual void setFocus() = 0;

    // A stretch shown marked without being the selection: the caret, the selection and what
    // assistive technology is told of them stay as they are. One mark of each kind at a time; a
    // length of 0 takes the mark away. A box that cannot show marks ignores them.
    enum class Mark {
        Reading, // the unit being read
        Paused,  // where a paused reading goes on
        Word,    // the word being heard, inside the unit being read
    };
    virtual void setMark(Mark, int /*start*/, int /*length*/) {}
};
