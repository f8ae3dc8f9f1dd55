// The colours of the reading's marks, chosen from the box's palette: the unit as the theme draws
// a selection, the word filled in a colour that stands apart from it with its text readable, in
// light, dark and high-contrast themes.
#include "platform/widgets/MarkColours.h"

#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <gtest/gtest.h>
#include <memory>

namespace {
// A palette of a few colours, every colour group alike; tooltips as the window unless given.
QPalette themed(QColor window, QColor windowText, QColor base, QColor text, QColor highlight,
                QColor highlightedText, QColor tipBase = {}, QColor tipText = {}) {
    QPalette p(windowText, window, window.lighter(), window.darker(), window.darker(150), text,
               text.lighter(), base, window);
    p.setColor(QPalette::ButtonText, windowText);
    p.setColor(QPalette::Highlight, highlight);
    p.setColor(QPalette::HighlightedText, highlightedText);
    p.setColor(QPalette::ToolTipBase, tipBase.isValid() ? tipBase : window);
    p.setColor(QPalette::ToolTipText, tipText.isValid() ? tipText : windowText);
    return p;
}
} // namespace

TEST(MarkColours, ContrastRatioIsWcags) {
    EXPECT_DOUBLE_EQ(contrastRatio(Qt::black, Qt::white), 21.0);
    EXPECT_DOUBLE_EQ(contrastRatio(Qt::white, Qt::black), 21.0);
    EXPECT_DOUBLE_EQ(contrastRatio(QColor(0x30, 0x8c, 0xc6), QColor(0x30, 0x8c, 0xc6)), 1.0);
    // Grey #777 on white: just short of the 4.5 text needs.
    EXPECT_NEAR(contrastRatio(QColor(0x77, 0x77, 0x77), Qt::white), 4.48, 0.01);
}

// Expects: in each theme the unit keeps the theme's selection colours, and the word is a fill
// that stands apart from the unit's with its text at a contrast of at least 4.5:1; the colours
// are the theme's own, in the order of preference (a tooltip's first, then the text's turned
// inside out, then the selection's).
TEST(MarkColours, TheWordStandsOutOfItsUnitReadablyInEveryTheme) {
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    ASSERT_NE(fusion, nullptr);
    struct Case {
        const char* what;
        QPalette palette;
        QPalette::ColorRole fill, text; // the word's, as expected
    } const cases[] = {
        {"Qt's default", fusion->standardPalette(), QPalette::ToolTipBase, QPalette::ToolTipText},
        {"dark",
         themed(QColor(0x35, 0x35, 0x35), Qt::white, QColor(0x2a, 0x2a, 0x2a), Qt::white,
                QColor(0x2a, 0x82, 0xda), Qt::white),
         QPalette::ToolTipBase, QPalette::ToolTipText},
        // High contrast, black: a cyan selection as bright as white text.
        {"high contrast black",
         themed(Qt::black, Qt::white, Qt::black, Qt::white, QColor(0x1a, 0xeb, 0xff), Qt::black),
         QPalette::ToolTipBase, QPalette::ToolTipText},
        // High contrast, white: a dark purple selection as dark as black text.
        {"high contrast white",
         themed(Qt::white, Qt::black, Qt::white, Qt::black, QColor(0x37, 0x00, 0x6e), Qt::white),
         QPalette::ToolTipBase, QPalette::ToolTipText},
        // Tooltips coloured as the selection: the text turned inside out.
        {"tooltips as the selection",
         themed(Qt::white, Qt::black, Qt::white, Qt::black, QColor(0x30, 0x8c, 0xc6), Qt::white,
                QColor(0x30, 0x8c, 0xc6), Qt::white),
         QPalette::Text, QPalette::Base},
        // Tooltips whose text does not read on them: the text turned inside out.
        {"faint tooltips",
         themed(Qt::white, Qt::black, Qt::white, Qt::black, QColor(0x30, 0x8c, 0xc6), Qt::white,
                QColor(0xff, 0xff, 0xdc), QColor(0xbb, 0xbb, 0xbb)),
         QPalette::Text, QPalette::Base},
        // Black and white only, the selection black: the selection turned inside out.
        {"two colours",
         themed(Qt::white, Qt::black, Qt::white, Qt::black, Qt::black, Qt::white, Qt::black,
                Qt::white),
         QPalette::HighlightedText, QPalette::Highlight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto colour = [&](QPalette::ColorRole role) {
            return c.palette.color(QPalette::Active, role);
        };
        const MarkColours marks = markColours(c.palette);
        EXPECT_EQ(marks.unitFill, colour(QPalette::Highlight));
        EXPECT_EQ(marks.unitText, colour(QPalette::HighlightedText));
        EXPECT_EQ(marks.wordFill, colour(c.fill));
        EXPECT_EQ(marks.wordText, colour(c.text));
        EXPECT_GE(contrastRatio(marks.wordText, marks.wordFill), readableContrast);
        EXPECT_GE(contrastRatio(marks.wordFill, marks.unitFill), 1.5);
    }
}
