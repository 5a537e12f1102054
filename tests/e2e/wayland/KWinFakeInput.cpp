// Pointer and keys for the tests on KWin, through its fake-input protocol (org_kde_kwin_fake_input,
// which KWin offers only to a program whose installed desktop entry lists it in
// X-KDE-Wayland-Interfaces, and then with nothing to authenticate but a name):
//   kwin_fake_input COMMAND...
// The commands, in order:
//   abs X Y    move to X, Y in the layout's logical pixels
//   down | up  press or release the left button
//   key NAME   press and release a key: Return, Escape, or a letter a-z
//   wait MS    let MS milliseconds pass
// It ends with status 0 once the compositor has received every event, 1 on an unusable command
// line, 2 without a compositor or without the protocol.
#include "fake-input-client-protocol.h"

#include <wayland-client.h>

#include <linux/input-event-codes.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

namespace {

org_kde_kwin_fake_input* fakeInput = nullptr;

void announce(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
    if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4)
        fakeInput = static_cast<org_kde_kwin_fake_input*>(
            wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4));
}

void withdraw(void*, wl_registry*, uint32_t) {}

const wl_registry_listener registryListener{announce, withdraw};

std::optional<long> number(const char* text) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0') return std::nullopt;
    return value;
}

std::optional<uint32_t> keyCode(std::string_view name) {
    if (name == "Return") return KEY_ENTER;
    if (name == "Escape") return KEY_ESC;
    // The letters in the order of the keys' codes, row by row of a US keyboard.
    constexpr std::string_view rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    constexpr uint32_t firsts[] = {KEY_Q, KEY_A, KEY_Z};
    if (name.size() == 1)
        for (int r = 0; r < 3; ++r)
            if (const size_t at = rows[r].find(name[0]); at != std::string_view::npos) return firsts[r] + uint32_t(at);
    return std::nullopt;
}

struct Step {
    std::string_view command;
    long a = 0, b = 0;
};

std::optional<std::vector<Step>> parse(int argc, char** argv) {
    std::vector<Step> steps;
    for (int i = 1; i < argc; ++i) {
        Step step{argv[i]};
        if (step.command == "abs" || step.command == "wait") {
            const int operands = step.command == "abs" ? 2 : 1;
            const std::optional<long> a = i + 1 < argc ? number(argv[i + 1]) : std::nullopt;
            const std::optional<long> b =
                operands == 1 ? std::optional<long>(0) : (i + 2 < argc ? number(argv[i + 2]) : std::nullopt);
            if (!a || !b || *a < 0 || *b < 0) {
                std::fprintf(stderr, "%s needs %d whole number(s) from 0\n", argv[i], operands);
                return std::nullopt;
            }
            step.a = *a;
            step.b = *b;
            i += operands;
        } else if (step.command == "key") {
            const std::optional<uint32_t> code = i + 1 < argc ? keyCode(argv[i + 1]) : std::nullopt;
            if (!code) {
                std::fprintf(stderr, "key needs Return, Escape or a letter\n");
                return std::nullopt;
            }
            step.a = long(*code);
            ++i;
        } else if (step.command != "down" && step.command != "up") {
            std::fprintf(stderr, "unknown command %s\n", argv[i]);
            return std::nullopt;
        }
        steps.push_back(step);
    }
    return steps;
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<std::vector<Step>> steps = parse(argc, argv);
    if (!steps) return 1;
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "no Wayland compositor\n");
        return 2;
    }
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, nullptr);
    wl_display_roundtrip(display);
    if (!fakeInput) {
        std::fprintf(stderr, "the compositor offers no org_kde_kwin_fake_input version 4\n");
        wl_display_disconnect(display);
        return 2;
    }
    org_kde_kwin_fake_input_authenticate(fakeInput, "glimmerly tests", "drives the program under test");
    constexpr uint32_t pressed = 1, released = 0;
    for (const Step& step : *steps) {
        if (step.command == "abs") {
            org_kde_kwin_fake_input_pointer_motion_absolute(fakeInput, wl_fixed_from_int(int(step.a)),
                                                            wl_fixed_from_int(int(step.b)));
        } else if (step.command == "down" || step.command == "up") {
            org_kde_kwin_fake_input_button(fakeInput, BTN_LEFT, step.command == "down" ? pressed : released);
        } else if (step.command == "key") {
            org_kde_kwin_fake_input_keyboard_key(fakeInput, uint32_t(step.a), pressed);
            wl_display_roundtrip(display);
            org_kde_kwin_fake_input_keyboard_key(fakeInput, uint32_t(step.a), released);
        } else if (step.command == "wait") {
            wl_display_roundtrip(display);
            std::this_thread::sleep_for(std::chrono::milliseconds(step.a));
        }
        wl_display_roundtrip(display);
    }
    wl_proxy_destroy(reinterpret_cast<wl_proxy*>(fakeInput));
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return 0;
}
