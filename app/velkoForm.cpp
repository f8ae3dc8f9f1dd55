#include "app/velkoForm.h"

#include "engine/LanguageTable.h"
#include "engine/SynthDriver.h"
#include "engine/SynthWorkers.h"
#include "platform/SingleInstance.h"
#include "platform/SoundPlayer.h"
#include "platform/SoundServerWatch.h"
#include "reader/WordFollower.h"
#include "sources/KeyCodes.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>

namespace {
// The layout is given in twips; 15 twips make a pixel at 96 dpi and Qt scales from there.
QRect twips(int left, int top, int width, int height) {
    return QRect(left / 15, top / 15, width / 15, height / 15);
}

QFont face(const char* family, qreal points) {
    QFont font(QString::fromLatin1(family));
    font.setPointSizeF(points);
    return font;
}
const char* const century = "C059";
// The layout's height, and a status line below it.
constexpr int clientHeightTwips = 6315 + 330;
// How long a reading waits for the sound server to answer before it says there is no sound.
constexpr int soundServerWaitMs = 3000;
const char* const gothic = "IPAPGothic";     // proportional Japanese Gothic
const char* const gothicFixed = "IPAGothic"; // fixed-pitch Japanese Gothic

int virtualKey(int qtKey) {
    switch (qtKey) {
    case Qt::Key_Backspace:
        return vk::Back;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return vk::Return;
    case Qt::Key_Home:
        return vk::Home;
    case Qt::Key_Left:
        return vk::Left;
    case Qt::Key_Up:
        return vk::Up;
    case Qt::Key_Right:
        return vk::Right;
    case Qt::Key_Down:
        return vk::Down;
    default:
        break;
    }
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return qtKey;
    return 0;
}

int shiftState(Qt::KeyboardModifiers m) {
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) |
           (m & Qt::AltModifier ? 4 : 0);
}

// The character a key types into a box, or -1 when it types none: a printable character, as a
// box takes it, or the Backspace, Enter and Tab keys themselves. A key pressed with Ctrl (and
// perhaps Shift) types nothing, though X11 gives it a text (Ctrl+1 "1", Ctrl+H a backspace); nor
// does Delete, though X11 gives it the text U+007F.
int keyAscii(const QKeyEvent* e) {
    const QString t = e->text();
    if (t.isEmpty()) return -1;
    const Qt::KeyboardModifiers m = e->modifiers() & ~Qt::KeypadModifier;
    if (m == Qt::ControlModifier || m == (Qt::ControlModifier | Qt::ShiftModifier)) return -1;
    const QChar c = t.at(0);
    const bool key = (e->key() == Qt::Key_Backspace && c == u'\b') ||
                     ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && c == u'\r') ||
                     (e->key() == Qt::Key_Tab && c == u'\t');
    return c.isPrint() || key ? c.unicode() : -1;
}
} // namespace

velkoForm::velkoForm(SynthDriver& driver, Dialogs& dialogs, QWidget* parent)
    : QMainWindow(parent), driver_(driver), dialogs_(dialogs) {
    // No maximize and no close button: the user leaves through "Exit (&X)" or "Exit".
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowMinimizeButtonHint);
    setFont(face(gothicFixed, 9.75));
    buildControls();
    buildMenus();
    buildAccess();
    buildStatus();
    buildDesktop();
    // Without a synthesizer that starts nothing can be read: the program ends, saying why.
    connect(&driver_, &SynthDriver::startFailed, this, [this](const QString& error) {
        dialogs_.message(error);
        dialogs_.endProgram(1);
    });
}

velkoForm::~velkoForm() {
    cancelSave();
}

