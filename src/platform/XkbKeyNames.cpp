#include "platform/XkbKeyNames.h"

#include "platform/KeyNames.h"
#include "platform/X11Connection.h"

#include <algorithm>
#include <array>
#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon-x11.h>

namespace XkbKeyNames {
namespace {

struct ContextDeleter {
    void operator()(xkb_context* context) const { xkb_context_unref(context); }
};
struct StateDeleter {
    void operator()(xkb_state* state) const { xkb_state_unref(state); }
};
struct ConnectionDeleter {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
using Context = std::unique_ptr<xkb_context, ContextDeleter>;
using State = std::unique_ptr<xkb_state, StateDeleter>;

// xkbcommon gives dead keys no text; a key's caption is its accent, as on the keycap.
struct DeadKey {
    xkb_keysym_t keysym;
    char16_t accent;
};
constexpr auto deadKeys = std::to_array<DeadKey>({
    {XKB_KEY_dead_grave, u'`'},
    {XKB_KEY_dead_acute, u'\u00B4'},
    {XKB_KEY_dead_circumflex, u'^'},
    {XKB_KEY_dead_tilde, u'~'},
    {XKB_KEY_dead_macron, u'\u00AF'},
    {XKB_KEY_dead_breve, u'\u02D8'},
    {XKB_KEY_dead_abovedot, u'\u02D9'},
    {XKB_KEY_dead_diaeresis, u'\u00A8'},
    {XKB_KEY_dead_abovering, u'\u02DA'},
    {XKB_KEY_dead_doubleacute, u'\u02DD'},
    {XKB_KEY_dead_caron, u'\u02C7'},
    {XKB_KEY_dead_cedilla, u'\u00B8'},
    {XKB_KEY_dead_ogonek, u'\u02DB'},
});

bool printable(const QString& text) {
    return !text.isEmpty() && std::ranges::none_of(text, [](QChar c) {
        return c.category() == QChar::Other_Control || c.category() == QChar::Other_Format;
    });
}

Context newContext() { return Context(xkb_context_new(XKB_CONTEXT_NO_FLAGS)); }

}  // namespace

std::optional<Layout> fromServer(xcb_connection_t* connection) {
    if (!connection || xcb_connection_has_error(connection)) return std::nullopt;
    if (!xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                     XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr))
        return std::nullopt;
    const int32_t device = xkb_x11_get_core_keyboard_device_id(connection);
    Context context = newContext();
    if (device < 0 || !context) return std::nullopt;
    Keymap keymap(xkb_x11_keymap_new_from_device(context.get(), connection, device, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap) return std::nullopt;
    const State state(xkb_x11_state_new_from_device(keymap.get(), connection, device));
    if (!state) return std::nullopt;
    const xkb_layout_index_t active = xkb_state_serialize_layout(state.get(), XKB_STATE_LAYOUT_EFFECTIVE);
    return Layout{std::move(keymap), active};
}

std::optional<Layout> fromEnvironment() {
    Context context = newContext();
    if (!context) return std::nullopt;
    Keymap keymap(xkb_keymap_new_from_names(context.get(), nullptr, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap) return std::nullopt;
    return Layout{std::move(keymap), 0};
}

std::optional<QString> name(xkb_keymap* keymap, xkb_layout_index_t layout, uint32_t xKeycode) {
    if (!keymap || !xkb_keycode_is_legal_x11(xKeycode)) return std::nullopt;
    // A fresh state with only the layout set: no modifier, whatever the user holds right now. Num Lock
    // is on so that the keypad names its digits, as a keypad without Num Lock (an Apple one) does.
    const State state(xkb_state_new(keymap));
    if (!state) return std::nullopt;
    const xkb_mod_index_t numLock = xkb_keymap_mod_get_index(keymap, XKB_MOD_NAME_NUM);
    const xkb_mod_mask_t locked = numLock == XKB_MOD_INVALID ? 0 : xkb_mod_mask_t{1} << numLock;
    xkb_state_update_mask(state.get(), 0, 0, locked, 0, 0, layout);
    const xkb_keysym_t keysym = xkb_state_key_get_one_sym(state.get(), xKeycode);
    if (const auto* dead = std::ranges::find(deadKeys, keysym, &DeadKey::keysym); dead != deadKeys.end())
        return QString(QChar(dead->accent));
    std::array<char, 64> buffer{};
    const int length = xkb_state_key_get_utf8(state.get(), xKeycode, buffer.data(), buffer.size());
    if (length <= 0 || static_cast<size_t>(length) >= buffer.size()) return std::nullopt;
    const QString text = QString::fromUtf8(buffer.data(), length);
    if (!printable(text)) return std::nullopt;
    return text.toUpper();
}

}  // namespace XkbKeyNames

namespace KeyNames {

// The X server's layout when there is one: Qt's own connection on the xcb platform, else a short
// connection to $DISPLAY. Without a server, the layout the environment describes. The layout is read
// anew each time so that a switch of layout shows at once.
std::optional<QString> inCurrentLayout(uint32_t xKeycode) {
    using namespace XkbKeyNames;
    std::optional<Layout> layout;
    if (xcb_connection_t* qt = X11Connection::fromQt()) {
        layout = fromServer(qt);
    } else if (!qEnvironmentVariableIsEmpty("DISPLAY")) {
        const std::unique_ptr<xcb_connection_t, ConnectionDeleter> connection(xcb_connect(nullptr, nullptr));
        layout = fromServer(connection.get());
    }
    if (!layout) layout = fromEnvironment();
    if (!layout) return std::nullopt;
    return name(layout->keymap.get(), layout->active, xKeycode);
}

}  // namespace KeyNames
