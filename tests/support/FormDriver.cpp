/*
 * Carries out FormDriver's acting and reading by reaching straight into the velkoForm's private
 * controls, menus and state. The widget() and view() switches map each enum value from the header
 * to its widget or TextView, and most other methods go through them. Acting sends mouse and key
 * events with QTest, triggers QActions as a menu click would, or sets a scroll bar's value.
 * Reading returns the widgets' text, state and accessibility data, or the form's session and file
 * reading.
 */
#include "FormDriver.h"

#include "app/velkoForm.h"
#include "platform/widgets/Announcer.h"

#include <QAction>
#include <QApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

namespace {
// The key's text as the platform would give it with the key alone.
QString keyText(Qt::Key key, Qt::KeyboardModifiers modifiers, const QString& text) {
    // An explicit text wins, and with Ctrl or Alt held a key types nothing of its own, so the
    // given text (often empty) is kept. Otherwise a few keys get the character the platform would
    // type: key(Box::Main, Qt::Key_Return) sends "\r", but with Ctrl held it sends "".
    if (!text.isEmpty() || modifiers & (Qt::ControlModifier | Qt::AltModifier)) return text;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) return QStringLiteral("\r");
    if (key == Qt::Key_Backspace) return QStringLiteral("\b");
    if (key == Qt::Key_Space) return QStringLiteral(" ");
    // Any other key with no text given is sent with empty text.
    return text;
}
} // namespace

// A value outside the listed cases falls through the switch and gets nullptr.
QWidget* FormDriver::widget(Button button) const {
    switch (button) {
    case Button::Paste:
        return form_.pasteButton_;
    case Button::Speak:
        return form_.speakButton_;
    case Button::File:
        return form_.fileButton_;
    case Button::SpeakFile:
        return form_.speakFileButton_;
    case Button::Pause:
        return form_.pauseButton_;
    case Button::Exit:
        return form_.exitButton_;
    case Button::Next:
        return form_.nextButton_;
    }
    return nullptr;
}

QWidget* FormDriver::widget(Box box) const {
    switch (box) {
    case Box::Main:
        return form_.mainText_;
    case Box::FileName:
        return form_.fileNameBox_;
    case Box::Size:
        return form_.sizeBox_;
    case Box::Command:
        return form_.commandBox_;
    case Box::BytesLeft:
        return form_.bytesLeftBox_;
    }
    return nullptr;
}

// Only Pitch is tested, so any other value gives the speed bar.
QWidget* FormDriver::widget(Bar bar) const {
    return bar == Bar::Pitch ? form_.pitchBar_ : form_.speedBar_;
}

QWidget* FormDriver::widget(Label label) const {
    switch (label) {
    case Label::Size:
        return form_.sizeLabel_;
    case Label::Pitch:
        return form_.pitchLabel_;
    case Label::Speed:
        return form_.speedLabel_;
    }
    return nullptr;
}

TextView& FormDriver::view(Box box) const {
    switch (box) {
    case Box::Main:
        return *form_.mainView_;
    case Box::FileName:
        return *form_.fileNameView_;
    case Box::Size:
        return *form_.sizeView_;
    case Box::Command:
        return *form_.commandView_;
    case Box::BytesLeft:
        return *form_.bytesLeftView_;
    }
    // Reached only by a value outside the listed cases; the main view is returned because a
    // reference cannot be null.
    return *form_.mainView_;
}

void FormDriver::press(Button button) {
    QTest::mouseClick(widget(button), Qt::LeftButton);
}

void FormDriver::focus(Box box) {
    widget(box)->setFocus(Qt::OtherFocusReason);
}

void FormDriver::focus(Button button) {
    widget(button)->setFocus(Qt::TabFocusReason);
}

void FormDriver::type(Box box, const QString& text) {
    // QTest::keyClicks sends to the widget whether or not it has the focus, so the focus is set
    // first to match a user typing there.
    focus(box);
    QTest::keyClicks(widget(box), text);
}

void FormDriver::key(Box box, Qt::Key key, Qt::KeyboardModifiers modifiers, const QString& text) {
    QTest::sendKeyEvent(QTest::Click, widget(box), key, keyText(key, modifiers, text), modifiers);
}

void FormDriver::commit(Box box, const QString& text) {
    // The event carries only a commit string, with no preedit and no key, so handlers that watch
    // key presses never see this text.
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(widget(box), &event);
}

void FormDriver::setText(Box box, const QString& text) {
    // Goes through the TextView rather than the widget, so the text is converted the way the
    // program itself writes it.
    view(box).setText(text);
}