void velkoForm::buildControls() {
    auto* client = new QWidget(this);
    // The window's 10725 x 6315 twips are given to the client area, so that every control of the
    // layout, the command box at the bottom included, is inside it; below them, the status line.
    client->setFixedSize(10725 / 15, clientHeightTwips / 15);
    setCentralWidget(client);

    auto button = [client](const char* caption, QRect place, qreal points) {
        auto* b = new QPushButton(tr(caption), client);
        b->setGeometry(place);
        b->setFont(face(gothic, points));
        return b;
    };
    auto line = [client](QRect place, qreal points, bool right) {
        auto* e = new QLineEdit(client);
        e->setGeometry(place);
        e->setFont(face(century, points));
        e->setMaxLength(std::numeric_limits<int>::max());
        if (right) e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return e;
    };

    mainText_ = new PasteSafeTextEdit(client);
    mainText_->setGeometry(twips(120, 1560, 10335, 3975));
    mainText_->setFont(face(century, 9.75));
    mainText_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mainText_->setTabChangesFocus(true);
    pasteButton_ = button(QT_TR_NOOP("Paste"), twips(120, 960, 765, 375), 9.75);
    speakButton_ = button(QT_TR_NOOP("Speak[Screen] "), twips(1080, 960, 1455, 375), 9.75);
    fileButton_ = button(QT_TR_NOOP("File"), twips(120, 240, 735, 375), 9);
    fileNameBox_ = line(twips(960, 240, 4935, 330), 8.25, false);
    speakFileButton_ = button(QT_TR_NOOP("Speak[File] "), twips(6000, 240, 1215, 375), 9.75);
    pauseButton_ = button(QT_TR_NOOP("Pause"), twips(4440, 960, 855, 375), 9.75);
    exitButton_ = button(QT_TR_NOOP("Exit"), twips(9720, 240, 735, 375), 9.75);
    sizeBox_ = line(twips(3360, 1080, 735, 240), 8.25, true);
    sizeLabel_ = new QLabel(tr("size"), client);
    sizeLabel_->setGeometry(twips(2760, 1080, 495, 315));
    sizeLabel_->setFont(face(gothic, 11.25));
    commandBox_ = line(twips(120, 5880, 10455, 315), 9.75, false);
    pitchBar_ = new QScrollBar(Qt::Horizontal, client);
    pitchBar_->setGeometry(twips(6840, 720, 2535, 255));
    speedBar_ = new QScrollBar(Qt::Horizontal, client);
    speedBar_->setGeometry(twips(6840, 1080, 2535, 255));
    pitchLabel_ = new QLabel(tr("pitch"), client);
    pitchLabel_->setGeometry(twips(6120, 720, 735, 255));
    speedLabel_ = new QLabel(tr("speed"), client);
    speedLabel_->setGeometry(twips(6120, 1080, 735, 255));
    nextButton_ = button(QT_TR_NOOP("Next"), twips(8520, 240, 855, 375), 9.75);
    bytesLeftBox_ = new QLineEdit(client);
    bytesLeftBox_->setGeometry(twips(7320, 240, 1095, 285));
    bytesLeftBox_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Information, not a control: out of the Tab order (the mouse still puts the focus in it, to
    // copy the number), and read by a screen reader's review by its name.
    bytesLeftBox_->setReadOnly(true);
    bytesLeftBox_->setFocusPolicy(Qt::ClickFocus);

    // Bars start at their places; the change handlers are connected afterwards, so no change
    // fires during start-up.
    pitchBar_->setRange(0, 99);
    pitchBar_->setSingleStep(1);
    pitchBar_->setPageStep(1);
    pitchBar_->setValue(50);
    speedBar_->setRange(100, 250);
    speedBar_->setSingleStep(1);
    speedBar_->setPageStep(1);
    speedBar_->setValue(175);
    // Scroll bars take no focus of their own; these must be reachable from the keyboard, where
    // the arrow keys move them by one: Right and Up raise the value (a scroll bar's keys run the
    // other way by default).
    for (QScrollBar* bar : {pitchBar_, speedBar_}) {
        bar->setFocusPolicy(Qt::StrongFocus);
        bar->setInvertedControls(false);
    }

    QWidget* order[] = {mainText_,        pasteButton_, speakButton_, fileButton_, fileNameBox_,
                        speakFileButton_, pauseButton_, exitButton_,  sizeBox_,    commandBox_,
                        pitchBar_,        speedBar_,    nextButton_};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);

    mainView_ = std::make_unique<PlainTextView>(mainText_);
    fileNameView_ = std::make_unique<LineTextView>(fileNameBox_);
    sizeView_ = std::make_unique<LineTextView>(sizeBox_);
    commandView_ = std::make_unique<LineTextView>(commandBox_);
    bytesLeftView_ = std::make_unique<LineTextView>(bytesLeftBox_);

    reader_ = std::make_unique<ScreenReader>(session_, driver_, *mainView_);
    // The espeak-ng VELKO is built with plays through the desktop's sound server, and without one
    // reads on in silence: each of its readings first makes sure the server answers (the watch is
    // made once that synthesizer is found), without a round trip to it while it is there.
    reader_->setSoundCheck([this](QString* why) {
        return !soundWatch_ || soundWatch_->answers(soundServerWaitMs, why);
    });
    // The command box shows the options of the piece being spoken; the title, the settings.
    connect(&session_, &ReadingSession::pieceStarted, this,
            [this](const SynthCommand& command) { commandView_->setText(command.shown); });
    connect(&session_, &ReadingSession::settingsChanged, this, &velkoForm::TTLsettei);
    fileReading_ = new FileReading(session_, *mainView_, PlaceStore::defaultFolder(), this);
    connectFileReading();
    connectGivenFile();
    // Said once: the reading goes on, but where it stands is not kept.
    connect(fileReading_, &FileReading::placesNotKept, this,
            [this](const QString& reason) { announce(tr("Places are not kept: %1").arg(reason)); });

    connect(pasteButton_, &QPushButton::clicked, this, &velkoForm::pst_Click);
    connect(speakButton_, &QPushButton::clicked, this, &velkoForm::speak_Click);
    connect(fileButton_, &QPushButton::clicked, this, &velkoForm::Command5_Click);
    connect(speakFileButton_, &QPushButton::clicked, this, &velkoForm::flspeak_Click);
    connect(pauseButton_, &QPushButton::clicked, this, &velkoForm::Command6_Click);
    connect(exitButton_, &QPushButton::clicked, this, &velkoForm::Command1_Click);
    connect(nextButton_, &QPushButton::clicked, this, &velkoForm::CommandNxt_Click);
    connect(pitchBar_, &QScrollBar::valueChanged, this, &velkoForm::HScrollP_Change);
    connect(speedBar_, &QScrollBar::valueChanged, this, &velkoForm::HScrollS_Change);

    mainText_->installEventFilter(this);
    mainText_->viewport()->installEventFilter(this);
    fileNameBox_->installEventFilter(this);
    commandBox_->installEventFilter(this);
}

