// A pointer for the tests on a wlroots compositor, through its virtual-pointer protocol:
//   wayland_pointer WIDTH HEIGHT COMMAND...
// WIDTH×HEIGHT is the extent of the whole layout in logical pixels; the commands, in order:
//   abs X Y    move to X, Y in that layout
//   rel DX DY  move by DX, DY
//   down | up  press or release the left button
//   wheel N    N steps of the vertical wheel (negative: up)
//   wait MS    let MS milliseconds pass
// It ends with status 0 once the compositor has received every event, 1 on an unusable command
// line, 2 without a compositor or without the protocol.
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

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

struct Globals {
    wl_seat* seat = nullptr;
    zwlr_virtual_pointer_manager_v1* manager = nullptr;
};

void announce(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    auto* globals = static_cast<Globals*>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !globals->seat)
        globals->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
        globals->manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
}

void withdraw(void*, wl_registry*, uint32_t) {}

const wl_registry_listener registryListener{announce, withdraw};

std::optional<long> number(const char* text) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0') return std::nullopt;
    return value;
}

struct Step {
    std::string_view command;
    long a = 0, b = 0;
};

// The commands after the extent, all checked before any event is sent.
std::optional<std::vector<Step>> parse(int argc, char** argv, long width, long height) {
    std::vector<Step> steps;
    for (int i = 3; i < argc; ++i) {
        Step step{argv[i]};
        const int operands = step.command == "abs" || step.command == "rel"      ? 2
                             : step.command == "wheel" || step.command == "wait" ? 1
                                                                                 : 0;
        if (operands == 0 && step.command != "down" && step.command != "up") {
            std::fprintf(stderr, "unknown command %s\n", argv[i]);
            return std::nullopt;
        }
        std::optional<long> a = 0, b = 0;
        if (operands > 0) a = i + 1 < argc ? number(argv[i + 1]) : std::nullopt;
        if (operands > 1) b = i + 2 < argc ? number(argv[i + 2]) : std::nullopt;
        if (!a || !b) {
            std::fprintf(stderr, "%s needs %d whole number(s)\n", argv[i], operands);
            return std::nullopt;
        }
        step.a = *a;
        step.b = *b;
        if (step.command == "abs" && (step.a < 0 || step.b < 0 || step.a > width || step.b > height)) {
            std::fprintf(stderr, "abs %ld %ld lies outside %ldx%ld\n", step.a, step.b, width, height);
            return std::nullopt;
        }
        if (step.command == "wait" && step.a < 0) {
            std::fprintf(stderr, "wait %ld is negative\n", step.a);
            return std::nullopt;
        }
        steps.push_back(step);
        i += operands;
    }
    return steps;
}

// Event times on the monotonic clock in milliseconds, as input devices give them.
uint32_t now() {
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

int main(int argc, char** argv) {
    const auto width = argc > 2 ? number(argv[1]) : std::nullopt;
    const auto height = argc > 2 ? number(argv[2]) : std::nullopt;
    const auto steps = width && height && *width > 0 && *height > 0 ? parse(argc, argv, *width, *height) : std::nullopt;
    if (!steps) {
        std::fprintf(stderr, "usage: %s WIDTH HEIGHT [abs X Y | rel DX DY | down | up | wheel N | wait MS]...\n",
                     argv[0]);
        return 1;
    }
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "no Wayland compositor (WAYLAND_DISPLAY)\n");
        return 2;
    }
    Globals globals;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, &globals);
    wl_display_roundtrip(display);
    if (!globals.manager) {
        std::fprintf(stderr, "the compositor offers no %s\n", zwlr_virtual_pointer_manager_v1_interface.name);
        if (globals.seat) wl_seat_destroy(globals.seat);
        wl_registry_destroy(registry);
        wl_display_disconnect(display);
        return 2;
    }
    zwlr_virtual_pointer_v1* pointer =
        zwlr_virtual_pointer_manager_v1_create_virtual_pointer(globals.manager, globals.seat);
    const auto extent = [](long v) { return static_cast<uint32_t>(v); };
    const auto fixed = [](long v) { return wl_fixed_from_int(static_cast<int>(v)); };
    for (const Step& step : *steps) {
        if (step.command == "wait") {
            wl_display_flush(display);
            std::this_thread::sleep_for(std::chrono::milliseconds(step.a));
            continue;
        }
        if (step.command == "abs") {
            zwlr_virtual_pointer_v1_motion_absolute(pointer, now(), extent(step.a), extent(step.b), extent(*width),
                                                    extent(*height));
        } else if (step.command == "rel") {
            zwlr_virtual_pointer_v1_motion(pointer, now(), fixed(step.a), fixed(step.b));
        } else if (step.command == "wheel") {
            // One step of a mouse wheel is 15 units along the axis, as libinput reports it.
            zwlr_virtual_pointer_v1_axis_source(pointer, WL_POINTER_AXIS_SOURCE_WHEEL);
            zwlr_virtual_pointer_v1_axis_discrete(pointer, now(), WL_POINTER_AXIS_VERTICAL_SCROLL, fixed(step.a * 15),
                                                  static_cast<int32_t>(step.a));
        } else {
            zwlr_virtual_pointer_v1_button(pointer, now(), BTN_LEFT,
                                           step.command == "down" ? WL_POINTER_BUTTON_STATE_PRESSED
                                                                  : WL_POINTER_BUTTON_STATE_RELEASED);
        }
        zwlr_virtual_pointer_v1_frame(pointer);
        wl_display_flush(display);
    }
    zwlr_virtual_pointer_v1_destroy(pointer);
    // The round trip returns once the compositor has handled every request before it.
    const bool delivered = wl_display_roundtrip(display) >= 0;
    zwlr_virtual_pointer_manager_v1_destroy(globals.manager);
    if (globals.seat) wl_seat_destroy(globals.seat);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return delivered ? 0 : 2;
}
