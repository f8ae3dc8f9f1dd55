// The real modal boxes, answered from a timer while they run.
#include "app/Translator.h"
#include "platform/widgets/QtDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QListWidget>
#include <QLocale>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {
// Runs `look` on the modal box `open` shows, once it shows, and then closes the box.
void whileShown(const std::function<void()>& open, const std::function<void(QWidget*)>& look) {
    // The flag makes `look` run for the first modal box only, because the timer keeps firing after
    // that box closes; it also lets the check after `open()` tell whether any box appeared.
    bool seen = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box || seen) return;
        seen = true;
        look(box);
        box->close();
    });
    // The timer is started before `open()` because `open()` blocks until the box closes; its ticks
    // arrive through the modal box's own event loop, polling every 10 ms until that box is active.
    poll.start(10);
    open();
    // Fails when `open()` returned without ever showing a modal box, so `look` never ran.
    EXPECT_TRUE(seen) << "no box was shown";
}

} // namespace

TEST(QtDialogs, AMessageShowsItsTextAsPlainText) {
    QtDialogs dialogs;
    // The bold tags must reach the box unrendered, so `text()` is compared with this exact string.
    const QString text = QStringLiteral("<b>Saluton</b> al vi");
    whileShown([&] { dialogs.message(text); },
               [&](QWidget* box) {
                   auto* message = qobject_cast<QMessageBox*>(box);
                   ASSERT_NE(message, nullptr);
                   EXPECT_EQ(message->textFormat(), Qt::PlainText);
                   // Checks the flag is among the interaction flags, so the message text can be
                   // selected from the keyboard.
                   EXPECT_TRUE(message->textInteractionFlags() & Qt::TextSelectableByKeyboard);
                   EXPECT_EQ(message->text(), text);
                   EXPECT_EQ(message->windowTitle(), QStringLiteral("VELKO"));
               });
}

TEST(QtDialogs, TheFileDialogShowsItsFilterOnceAndTakesANameThatDoesNotExist) {
    QtDialogs dialogs;
    const QString more = QStringLiteral("documents (*.epub *.pdf)");
    whileShown(
        [&] { dialogs.openFile(QStringLiteral("teksto(*.txt)"), QStringLiteral("*.txt"), {more}); },
        [&](QWidget* box) {
            auto* files = qobject_cast<QFileDialog*>(box);
            ASSERT_NE(files, nullptr);
            // The first filter chosen, the others after it.
            EXPECT_EQ(files->nameFilters(), (QStringList{QStringLiteral("teksto(*.txt)"), more}));
            EXPECT_EQ(files->selectedNameFilter(), QStringLiteral("teksto(*.txt)"));
            // AnyFile lets the dialog accept a name that does not exist yet, as the test name
            // requires.
            EXPECT_EQ(files->fileMode(), QFileDialog::AnyFile);
            EXPECT_EQ(files->acceptMode(), QFileDialog::AcceptOpen);
        });
    // A filter name without its pattern gets it in brackets.
    whileShown([&] { dialogs.openFile(QStringLiteral("teksto"), QStringLiteral("*.txt"), {}); },
               [&](QWidget* box) {
                   auto* files = qobject_cast<QFileDialog*>(box);
                   ASSERT_NE(files, nullptr);
                   // Given only "teksto", the pattern argument is appended with a space and
                   // brackets: "teksto (*.txt)".
                   EXPECT_EQ(files->nameFilters(), QStringList{QStringLiteral("teksto (*.txt)")});
               });
}

// The boxes' buttons follow the user's language, Esperanto included, for which Qt has no
// translation of its own.
TEST(QtDialogs, TheButtonsOfTheBoxesAreInTheUsersLanguage) {
    const auto captions = [](QWidget* box) {
        QStringList texts;
        for (const QPushButton* button : box->findChildren<QPushButton*>())
            texts.append(button->text());
        // Sorting makes the comparison independent of the order in which the layout places the
        // buttons.
        texts.sort();
        return texts;
    };
    QtDialogs dialogs;
    struct Case {
        const char* locale;
        QStringList message, input, progress;
    } const cases[] = {
        {"eo", {"Bone"}, {"Bone", "Nuligi"}, {"Nuligi"}},
        {"C", {"OK"}, {"Cancel", "OK"}, {"Cancel"}},
    };
    for (const Case& c : cases) {
        // The translator is installed before each box is built, so the captions come out in that
        // case's language.
        installTranslator(QLocale(QString::fromLatin1(c.locale)));
        whileShown([&] { dialogs.message(QStringLiteral("Saluton")); },
                   [&](QWidget* box) { EXPECT_EQ(captions(box), c.message) << c.locale; });
        whileShown(
            [&] { dialogs.input(QStringLiteral("Vorto"), QStringLiteral("VELKO"), QString()); },
            [&](QWidget* box) { EXPECT_EQ(captions(box), c.input) << c.locale; });
        // A progress box does not block, so it cannot go through `whileShown`; it is looked up
        // among the visible top-level widgets while `progress` is alive, until the end of this
        // iteration.
        const std::unique_ptr<ProgressBox> progress = dialogs.progress(QStringLiteral("…"), [] {});
        QWidget* box = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && qobject_cast<QProgressDialog*>(w)) box = w;
        ASSERT_NE(box, nullptr) << c.locale;
        EXPECT_EQ(captions(box), c.progress) << c.locale;
    }
    // Restores the default language so later tests do not inherit the last case's translator.
    removeTranslator();
}

