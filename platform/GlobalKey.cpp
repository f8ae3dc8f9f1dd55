/*
 * Grabs one key combination on the X root window over its own xcb connection, and emits pressed()
 * when the server sends a press of it. connectServer opens the connection once, loads the keyboard
 * and modifier maps, and watches the connection's socket. grab turns the combination into key
 * codes and lock masks, grabs each pair, and undoes all of them if any is refused. A change of
 * keyboard mapping reloads the maps and grabs the same combination again.
 */
#include "platform/GlobalKey.h"

#include <QSocketNotifier>
#include <cstdlib>
#include <utility>
#include <xcb/xcb.h>

namespace {
constexpr quint8 badAccess = 10; // the X error of a grab another client holds

struct FreeReply {
    void operator()(void* p) const { std::free(p); }
};
// Replies and events from xcb are allocated with malloc, so they are released with free().
template <typename T> using Reply = std::unique_ptr<T, FreeReply>;
} // namespace

GlobalKey::GlobalKey(QObject* parent) : QObject(parent) {}

GlobalKey::~GlobalKey() {
    // The notifier goes before the connection, so it never watches a closed descriptor.
    notifier_.reset();
    // The server lets every grab of a connection go as it closes.
    if (connection_) xcb_disconnect(connection_);
}

bool GlobalKey::connectServer() {
    // A connection that failed stays in connection_, so later calls keep returning false without
    // connecting again.
    if (connection_) return !xcb_connection_has_error(connection_);
    int screenNumber = 0;
    connection_ = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection_)) return false;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    // xcb_connect gives the number of the screen that $DISPLAY names; its root window is found by
    // stepping through the setup's screens.
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem) {
        xcb_disconnect(std::exchange(connection_, nullptr));
        return false;
    }
    root_ = screens.data->root;
    notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection_),
                                                  QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &GlobalKey::readEvents);
    loadMaps();
    return true;
}

void GlobalKey::loadMaps() {
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    const quint8 first = setup->min_keycode;
    const int count = setup->max_keycode - first + 1;
    // Reset first: if a reply does not come, the map stays empty, with zero keysyms per keycode.
    keyboard_ = KeyboardMap{first, 0, {}};
    if (Reply<xcb_get_keyboard_mapping_reply_t> reply{xcb_get_keyboard_mapping_reply(
            connection_, xcb_get_keyboard_mapping(connection_, first, quint8(count)), nullptr)}) {
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply.get());
        const int n = xcb_get_keyboard_mapping_keysyms_length(reply.get());
        keyboard_.perKeycode = reply->keysyms_per_keycode;
        keyboard_.keysyms = QList<quint32>(syms, syms + n);
    }
    ModifierMap modifiers;
    if (Reply<xcb_get_modifier_mapping_reply_t> reply{xcb_get_modifier_mapping_reply(
            connection_, xcb_get_modifier_mapping(connection_), nullptr)}) {
        const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(reply.get());
        modifiers.perModifier = reply->keycodes_per_modifier;
        modifiers.keycodes =
            QList<quint8>(codes, codes + xcb_get_modifier_mapping_keycodes_length(reply.get()));
    }
    masks_ = modifierMasksOf(keyboard_, modifiers);
}

GlobalKey::Outcome GlobalKey::grab(QKeyCombination key) {
    release();
    key_ = key;
    if (!connectServer()) return Outcome::NoServer;
    const std::optional<KeyGrab> wanted = keyGrabOf(key, masks_);
    const QList<quint8> codes = wanted ? keycodesOf(wanted->keysym, keyboard_) : QList<quint8>();
    if (codes.isEmpty()) return Outcome::NotAKey;
    const QList<quint16> masks = grabMasks(wanted->modifiers, masks_.numLock);
    QList<xcb_void_cookie_t> cookies;
    // Each key code that yields the keysym is grabbed with each mask; for example, 2 codes and 4
    // masks make 8 requests.
    for (const quint8 code : codes)
        for (const quint16 mask : masks)
            cookies.append(xcb_grab_key_checked(connection_, 1, root_, mask, code,
                                                XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    keycodes_ = codes;
    grabbedMasks_ = masks;
    // All the requests are sent before any answer is awaited. Only a BadAccess refusal counts as
    // held; other errors are passed over.
    bool held = false;
    for (const xcb_void_cookie_t cookie : cookies)
        if (Reply<xcb_generic_error_t> error{xcb_request_check(connection_, cookie)})
            held = held || error->error_code == badAccess;
    // Events read while waiting for the answers are in the queue, where the notifier does not see
    // them.
    readEvents();
    if (held) {
        // A refusal of any one pair also undoes the pairs that succeeded.
        release();
        return Outcome::Held;
    }
    return Outcome::Grabbed;
}

void GlobalKey::release() {
    // The ungrabs are not checked, and xcb buffers requests, so the flush is what sends them now.
    if (connection_ && !keycodes_.isEmpty()) {
        for (const quint8 code : std::as_const(keycodes_))
            for (const quint16 mask : std::as_const(grabbedMasks_))
                xcb_ungrab_key(connection_, code, root_, mask);
        xcb_flush(connection_);
    }
    keycodes_.clear();
    grabbedMasks_.clear();
}

void GlobalKey::readEvents() {
    if (!connection_) return;
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        handle(event);
        std::free(event);
    }
    // A broken connection is no longer watched, so its socket does not wake the loop again.
    if (xcb_connection_has_error(connection_)) notifier_->setEnabled(false);
}

void GlobalKey::handle(void* e) {
    const auto* event = static_cast<xcb_generic_event_t*>(e);
    // The high bit marks an event sent by another client; it is masked off so that such events are
    // handled like the others.
    switch (event->response_type & 0x7f) {
    case XCB_KEY_PRESS: {
        const auto* key = static_cast<const xcb_key_press_event_t*>(e);
        // The press is told only when repeats_ lets it through, given the server's timestamp;
        // releases feed their times to it as well.
        if (keycodes_.contains(key->detail) && repeats_.press(key->time)) emit pressed();
        break;
    }
    case XCB_KEY_RELEASE: {
        const auto* key = static_cast<const xcb_key_release_event_t*>(e);
        if (keycodes_.contains(key->detail)) repeats_.release(key->time);
        break;
    }
    case XCB_MAPPING_NOTIFY: {
        // The keyboard changed (another layout): the same key is grabbed on the new one.
        const auto* mapping = static_cast<const xcb_mapping_notify_event_t*>(e);
        // Pointer mapping changes leave the keys alone, and if no combination was ever asked for,
        // there is nothing to grab again.
        if (mapping->request == XCB_MAPPING_POINTER || !key_) break;
        const bool wasGrabbed = !keycodes_.isEmpty();
        release();
        loadMaps();
        if (wasGrabbed) grab(*key_);
        break;
    }
    default:
        break;
    }
}
