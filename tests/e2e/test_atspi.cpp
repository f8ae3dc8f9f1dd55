// The real program as a screen reader meets it: through the desktop's accessibility bus
// (AT-SPI), private to each test, read with python3-pyatspi.
#include "atspi.h"
#include "e2e.h"

#include <QFile>

namespace {
const QString mainTextName = QStringLiteral("Text to read");

// A control as AT-SPI names it.
struct Control {
    const char* role;
    const char* name;
};
// Every control the keyboard reaches, in the layout's order.
const Control tabOrder[] = {
    {"text", "Text to read"}, {"push button", "Paste"}, {"push button", "Speak[Screen] "},
    {"push button", "File"},  {"text", "File name"},    {"push button", "Speak[File] "},
    {"push button", "Pause"}, {"push button", "Exit"},  {"text", "Size"},
    {"text", "Command line"}, {"scroll bar", "Pitch"},  {"scroll bar", "Speed"},
    {"push button", "Next"},
};
// Information that Tab passes over, which the mouse can still focus (to copy it) and a screen
// reader's review reads: last in the tree.
const Control bytesLeft = {"text", "Bytes left"};

class Accessibility : public E2E {
protected:
    void SetUp() override {
        E2E::SetUp();
        if (HasFatalFailure()) return;
        QString error;
        ASSERT_TRUE(bus.start(env, &error)) << error.toStdString();
        env = bus.env(env);
        // Qt connects to the accessibility bus only when asked to, as a running screen reader
        // asks; here the program's environment asks.
        env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        // Listening before the program starts, so that it knows from the start that events are
        // wanted.
        ASSERT_TRUE(listener.start(env, &error)) << error.toStdString();
    }

    // The program's windows once its main window is on the bus.
    QList<AccessibleObject> windows() {
        QList<AccessibleObject> found;
        QString error;
        const bool read = waitUntil([&] {
            found = readAccessibleWindows(env, &error).value_or(QList<AccessibleObject>());
            return std::any_of(found.begin(), found.end(),
                               [](const AccessibleObject& w) { return w.name == startTitle; });
        });
        EXPECT_TRUE(read) << "the main window is not on the accessibility bus: "
                          << error.toStdString();
        return found;
    }
    // The shown window named `name`.
    static const AccessibleObject* windowNamed(const QList<AccessibleObject>& windows,
                                               const QString& name) {
        for (const AccessibleObject& w : windows)
            if (w.name == name && w.states.contains(u"showing")) return &w;
        return nullptr;
    }

    // The shown box titled "VELKO" as assistive technology reads it.
    struct ShownBox {
        QString role;
        // Centred on the main window. Qt centres a dialog on its window from the frames it
        // sees; under openbox, whose frames have no side borders, it guesses the frame and the
        // dialog lands up to a title bar's height higher.
        bool centred = false;
        QString where;       // both centres, for a failure message
        QStringList objects; // every object in it, as role:name:the names it is labelled by
    };
    // The box as it stands once the window manager has placed it (it may move it after it is
    // shown, on a busy machine only after the box is already announced).
    ShownBox shownBox() {
        ShownBox shown;
        waitUntil([&] { return (shown = placedBox()).centred; }, 5000);
        return shown;
    }
    ShownBox placedBox() {
        const QList<AccessibleObject> all = windows();
        const AccessibleObject* main = windowNamed(all, startTitle);
        const AccessibleObject* box = windowNamed(all, QStringLiteral("VELKO"));
        if (!main || !box) return {};
        ShownBox shown;
        shown.role = box->role;
        const QPoint off = box->extents.center() - main->extents.center();
        shown.centred = std::abs(off.x()) <= 12 && off.y() <= 12 && off.y() >= -24;
        shown.where = QStringLiteral("box centred at %1, %2; window at %3, %4")
                          .arg(box->extents.center().x())
                          .arg(box->extents.center().y())
                          .arg(main->extents.center().x())
                          .arg(main->extents.center().y());
        for (const AccessibleObject* o : box->descendants())
            shown.objects.append(o->role + u':' + o->name + u':' +
                                 o->relations.value(QStringLiteral("labelled-by")).join(u','));
        return shown;
    }

    QList<AccessibleEvent> focusEvents() {
        QList<AccessibleEvent> focus;
        for (const AccessibleEvent& e : listener.events())
            if (e.kind == u"focus") focus.append(e);
        return focus;
    }
    // Presses `key` and waits for the focus to move; the object that took it.
    AccessibleEvent focusAfter(const QString& key) {
        const qsizetype before = focusEvents().size();
        app->key({key});
        if (!waitUntil([&] { return focusEvents().size() > before; })) return {};
        return focusEvents().constLast();
    }

