#include "app/velkoForm.h"

#include "app/settings.h"
#include "platform/Dialogs.h"
#include "platform/SingleInstance.h"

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

int keyAscii(const QKeyEvent* e) {
    const QString t = e->text();
    return t.isEmpty() ? -1 : t.at(0).unicode();
}
} // namespace

velkoForm::velkoForm(Fshellsub& shell_, Dialogs& dialogs_, QWidget* parent)
    : QMainWindow(parent), shell(shell_), dialogs(dialogs_) {
    // No maximize and no close button: the user leaves through "Exit (&X)" or "Exit".
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowMinimizeButtonHint);
    setFont(face(gothicFixed, 9.75));
    buildControls();
    buildMenus();
}

velkoForm::~velkoForm() {
    if (shell.state.mainWindow == this) shell.state.mainWindow = nullptr;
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

    Text1 = new PasteSafeTextEdit(client);
    Text1->setGeometry(twips(120, 1560, 10335, 3975));
    Text1->setFont(face(century, 9.75));
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->setTabChangesFocus(true);
    pst = button("Paste", twips(120, 960, 765, 375), 9.75);
    speak = button("Speak[Screen] ", twips(1080, 960, 1455, 375), 9.75);
    Command5 = button("File", twips(120, 240, 735, 375), 9);
    Text2 = line(twips(960, 240, 4935, 330), 8.25, false);
    flspeak = button("Speak[File] ", twips(6000, 240, 1215, 375), 9.75);
    Command6 = button("Pause", twips(4440, 960, 855, 375), 9.75);
    Command1 = button("Exit", twips(9720, 240, 735, 375), 9.75);
    Text3 = line(twips(3360, 1080, 735, 240), 8.25, true);
    Labelsz = new QLabel(QStringLiteral("size"), client);
    Labelsz->setGeometry(twips(2760, 1080, 495, 315));
    Labelsz->setFont(face(gothic, 11.25));
    Text4 = line(twips(120, 5880, 10455, 315), 9.75, false);
    HScrollP = new QScrollBar(Qt::Horizontal, client);
    HScrollP->setGeometry(twips(6840, 720, 2535, 255));
    HScrollS = new QScrollBar(Qt::Horizontal, client);
    HScrollS->setGeometry(twips(6840, 1080, 2535, 255));
    Label1 = new QLabel(QStringLiteral("pitch"), client);
    Label1->setGeometry(twips(6120, 720, 735, 255));
    Label2 = new QLabel(QStringLiteral("speed"), client);
    Label2->setGeometry(twips(6120, 1080, 735, 255));
    CommandNxt = button("Next", twips(8520, 240, 855, 375), 9.75);
    Text5 = new QLineEdit(client);
    Text5->setGeometry(twips(7320, 240, 1095, 285));
    Text5->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // Bars start at their places; the change handlers are connected afterwards, so no change
    // fires during start-up.
    HScrollP->setRange(0, 99);
    HScrollP->setSingleStep(1);
    HScrollP->setPageStep(1);
    HScrollP->setValue(50);
    HScrollS->setRange(100, 250);
    HScrollS->setSingleStep(1);
    HScrollS->setPageStep(1);
    HScrollS->setValue(175);

    QWidget* order[] = {Text1,    pst,   speak, Command5, Text2,    flspeak,    Command6,
                        Command1, Text3, Text4, HScrollP, HScrollS, CommandNxt, Text5};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);

    v1_ = std::make_unique<PlainTextView>(Text1);
    v2_ = std::make_unique<LineTextView>(Text2);
    v3_ = std::make_unique<LineTextView>(Text3);
    v4_ = std::make_unique<LineTextView>(Text4);
    v5_ = std::make_unique<LineTextView>(Text5);

    connect(pst, &QPushButton::clicked, this, &velkoForm::pst_Click);
    connect(speak, &QPushButton::clicked, this, &velkoForm::speak_Click);
    connect(Command5, &QPushButton::clicked, this, &velkoForm::Command5_Click);
    connect(flspeak, &QPushButton::clicked, this, &velkoForm::flspeak_Click);
    connect(Command6, &QPushButton::clicked, this, &velkoForm::Command6_Click);
    connect(Command1, &QPushButton::clicked, this, &velkoForm::Command1_Click);
    connect(CommandNxt, &QPushButton::clicked, this, &velkoForm::CommandNxt_Click);
    connect(HScrollP, &QScrollBar::valueChanged, this, &velkoForm::HScrollP_Change);
    connect(HScrollS, &QScrollBar::valueChanged, this, &velkoForm::HScrollS_Change);

    Text1->installEventFilter(this);
    Text1->viewport()->installEventFilter(this);
    Text2->installEventFilter(this);
    Text4->installEventFilter(this);
}

