// "&Audio" > "Pronunciation…" from the keyboard alone: the rules it edits, tries, imports and
// exports, and the reading that uses them once OK is pressed.
#include "WindowSupport.h"
#include "app/PronunciationDialog.h"
#include "engine/LanguageTable.h"
#include "platform/widgets/Announcer.h"
#include "reader/RulesFile.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {
class PronunciationTest : public FormTest {
protected:
    // Opens the dialog from the menu: the one shown.
    PronunciationDialog* open() {
        ui->choosePronunciation();
        auto* dialog = form->findChild<PronunciationDialog*>();
        if (!dialog) return nullptr;
        dialog->activateWindow();
        const bool focused = serveEventsUntil(
            [dialog] { return dialog->isAncestorOf(QApplication::focusWidget()); });
        return focused ? dialog : nullptr;
    }
    void keys(QWidget* to, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : to, key,
                        modifiers);
        // A button's mnemonic presses it as a click does, and it acts once it comes up again.
        EXPECT_TRUE(serveEventsUntil([to] {
            const QList<QPushButton*> buttons = to->findChildren<QPushButton*>();
            return std::none_of(buttons.begin(), buttons.end(),
                                [](const QPushButton* b) { return b->isDown(); });
        }));
    }
    // Alt+letter, then what is typed into the field it leads to, the old text replaced.
    void fill(QWidget* dialog, Qt::Key mnemonic, const QString& text) {
        keys(dialog, mnemonic, Qt::AltModifier);
        auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(field, nullptr);
        ASSERT_EQ(field->window(), dialog);
        field->selectAll();
        QTest::keyClicks(field, text);
    }
    static QStringList written(const QList<PronunciationRule>& rules) {
        QStringList all;
        for (const PronunciationRule& r : rules)
            all.append(r.written);
        return all;
    }
    static QString statusOf(QWidget* dialog) {
        const Announcer* status = dialog->findChild<Announcer*>();
        return status ? status->text() : QString();
    }
};
} // namespace

