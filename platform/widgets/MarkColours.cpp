#include "platform/widgets/MarkColours.h"

#include <QPalette>
#include <algorithm>
#include <cmath>

namespace {
double luminance(const QColor& colour) {
    const auto linear = [](float channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) +
           0.0722 * linear(rgb.blueF());
}

// How far apart two fills must be for one to be seen inside the other.
constexpr double apartContrast = 1.5;
} // namespace

double contrastRatio(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

MarkColours markColours(const QPalette& palette) {
    const auto colour = [&palette](QPalette::ColorRole role) {
        return palette.color(QPalette::Active, role);
    };
    MarkColours marks;
    marks.unitFill = colour(QPalette::Highlight);
    marks.unitText = colour(QPalette::HighlightedText);
    // The word in the theme's pair for a note laid over the text (a tooltip's: black on light
    // yellow by default, a marker pen's look), else plain text turned inside out (the text's
    // colour as the fill), else the unit turned inside out, else the theme's other pairs: the
    // first whose text reads on its fill and whose fill stands apart from the unit's. None does
    // in a theme of few colours: the one that reads best of those that stand apart at all.
    struct Pair {
        QPalette::ColorRole fill, text;
    };
    static const Pair pairs[] = {
        {QPalette::ToolTipBase, QPalette::ToolTipText},   {QPalette::Text, QPalette::Base},
        {QPalette::HighlightedText, QPalette::Highlight}, {QPalette::WindowText, QPalette::Window},
        {QPalette::ButtonText, QPalette::Button},
    };
    double best = -1;
    for (const auto& [fill, text] : pairs) {
        const double reads = contrastRatio(colour(fill), colour(text));
        const double apart = contrastRatio(colour(fill), marks.unitFill);
        const double score = reads >= readableContrast && apart >= apartContrast ? 1000 + reads
                             : apart > 1.0                                       ? reads
                                                                                 : 0;
        if (score > best) {
            best = score;
            marks.wordFill = colour(fill);
            marks.wordText = colour(text);
        }
        if (score >= 1000) break;
    }
    return marks;
}
