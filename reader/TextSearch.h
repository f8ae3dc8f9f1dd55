#pragma once
#include <QString>
#include <optional>

// The 1-based position of the first occurrence of `word` in `text` at or after the 1-based
// position `start`, comparing characters exactly; 0 when there is none or `start` lies beyond
// the end. Occurrences may overlap. An empty word is found at `start` while that lies within
// the text or just after it.
qsizetype instr(qsizetype start, QStringView text, QStringView word);

// A selection to set in the main text box: a caret at `start` when `length` is 0.
struct Selection {
    int start = 0; // 0-based
    int length = 0;
    bool operator==(const Selection&) const = default;
};

// The text lower-cased one character at a time, so that positions stay those of the text.
QString lowerKeepingPositions(QStringView text);

// Find: the first occurrence of `word` in `text`, ignoring case; nothing when there is none.
std::optional<Selection> findFirst(QStringView text, QStringView word);

// Forward: the next occurrence after the caret `selStart`, matching case exactly. One that
// begins right at the caret (the occurrence now selected) is skipped. Nothing when there is no
// further occurrence or the word is empty.
std::optional<Selection> findForward(QStringView text, int selStart, QStringView word);

// backward: the last occurrence that begins at least two characters before the caret
// `selStart`, matching case exactly; when there is none, a caret at `selStart`. Nothing when
// the word is empty.
std::optional<Selection> findBackward(QStringView text, int selStart, QStringView word);