TEST_F(PronunciationTest, RulesAreEditedTriedAndSharedWithTheKeyboardAlone) {
    PronunciationDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    // Every control is named for a screen reader.
    for (QWidget* w : dialog->findChildren<QWidget*>()) {
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QTableWidget*>(w)) {
            EXPECT_FALSE(w->accessibleName().isEmpty()) << w->metaObject()->className();
        }
        if (auto* b = qobject_cast<QPushButton*>(w)) {
            EXPECT_FALSE(b->text().isEmpty());
        }
    }

    fill(dialog, Qt::Key_W, QStringLiteral("NATO"));
    fill(dialog, Qt::Key_S, QStringLiteral("nato"));
    keys(dialog, Qt::Key_A, Qt::AltModifier);
    EXPECT_EQ(written(dialog->rules()), QStringList{"NATO"});
    EXPECT_EQ(statusOf(dialog), QStringLiteral("Rule 1 added: NATO"));

    // Try speaks the written form as the voice reads it, then as the rule says it.
    fake::clearLog();
    keys(dialog, Qt::Key_T, Qt::AltModifier);
    ASSERT_TRUE(fake::waitForLog(2));
    EXPECT_EQ(fake::log()[0].last(), QStringLiteral("NATO"));
    EXPECT_EQ(fake::log()[1].last(), QStringLiteral("nato"));

    // A pattern that does not compile is refused, with the reason.
    fill(dialog, Qt::Key_W, QStringLiteral("(ab"));
    keys(dialog, Qt::Key_K, Qt::AltModifier);
    keys(dialog, Qt::Key_End);
    keys(dialog, Qt::Key_A, Qt::AltModifier);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].contains(QStringLiteral("does not compile")))
        << dialogs.messages[0].toStdString();
    EXPECT_EQ(dialog->rules().size(), 1);

    // A second rule, for Esperanto, moved before the first.
    fill(dialog, Qt::Key_W, QStringLiteral("(\\d+)%"));
    fill(dialog, Qt::Key_S, QStringLiteral("\\1 elcentoj"));
    fill(dialog, Qt::Key_V, QStringLiteral("eo"));
    keys(dialog, Qt::Key_A, Qt::AltModifier);
    keys(dialog, Qt::Key_U, Qt::AltModifier);
    EXPECT_EQ(written(dialog->rules()), (QStringList{"(\\d+)%", "NATO"}));
    EXPECT_EQ(dialog->rules()[0].kind, PronunciationRule::Kind::Pattern);
    EXPECT_EQ(dialog->rules()[0].voice, QStringLiteral("eo"));
    EXPECT_EQ(statusOf(dialog), QStringLiteral("Rule 1 of 2: (\\d+)%"));

    // Exported, the first removed, imported again after the rest.
    const QString shared = tmp.filePath(QStringLiteral("shared.txt"));
    dialogs.saveFileAnswers.push_back(shared);
    keys(dialog, Qt::Key_E, Qt::AltModifier);
    EXPECT_EQ(readRulesFile(shared).rules, dialog->rules());
    keys(dialog, Qt::Key_R, Qt::AltModifier);
    EXPECT_EQ(written(dialog->rules()), QStringList{"NATO"});
    dialogs.openFileAnswers.push_back(shared);
    keys(dialog, Qt::Key_I, Qt::AltModifier);
    EXPECT_EQ(written(dialog->rules()), (QStringList{"NATO", "(\\d+)%", "NATO"}));

    // OK keeps them, in the user's file, and the reading speaks with them.
    keys(dialog, Qt::Key_Return);
    EXPECT_TRUE(serveEventsUntil([this] { return !form->findChild<PronunciationDialog*>(); }));
    const RulesRead kept = readRulesFile(rulesFileBeside(settingsPath()));
    EXPECT_EQ(written(kept.rules), (QStringList{"NATO", "(\\d+)%", "NATO"}));
    const auto& codes = languageTable().langCodes;
    ui->chooseLanguage(
        int(std::find(codes.begin(), codes.end(), QStringLiteral("eo")) - codes.begin()));
    ASSERT_EQ(ui->voiceCode(), QStringLiteral("eo"));
    fake::clearLog();
    ui->setText(Box::Main, QStringLiteral("NATO 5% ne."));
    ui->focus(Box::Main);
    ui->pressKey(Qt::Key_Home, Qt::ControlModifier);
    ui->press(Button::Speak);
    ASSERT_TRUE(fake::waitForLog(1));
    EXPECT_EQ(fake::log().last().last(), QStringLiteral("nato 5 elcentoj ne."));
    // The command box shows what was spoken; the text is as it was.
    EXPECT_TRUE(ui->text(Box::Command).endsWith(QStringLiteral("\"nato 5 elcentoj ne.\"")))
        << ui->text(Box::Command).toStdString();
    EXPECT_EQ(ui->text(Box::Main), QStringLiteral("NATO 5% ne."));
}

TEST_F(PronunciationTest, CancelForgetsAndAFilesDamagedLinesAreSaid) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(settingsPath()).path()));
    QFile file(rulesFileBeside(settingsPath()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Dr\tdoktoro\nbroken\n");
    file.close();
    restart({fake::path()});
    PronunciationDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(written(dialog->rules()), QStringList{"Dr"});
    EXPECT_TRUE(statusOf(dialog).contains(QStringLiteral("Line 2: ")))
        << statusOf(dialog).toStdString();
    keys(dialog, Qt::Key_R, Qt::AltModifier);
    EXPECT_TRUE(dialog->rules().isEmpty());
    keys(dialog, Qt::Key_Escape);
    EXPECT_TRUE(serveEventsUntil([this] { return !form->findChild<PronunciationDialog*>(); }));
    // The rule read at the start still holds.
    fake::clearLog();
    ui->setText(Box::Main, QStringLiteral("Dr Who."));
    ui->focus(Box::Main);
    ui->pressKey(Qt::Key_Home, Qt::ControlModifier);
    ui->press(Button::Speak);
    ASSERT_TRUE(fake::waitForLog(1));
    EXPECT_EQ(fake::log().last().last(), QStringLiteral("doktoro Who."));
}
