#include "app/velkoForm.h"

#include "engine/SynthDriver.h"
#include "platform/SingleInstance.h"
#include "sources/keycodes.h"

#include <QAction>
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
}

velkoForm::~velkoForm() {
    cancelSave();
}

void velkoForm::buildControls() {
    auto* client = new QWidget(this);
    // The window's 10725 x 6315 twips are given to the client area, so that every control of the
    // layout, the command box at the bottom included, is inside it.
    client->setFixedSize(10725 / 15, 6315 / 15);
    setCentralWidget(client);

    auto button = [client](const char* caption, QRect place, qreal points) {
        auto* b = new QPushButton(QString::fromUtf8(caption), client);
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

    mainText = new PasteSafeTextEdit(client);
    mainText->setGeometry(twips(120, 1560, 10335, 3975));
    mainText->setFont(face(century, 9.75));
    mainText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mainText->setTabChangesFocus(true);
    pasteButton = button("Paste", twips(120, 960, 765, 375), 9.75);
    speakButton = button("Speak[Screen] ", twips(1080, 960, 1455, 375), 9.75);
    fileButton = button("File", twips(120, 240, 735, 375), 9);
    fileNameBox = line(twips(960, 240, 4935, 330), 8.25, false);
    speakFileButton = button("Speak[File] ", twips(6000, 240, 1215, 375), 9.75);
    pauseButton = button("Pause", twips(4440, 960, 855, 375), 9.75);
    exitButton = button("Exit", twips(9720, 240, 735, 375), 9.75);
    sizeBox = line(twips(3360, 1080, 735, 240), 8.25, true);
    sizeLabel = new QLabel(QStringLiteral("size"), client);
    sizeLabel->setGeometry(twips(2760, 1080, 495, 315));
    sizeLabel->setFont(face(gothic, 11.25));
    commandBox = line(twips(120, 5880, 10455, 315), 9.75, false);
    pitchBar = new QScrollBar(Qt::Horizontal, client);
    pitchBar->setGeometry(twips(6840, 720, 2535, 255));
    speedBar = new QScrollBar(Qt::Horizontal, client);
    speedBar->setGeometry(twips(6840, 1080, 2535, 255));
    pitchLabel = new QLabel(QStringLiteral("pitch"), client);
    pitchLabel->setGeometry(twips(6120, 720, 735, 255));
    speedLabel = new QLabel(QStringLiteral("speed"), client);
    speedLabel->setGeometry(twips(6120, 1080, 735, 255));
    nextButton = button("Next", twips(8520, 240, 855, 375), 9.75);
    bytesLeftBox = new QLineEdit(client);
    bytesLeftBox->setGeometry(twips(7320, 240, 1095, 285));
    bytesLeftBox->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // Bars start at their places; the change handlers are connected afterwards, so no change
    // fires during start-up.
    pitchBar->setRange(0, 99);
    pitchBar->setSingleStep(1);
    pitchBar->setPageStep(1);
    pitchBar->setValue(50);
    speedBar->setRange(100, 250);
    speedBar->setSingleStep(1);
    speedBar->setPageStep(1);
    speedBar->setValue(175);
    // Scroll bars take no focus of their own; these must be reachable from the keyboard, where
    // the arrow keys move them by one: Right and Up raise the value (a scroll bar's keys run the
    // other way by default).
    for (QScrollBar* bar : {pitchBar, speedBar}) {
        bar->setFocusPolicy(Qt::StrongFocus);
        bar->setInvertedControls(false);
    }

    QWidget* order[] = {mainText,        pasteButton, speakButton, fileButton,  fileNameBox,
                        speakFileButton, pauseButton, exitButton,  sizeBox,     commandBox,
                        pitchBar,        speedBar,    nextButton,  bytesLeftBox};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);

    mainView = std::make_unique<PlainTextView>(mainText);
    fileNameView = std::make_unique<LineTextView>(fileNameBox);
    sizeView = std::make_unique<LineTextView>(sizeBox);
    commandView = std::make_unique<LineTextView>(commandBox);
    bytesLeftView = std::make_unique<LineTextView>(bytesLeftBox);

    phrases = std::make_unique<PhraseSpeaker>(driver_, speech, *commandView);
    // Each piece is spoken with the aside mode of the moment it is spoken in.
    reader = std::make_unique<ScreenReader>(driver_, *mainView, markup,
                                            [this](const QString& piece, const QString& voice) {
                                                phrases->speakPart(piece, voice, markup.asideMode);
                                            });

    connect(pasteButton, &QPushButton::clicked, this, &velkoForm::pst_Click);
    connect(speakButton, &QPushButton::clicked, this, &velkoForm::speak_Click);
    connect(fileButton, &QPushButton::clicked, this, &velkoForm::Command5_Click);
    connect(speakFileButton, &QPushButton::clicked, this, &velkoForm::flspeak_Click);
    connect(pauseButton, &QPushButton::clicked, this, &velkoForm::Command6_Click);
    connect(exitButton, &QPushButton::clicked, this, &velkoForm::Command1_Click);
    connect(nextButton, &QPushButton::clicked, this, &velkoForm::CommandNxt_Click);
    connect(pitchBar, &QScrollBar::valueChanged, this, &velkoForm::HScrollP_Change);
    connect(speedBar, &QScrollBar::valueChanged, this, &velkoForm::HScrollS_Change);

    mainText->installEventFilter(this);
    mainText->viewport()->installEventFilter(this);
    fileNameBox->installEventFilter(this);
    commandBox->installEventFilter(this);
}

void velkoForm::buildMenus() {
    exitMenuEntry = menuBar()->addAction(QStringLiteral("Exit (&X)"));
    connect(exitMenuEntry, &QAction::triggered, this, &velkoForm::owari_Click);
    languageMenu = menuBar()->addMenu(QStringLiteral("&Language"));
    for (int i = 0; i < languageCount; ++i) {
        QAction* item = languageMenu->addAction(QString::fromUtf8(languageRows[i].caption));
        connect(item, &QAction::triggered, this, [this, i] { gengo_Click(i); });
        languageItems.append(item);
    }
    searchMenu = menuBar()->addMenu(QStringLiteral("&Search"));
    const char* const items[] = {"Find", "Forward", "backward"};
    for (int i = 0; i < 3; ++i) {
        QAction* item = searchMenu->addAction(QString::fromLatin1(items[i]));
        connect(item, &QAction::triggered, this, [this, i] { kenfk_Click(i); });
        searchItems.append(item);
    }
    audioMenu = menuBar()->addMenu(QStringLiteral("&Audio"));
    saveSpeechItem = audioMenu->addAction(QString::fromUtf8("Save speech as…"));
    saveSpeechItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    connect(saveSpeechItem, &QAction::triggered, this, &velkoForm::saveSpeech_Click);
}

void velkoForm::closeEvent(QCloseEvent* event) {
    // The window stays until the exit sequence ends the program.
    event->ignore();
    Form_Terminate();
}

bool velkoForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const int code = virtualKey(key->key());
        const int shift = shiftState(key->modifiers());
        if (watched == mainText) {
            Text1_KeyDown(code, shift);
        } else if (watched == fileNameBox) {
            // Key-down first, then the typed character, both before the box acts on the key.
            Text2_KeyDown(code, shift);
            if (const int ascii = keyAscii(key); ascii >= 0) Text2_KeyPress(ascii);
        } else if (watched == commandBox) {
            if (const int ascii = keyAscii(key); ascii >= 0) Text4_KeyPress(ascii);
        }
    } else if (event->type() == QEvent::MouseButtonPress && watched == mainText->viewport()) {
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
