/*
 * Finds a word in the main text through 1-based positions: findFirst lowers both sides without
 * changing their lengths and searches ignoring case, while findForward and findBackward match
 * exactly from the caret; each result is a 0-based selection.
 */
#include "reader/TextSearch.h"

qsizetype instr(qsizetype start, QStringView text, QStringView word) {
    // For example, start 1 in "abcabc" with "bc" searches from index 0, finds index 1 and returns
    // 2.
    if (start < 1 || start > text.size() + 1) return 0;
    const qsizetype at = text.indexOf(word, start - 1, Qt::CaseSensitive);
    return at < 0 ? 0 : at + 1;
}

QString lowerKeepingPositions(QStringView text) {
    QString out = text.toString();
    QChar* d = out.data();
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (d[i].isHighSurrogate() && i + 1 < out.size() && d[i + 1].isLowSurrogate()) {
            const char32_t lower = QChar::toLower(QChar::surrogateToUcs4(d[i], d[i + 1]));
            // A lower case that fits in one unit is not written, so the pair stays as it was and
            // every later position still matches the text.
            if (QChar::requiresSurrogates(lower)) {
                d[i] = QChar::highSurrogate(lower);
                d[i + 1] = QChar::lowSurrogate(lower);
            }
            ++i;
        } else {
            d[i] = d[i].toLower();
        }
    }
    return out;
}

std::optional<Selection> findFirst(QStringView text, QStringView word) {
    if (word.isEmpty()) return std::nullopt;
    const qsizetype p = instr(1, lowerKeepingPositions(text), lowerKeepingPositions(word));
    if (p == 0) return std::nullopt;
    return Selection{int(p - 1), int(word.size())};
}

std::optional<Selection> findForward(QStringView text, int selStart, QStringView word) {
    if (word.isEmpty()) return std::nullopt;
    const qsizetype a = selStart;
    qsizetype p = instr(a + 1, text, word);
    // A match at the caret itself is the one already selected: with the caret at 4 and the word at
    // index 4, p is 5, so the search starts again at 1-based 6.
    if (p == a + 1) p = instr(a + 2, text, word);
    if (p <= 0) return std::nullopt;
    return Selection{int(p - 1), int(word.size())};
}

std::optional<Selection> findBackward(QStringView text, int selStart, QStringView word) {
    if (word.isEmpty()) return std::nullopt;
    // The last occurrence whose 1-based position is at most selStart - 1, that is, whose
    // 0-based start is at most selStart - 2.
    const qsizetype last = selStart >= 2 ? text.lastIndexOf(word, selStart - 2) + 1 : 0;
    if (last > 0) return Selection{int(last - 1), int(word.size())};
    return Selection{selStart, 0};
}