void FormDriver::clickMainText(Qt::MouseButton button, QPoint at) {
    // `at` is in the viewport's coordinates and is mapped to the form's, because the click is sent
    // to the form's QWindow. Qt then routes it to whatever widget lies under the point, as with a
    // real click: at (20, 20) it lands 20 pixels right of and below the viewport's corner.
    const QPoint inWindow = form_.mainText_->viewport()->mapTo(&form_, at);
    QTest::mouseClick(form_.windowHandle(), button, Qt::NoModifier, inWindow);
}

void FormDriver::moveBar(Bar bar, int value) {
    // The cast holds because pitchBar_ and speedBar_ are scroll bars. QAbstractSlider clamps the
    // value to its range.
    static_cast<QScrollBar*>(widget(bar))->setValue(value);
}

void FormDriver::stepBar(Bar bar, QAbstractSlider::SliderAction action) {
    // Unlike moveBar, triggerAction also emits actionTriggered, and it steps by the bar's single
    // or page step as a click on its arrows or trough would.
    static_cast<QScrollBar*>(widget(bar))->triggerAction(action);
}

void FormDriver::chooseLanguage(int index) {
    // The index must lie within languageItems_.
    form_.languageItems_.at(index)->trigger();
}

void FormDriver::chooseSearch(int index) {
    // An index with no item (negative, or 3 when there are three items) bypasses the menu and goes
    // straight to kenfk_Click.
    if (index >= 0 && index < form_.searchItems_.size())
        form_.searchItems_.at(index)->trigger();
    else
        form_.kenfk_Click(index);
}

void FormDriver::chooseExit() {
    form_.exitMenuEntry_->trigger();
}

void FormDriver::chooseChapters() {
    form_.chaptersItem_->trigger();
}

void FormDriver::chooseFromStart() {
    form_.fromStartItem_->trigger();
}

QStringList FormDriver::fileMenuCaptions() const {
    QStringList captions;
    // An action with no shortcut still gets the tab, followed by an empty string: "Open\tCtrl+O"
    // or "Chapters…\t".
    for (const QAction* a : form_.fileMenu_->actions())
        captions.append(a->text() + u'\t' + a->shortcut().toString());
    return captions;
}

bool FormDriver::documentLoading() const {
    return form_.fileReading_->loading();
}

QWidget* FormDriver::statusLine() const {
    return form_.statusLine_;
}

QString FormDriver::status() const {
    return form_.statusLine_->text();
}

void FormDriver::chooseSaveSpeech() {
    form_.saveSpeechItem_->trigger();
}

void FormDriver::chooseSaveChapters() {
    form_.saveChaptersItem_->trigger();
}

void FormDriver::choosePronunciation() {
    form_.pronunciationItem_->trigger();
}

void FormDriver::pressSaveSpeechKeys() {
    focus(Box::Main);
    QTest::keyClick(form_.mainText_, Qt::Key_S, Qt::ControlModifier);
}

void FormDriver::close() {
    form_.close();
}

void FormDriver::pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    // With no focus widget the key goes to the form itself, so that the window's shortcuts still
    // get it.
    QWidget* target = QApplication::focusWidget();
    QTest::keyClick(target ? target : &form_, key, modifiers);
}

QWidget* FormDriver::focused() const {
    return QApplication::focusWidget();
}

QImage FormDriver::look(QWidget* control) const {
    return control->grab().toImage();
}

QString FormDriver::toolTip(QWidget* control) const {
    return control->toolTip();
}

FormDriver::Accessible FormDriver::accessible(QWidget* control) const {
    // A control with no accessibility interface gives a default Accessible: NoRole and empty name
    // and description.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
    if (!face) return {};
    return {face->role(), face->text(QAccessible::Name), face->text(QAccessible::Description)};
}

QList<QObject*> FormDriver::related(QWidget* control, QAccessible::Relation relation) const {
    QList<QObject*> others;
    // Each relation pairs the other side's interface with the relation kind; only the interface's
    // QObject is kept, so a control with no interface gives an empty list.
    if (QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control))
        for (const auto& [other, kind] : face->relations(relation))
            others.append(other->object());
    return others;
}

QString FormDriver::text(Box box) const {
    return view(box).text();
}

bool FormDriver::hasFocus(Box box) const {
    return widget(box)->hasFocus();
}

QString FormDriver::mainSelectedText() const {
    return form_.mainText_->textCursor().selectedText();
}

int FormDriver::mainCaret() const {
    return form_.mainText_->textCursor().position();
}

