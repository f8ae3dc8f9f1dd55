#include "platform/widgets/MarkColours.h"
#include "platform/widgets/WidgetTextViews.h"

#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {
const QString crlf = QStringLiteral("\r\n");
}

TEST(PlainTextView, ReadsEveryKindOfLineBreakBackAsCrLf) {
    QPlainTextEdit box;
    PlainTextView view(&box);
    view.setText(QStringLiteral("a\rb\nc\r\nd"));
    EXPECT_EQ(view.text(), QStringLiteral("a\r\nb\r\nc\r\nd"));
    EXPECT_EQ(view.length(), 10);
}

TEST(PlainTextView, MapsPositionsBothWays) {
    QPlainTextEdit box;
    PlainTextView view(&box);
    view.setText(QStringLiteral("ab") + crlf + QStringLiteral("cd") + crlf + crlf + u'e');
    // view:   a0 b1 CR2 LF3 c4 d5 CR6 LF7 CR8 LF9 e10
    // widget: a0 b1 P2      c3 d4 P5      P6      e7
    struct Case {
        int view, widget;
    } cases[] = {{0, 0}, {2, 2}, {3, 3}, {4, 3},  {5, 4}, {6, 5},
                 {7, 6}, {8, 6}, {9, 7}, {10, 7}, {11, 8}};
    for (const Case& c : cases)
        EXPECT_EQ(view.toWidget(c.view), c.widget) << c.view;
    struct Back {
        int widget, view;
    } back[] = {{0, 0}, {2, 2}, {3, 4}, {5, 6}, {6, 8}, {7, 10}, {8, 11}};
    for (const Back& b : back)
        EXPECT_EQ(view.fromWidget(b.widget), b.view) << b.widget;
}

TEST(PlainTextView, SelectionCountsCrLfAsTwo) {
    QPlainTextEdit box;
    PlainTextView view(&box);
    view.setText(QStringLiteral("Why?") + crlf + QStringLiteral("Because."));
    // A unit that ends with the CR selects through the line break.
    view.setSelStart(0);
    view.setSelLength(5);
    EXPECT_EQ(view.selStart(), 0);
    EXPECT_EQ(view.selLength(), 6);
    EXPECT_EQ(box.textCursor().selectedText(), QStringLiteral("Why?") + QChar::ParagraphSeparator);
    // A caret between CR and LF shows at the start of the next line, and reads back as given.
    view.setSelStart(5);
    EXPECT_EQ(view.selStart(), 5);
    EXPECT_EQ(view.selLength(), 0);
    view.setSelStart(7);
    view.setSelLength(3);
    EXPECT_EQ(view.selStart(), 7);
    EXPECT_EQ(view.selLength(), 3);
    EXPECT_EQ(box.textCursor().selectedText(), QStringLiteral("eca"));
}

TEST(PlainTextView, ASelectionFromTheLfOfALineBreakCountsFromThatLf) {
    QPlainTextEdit box;
    PlainTextView view(&box);
    view.setText(QStringLiteral("Why?") + crlf + QStringLiteral("Because."));
    // The reader selects LF "Because." (9 characters from position 5): the selection shows
    // "Because." and does not run one character into what follows.
    view.setSelStart(5);
    view.setSelLength(9);
    EXPECT_EQ(box.textCursor().selectedText(), QStringLiteral("Because."));
    // Once the caret has moved, a length counts from where it now is.
    view.setSelStart(6);
    view.setSelLength(3);
    EXPECT_EQ(box.textCursor().selectedText(), QStringLiteral("Bec"));
}

