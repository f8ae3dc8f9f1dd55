/*
 * Edits a copy of the rules in rules_, which the owner reads through rules() once the dialog is
 * accepted. Every action changes rules_ and then rebuilds the whole table through showRules, which
 * also picks the current row. The table's current-cell signal then fills the fields through
 * showRule. Add, Change and Try first check the fields through fieldsRule. A refusal goes to a
 * message box through Dialogs, and every change is announced on the status line through say.
 */
#include "app/PronunciationDialog.h"

#include "platform/Dialogs.h"
#include "platform/widgets/Announcer.h"
#include "reader/RulesFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
using Kind = PronunciationRule::Kind;

// A control named for a screen reader, its description also its tooltip.
template <typename W> W* named(W* w, const QString& name, const QString& description) {
    w->setAccessibleName(name);
    w->setAccessibleDescription(description);
    w->setToolTip(description);
    return w;
}
} // namespace

PronunciationDialog::PronunciationDialog(const QList<PronunciationRule>& rules,
                                         const QStringList& problems, Dialogs& dialogs, Try tryRule,
                                         QWidget* parent)
    : QDialog(parent), dialogs_(dialogs), try_(std::move(tryRule)), rules_(rules) {
    setObjectName(QStringLiteral("pronunciationDialog"));
    setWindowTitle(tr("Pronunciation"));
    buildControls();
    // With no rules, -1 leaves no row selected.
    showRules(rules_.isEmpty() ? -1 : 0);
    // All problems are joined into one announcement, separated by semicolons.
    if (!problems.isEmpty())
        say(tr("Lines left out of the rules file: %1").arg(problems.join(QStringLiteral("; "))));
}

void PronunciationDialog::buildControls() {
    table_ = named(new QTableWidget(0, 5, this), tr("Rules"),
                   tr("The rules, applied in this order: a voice's own before those for every "
                      "voice"));
    table_->setHorizontalHeaderLabels(
        {tr("Written"), tr("Spoken"), tr("Kind"), tr("Case"), tr("Voice")});
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells are never edited in place. A rule changes only through the fields and Change.
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the table for the next control instead of moving from cell to cell.
    table_->setTabKeyNavigation(false);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->verticalHeader()->hide();
    // Only the new row is used. A row outside rules_ is ignored by showRule, so the fields keep
    // their text.
    connect(table_, &QTableWidget::currentCellChanged, this, [this](int row) { showRule(row); });
    // The table would take Alt and a letter for a search among its rows: the letter is the
    // dialog's mnemonic.
    table_->installEventFilter(this);

    written_ = named(new QLineEdit(this), tr("Written"),
                     tr("What the text holds: a word, letters, or a regular expression"));
    spoken_ = named(new QLineEdit(this), tr("Spoken"),
                    tr("What is said in its place; in a pattern \\1 to \\9 are its groups"));
    kind_ = named(new QComboBox(this), tr("Kind"), tr("Where the written form matches"));
    // The order must match the list in showRules, because the index is cast to Kind and back.
    kind_->addItems({tr("Whole word"), tr("Anywhere"), tr("Pattern")});
    caseSensitive_ = named(new QCheckBox(tr("&Match case"), this), tr("Match case"),
                           tr("Only where the text has the same capitals"));
    voice_ = named(new QLineEdit(this), tr("Voice"),
                   tr("A voice code such as eo, or empty for every voice"));
    voice_->setPlaceholderText(tr("every voice"));
    example_ = named(new QLineEdit(this), tr("Example"),
                     tr("A text that Try speaks; empty: the written form"));
    auto* fields = new QFormLayout;
    fields->addRow(tr("&Written:"), written_);
    fields->addRow(tr("&Spoken:"), spoken_);
    fields->addRow(tr("&Kind:"), kind_);
    fields->addRow(QString(), caseSensitive_);
    fields->addRow(tr("&Voice:"), voice_);
    fields->addRow(tr("E&xample:"), example_);

    auto* buttons = new QHBoxLayout;
    auto button = [&](const QString& caption, const QString& description, auto action) {
        auto* b = new QPushButton(caption, this);
        b->setAccessibleDescription(description);
        b->setToolTip(description);
        // A button here never becomes the default, so Enter in a field still reaches OK.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, action);
        buttons->addWidget(b);
        return b;
    };
    button(tr("&Add"), tr("Adds the rule of the fields after the others"),
           &PronunciationDialog::add);
    button(tr("C&hange"), tr("Puts the rule of the fields in place of the chosen one"),
           &PronunciationDialog::change);
    button(tr("&Remove"), tr("Removes the chosen rule"), &PronunciationDialog::remove);
    button(tr("Move &up"), tr("Moves the chosen rule before the one above it"),
           [this] { move(-1); });
    button(tr("Move d&own"), tr("Moves the chosen rule after the one below it"),
           [this] { move(1); });
    button(tr("&Try"), tr("Speaks the example as written, then as the rule says it"),
           &PronunciationDialog::tryIt);
    button(tr("&Import…"), tr("Adds the rules of a file"), &PronunciationDialog::importRules);
    button(tr("&Export…"), tr("Writes the rules to a file"), &PronunciationDialog::exportRules);

    status_ = new Announcer(this);
    status_->setAccessibleName(tr("Status"));
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table_);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    layout->addWidget(status_);
    layout->addWidget(box);
    resize(720, 480);
}

