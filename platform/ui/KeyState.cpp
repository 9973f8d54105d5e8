// The Escape key's state through the X server's key map (xcb_query_keymap), reached through Qt's
// native X11 interface; the keycode of Escape comes from the server's keyboard mapping once.
#include "platform/ui/KeyState.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>

namespace {

constexpr uint32_t kEscapeKeysym = 0xFF1B;
// The least time between two queries of the server, so a caller polling in a tight loop does not
// wait for a reply each time; the answer may be this old.
constexpr auto kReadInterval = std::chrono::milliseconds(20);

std::function<bool()>& EscapeHook()
{
    static std::function<bool()> hook;
    return hook;
}

xcb_connection_t* Connection()
{
    // Null when Qt runs on a platform other than X11, or before the application object exists;
    // ReadServer then reports the key as not held.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// 0 when the server maps no key to Escape.
int EscapeKeycode(xcb_connection_t* c)
{
    const xcb_setup_t* setup = xcb_get_setup(c);
    int first = setup->min_keycode, count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t* reply =
        xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, setup->min_keycode, count), nullptr);
    if (!reply)
        return 0;
    int found = 0;
    int perCode = reply->keysyms_per_keycode;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
    int total = xcb_get_keyboard_mapping_keysyms_length(reply);
    // The keysyms form one flat table with perCode entries for each keycode. With first 8 and
    // perCode 7, a match at index 7 gives 8 + 7 / 7 = 9.
    for (int i = 0; i < total && perCode > 0 && !found; ++i)
        if (syms[i] == kEscapeKeysym)
            found = first + i / perCode;
    // syms points into the reply, so the reply is freed only after the search.
    std::free(reply);
    return found;
}

bool ReadServer()
{
    xcb_connection_t* c = Connection();
    if (!c)
        return false;
    static xcb_connection_t* mapped = nullptr;
    static int keycode = 0;
    // The keycode is looked up again only for a different connection; a result of 0 is remembered
    // too.
    if (mapped != c) {
        mapped = c;
        keycode = EscapeKeycode(c);
    }
    if (keycode <= 0 || keycode > 255)
        return false;
    xcb_query_keymap_reply_t* reply = xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr);
    if (!reply)
        return false;
    // The key map holds one bit per keycode: keycode 9 is bit 1 of byte 1.
    bool held = (reply->keys[keycode / 8] >> (keycode % 8)) & 1;
    std::free(reply);
    return held;
}

}  // namespace

bool IsEscapeKeyHeld()
{
    // A hook answers on every call, without the read interval.
    if (EscapeHook())
        return EscapeHook()();
    using Clock = std::chrono::steady_clock;
    static Clock::time_point last;
    static bool held = false;
    Clock::time_point now = Clock::now();
    if (now - last >= kReadInterval) {
        last = now;
        held = ReadServer();
    }
    return held;
}

void SetEscapeKeyHook(std::function<bool()> hook)
{
    // An empty function removes the hook and returns IsEscapeKeyHeld to the server.
    EscapeHook() = std::move(hook);
}
