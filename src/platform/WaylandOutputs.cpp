#include "platform/WaylandOutputs.h"

#include <wayland-client.h>

#include "xdg-output-unstable-v1-client-protocol.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <list>
#include <memory>

namespace WaylandOutputs {

namespace {

struct Bound {
    uint32_t globalName = 0;
    wl_output* output = nullptr;
    zxdg_output_v1* xdg = nullptr;
    Output told;
    int transform = WL_OUTPUT_TRANSFORM_NORMAL;
};

struct Listing {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    zxdg_output_manager_v1* manager = nullptr;
    std::list<Bound> outputs;

    Listing() = default;
    Listing(const Listing&) = delete;
    Listing& operator=(const Listing&) = delete;
    ~Listing() {
        for (Bound& b : outputs) {
            if (b.xdg) zxdg_output_v1_destroy(b.xdg);
            if (b.output) wl_output_destroy(b.output);
        }
        if (manager) zxdg_output_manager_v1_destroy(manager);
        if (registry) wl_registry_destroy(registry);
        if (display) wl_display_disconnect(display);
    }

    static void global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
        auto* self = static_cast<Listing*>(data);
        if (!std::strcmp(interface, zxdg_output_manager_v1_interface.name) && version >= 2) {
            // Version 2 tells the output's name, which is how Qt names its screen.
            self->manager = static_cast<zxdg_output_manager_v1*>(
                wl_registry_bind(registry, name, &zxdg_output_manager_v1_interface, std::min(version, 3u)));
        } else if (!std::strcmp(interface, wl_output_interface.name) && version >= 2) {
            // Version 2 tells the scale.
            Bound& b = self->outputs.emplace_back();
            b.globalName = name;
            b.output = static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 2));
            wl_output_add_listener(b.output, &outputListener, &b);
        }
    }
    static void globalRemove(void*, wl_registry*, uint32_t) {}
    static constexpr wl_registry_listener registryListener{global, globalRemove};

    static void geometry(void* data, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*,
                         int32_t transform) {
        static_cast<Bound*>(data)->transform = transform;
    }
    static void mode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
        if (flags & WL_OUTPUT_MODE_CURRENT) static_cast<Bound*>(data)->told.mode = QSize(width, height);
    }
    static void done(void*, wl_output*) {}
    static void scale(void* data, wl_output*, int32_t factor) { static_cast<Bound*>(data)->told.scale = factor; }
    // Bound at version 2, so the name and description of version 4 never arrive.
    static constexpr wl_output_listener outputListener{geometry, mode, done, scale, nullptr, nullptr};

    static void logicalPosition(void* data, zxdg_output_v1*, int32_t x, int32_t y) {
        static_cast<Bound*>(data)->told.position = QPoint(x, y);
    }
    static void logicalSize(void* data, zxdg_output_v1*, int32_t w, int32_t h) {
        static_cast<Bound*>(data)->told.logicalSize = QSize(w, h);
    }
    static void xdgDone(void*, zxdg_output_v1*) {}
    static void xdgName(void* data, zxdg_output_v1*, const char* name) {
        static_cast<Bound*>(data)->told.name = QString::fromUtf8(name);
    }
    static void xdgDescription(void*, zxdg_output_v1*, const char*) {}
    static constexpr zxdg_output_v1_listener xdgListener{logicalPosition, logicalSize, xdgDone, xdgName,
                                                         xdgDescription};
};

}  // namespace

std::vector<Output> read() {
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return {};
    Listing listing;
    listing.display = wl_display_connect(nullptr);
    if (!listing.display) return {};
    listing.registry = wl_display_get_registry(listing.display);
    wl_registry_add_listener(listing.registry, &Listing::registryListener, &listing);
    // The first round trip lists the globals, the second what each output tells.
    if (wl_display_roundtrip(listing.display) < 0 || !listing.manager) return {};
    for (Bound& b : listing.outputs) {
        b.xdg = zxdg_output_manager_v1_get_xdg_output(listing.manager, b.output);
        zxdg_output_v1_add_listener(b.xdg, &Listing::xdgListener, &b);
    }
    if (wl_display_roundtrip(listing.display) < 0) return {};
    std::vector<Output> outputs;
    for (Bound& b : listing.outputs) {
        // Odd transforms turn the output by a quarter: its layout is the mode on its side.
        if (b.transform % 2 == 1) b.told.mode.transpose();
        outputs.push_back(b.told);
    }
    return outputs;
}

GrabScreen corrected(const GrabScreen& screen, const std::vector<Output>& outputs) {
    const auto told = std::find_if(outputs.begin(), outputs.end(), [&](const Output& o) {
        return !o.name.isEmpty() && o.name == screen.name && o.position == screen.geometry.topLeft();
    });
    if (told == outputs.end() || told->scale <= 1 || told->mode.isEmpty() || told->logicalSize != told->mode)
        return screen;
    // A Qt that sees through the bogus size (6.8 on) has the right geometry already, but still
    // needs the place.
    const QSize points = told->mode / told->scale;
    if (screen.geometry.size() != told->logicalSize && screen.geometry.size() != points) return screen;
    GrabScreen fixed = screen;
    fixed.scale = told->scale;
    fixed.geometry = QRect(told->position, points);
    fixed.pixels = QRect(told->position, fixed.geometry.size() * told->scale);
    fixed.place = QRect(told->position, told->mode);
    return fixed;
}

std::vector<GrabScreen> screens(const QList<QScreen*>& qtScreens) {
    std::vector<GrabScreen> list;
    bool scaled = false;
    for (const QScreen* s : qtScreens) {
        const double scale = s->devicePixelRatio();
        const QRect g = s->geometry();
        list.push_back(
            {s->name(),
             g,
             scale,
             QRect(g.topLeft(), QSize(int(std::floor(g.width() * scale)), int(std::floor(g.height() * scale)))),
             {}});
        scaled = scaled || scale > 1;
    }
    if (!scaled) return list;
    const std::vector<Output> outputs = read();
    for (GrabScreen& s : list) s = corrected(s, outputs);
    return list;
}

}  // namespace WaylandOutputs