    AccessibilityBus bus;
    AccessibleEventListener listener;
};
} // namespace

TEST_F(Accessibility, EveryControlHasItsRoleAndNameAndTheLabelsAreTiedToTheirControls) {
    ASSERT_TRUE(startVelko());
    const QList<AccessibleObject> all = windows();
    const AccessibleObject* window = windowNamed(all, startTitle);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->role, QStringLiteral("frame"));
    ASSERT_FALSE(window->children.isEmpty());
    const AccessibleObject& client = window->children.constFirst();

    // The controls the keyboard reaches, in the tree's order, which is the layout's.
    QList<const AccessibleObject*> reachable;
    QMap<QString, const AccessibleObject*> labels;
    for (const AccessibleObject& c : client.children) {
        if (c.states.contains(u"focusable")) reachable.append(&c);
        if (c.role == u"label") labels[c.name] = &c;
    }
    ASSERT_EQ(reachable.size(), qsizetype(std::size(tabOrder)) + 1);
    for (qsizetype i = 0; i < reachable.size(); ++i) {
        const Control& expected = i < qsizetype(std::size(tabOrder)) ? tabOrder[i] : bytesLeft;
        EXPECT_EQ(reachable[i]->role, QString::fromUtf8(expected.role)) << expected.name;
        EXPECT_EQ(reachable[i]->name, QString::fromUtf8(expected.name));
        // Every one but Exit says what it does.
        EXPECT_EQ(reachable[i]->description.isEmpty(), reachable[i]->name == u"Exit")
            << expected.name << ": " << reachable[i]->description.toStdString();
    }
    const AccessibleObject* size = reachable[8];
    EXPECT_EQ(size->description, QStringLiteral("Characters in the text."));

    // Each label labels the control beside it, and the control is labelled by it.
    struct Tie {
        const char* label;
        const char* control;
    } const ties[] = {{"size", "Size"}, {"pitch", "Pitch"}, {"speed", "Speed"}};
    ASSERT_EQ(labels.size(), 3);
    for (const Tie& t : ties) {
        const QString label = QString::fromUtf8(t.label);
        const QString control = QString::fromUtf8(t.control);
        ASSERT_TRUE(labels.contains(label)) << t.label;
        EXPECT_EQ(labels[label]->relations.value(QStringLiteral("label-for")),
                  QStringList{control});
        const auto target =
            std::find_if(reachable.begin(), reachable.end(),
                         [&](const AccessibleObject* o) { return o->name == control; });
        ASSERT_NE(target, reachable.end()) << t.control;
        EXPECT_EQ((*target)->relations.value(QStringLiteral("labelled-by")), QStringList{label});
    }

    // The menu bar keeps its mnemonics.
    const QList<const AccessibleObject*> below = window->descendants();
    const auto bar = std::find_if(below.begin(), below.end(),
                                  [](const AccessibleObject* o) { return o->role == u"menu bar"; });
    ASSERT_NE(bar, below.end());
    QStringList entries;
    for (const AccessibleObject& entry : (*bar)->children)
        entries.append(entry.name + u' ' + entry.keys.join(u','));
    EXPECT_EQ(entries, (QStringList{"Exit Alt+x", "File Alt+F", "Language Alt+L", "Search Alt+S",
                                    "Audio Alt+A"}));
}

TEST_F(Accessibility, TabFromTheTextVisitsEveryControlInTheLayoutsOrderAndShiftTabComesBack) {
    ASSERT_TRUE(startVelko());
    windows();
    app->click(place::Text1);
    ASSERT_TRUE(waitUntil([&] {
        const QList<AccessibleEvent> focus = focusEvents();
        return !focus.isEmpty() && focus.constLast().name == mainTextName;
    })) << "the text never took the focus";

    const qsizetype count = qsizetype(std::size(tabOrder));
    // Round the window and back to the text.
    for (qsizetype step = 1; step <= count; ++step) {
        const Control& expected = tabOrder[step % count];
        const AccessibleEvent took = focusAfter(QStringLiteral("Tab"));
        EXPECT_EQ(took.role, QString::fromUtf8(expected.role)) << "Tab " << step;
        EXPECT_EQ(took.name, QString::fromUtf8(expected.name)) << "Tab " << step;
    }
    // And back the other way.
    for (qsizetype step = 1; step <= count; ++step) {
        const Control& expected = tabOrder[(count - step) % count];
        const AccessibleEvent took = focusAfter(QStringLiteral("shift+Tab"));
        EXPECT_EQ(took.role, QString::fromUtf8(expected.role)) << "Shift+Tab " << step;
        EXPECT_EQ(took.name, QString::fromUtf8(expected.name)) << "Shift+Tab " << step;
    }
}