void velkoForm::buildMenus() {
    exitMenuEntry_ = menuBar()->addAction(tr("Exit (&X)"));
    connect(exitMenuEntry_, &QAction::triggered, this, &velkoForm::owari_Click);
    fileMenu_ = menuBar()->addMenu(tr("&File"));
    chaptersItem_ = fileMenu_->addAction(tr("&Chapters…"));
    chaptersItem_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    connect(chaptersItem_, &QAction::triggered, this, &velkoForm::chapters_Click);
    fromStartItem_ = fileMenu_->addAction(tr("From the &beginning"));
    fromStartItem_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
    connect(fromStartItem_, &QAction::triggered, this, &velkoForm::fromStart_Click);
    languageMenu_ = menuBar()->addMenu(tr("&Language"));
    // The current voice is the checked item.
    languageGroup_ = new QActionGroup(this);
    for (int i = 0; i < languageCount; ++i) {
        QAction* item = languageMenu_->addAction(shownLanguageText(languageRows[i].caption));
        item->setCheckable(true);
        item->setActionGroup(languageGroup_);
        connect(item, &QAction::triggered, this, [this, i] { gengo_Click(i); });
        languageItems_.append(item);
    }
    languageItems_[0]->setChecked(true);
    searchMenu_ = menuBar()->addMenu(tr("&Search"));
    const char* const items[] = {QT_TR_NOOP("Find"), QT_TR_NOOP("Forward"), QT_TR_NOOP("backward")};
    for (int i = 0; i < 3; ++i) {
        QAction* item = searchMenu_->addAction(tr(items[i]));
        connect(item, &QAction::triggered, this, [this, i] { kenfk_Click(i); });
        searchItems_.append(item);
    }
    audioMenu_ = menuBar()->addMenu(tr("&Audio"));
    saveSpeechItem_ = audioMenu_->addAction(tr("Save speech as…", "menu item"));
    saveSpeechItem_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    connect(saveSpeechItem_, &QAction::triggered, this, &velkoForm::saveSpeech_Click);
    saveChaptersItem_ = audioMenu_->addAction(tr("Save &chapters as…"));
    connect(saveChaptersItem_, &QAction::triggered, this, &velkoForm::saveChapters_Click);
    pronunciationItem_ = audioMenu_->addAction(tr("&Pronunciation…"));
    connect(pronunciationItem_, &QAction::triggered, this, &velkoForm::pronunciation_Click);
    audioMenu_->addSeparator();
    // Found out by the program unless the user says otherwise; the choice is kept.
    screenReaderMenu_ = audioMenu_->addMenu(tr("Screen &reader in use"));
    auto* useGroup = new QActionGroup(this);
    const char* const uses[] = {QT_TR_NOOP("&Automatic"), QT_TR_NOOP("&Yes"), QT_TR_NOOP("&No")};
    for (int i = 0; i < 3; ++i) {
        QAction* item = screenReaderMenu_->addAction(tr(uses[i]));
        item->setCheckable(true);
        useGroup->addAction(item);
        connect(item, &QAction::triggered, this, [this, i] {
            screenReaderUse_ = ScreenReaderUse(i);
            if (saved_) saved_->setScreenReaderUse(screenReaderUse_);
            applyScreenReaderMode();
        });
        screenReaderItems_.append(item);
    }
    keyEchoItem_ = audioMenu_->addAction(tr("Speak &typed keys"));
    keyEchoItem_->setCheckable(true);
    connect(keyEchoItem_, &QAction::triggered, this, [this](bool on) {
        keyEchoChoice_ = on;
        applyScreenReaderMode();
    });
    followWordsItem_ = audioMenu_->addAction(tr("&Follow each word"));
    followWordsItem_->setCheckable(true);
    connect(followWordsItem_, &QAction::triggered, this, [this](bool on) {
        if (saved_) saved_->setFollowWords(on);
        applyFollowWords();
    });
}

