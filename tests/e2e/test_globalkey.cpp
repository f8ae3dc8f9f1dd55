// The global key in the real program: another X client owns the PRIMARY selection, the key is
// sent through XTest (xdotool) while the window is minimized, and the stand-in synthesizer hears
// the selection; a second press pauses the reading; a key another client holds is said in one
// message.
#include "e2e.h"

#include <cstdlib>
#include <xcb/xcb.h>

namespace {
const QString selected = QStringLiteral("Saluton el alia programo.");

// Another program owning the PRIMARY selection (what is selected) with `text`.
class SelectionOwner {
public:
    bool own(const QProcessEnvironment& env, const QString& text) {
        // -quiet keeps xclip in the foreground, so that the test owns the process.
        if (!xclip_.start(QStringLiteral("xclip"),
                          {QStringLiteral("-quiet"), QStringLiteral("-selection"),
                           QStringLiteral("primary"), QStringLiteral("-i")},
                          env))
            return false;
        xclip_.feed(text.toUtf8());
        return waitUntil([&] {
            const RunResult r =
                run(QStringLiteral("xclip"),
                    {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("primary")},
                    env, {}, 5000);
            return r.ok() && QString::fromUtf8(r.out) == text;
        });
    }

private:
    Child xclip_;
};

// A client of its own holding Ctrl+Alt+S on the root window, as another program would.
class KeyHolder {
public:
    ~KeyHolder() {
        if (x_) xcb_disconnect(x_);
    }
    bool hold(const QProcessEnvironment& env) {
        const QByteArray display = env.value(QStringLiteral("DISPLAY")).toLocal8Bit();
        x_ = xcb_connect(display.constData(), nullptr);
        if (xcb_connection_has_error(x_)) return false;
        const xcb_setup_t* setup = xcb_get_setup(x_);
        const xcb_window_t root = xcb_setup_roots_iterator(setup).data->root;
        // The key code of "s" on the server's keyboard.
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t* map = xcb_get_keyboard_mapping_reply(
            x_, xcb_get_keyboard_mapping(x_, setup->min_keycode, quint8(count)), nullptr);
        if (!map) return false;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
        int s = -1;
        for (int i = 0; i < xcb_get_keyboard_mapping_keysyms_length(map) && s < 0; ++i)
            if (syms[i] == 's') s = setup->min_keycode + i / map->keysyms_per_keycode;
        std::free(map);
        if (s < 0) return false;
        const uint16_t ctrlAlt = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
        xcb_generic_error_t* error =
            xcb_request_check(x_, xcb_grab_key_checked(x_, 1, root, ctrlAlt, xcb_keycode_t(s),
                                                       XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        const bool grabbed = !error;
        std::free(error);
        return grabbed;
    }

private:
    xcb_connection_t* x_ = nullptr;
};

class GlobalKeyE2E : public E2E {
protected:
    // The key sent through XTest to whatever has the focus.
    void pressKey() { xdotool(env, {QStringLiteral("key"), QStringLiteral("ctrl+alt+s")}); }
    // The window out of the way: the key works with no window of the program in front.
    void minimize() { xdotool(env, {QStringLiteral("windowminimize"), app->windowId()}); }
};
} // namespace

TEST_F(GlobalKeyE2E, TheKeyReadsWhatAnotherProgramSelectedNotTheClipboard) {
    ClipboardOwner clipboard;
    ASSERT_TRUE(clipboard.own(env, QStringLiteral("The clipboard.")));
    SelectionOwner selection;
    ASSERT_TRUE(selection.own(env, selected));
    ASSERT_TRUE(startVelko());
    minimize();
    pressKey();
    ASSERT_TRUE(waitForLog(1));
    EXPECT_EQ(log().first(), phrase("en", "50", selected));
    EXPECT_TRUE(app->shownBoxes().isEmpty());
}

// A grab matches one set of modifiers: the key still works with either lock left on.
TEST_F(GlobalKeyE2E, TheKeyWorksWithCapsLockAndNumLockOn) {
    SelectionOwner selection;
    ASSERT_TRUE(selection.own(env, selected));
    ASSERT_TRUE(startVelko());
    minimize();
    int heard = 0;
    for (const char* lock : {"Num_Lock", "Caps_Lock", "Num_Lock"}) {
        // NumLock, then both, then Caps Lock alone.
        xdotool(env, {QStringLiteral("key"), QString::fromLatin1(lock)});
        pressKey();
        ASSERT_TRUE(waitForLog(++heard)) << lock;
        ASSERT_TRUE(waitUntilSpoken());
    }
    xdotool(env, {QStringLiteral("key"), QStringLiteral("Caps_Lock")});
    EXPECT_EQ(log().last(), phrase("en", "50", selected));
}

TEST_F(GlobalKeyE2E, ASecondPressPausesTheReadingAndAThirdReadsFromTheTopAgain) {
    holdPieces();
    SelectionOwner selection;
    ASSERT_TRUE(selection.own(env, QStringLiteral("One. Two. Three.")));
    ASSERT_TRUE(startVelko());
    minimize();
    pressKey();
    ASSERT_TRUE(waitForLog(1));
    EXPECT_EQ(log().first().last(), QStringLiteral("One."));
    pressKey();
    // The piece being spoken is stopped, and nothing follows it.
    ASSERT_TRUE(waitUntilSpoken());
    pause(1000);
    EXPECT_EQ(log().size(), 1);
    pressKey();
    ASSERT_TRUE(waitForLog(2));
    EXPECT_EQ(log().at(1).last(), QStringLiteral("One."));
    release(QStringLiteral("One."));
    ASSERT_TRUE(waitForLog(3));
    EXPECT_EQ(log().at(2).last(), QStringLiteral("Two."));
}

TEST_F(GlobalKeyE2E, AKeyAnotherProgramHoldsIsSaidInOneMessage) {
    ASSERT_TRUE(useOwnServer());
    KeyHolder other;
    ASSERT_TRUE(other.hold(env));
    SelectionOwner selection;
    ASSERT_TRUE(selection.own(env, selected));
    ASSERT_TRUE(startVelko());
    const QString box = app->waitForBox();
    ASSERT_FALSE(box.isEmpty());
    EXPECT_EQ(app->messageText(box),
              QString::fromUtf8("Another program holds the key Ctrl+Alt+S, so it cannot read the "
                                "selection. Choose another key in Audio > Global key…"));
    app->key({QStringLiteral("Return")}, box);
    ASSERT_TRUE(waitUntil([&] { return app->shownBoxes().isEmpty(); }));
    // Not asked for again: no second message, and the key stays the other program's.
    pressKey();
    pause(1500);
    EXPECT_TRUE(app->shownBoxes().isEmpty());
    EXPECT_TRUE(log().isEmpty());
    EXPECT_TRUE(app->stillShown());
}