bool PronunciationDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == table_ && event->type() == QEvent::ShortcutOverride &&
        static_cast<QKeyEvent*>(event)->modifiers() & Qt::AltModifier) {
        // The table never sees the override. Because it is ignored, Qt goes on to treat Alt and
        // the letter as the dialog's shortcut.
        event->ignore();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void PronunciationDialog::showRules(int current) {
    const QStringList kinds{tr("Whole word"), tr("Anywhere"), tr("Pattern")};
    // Each row gets new items; the table takes them over and drops the items it held before.
    table_->setRowCount(int(rules_.size()));
    for (int row = 0; row < rules_.size(); ++row) {
        const PronunciationRule& r = rules_[row];
        const QStringList cells{r.written, r.spoken, kinds[int(r.kind)],
                                r.caseSensitive ? tr("Match case") : tr("Any case"),
                                r.voice.isEmpty() ? tr("every voice") : r.voice};
        for (int column = 0; column < 5; ++column)
            table_->setItem(row, column, new QTableWidgetItem(cells[column]));
    }
    // Setting the current cell emits currentCellChanged, which fills the fields. Any other value
    // clears the selection, and the fields keep their text.
    if (current >= 0 && current < rules_.size())
        table_->setCurrentCell(current, 0);
    else
        table_->clearSelection();
}

void PronunciationDialog::showRule(int row) {
    if (row < 0 || row >= rules_.size()) return;
    const PronunciationRule& r = rules_[row];
    written_->setText(r.written);
    spoken_->setText(r.spoken);
    kind_->setCurrentIndex(int(r.kind));
    caseSensitive_->setChecked(r.caseSensitive);
    voice_->setText(r.voice);
}

int PronunciationDialog::current() const {
    const int row = table_->currentRow();
    // A current row is not enough, because the table can keep one after clearSelection. Requiring
    // a selection makes a cleared table report no rule chosen.
    return row >= 0 && row < rules_.size() && table_->selectionModel()->hasSelection() ? row : -1;
}

std::optional<PronunciationRule> PronunciationDialog::fieldsRule() {
    PronunciationRule r{written_->text(), spoken_->text(), Kind(kind_->currentIndex()),
                        caseSensitive_->isChecked(), voice_->text().trimmed()};
    // A voice of "*" means every voice, the same as an empty one.
    if (r.voice == u"*") r.voice.clear();
    QString problem = ruleProblem(r);
    // The space check runs only when ruleProblem found nothing, so a single reason is given.
    if (problem.isEmpty() && r.voice.contains(u' ')) problem = tr("A voice code has no spaces.");
    if (!problem.isEmpty()) {
        dialogs_.message(tr("The rule cannot be used. %1").arg(problem));
        // The focus goes back to the first field, where the rule can be corrected.
        written_->setFocus();
        return std::nullopt;
    }
    return r;
}

void PronunciationDialog::add() {
    const std::optional<PronunciationRule> r = fieldsRule();
    if (!r) return;
    rules_.append(*r);
    // The new last row becomes current. Its 1-based number equals the new size, for example "Rule
    // 4 added" when there were three.
    showRules(int(rules_.size()) - 1);
    say(tr("Rule %1 added: %2").arg(rules_.size()).arg(r->written));
}

void PronunciationDialog::change() {
    const int row = current();
    if (row < 0) return say(tr("No rule is chosen."));
    const std::optional<PronunciationRule> r = fieldsRule();
    if (!r) return;
    rules_[row] = *r;
    showRules(row);
    // The row is 0-based, and the announcement gives it 1-based.
    say(tr("Rule %1 changed: %2").arg(row + 1).arg(r->written));
}

void PronunciationDialog::remove() {
    const int row = current();
    if (row < 0) return say(tr("No rule is chosen."));
    const QString written = rules_.takeAt(row).written;
    // The row at the same place becomes current, or the new last row. For example, removing row 2
    // of 3 leaves row 1 current. Removing the only rule gives -1, so nothing is selected.
    showRules(std::min(row, int(rules_.size()) - 1));
    say(tr("Rule removed: %1").arg(written));
}

void PronunciationDialog::move(int by) {
    const int row = current();
    if (row < 0) return say(tr("No rule is chosen."));
    const int to = row + by;
    // A move past either end does nothing and says nothing.
    if (to < 0 || to >= rules_.size()) return;
    rules_.swapItemsAt(row, to);
    showRules(to);
    // For example, moving row 0 of 3 down gives to = 1, announced as "Rule 2 of 3".
    say(tr("Rule %1 of %2: %3").arg(to + 1).arg(rules_.size()).arg(rules_[to].written));
}

void PronunciationDialog::tryIt() {
    const std::optional<PronunciationRule> r = fieldsRule();
    if (!r) return;
    // The rule is taken from the fields, so trying it leaves rules_ unchanged, even when the rule
    // was never added.
    try_(example_->text().isEmpty() ? r->written : example_->text(), *r);
}

void PronunciationDialog::importRules() {
    const std::optional<QString> path =
        dialogs_.openFile(tr("Pronunciation rules (*.txt)"), QStringLiteral("*.txt"), {});
    // An empty path counts as a cancelled choice.
    if (!path || path->isEmpty()) return;
    QString error;
    const RulesRead read = readRulesFile(*path, &error);
    // A read error stops here, before anything is added. Damaged lines are only reported, and the
    // rules that were read are still appended.
    if (!error.isEmpty()) return dialogs_.message(error);
    if (!read.problems.isEmpty())
        dialogs_.message(tr("Lines left out: %1").arg(read.problems.join(u'\n')));
    const int first = int(rules_.size());
    rules_.append(read.rules);
    // Imported rules go after the existing ones, and the first of them becomes current. For
    // example, with 4 rules and 3 imported, row 4 is current. With none imported, the selection
    // stays where it was.
    showRules(read.rules.isEmpty() ? current() : first);
    say(tr("Rules imported: %1.").arg(read.rules.size()));
}

void PronunciationDialog::exportRules() {
    const std::optional<QString> path = dialogs_.saveFile(
        tr("Export the rules"), tr("Pronunciation rules"), QStringLiteral("*.txt"), nullptr);
    if (!path || path->isEmpty()) return;
    QString error;
    // The rows are written as they stand, including changes that OK has not yet kept.
    if (!writeRulesFile(*path, rules_, &error)) return dialogs_.message(error);
    say(tr("Rules exported: %1.").arg(rules_.size()));
}

void PronunciationDialog::say(const QString& text) {
    status_->announce(text);
}
