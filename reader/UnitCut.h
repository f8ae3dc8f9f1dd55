#pragma once
#include <QStringView>

// Where the next reading unit of `text` ends. `readingPos` is the number of characters before
// the unit (0-based); the scan starts with the character after it. Returns the 1-based cut
// position: the unit runs from readingPos + 1 up to and including the character after the cut
// (the space or CR that follows a terminator). L + 1 (L = text length) means the unit runs to the
// end of the text. The cost is proportional to the unit, not to the text.
qsizetype cutUnit(QStringView text, qsizetype readingPos);

// The unit's length for a cut position: the unit takes the character after the cut as well.
inline qsizetype unitLength(qsizetype cut, qsizetype readingPos) {
    return cut - readingPos + 1;
}
