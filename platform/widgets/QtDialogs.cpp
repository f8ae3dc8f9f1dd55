#include "platform/widgets/QtDialogs.h"

#include "platform/ProgressPace.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {
const QString programName = QStringLiteral("VELKO");

// The boxes' buttons are captioned in VELKO's translations: Qt has none of its own for some of
// VELKO's languages (Esperanto).
QString okText() {
    return QCoreApplication::translate("QtDialogs", "OK");
}
QString cancelText() {
    return QCoreApplication::translate("QtDialogs", "Cancel");
}

// A long text (a whole file) would make a plain message box taller than the screen: show it in a
// scrollable read-only box that fits the screen instead.
void longMessage(QWidget* parent, const QString& text) {
    QDialog box(parent);
    box.setWindowTitle(programName);
    auto* layout = new QVBoxLayout(&box);
    auto* view = new QPlainTextEdit(&box);
    view->setReadOnly(true);
    view->setPlainText(text);
    layout->addWidget(view);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &box);
    buttons->button(QDialogButtonBox::Ok)->setText(okText());
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    layout->addWidget(buttons);
    QSize size(640, 480);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() * 0.9);
    box.resize(size);
    box.exec();
}
} // namespace

void QtDialogs::message(const QString& text) {
    if (text.size() > 2000 || text.count(u'\n') > 30) {
        longMessage(parent_, text);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, programName, text, QMessageBox::Ok, parent_);
    box.button(QMessageBox::Ok)->setText(okText());
    // A file's text or name is shown as it is: one that begins with a tag is not markup. It can
    // be selected and copied.
    box.setTextFormat(Qt::PlainText);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box.exec();
}

QString QtDialogs::input(const QString& prompt, const QString& title, const QString& answer) {
    QInputDialog box(parent_);
    box.setInputMode(QInputDialog::TextInput);
    box.setWindowTitle(title);
    box.setLabelText(prompt);
    box.setTextValue(answer);
    box.setOkButtonText(okText());
    box.setCancelButtonText(cancelText());
    return box.exec() == QDialog::Accepted ? box.textValue() : QString();
}

