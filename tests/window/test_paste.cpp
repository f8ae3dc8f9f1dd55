/*
 * Checks how Paste, the V key and the right mouse button turn the clipboard's text into a
 * transcribed form, with letters such as ĉ becoming cx and curly double quotes becoming straight
 * ones. Paste shows the transcription in the main box, writes it back to the clipboard, puts the
 * caret at 0 and clears the file name. When no letter of the table is found, the 8-bit form read
 * as Latin-3 gets its turn. Each test sets the clipboard, acts through the window's helpers, then
 * serves queued events before checking.
 */
#include "WindowSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QTest>
#include <QTimer>

namespace {
// Builds the QString from the view's explicit length, so NUL characters inside the view, as in the
// NUL cases below, are kept rather than ending the string.
QString u16(std::u16string_view s) {
    return QString::fromUtf16(s.data(), qsizetype(s.size()));
}
QClipboard* clipboard() {
    return QApplication::clipboard();
}
QString clipText() {
    return clipboard()->text();
}

// Lets the keys that Paste queued reach the box.
void settle() {
    // The second pass serves events that were posted while the first pass was running.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

class PasteTest : public FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        // The clipboard is shared by the whole application, so it is cleared to keep text from an
        // earlier test out of this one.
        clipboard()->clear();
    }
    int caret() const { return ui->mainCaret(); }
};
} // namespace

// The file name and old text are set first so that each case can show both are replaced: "ĉu æ"
// gives "cxu æ", because once ĉ has been rewritten, æ is no longer taken as 8-bit text.
TEST_F(PasteTest, PasteShowsTheTranscribedTextAndRewritesTheClipboard) {
    struct Case {
        std::u16string_view clip;
        std::u16string_view shown; // also what the clipboard holds afterwards
    } cases[] = {
        {u"ĉu ŝi", u"cxu sxi"},
        {u"\u201CBonan tagon\u201D, \u2018ŭ\u2019", u"\"Bonan tagon\", \u2018ux\u2019"},
        // After a Unicode rewrite the 8-bit form is not read.
        {u"ĉu æ", u"cxu æ"},
        // No table character: the 8-bit form, read as Latin-3, gets its turn.
        {u"æu", u"c^u"},
        {u"æu \u00E9", u"æu \u00E9"},
        {u"nenio", u"nenio"},
    };
    for (const Case& c : cases) {
        ui->setFileName(QStringLiteral("/tmp/teksto_eo.txt"));
        ui->setText(Box::Main, QStringLiteral("old text"));
        clipboard()->setText(u16(c.clip));
        ui->press(Button::Paste);
        settle();
        const std::string name = u16(c.clip).toStdString();
        EXPECT_EQ(ui->text(Box::Main), u16(c.shown)) << name;
        EXPECT_EQ(clipText(), u16(c.shown)) << name;
        EXPECT_EQ(caret(), 0) << name;
        EXPECT_EQ(ui->view(Box::Main).selLength(), 0) << name;
        EXPECT_TRUE(ui->fileName().isEmpty()) << name;
    }
}

TEST_F(PasteTest, ClipboardWithoutTextLeavesTheBoxEmpty) {
    // Released into the case table, the image's ownership passes to the clipboard at setMimeData;
    // nullptr empties the clipboard instead.
    auto image = std::make_unique<QMimeData>();
    image->setImageData(QImage(4, 4, QImage::Format_RGB32));
    struct Case {
        const char* name;
        QMimeData* data; // nullptr: empty clipboard
    } cases[] = {{"empty", nullptr}, {"image only", image.release()}};
    for (const Case& c : cases) {
        ui->setFileName(QStringLiteral("/tmp/a.txt"));
        ui->setText(Box::Main, QStringLiteral("old text"));
        clipboard()->setMimeData(c.data); // the clipboard takes ownership
        ui->press(Button::Paste);
        settle();
        EXPECT_EQ(ui->text(Box::Main), QString()) << c.name;
        EXPECT_EQ(caret(), 0) << c.name;
        EXPECT_TRUE(ui->fileName().isEmpty()) << c.name;
        const QMimeData* now = clipboard()->mimeData();
        // An image stays on the clipboard only in the case that put one there, and no text is ever
        // added.
        EXPECT_EQ(now && now->hasImage(), c.data != nullptr) << c.name;
        EXPECT_FALSE(now && now->hasText()) << c.name;
    }
}

// With the box disabled, the text goes in untranscribed and the clipboard is left as it was; an
// empty clipboard afterwards still empties the box.
TEST_F(PasteTest, WhenTheBoxCannotTakeKeysTheTextGoesInUnchanged) {
    clipboard()->setText(u16(u"ĉu ŝi"));
    ui->setEnabled(Box::Main, false);
    ui->setFileName(QStringLiteral("/tmp/a.txt"));
    ui->press(Button::Paste);
    settle();
    EXPECT_EQ(ui->text(Box::Main), u16(u"ĉu ŝi"));
    EXPECT_EQ(clipText(), u16(u"ĉu ŝi"));
    EXPECT_EQ(caret(), 0);
    EXPECT_TRUE(ui->fileName().isEmpty());

    clipboard()->clear();
    ui->press(Button::Paste);
    settle();
    EXPECT_EQ(ui->text(Box::Main), QString());
}