bool FormDriver::shown(Button button) const {
    // isVisibleTo asks whether the button would show when the form does, so the answer is the same
    // while the form itself is hidden.
    return widget(button)->isVisibleTo(&form_);
}

bool FormDriver::enabled(Box box) const {
    return widget(box)->isEnabled();
}

void FormDriver::setEnabled(Box box, bool enabled) {
    widget(box)->setEnabled(enabled);
}

int FormDriver::barValue(Bar bar) const {
    return static_cast<QScrollBar*>(widget(bar))->value();
}

QString FormDriver::title() const {
    return form_.windowTitle();
}

QString FormDriver::caption(Button button) const {
    return static_cast<QPushButton*>(widget(button))->text();
}

QString FormDriver::caption(Label label) const {
    return static_cast<QLabel*>(widget(label))->text();
}

Qt::Alignment FormDriver::alignment(Box box) const {
    return static_cast<QLineEdit*>(widget(box))->alignment();
}

QStringList FormDriver::menuBarEntries() const {
    QStringList entries;
    for (const QAction* a : form_.menuBar()->actions())
        entries.append(a->text() + (a->menu() ? QStringLiteral(" >") : QString()));
    return entries;
}

QStringList FormDriver::languageCaptions() const {
    QStringList captions;
    for (const QAction* a : form_.languageItems_)
        captions.append(a->text());
    return captions;
}

QStringList FormDriver::searchCaptions() const {
    QStringList captions;
    for (const QAction* a : form_.searchItems_)
        captions.append(a->text());
    return captions;
}

QStringList FormDriver::audioCaptions() const {
    QStringList captions;
    for (const QAction* a : form_.audioMenu_->actions())
        captions.append(a->text() + (a->menu() ? QStringLiteral(" >") : QString()) +
                        (a->shortcut().isEmpty() ? QString() : u'\t' + a->shortcut().toString()));
    return captions;
}

QStringList FormDriver::screenReaderCaptions() const {
    QStringList captions;
    for (const QAction* a : form_.screenReaderItems_)
        captions.append(a->text() + (a->isChecked() ? QStringLiteral(" *") : QString()));
    return captions;
}

void FormDriver::chooseScreenReaderAutomatic() {
    // The items are indexed by the ScreenReaderUse value, so their order in screenReaderItems_
    // must follow the enum's order.
    form_.screenReaderItems_[int(ScreenReaderUse::Automatic)]->trigger();
}

bool FormDriver::screenReaderMode() const {
    return form_.screenReaderMode();
}

bool FormDriver::saveSpeechEnabled() const {
    return form_.saveSpeechItem_->isEnabled();
}

namespace {
void chooseCheckable(QAction* item, bool on) {
    // trigger() toggles a checkable action, so it is called only when the state differs; otherwise
    // choosing an item that is already on would turn it off.
    if (item->isChecked() != on) item->trigger();
}
} // namespace

void FormDriver::chooseScreenReaderInUse(bool on) {
    // This item is triggered whatever its checked state, unlike the checkable items chosen through
    // chooseCheckable.
    form_.screenReaderItems_[int(on ? ScreenReaderUse::On : ScreenReaderUse::Off)]->trigger();
}

void FormDriver::chooseKeyEcho(bool on) {
    chooseCheckable(form_.keyEchoItem_, on);
}

void FormDriver::chooseFollowWords(bool on) {
    chooseCheckable(form_.followWordsItem_, on);
}

bool FormDriver::followWordsChecked() const {
    return form_.followWordsItem_->isChecked();
}

QStringList FormDriver::markedTexts() const {
    QStringList texts;
    // The marks are the text edit's extra selections, read in the order the form set them; each
    // cursor's selected text uses U+2029 for a paragraph break.
    for (const QTextEdit::ExtraSelection& e : form_.mainText_->extraSelections())
        texts.append(e.cursor.selectedText());
    return texts;
}

QString FormDriver::voiceCode() const {
    return form_.session().voiceCode();
}

QString FormDriver::voiceLabel() const {
    return form_.session().voiceLabel();
}

QString FormDriver::fileName() const {
    return form_.fileReading_->fileName();
}

void FormDriver::setFileName(const QString& path) {
    form_.fileReading_->setFileName(path);
}

QString FormDriver::searchText() const {
    return form_.searchText_;
}

void FormDriver::setSearchText(const QString& word) {
    // Writes the field directly, with no menu or dialog involved.
    form_.searchText_ = word;
}

MarkupState& FormDriver::markup() const {
    return form_.session().markup();
}

ReadingSession& FormDriver::session() const {
    return form_.session();
}

FileSlot& FormDriver::files() const {
    return form_.fileReading_->slot();
}