void velkoForm::closeEvent(QCloseEvent* event) {
    // The window stays until the exit sequence ends the program (or in the tray, if so chosen).
    event->ignore();
    if (closeHidesInTray()) return hide();
    Form_Terminate();
}

bool velkoForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const int code = virtualKey(key->key());
        const int shift = shiftState(key->modifiers());
        if (watched == mainText_) {
            Text1_KeyDown(code, shift);
        } else if (watched == fileNameBox_) {
            // Key-down first, then the typed character, both before the box acts on the key.
            Text2_KeyDown(code, shift);
            if (const int ascii = keyAscii(key); ascii >= 0) Text2_KeyPress(ascii);
        } else if (watched == commandBox_) {
            if (const int ascii = keyAscii(key); ascii >= 0) Text4_KeyPress(ascii);
        }
    } else if (event->type() == QEvent::MouseButtonPress && watched == mainText_->viewport()) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const int button = mouse->button() == Qt::LeftButton     ? 1
                           : mouse->button() == Qt::RightButton  ? 2
                           : mouse->button() == Qt::MiddleButton ? 4
                                                                 : 0;
        const QPoint at = mouse->position().toPoint();
        Text1_MouseDown(button, shiftState(mouse->modifiers()), at.x(), at.y());
    }
    return QMainWindow::eventFilter(watched, event);
}
