#pragma once
#include <QString>

// `s` without leading and trailing space characters. Only the space counts: tabs and line breaks
// stay, as everywhere in the program.
inline QString trimSpaces(QStringView s) {
    qsizetype from = 0, to = s.size();
    while (from < to && s[from] == u' ')
        ++from;
    while (to > from && s[to - 1] == u' ')
        --to;
    return s.sliced(from, to - from).toString();
}