TEST(PlainTextView, ACaretGivenAtTheLfOfALineBreakReadsBackAsGivenUntilTheCursorMoves) {
    QPlainTextEdit box;
    PlainTextView view(&box);
    view.setText(QStringLiteral("Why?") + crlf + QStringLiteral("Because."));
    // Pause reads where the unit being spoken starts and puts the caret back there; a unit that
    // starts with the LF of a break starts there again, not one character later.
    view.setSelStart(5);
    view.setSelLength(9);
    EXPECT_EQ(view.selStart(), 5);
    EXPECT_EQ(view.selLength(), 9);
    view.setSelStart(view.selStart());
    EXPECT_EQ(view.selStart(), 5);
    view.setSelLength(9);
    EXPECT_EQ(box.textCursor().selectedText(), QStringLiteral("Because."));

    // Once the cursor has moved in the box, the caret is where the box shows it.
    view.setSelStart(5);
    box.moveCursor(QTextCursor::Right);
    box.moveCursor(QTextCursor::Left);
    EXPECT_EQ(view.selStart(), 6);
    view.setSelStart(5);
    box.moveCursor(QTextCursor::End, QTextCursor::KeepAnchor);
    EXPECT_EQ(view.selStart(), 6);
    EXPECT_EQ(view.selLength(), 8);
    // So does an edit.
    view.setSelStart(5);
    box.insertPlainText(QStringLiteral("x"));
    EXPECT_EQ(view.selStart(), 7);
}

