#pragma once
#include "reader/PronunciationRules.h"

#include <QDialog>
#include <functional>

class Announcer;
class Dialogs;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

// "&Audio" > "Pronunciation…": the user's rules as a table, one rule a row, and below it the
// fields of one rule. Choosing a row fills the fields; Add puts the fields' rule after the rows,
// Change in place of the chosen row; Remove, Move up and Move down act on the chosen row. Try
// speaks the example (the written form when none is given) as written and then as the rule makes
// it. Import adds the rules of a file after the rows, Export writes the rows to a file. A rule
// with a problem (a pattern that does not compile, an empty written form) is refused, the reason
// said in a message box. OK keeps the rows; Cancel and Esc forget the changes. Every control has
// a name for a screen reader, and each change is said on the status line inside the dialog.
class PronunciationDialog : public QDialog {
    Q_OBJECT
public:
    // Speaks `example` as written and then with `rule` applied.
    using Try = std::function<void(const QString& example, const PronunciationRule& rule)>;

    // `problems`: what was wrong with the file the rules were read from, said at first.
    PronunciationDialog(const QList<PronunciationRule>& rules, const QStringList& problems,
                        Dialogs& dialogs, Try tryRule, QWidget* parent = nullptr);

    QList<PronunciationRule> rules() const { return rules_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void showRules(int current);
    void showRule(int row);
    // The fields' rule, or nullopt (its problem said) when it has one.
    std::optional<PronunciationRule> fieldsRule();
    void add();
    void change();
    void remove();
    void move(int by);
    void tryIt();
    void importRules();
    void exportRules();
    void say(const QString& text);
    int current() const;

    Dialogs& dialogs_;
    Try try_;
    QList<PronunciationRule> rules_;
    QTableWidget* table_ = nullptr;
    QLineEdit* written_ = nullptr;
    QLineEdit* spoken_ = nullptr;
    QComboBox* kind_ = nullptr;
    QCheckBox* caseSensitive_ = nullptr;
    QLineEdit* voice_ = nullptr;
    QLineEdit* example_ = nullptr;
    Announcer* status_ = nullptr;
};