TEST_F(Accessibility, TheSentenceBeingSpokenIsAnnouncedAsTheTextsSelection) {
    holdPieces();
    ASSERT_TRUE(startVelko());
    windows();
    typeIntoText1(QStringLiteral("One. Two. Three."));
    app->key({QStringLiteral("F5")});
    // What the text's selection was announced as, each change once.
    const auto announced = [&] {
        QStringList selections;
        for (const AccessibleEvent& e : listener.events())
            if (e.kind == u"selection" && e.name == mainTextName && !e.text.isEmpty() &&
                (selections.isEmpty() || selections.constLast() != e.text))
                selections.append(e.text);
        return selections;
    };
    const struct {
        const char* piece;
        const char* selected;
    } units[] = {{"One.", "One. "}, {"Two.", "Two. "}, {"Three.", "Three."}};
    qsizetype spoken = 0;
    for (const auto& unit : units) {
        ASSERT_TRUE(waitForLog(++spoken)) << unit.piece;
        // The piece is held: its unit stays selected until it is released.
        EXPECT_TRUE(waitUntil([&] {
            return announced().contains(QString::fromUtf8(unit.selected));
        })) << unit.piece;
        release(QString::fromUtf8(unit.piece));
    }
    ASSERT_TRUE(waitUntilSpoken());
    EXPECT_EQ(announced(), (QStringList{"One. ", "Two. ", "Three."}));
}

TEST_F(Accessibility, MessageAndInputBoxesAreDialogsCentredOnTheWindowWithTheirTextToRead) {
    ASSERT_TRUE(startVelko());
    typeIntoText1(QStringLiteral("Saluton."));

    app->key({QStringLiteral("alt+s"), QStringLiteral("Return")});
    const QString input = app->waitForBox();
    ASSERT_FALSE(input.isEmpty()) << "no input box";
    const ShownBox inputBox = shownBox();
    EXPECT_EQ(inputBox.role, QStringLiteral("dialog"));
    EXPECT_TRUE(inputBox.centred) << inputBox.where.toStdString();
    // The prompt is read, and names the box the word is typed into.
    EXPECT_TRUE(inputBox.objects.contains(QStringLiteral("label:Enter a word to search for:")))
        << inputBox.objects.join(u'|').toStdString();
    EXPECT_TRUE(inputBox.objects.contains(
        QStringLiteral("text:Enter a word to search for:Enter a word to search for")))
        << inputBox.objects.join(u'|').toStdString();

    // A word that is not there: a message box, read the same way.
    app->type(QStringLiteral("nenio"), input);
    app->key({QStringLiteral("Return")}, input);
    const QString message = app->waitForBox(input);
    ASSERT_FALSE(message.isEmpty()) << "no message box";
    const ShownBox messageBox = shownBox();
    EXPECT_EQ(messageBox.role, QStringLiteral("alert"));
    EXPECT_TRUE(messageBox.centred) << messageBox.where.toStdString();
    EXPECT_TRUE(messageBox.objects.contains(QStringLiteral("label:Not found.:")))
        << messageBox.objects.join(u'|').toStdString();
    app->key({QStringLiteral("Return")}, message);
}

// Expects: the program started by an Esperanto user (LANGUAGE=eo, not the tests' C locale)
// shows its window in Esperanto from the start: its title and every control's name.
TEST_F(Accessibility, StartedInEsperantoEveryCaptionIsEsperanto) {
    env.remove(QStringLiteral("LC_ALL"));
    env.remove(QStringLiteral("LC_MESSAGES"));
    env.remove(QStringLiteral("LANG"));
    env.insert(QStringLiteral("LANGUAGE"), QStringLiteral("eo"));
    app = std::make_unique<Velko>(env);
    ASSERT_TRUE(startProgram(*app, QStringLiteral(VELKO_PATH)));
    const AccessibleObject* window = nullptr;
    QList<AccessibleObject> all;
    QString error;
    const bool shown = waitUntil([&] {
        all = readAccessibleWindows(env, &error).value_or(QList<AccessibleObject>());
        window = nullptr;
        for (const AccessibleObject& w : all)
            if (w.name.startsWith(u" VELKO  Ver. 2.0") && w.states.contains(u"showing"))
                window = &w;
        return window && !window->children.isEmpty();
    });
    ASSERT_TRUE(shown) << "the main window is not on the accessibility bus: "
                       << error.toStdString();
    EXPECT_TRUE(window->name.contains(u"lingvo:")) << window->name.toStdString();
    QStringList names;
    for (const AccessibleObject& c : window->children.constFirst().children)
        if (c.states.contains(u"focusable")) names.append(c.name);
    EXPECT_EQ(names,
              (QStringList{"Legota teksto", "Alglui", "Legi[Ekranon]", "Dosiero", "Dosiernomo",
                           "Legi[Tuton]", "Paŭzo", "Eliri", "Grando", "Komandlinio", "Tonalto",
                           "Rapido", "Sekva", "Restantaj bajtoj"}));
}