// Every V press rewrites the clipboard: plain v or V types the letter, Ctrl+V pastes the rewritten
// "cxu", and Ctrl+Shift+V leaves the box empty. Shift+Insert pastes the untouched "ĉu".
TEST_F(PasteTest, OnlyTheVKeyRewritesTheClipboard) {
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* text; // the typed character
        bool rewrites;
        std::u16string_view typed; // what the box holds afterwards
    } cases[] = {
        {"v", Qt::Key_V, Qt::NoModifier, "v", true, u"v"},
        {"V", Qt::Key_V, Qt::ShiftModifier, "V", true, u"V"},
        {"Ctrl+V", Qt::Key_V, Qt::ControlModifier, "\x16", true, u"cxu"},
        {"Ctrl+Shift+V", Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier, "\x16", true, u""},
        {"b", Qt::Key_B, Qt::NoModifier, "b", false, u"b"},
        {"Ctrl+Home", Qt::Key_Home, Qt::ControlModifier, "", false, u""},
        // A paste by another route takes the clipboard's text as it is.
        {"Shift+Insert", Qt::Key_Insert, Qt::ShiftModifier, "", false, u"ĉu"},
    };
    for (const Case& c : cases) {
        ui->setText(Box::Main, QString());
        clipboard()->setText(u16(u"ĉu"));
        ui->key(Box::Main, c.key, c.modifiers, QString::fromLatin1(c.text));
        EXPECT_EQ(clipText(), c.rewrites ? u16(u"cxu") : u16(u"ĉu")) << c.name;
        EXPECT_EQ(ui->text(Box::Main), u16(c.typed)) << c.name;
    }
}

TEST_F(PasteTest, RightButtonRewritesBeforeTheContextMenuOpens) {
    struct Case {
        const char* name;
        Qt::MouseButton button;
        bool rewrites;
    } cases[] = {
        {"right", Qt::RightButton, true},
        {"left", Qt::LeftButton, false},
        {"middle", Qt::MiddleButton, false},
    };
    for (const Case& c : cases) {
        clipboard()->setText(u16(u"ŝi"));
        // Through the window, so that the press is also the trigger of the context menu. The
        // clipboard is rewritten within the press; the menu comes with the events the click
        // queued, so once those are served it is open, or it never will be.
        ui->clickMainText(c.button);
        // Read before any events are served, so it shows the rewrite made within the press itself.
        const QString atPress = clipText();
        QCoreApplication::processEvents();
        QWidget* popup = QApplication::activePopupWidget();
        const bool menuOpened = popup != nullptr;
        const QString atMenu = clipText();
        // Closed so that the next case's click does not land on a menu that is still open.
        if (popup) popup->close();
        EXPECT_EQ(atPress, c.rewrites ? u16(u"sxi") : u16(u"ŝi")) << c.name;
        EXPECT_EQ(clipText(), c.rewrites ? u16(u"sxi") : u16(u"ŝi")) << c.name;
        EXPECT_EQ(menuOpened, c.button == Qt::RightButton) << c.name;
        if (menuOpened) {
            EXPECT_EQ(atMenu, u16(u"sxi")) << c.name;
        }
    }
}

TEST_F(PasteTest, RewriteKeepsEverythingButTheTableLetters) {
    // 1 << 20 is 1,048,576 characters of 'a'. In the first case, only the ĉ before them is
    // rewritten and the ĉ after them is left as it is.
    const QString big = QString(1 << 20, QChar(u'a'));
    struct Case {
        const char* name;
        QString clip;
        QString after;
    } cases[] = {
        {"megabyte", u16(u"ĉ") + big + u16(u"ĉ"), u16(u"cx") + big + u16(u"ĉ")},
        {"megabyte, nothing to replace", big + u16(u"é"), big + u16(u"é")},
        {"NUL inside", u16(std::u16string_view(u"ĉ\0ŝ\0", 4)),
         u16(std::u16string_view(u"cx\0ŝ\0", 5))},
        {"lone surrogates", QChar(0xDC00) + u16(u"ĉ") + QChar(0xD800),
         QChar(0xDC00) + u16(u"cx") + QChar(0xD800)},
        {"lone surrogate, Latin-3 route", u16(u"æ\xD800"), u16(u"æ\xD800")},
        {"Latin-3 route, NUL inside", u16(std::u16string_view(u"æ\0é", 3)),
         u16(std::u16string_view(u"c^\0é", 4))},
    };
    for (const Case& c : cases) {
        clipboard()->setText(c.clip);
        // Typing a "v" rewrites the clipboard without pasting it.
        ui->key(Box::Main, Qt::Key_V, Qt::NoModifier, QStringLiteral("v"));
        EXPECT_EQ(clipText(), c.after) << c.name;
    }
}
