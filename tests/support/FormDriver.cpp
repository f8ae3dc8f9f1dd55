#include "FormDriver.h"

#include "app/velkoForm.h"

#include <QAction>
#include <QApplication>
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
    if (!text.isEmpty() || modifiers & (Qt::ControlModifier | Qt::AltModifier)) return text;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) return QStringLiteral("\r");
    if (key == Qt::Key_Backspace) return QStringLiteral("\b");
    if (key == Qt::Key_Space) return QStringLiteral(" ");
    return text;
}
} // namespace

QWidget* FormDriver::widget(Button button) const {
    switch (button) {
    case Button::Paste:
        return form_.pasteButton;
    case Button::Speak:
        return form_.speakButton;
    case Button::File:
        return form_.fileButton;
    case Button::SpeakFile:
        return form_.speakFileButton;
    case Button::Pause:
        return form_.pauseButton;
    case Button::Exit:
        return form_.exitButton;
    case Button::Next:
        return form_.nextButton;
    }
    return nullptr;
}

QWidget* FormDriver::widget(Box box) const {
    switch (box) {
    case Box::Main:
        return form_.mainText;
    case Box::FileName:
        return form_.fileNameBox;
    case Box::Size:
        return form_.sizeBox;
    case Box::Command:
        return form_.commandBox;
    case Box::BytesLeft:
        return form_.bytesLeftBox;
    }
    return nullptr;
}

QWidget* FormDriver::widget(Bar bar) const {
    return bar == Bar::Pitch ? form_.pitchBar : form_.speedBar;
}

QWidget* FormDriver::widget(Label label) const {
    switch (label) {
    case Label::Size:
        return form_.sizeLabel;
    case Label::Pitch:
        return form_.pitchLabel;
    case Label::Speed:
        return form_.speedLabel;
    }
    return nullptr;
}

TextView& FormDriver::view(Box box) const {
    switch (box) {
    case Box::Main:
        return *form_.mainView;
    case Box::FileName:
        return *form_.fileNameView;
    case Box::Size:
        return *form_.sizeView;
    case Box::Command:
        return *form_.commandView;
    case Box::BytesLeft:
        return *form_.bytesLeftView;
    }
    return *form_.mainView;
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
    focus(box);
    QTest::keyClicks(widget(box), text);
}

void FormDriver::key(Box box, Qt::Key key, Qt::KeyboardModifiers modifiers, const QString& text) {
    QTest::sendKeyEvent(QTest::Click, widget(box), key, keyText(key, modifiers, text), modifiers);
}

void FormDriver::setText(Box box, const QString& text) {
    view(box).setText(text);
}

void FormDriver::clickMainText(Qt::MouseButton button, QPoint at) {
    const QPoint inWindow = form_.mainText->viewport()->mapTo(&form_, at);
    QTest::mouseClick(form_.windowHandle(), button, Qt::NoModifier, inWindow);
}

void FormDriver::moveBar(Bar bar, int value) {
    static_cast<QScrollBar*>(widget(bar))->setValue(value);
}

void FormDriver::stepBar(Bar bar, QAbstractSlider::SliderAction action) {
    static_cast<QScrollBar*>(widget(bar))->triggerAction(action);
}

void FormDriver::chooseLanguage(int index) {
    form_.languageItems.at(index)->trigger();
}

void FormDriver::chooseSearch(int index) {
    if (index >= 0 && index < form_.searchItems.size())
        form_.searchItems.at(index)->trigger();
    else
        form_.kenfk_Click(index);
}

void FormDriver::chooseExit() {
    form_.exitMenuEntry->trigger();
}

void FormDriver::chooseSaveSpeech() {
    form_.saveSpeechItem->trigger();
}

void FormDriver::pressSaveSpeechKeys() {
    focus(Box::Main);
    QTest::keyClick(form_.mainText, Qt::Key_S, Qt::ControlModifier);
}

void FormDriver::close() {
    form_.close();
}

void FormDriver::pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers) {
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
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
    if (!face) return {};
    return {face->role(), face->text(QAccessible::Name), face->text(QAccessible::Description)};
}

QList<QObject*> FormDriver::related(QWidget* control, QAccessible::Relation relation) const {
    QList<QObject*> others;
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
    return form_.mainText->textCursor().selectedText();
}

int FormDriver::mainCaret() const {
    return form_.mainText->textCursor().position();
}

bool FormDriver::shown(Button button) const {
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
    for (const QAction* a : form_.languageItems)
        captions.append(a->text());
    return captions;
}

QStringList FormDriver::searchCaptions() const {
    QStringList captions;
    for (const QAction* a : form_.searchItems)
        captions.append(a->text());
    return captions;
}

QStringList FormDriver::audioCaptions() const {
    QStringList captions;
    for (const QAction* a : form_.audioMenu->actions())
        captions.append(a->text() +
                        (a->shortcut().isEmpty() ? QString() : u'\t' + a->shortcut().toString()));
    return captions;
}

bool FormDriver::saveSpeechEnabled() const {
    return form_.saveSpeechItem->isEnabled();
}

QString FormDriver::voiceCode() const {
    return form_.voiceCode;
}

QString FormDriver::voiceLabel() const {
    return form_.voiceLabel;
}

QString FormDriver::fileName() const {
    return form_.fileName;
}

void FormDriver::setFileName(const QString& path) {
    form_.fileName = path;
}

QString FormDriver::searchText() const {
    return form_.searchText;
}

void FormDriver::setSearchText(const QString& word) {
    form_.searchText = word;
}

MarkupState& FormDriver::markup() const {
    return form_.markup;
}

ScreenReader& FormDriver::reader() const {
    return *form_.reader;
}

FileSlot& FormDriver::files() const {
    return form_.files;
}