// Expects: with no sound server to play through (none runs for this test's program), Speak in
// the real program reads nothing in silence: the status line says there is no sound, and no
// synthesizer is at work.
TEST_F(Accessibility, WithoutASoundServerSpeakSaysSoAndReadsNothing) {
    app = std::make_unique<Velko>(env);
    ASSERT_TRUE(startProgram(*app, QStringLiteral(VELKO_PATH)));
    windows();
    typeIntoText1(QStringLiteral("One. Two. Three."));
    app->key({QStringLiteral("F5")});
    QString said;
    const bool told = waitUntil(
        [&] {
            QString error;
            const QList<AccessibleObject> all =
                readAccessibleWindows(env, &error).value_or(QList<AccessibleObject>());
            for (const AccessibleObject& w : all)
                for (const AccessibleObject* o : w.descendants())
                    if (o->name.startsWith(u"No sound (")) said = o->name;
            return !said.isEmpty();
        },
        60000);
    ASSERT_TRUE(told) << "the status line never said there is no sound";
    EXPECT_TRUE(said.endsWith(u"): the reading stopped here.")) << said.toStdString();
    EXPECT_TRUE(busyChildrenOf(app->process().pid()).isEmpty()) << "a synthesizer is at work";
}

// The global key's dialog, reached from the keyboard: its box is focused at once, named and
// labelled; Tab goes on to its buttons and back; the box takes the key pressed, and Enter keeps it.
TEST_F(Accessibility, TheGlobalKeysDialogIsReachedFromTheKeyboardAndItsBoxNamedAndLabelled) {
    ASSERT_TRUE(startVelko());
    const qsizetype before = focusEvents().size();
    app->key({QStringLiteral("alt+a"), QStringLiteral("k")});
    ASSERT_TRUE(waitUntil([&] {
        const QList<AccessibleEvent> focus = focusEvents();
        return focus.size() > before && focus.constLast().name == u"Global key";
    })) << "the key's box never took the focus";
    EXPECT_EQ(focusEvents().constLast().role, QStringLiteral("text"));
    const QString dialog = app->waitForWindow(QStringLiteral("^Global key$"));
    ASSERT_FALSE(dialog.isEmpty());
    QStringList objects;
    waitUntil([&] {
        objects.clear();
        const QList<AccessibleObject> all = windows();
        if (const AccessibleObject* window = windowNamed(all, QStringLiteral("Global key")))
            for (const AccessibleObject* o : window->descendants())
                objects.append(o->role + u':' + o->name + u':' +
                               o->relations.value(QStringLiteral("labelled-by")).join(u','));
        return objects.contains(QStringLiteral("push button:No key:"));
    });
    EXPECT_TRUE(objects.contains(
        QStringLiteral("text:Global key:Key that reads the selection of any program:")))
        << objects.join(u'|').toStdString();
    for (const char* button : {"push button:No key:", "push button:OK:", "push button:Cancel:"})
        EXPECT_TRUE(objects.contains(QString::fromLatin1(button)))
            << button << " in " << objects.join(u'|').toStdString();
    AccessibleEvent next = focusAfter(QStringLiteral("Tab"));
    EXPECT_EQ(next.role, QStringLiteral("push button"));
    EXPECT_EQ(next.name, QStringLiteral("No key"));
    next = focusAfter(QStringLiteral("shift+Tab"));
    EXPECT_EQ(next.name, QStringLiteral("Global key"));
    app->key({QStringLiteral("ctrl+shift+r"), QStringLiteral("Return")}, dialog);
    EXPECT_TRUE(
        waitUntil([&] { return app->shownWindows(QStringLiteral("^Global key$")).isEmpty(); }));
    // Kept for the next start.
    const QString settings = tmp.filePath(QStringLiteral("config/velko/velko.conf"));
    EXPECT_TRUE(waitUntil([&] {
        QFile file(settings);
        return file.open(QIODevice::ReadOnly) && file.readAll().contains("globalKey=Ctrl+Shift+R");
    })) << settings.toStdString();
}