TEST(QtDialogs, AListToChooseFromIsTitledStartsAtTheCurrentItemAndGivesTheIndexChosen) {
    QtDialogs dialogs;
    const QStringList items{QStringLiteral("Unua"), QStringLiteral("Dua"), QStringLiteral("Dua")};
    // Starting at 0 rather than empty makes the check after closing prove that `choose` wrote
    // `nullopt` itself.
    std::optional<int> chosen = 0;
    const auto listIn = [](QWidget* box) { return box->findChild<QListWidget*>(); };
    whileShown([&] { chosen = dialogs.choose(QStringLiteral("Chapters"), items, 1); },
               [&](QWidget* box) {
                   EXPECT_EQ(box->windowTitle(), QStringLiteral("Chapters"));
                   QListWidget* list = listIn(box);
                   ASSERT_NE(list, nullptr);
                   EXPECT_EQ(list->count(), 3);
                   EXPECT_EQ(list->accessibleName(), QStringLiteral("Chapters"));
                   // The current item, which a screen reader presents, not only a selection.
                   EXPECT_EQ(list->currentRow(), 1);
                   EXPECT_TRUE(list->hasFocus() || box->focusWidget() == list);
               });
    // `whileShown` closes the box without accepting it, and that counts as a cancel.
    EXPECT_EQ(chosen, std::nullopt); // closed: cancelled
    // Two items alike: the one chosen is the one the list had current.
    whileShown([&] { chosen = dialogs.choose(QStringLiteral("Chapters"), items, 0); },
               [&](QWidget* box) {
                   QListWidget* list = listIn(box);
                   ASSERT_NE(list, nullptr);
                   // Rows 1 and 2 both read "Dua"; accepting with row 2 current must give 2, so
                   // the index comes from the row, not from a search by text that would find 1
                   // first.
                   list->setCurrentRow(2);
                   static_cast<QDialog*>(box)->accept();
               });
    EXPECT_EQ(chosen, 2);
}

// Expects: the save dialog shows its check box as offered (text, description, ticked, enabled),
// hands back the box as the user left it, and shows none when none is offered.
TEST(QtDialogs, TheSaveDialogShowsItsCheckBoxAndHandsBackTheUsersChoice) {
    QtDialogs dialogs;
    // A fresh temporary folder guarantees that "s.wav" does not exist when it is chosen.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("s.wav"));
    struct Case {
        bool enabled, checked;
        bool click; // the user clicks the box
        bool result;
    } const cases[] = {{true, true, true, false},
                       {true, false, true, true},
                       {true, true, false, true},
                       {false, false, true, false}};
    for (const Case& c : cases) {
        SaveOption option{QStringLiteral("Selection only"), QStringLiteral("Saves the selection."),
                          c.enabled, c.checked};
        std::optional<QString> chosen;
        whileShown(
            [&] {
                chosen = dialogs.saveFile(QStringLiteral("Save speech as"), QStringLiteral("Sound"),
                                          QStringLiteral("*.wav *.mp3"), &option);
            },
            [&](QWidget* box) {
                auto* files = qobject_cast<QFileDialog*>(box);
                ASSERT_NE(files, nullptr);
                auto* tick = files->findChild<QCheckBox*>();
                ASSERT_NE(tick, nullptr);
                EXPECT_TRUE(tick->isVisibleTo(files));
                EXPECT_EQ(tick->text(), QStringLiteral("Selection only"));
                EXPECT_EQ(tick->accessibleDescription(), QStringLiteral("Saves the selection."));
                EXPECT_EQ(tick->isEnabled(), c.enabled);
                EXPECT_EQ(tick->isChecked(), c.checked);
                if (c.click) tick->click();
                // The dialog does not write over the name box while the box has the focus.
                if (QWidget* focused = files->focusWidget()) focused->clearFocus();
                files->selectFile(path);
                // Confirms the name was taken before accepting, so a wrong result below points at
                // the check box, not the file name.
                ASSERT_EQ(files->selectedFiles(), QStringList{path});
                // `accept()` rather than closing, so `saveFile` returns the path instead of
                // treating the box as cancelled.
                static_cast<QDialog*>(files)->accept();
            });
        EXPECT_EQ(chosen, path);
        // The user's last state of the box comes back through the `SaveOption` pointer passed in.
        EXPECT_EQ(option.checked, c.result);
    }
    // No box offered: none shown.
    whileShown(
        [&] {
            // With a null option, the dialog must show no check box at all.
            dialogs.saveFile(QStringLiteral("Export"), QStringLiteral("Rules"),
                             QStringLiteral("*.txt"), nullptr);
        },
        [&](QWidget* box) { EXPECT_EQ(box->findChild<QCheckBox*>(), nullptr); });
}