TEST(PlainTextView, ALineBreakTypedWithShiftEnterIsCrLfToo) {
    QPlainTextEdit box;
    PlainTextView view(&box);
    box.show();
    QTest::keyClicks(&box, QStringLiteral("ab"));
    QTest::keyClick(&box, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(&box, QStringLiteral("cd"));
    // The box keeps this break inside its paragraph as a line separator.
    ASSERT_EQ(box.document()->toRawText(),
              QStringLiteral("ab") + QChar(QChar::LineSeparator) + QStringLiteral("cd"));
    EXPECT_EQ(view.text(), QStringLiteral("ab") + crlf + QStringLiteral("cd"));
    EXPECT_EQ(view.length(), 6);
    EXPECT_EQ(view.selStart(), 6);
    // view: a0 b1 CR2 LF3 c4 d5; widget: a0 b1 LS2 c3 d4
    struct Case {
        int view, widget;
    } cases[] = {{0, 0}, {2, 2}, {3, 3}, {4, 3}, {5, 4}, {6, 5}};
    for (const Case& c : cases)
        EXPECT_EQ(view.toWidget(c.view), c.widget) << c.view;
    struct Back {
        int widget, view;
    } back[] = {{2, 2}, {3, 4}, {5, 6}};
    for (const Back& b : back)
        EXPECT_EQ(view.fromWidget(b.widget), b.view) << b.widget;
    // A unit ending with the CR selects through the break; one from "c" counts two.
    view.setSelStart(0);
    view.setSelLength(3);
    EXPECT_EQ(view.selLength(), 4);
    view.setSelStart(4);
    view.setSelLength(2);
    EXPECT_EQ(box.textCursor().selectedText(), QStringLiteral("cd"));
    EXPECT_EQ(view.selStart(), 4);
}

TEST(PlainTextView, LengthPastTheEndSelectsToTheEnd) {
    QPlainTextEdit box;
    PlainTextView view(&box);
    view.setText(QStringLiteral("Next"));
    view.setSelStart(1);
    view.setSelLength(100);
    EXPECT_EQ(view.selStart(), 1);
    EXPECT_EQ(view.selLength(), 3);
    view.setSelStart(99);
    EXPECT_EQ(view.selStart(), 4);
}

TEST(PlainTextView, SettingTheCaretRemovesTheSelection) {
    QPlainTextEdit box;
    PlainTextView view(&box);
    view.setText(QStringLiteral("hello world"));
    view.setSelStart(2);
    view.setSelLength(5);
    view.setSelStart(6);
    EXPECT_EQ(view.selStart(), 6);
    EXPECT_EQ(view.selLength(), 0);
}

TEST(PlainTextView, FollowsEditsMadeInTheBox) {
    QPlainTextEdit box;
    PlainTextView view(&box);
    view.setText(QStringLiteral("one"));
    EXPECT_EQ(view.text(), QStringLiteral("one"));
    box.appendPlainText(QStringLiteral("two"));
    EXPECT_EQ(view.text(), QStringLiteral("one\r\ntwo"));
    box.clear();
    EXPECT_EQ(view.text(), QString());
    EXPECT_EQ(view.length(), 0);
}

namespace {
// Counts the paints of a widget.
struct PaintCount : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// Whether `shot` holds a pixel of `colour` inside `area` (in the widget's coordinates, the shot
// being in device pixels).
bool holds(const QImage& shot, const QRect& widgetArea, const QColor& colour) {
    const qreal scale = shot.devicePixelRatio();
    const QRect area(QPoint(int(widgetArea.left() * scale), int(widgetArea.top() * scale)),
                     QPoint(int(widgetArea.right() * scale), int(widgetArea.bottom() * scale)));
    for (int y = std::max(0, area.top()); y <= std::min(shot.height() - 1, area.bottom()); ++y)
        for (int x = std::max(0, area.left()); x <= std::min(shot.width() - 1, area.right()); ++x)
            if (shot.pixelColor(x, y).rgb() == colour.rgb()) return true;
    return false;
}
} // namespace

// Expects: the word being heard is filled in its own colour, its text in another, over a selected
// unit (a selection covers the marks beneath it) as over a marked one, and nowhere else; and a box
// left alone with its word shown paints nothing more.
TEST(PlainTextView, AWordMarkIsFilledOverTheUnitAndAnIdleBoxPaintsNothing) {
    PasteSafeTextEdit box;
    box.resize(400, 120);
    PlainTextView view(&box);
    view.setText(QStringLiteral("Unu du tri kvar."));
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    QTextCursor from(box.document()), to(box.document());
    from.setPosition(4);
    to.setPosition(6);
    const QRect word = box.cursorRect(from).united(box.cursorRect(to)).adjusted(-2, -2, 2, 2);
    const QRect elsewhere = box.cursorRect(to).translated(40, 0);
    const MarkColours colours = markColours(box.palette());
    for (const bool selected : {true, false}) {
        SCOPED_TRACE(selected ? "the unit selected" : "the unit marked");
        view.setSelStart(0);
        if (selected)
            view.setSelLength(16);
        else
            view.setMark(TextView::Mark::Reading, 0, 16);
        view.setMark(TextView::Mark::Word, 4, 2);
        const QImage shot = box.viewport()->grab().toImage();
        EXPECT_TRUE(holds(shot, word, colours.wordFill));
        EXPECT_TRUE(holds(shot, word, colours.wordText)) << "no text on the fill";
        EXPECT_FALSE(holds(shot, elsewhere, colours.wordFill));
        EXPECT_TRUE(holds(shot, elsewhere, colours.unitFill));
        view.setMark(TextView::Mark::Reading, 0, 0);
    }

    // Each round ends with an event posted after whatever the round before left to do.
    const auto rounds = [&box](int n) {
        for (int round = 0; round < n; ++round) {
            bool reached = false;
            QMetaObject::invokeMethod(
                &box, [&] { reached = true; }, Qt::QueuedConnection);
            while (!reached)
                QCoreApplication::processEvents();
        }
    };
    rounds(5); // what showing the mark asked for
    PaintCount count;
    box.viewport()->installEventFilter(&count);
    rounds(20);
    EXPECT_EQ(count.paints, 0) << "the box keeps painting itself";

    // Taken away, the word looks as the rest of its (selected) unit.
    view.setSelStart(0);
    view.setSelLength(16);
    view.setMark(TextView::Mark::Word, 0, 0);
    EXPECT_FALSE(holds(box.viewport()->grab().toImage(), word, colours.wordFill));
}

TEST(LineTextView, SelectionAndText) {
    QLineEdit box;
    box.setMaxLength(std::numeric_limits<int>::max());
    LineTextView view(&box);
    view.setText(QStringLiteral("abc"));
    view.setSelStart(1);
    EXPECT_EQ(view.selStart(), 1);
    view.setSelLength(1);
    EXPECT_EQ(view.selStart(), 1);
    EXPECT_EQ(view.selLength(), 1);
    EXPECT_EQ(box.selectedText(), QStringLiteral("b"));
    view.setSelStart(1);
    EXPECT_EQ(view.selLength(), 0);
    EXPECT_EQ(view.selStart(), 1);
    view.setSelStart(3);
    view.setSelLength(1);
    EXPECT_EQ(view.selLength(), 0);
}

TEST(LineTextView, KeepsLineBreaksAndLongTexts) {
    QLineEdit box;
    box.setMaxLength(std::numeric_limits<int>::max());
    LineTextView view(&box);
    const QString option = QStringLiteral(" -v en -p 50 \"Why?\r\"");
    view.setText(option);
    EXPECT_EQ(view.text(), option);
    const QString longText(100000, u'x');
    view.setText(longText);
    EXPECT_EQ(view.text().size(), 100000);
}