void velkoForm::buildMenus() {
    owari = menuBar()->addAction(QStringLiteral("Exit (&X)"));
    connect(owari, &QAction::triggered, this, &velkoForm::owari_Click);
    gengoM = menuBar()->addMenu(QStringLiteral("&Language"));
    for (int i = 0; i < languageCount; ++i) {
        QAction* item = gengoM->addAction(QString::fromUtf8(languageRows[i].caption));
        connect(item, &QAction::triggered, this, [this, i] { gengo_Click(i); });
        gengo.append(item);
    }
    kensakuMenu = menuBar()->addMenu(QStringLiteral("&Search"));
    const char* const items[] = {"Find", "Forward", "backward"};
    for (int i = 0; i < 3; ++i) {
        QAction* item = kensakuMenu->addAction(QString::fromLatin1(items[i]));
        connect(item, &QAction::triggered, this, [this, i] { kenfk_Click(i); });
        kenfk.append(item);
    }
}

bool velkoForm::Form_Load(const StartupConfig& config) {
    instance_ = std::make_unique<SingleInstance>(config.lockPath);
    if (!instance_->acquired()) {
        dialogs.message(QStringLiteral("running"));
        dialogs.endProgram(0);
        return false;
    }
    EngineState& st = shell.state;
    fillLanguageTable(st);
    st.speedValue = QStringLiteral("175");
    st.pitchValue = QStringLiteral("50");
    voiceLabel = st.langLabels[0];
    voiceCode = st.langCodes[0];
    TTLsettei();
    st.mainWindow = this;
    if (!shell.findEngine(config.engineLocations)) return false;
    // The frame offers no close command (see the window flags); a close that comes anyway goes
    // through the exit sequence in closeEvent.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize size = sizeHint();
        move(screen->availableGeometry().center() - QPoint(size.width() / 2, size.height() / 2));
    }
    return true;
}

void velkoForm::owari_Click() {
    shell.state.stopFlag = 1;
    shell.stopSpeak();
    QCoreApplication::processEvents();
    shell.runNoWait(QStringLiteral("Bye"), QStringLiteral("en"));
    dialogs.endProgram(0);
}

void velkoForm::Command1_Click() {
    owari_Click();
}

void velkoForm::Form_Terminate() {
    owari_Click();
}

void velkoForm::closeEvent(QCloseEvent* event) {
    // The window stays until the exit sequence ends the program.
    event->ignore();
    Form_Terminate();
}

void velkoForm::gengo_Click(int Index) {
    voiceLabel = shell.state.langLabels[Index];
    voiceCode = shell.state.langCodes[Index];
    TTLsettei();
}

void velkoForm::HScrollP_Change() {
    shell.state.pitchValue = signPadded(HScrollP->value());
    TTLsettei();
}

void velkoForm::HScrollS_Change() {
    shell.state.speedValue = signPadded(HScrollS->value());
    TTLsettei();
}

void velkoForm::TTLsettei() {
    setWindowTitle(composeTitle(voiceLabel, shell.state.pitchValue, shell.state.speedValue));
}

bool velkoForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const int code = virtualKey(key->key());
        const int shift = shiftState(key->modifiers());
        if (watched == Text1) {
            Text1_KeyDown(code, shift);
        } else if (watched == Text2) {
            // Key-down first, then the typed character, both before the box acts on the key.
            Text2_KeyDown(code, shift);
            if (const int ascii = keyAscii(key); ascii >= 0) Text2_KeyPress(ascii);
        } else if (watched == Text4) {
            if (const int ascii = keyAscii(key); ascii >= 0) Text4_KeyPress(ascii);
        }
    } else if (event->type() == QEvent::MouseButtonPress && watched == Text1->viewport()) {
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
