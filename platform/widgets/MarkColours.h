#pragma once
#include <QColor>

class QPalette;

// The colours the reading's marks are drawn in, taken from the box's palette so that they follow
// the desktop's theme, dark and high-contrast ones included.
struct MarkColours {
    // The unit being read: as the theme draws a selection.
    QColor unitFill, unitText;
    // The word being heard, inside the unit: filled in a colour of its own that stands apart from
    // the unit's, its text readable on it.
    QColor wordFill, wordText;
};

// The contrast a text needs on its fill to be read with ease (WCAG's AA for normal text).
inline constexpr double readableContrast = 4.5;

MarkColours markColours(const QPalette& palette);

// The contrast ratio of two colours, from 1 (alike) to 21 (black and white), from their relative
// luminance as WCAG defines it.
double contrastRatio(const QColor& a, const QColor& b);
