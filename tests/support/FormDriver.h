#pragma once
// Drives the window as a user would: presses its buttons, types into its boxes, moves its bars,
// chooses from its menus, and reads back what it shows. The window's controls stay private to
// it; this is the one way in.
#include <QAbstractSlider>
#include <QAccessible>
#include <QImage>
#include <QKeyCombination>
#include <QList>
#include <QString>
#include <QStringList>
#include <Qt>
#include <optional>

class velkoForm;
class TextView;
class QWidget;
class QAbstractButton;
class QMenu;
struct MarkupState;
struct FileSlot;
class ReadingSession;

enum class Button { Paste, Speak, File, SpeakFile, Pause, Exit, Next };
enum class Box { Main, FileName, Size, Command, BytesLeft };
enum class Bar { Pitch, Speed };
enum class Label { Size, Pitch, Speed };

class FormDriver {
public:
    explicit FormDriver(velkoForm& form) : form_(form) {}

    // --- acting ---
    // A left click on the button.
    void press(Button button);
    // The keyboard focus into the box.
    void focus(Box box);
    // The keyboard focus onto the button, as Tab puts it there.
    void focus(Button button);
    // Typed key by key into the box, which gets the focus first.
    void type(Box box, const QString& text);
    // One key pressed and released in the box (the box must have the focus to act on it as a
    // user's key). `text` is the character the key types, if any.
    void key(Box box, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
             const QString& text = {});
    // Text committed into the box by an input method (ibus and the like), which sends no key.
    void commit(Box box, const QString& text);
    // A text put into the box at once, as its view writes it (every line break one break).
    void setText(Box box, const QString& text);
    // A mouse click at `at` inside the main box, through the window, so that a right button
    // press is also the trigger of the box's context menu.
    void clickMainText(Qt::MouseButton button, QPoint at = QPoint(20, 20));
    // The bar moved to `value` (kept within its range), as dragging it would.
    void moveBar(Bar bar, int value);
    void stepBar(Bar bar, QAbstractSlider::SliderAction action);
    // An item of "&Language" (0 to 34) or "&Search" (0 to 2), or "Exit (&X)". The search
    // handler is also reached with an index that has no item, which it must ignore.
    void chooseLanguage(int index);
    void chooseSearch(int index);
    void chooseExit();
    // "&File" > "Chapters…" and "From the beginning", as a click on the item would choose it.
    void chooseChapters();
    void chooseFromStart();
    // The items of "&File", each with its shortcut after a tab.
    QStringList fileMenuCaptions() const;
    // Whether a document opened with File is still being read.
    bool documentLoading() const;
    // What the status line says last.
    QString status() const;
    // The status line: a text it speaks is shown anew (hidden and shown again), a text it only
    // shows is not.
    QWidget* statusLine() const;
    // "&Audio" > "Save speech as…", as a click on the item would choose it.
    void chooseSaveSpeech();
    // "&Audio" > "Save &chapters as…".
    void chooseSaveChapters();
    // "&Audio" > "&Pronunciation…"
    void choosePronunciation();
    // Ctrl+S pressed in the main box, as a user's key.
    void pressSaveSpeechKeys();
    // The window asked to close, as the window manager would.
    void close();
    // One key pressed and released wherever the keyboard focus is, the window's shortcuts
    // first, as a user's key arrives.
    void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    // --- reading back ---
    // The box's text as the program reads it: every line break as CR LF.
    QString text(Box box) const;
    // The box as the program sees it: text, caret and selection.
    TextView& view(Box box) const;
    bool hasFocus(Box box) const;
    // What the main box itself shows selected (a line break as a paragraph separator).
    QString mainSelectedText() const;
    // The main box's own caret position, in its own characters.
    int mainCaret() const;
    bool shown(Button button) const;
    bool enabled(Box box) const;
    void setEnabled(Box box, bool enabled);
    int barValue(Bar bar) const;
    QString title() const;
    QString caption(Button button) const;
    QString caption(Label label) const;
    Qt::Alignment alignment(Box box) const;
    QWidget* widget(Button button) const;
    QWidget* widget(Box box) const;
    QWidget* widget(Bar bar) const;
    QWidget* widget(Label label) const;
    // The menu bar's entries, and the items of "&Language" and "&Search", as captioned.
    QStringList menuBarEntries() const;
    QStringList languageCaptions() const;
    QStringList searchCaptions() const;
    // The items of "&Audio", each with its shortcut after a tab when it has one.
    QStringList audioCaptions() const;
    bool saveSpeechEnabled() const;
    // "&Audio" > "Screen &reader in use" > "&Yes" or "&No", and "Speak &typed keys", chosen to
    // be `on`.
    void chooseScreenReaderInUse(bool on);
    // "&Audio" > "Screen &reader in use" > "&Automatic".
    void chooseScreenReaderAutomatic();
    // The items of "Screen &reader in use", the checked one ending in " *".
    QStringList screenReaderCaptions() const;
    // Whether the window reads as it does with a screen reader.
    bool screenReaderMode() const;
    void chooseKeyEcho(bool on);
    // "&Audio" > "&Follow each word", chosen to be `on`, and whether it is checked.
    void chooseFollowWords(bool on);
    bool followWordsChecked() const;
    // The stretches of the main box shown marked beside its selection, as their text.
    QStringList markedTexts() const;

    // The control that has the keyboard focus.
    QWidget* focused() const;
    // What the control looks like now, drawn as the screen shows it.
    QImage look(QWidget* control) const;
    QString toolTip(QWidget* control) const;

    // --- as assistive technology reads the window (Qt's accessibility interfaces, which the
    // bridge to the desktop's accessibility bus reads) ---
    struct Accessible {
        QAccessible::Role role = QAccessible::NoRole;
        QString name;
        QString description;
    };
    Accessible accessible(QWidget* control) const;
    // The controls on the other side of the control's relations of this kind (Label: the
    // labels that label it; Labelled: what it labels).
    QList<QObject*> related(QWidget* control, QAccessible::Relation relation) const;

    // --- what the window keeps, for the checks of what it remembers ---
    QString voiceCode() const;
    QString voiceLabel() const;
    QString fileName() const;
    // The current file, as loading one would set it.
    void setFileName(const QString& path);
    QString searchText() const;
    void setSearchText(const QString& word);
    MarkupState& markup() const;
    // The reading the window drives: its voice, settings and state.
    ReadingSession& session() const;
    FileSlot& files() const;

    // --- reading from anywhere: the global key and the tray ---
    // "&Audio" > "Global &key…": opens its dialog (a child of the window), returned.
    QWidget* chooseGlobalKey();
    // The key the window grabs, none when the user chose none.
    std::optional<QKeyCombination> globalKey() const;
    // The global key pressed, as the X server tells it.
    void pressGlobalKey();
    // "&Audio" > "Keep in the tray when &window closes", chosen to be `on`, and whether checked.
    void chooseKeepInTray(bool on);
    bool keepInTrayChecked() const;
    // The tray icon's menu, and its items chosen as a click would choose them.
    QMenu* trayMenu() const;
    void chooseTrayItem(int index);
    // The tray icon shown, as it is where the desktop has a tray (the tests' platform has none).
    void showTrayIcon();
    bool windowShown() const;

private:
    velkoForm& form_;
};