std::optional<QString> QtDialogs::openFile(const QString& filterName, const QString& pattern,
                                           const QStringList& moreFilters) {
    QFileDialog dialog(parent_);
    // A name that does not exist is taken too: the caller reports what opening it says.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setOption(QFileDialog::ReadOnly, true);
    // A filter name that already ends with its pattern in brackets is shown as it is.
    const QString bracketed = u'(' + pattern + u')';
    dialog.setNameFilters(
        QStringList{filterName.endsWith(bracketed) ? filterName : filterName + u' ' + bracketed} +
        moreFilters);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

namespace {
// A list that presents its current item as it takes the focus. Qt tells assistive technology of
// the current item only when it changes while the list has the focus, so a screen reader says
// "list with 32 items" as the list opens, and not the item the user is on. Told on a later turn,
// after the list's own focus, so that the item is what the screen reader presents last.
class ItemPresentingList : public QListWidget {
public:
    using QListWidget::QListWidget;

protected:
    void focusInEvent(QFocusEvent* event) override {
        QListWidget::focusInEvent(event);
        QTimer::singleShot(0, this, [this] {
            const QModelIndex current = currentIndex();
            if (!hasFocus() || !current.isValid() || !QAccessible::isActive()) return;
            QAccessibleEvent focus(this, QAccessible::Focus);
            focus.setChild(current.row()); // every row shown, in order
            QAccessible::updateAccessibility(&focus);
        });
    }
};
} // namespace

std::optional<int> QtDialogs::choose(const QString& title, const QStringList& items, int current) {
    if (items.isEmpty()) return std::nullopt;
    // A dialog titled with what it lists, whose list starts with the current item as the item a
    // screen reader presents (a list's selection alone is not its current item).
    QDialog dialog(parent_);
    dialog.setWindowTitle(title);
    auto* label = new QLabel(title, &dialog);
    auto* list = new ItemPresentingList(&dialog);
    list->addItems(items);
    list->setAccessibleName(title);
    label->setBuddy(list);
    list->setCurrentRow(std::clamp(current, 0, int(items.size()) - 1));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(okText());
    buttons->button(QDialogButtonBox::Cancel)->setText(cancelText());
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(list, &QListWidget::itemActivated, &dialog, &QDialog::accept);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(label);
    layout->addWidget(list);
    layout->addWidget(buttons);
    list->setFocus();
    if (dialog.exec() != QDialog::Accepted || list->currentRow() < 0) return std::nullopt;
    return list->currentRow();
}

std::optional<QString> QtDialogs::saveFile(const QString& title, const QString& filterName,
                                           const QString& patterns, SaveOption* option) {
    QFileDialog dialog(parent_, title);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without an extension gets the first pattern's.
    dialog.setDefaultSuffix(patterns.section(u' ', 0, 0).section(u'.', 1));
    dialog.setNameFilter(filterName + QStringLiteral(" (") + patterns + u')');
    QCheckBox* box = nullptr;
    if (option) {
        // The desktop's own dialog takes no control of ours: Qt's, with the box on a row of its
        // own under the rest, last in the Tab order.
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        box = new QCheckBox(option->text, &dialog);
        box->setChecked(option->checked);
        box->setEnabled(option->enabled);
        box->setAccessibleDescription(option->description);
        box->setToolTip(option->description);
        if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
            grid->addWidget(box, grid->rowCount(), 0, 1, grid->columnCount());
        else
            dialog.layout()->addWidget(box);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    if (option) option->checked = box->isChecked();
    return dialog.selectedFiles().constFirst();
}

namespace {
// A modeless progress dialog. It is deleted on a later turn of the event loop, so that the
// cancel handler may end the task (and this box) from within the dialog's own signal.
class QtProgressBox : public ProgressBox {
public:
    QtProgressBox(QWidget* parent, const QString& label, std::function<void()> cancelled)
        : dialog_(new QProgressDialog(label, cancelText(), 0, 1000, parent)) {
        dialog_->setWindowTitle(programName);
        dialog_->setWindowModality(Qt::NonModal);
        dialog_->setAutoClose(false);
        dialog_->setAutoReset(false);
        dialog_->setMinimumDuration(0);
        QObject::connect(dialog_, &QProgressDialog::canceled, dialog_, std::move(cancelled));
        dialog_->setValue(0);
        dialog_->show();
        clock_.start();
    }
    ~QtProgressBox() override {
        if (!dialog_) return;
        dialog_->hide();
        dialog_->deleteLater();
    }
    void setProgress(int permille) override {
        // Shown at a pace a screen reader can follow: it speaks the bar's changes, and drops
        // them all when they come in a deluge. The end is shown at once.
        if (dialog_ && (permille >= 1000 || pace_.tell(permille, clock_.elapsed())))
            dialog_->setValue(permille);
    }

private:
    QPointer<QProgressDialog> dialog_;
    ProgressPace pace_;
    QElapsedTimer clock_;
};
} // namespace

std::unique_ptr<ProgressBox> QtDialogs::progress(const QString& label,
                                                 std::function<void()> cancelled) {
    return std::make_unique<QtProgressBox>(parent_, label, std::move(cancelled));
}

void QtDialogs::setBusyPointer(bool busy) {
    if (busy == busy_) return;
    busy_ = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void QtDialogs::endProgram(int code) {
    std::fflush(nullptr);
    // Qt hands a clipboard this program owns to the desktop's clipboard manager only while the
    // application object is destroyed; its owner destroys it. The program ends right after, so
    // nothing that called this (a nested event loop, a handler) ever resumes on the destroyed
    // object.
    if (application_ && *application_ && QGuiApplication::clipboard()->ownsClipboard())
        application_->reset();
    std::_Exit(code);
}
