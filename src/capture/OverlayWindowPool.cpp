#include "capture/OverlayWindowPool.h"

#include "capture/OverlayWindow.h"

#include <QRect>

#include <algorithm>

OverlayWindowPool::~OverlayWindowPool() = default;

std::vector<std::unique_ptr<OverlayWindow>>::iterator OverlayWindowPool::keptOfSize(const QSize& size) {
    return std::find_if(spare.begin(), spare.end(), [&](const auto& window) { return window->size() == size; });
}

std::unique_ptr<OverlayWindow> OverlayWindowPool::take(const QSize& size) {
    const auto kept = keptOfSize(size);
    if (kept == spare.end()) return std::make_unique<OverlayWindow>();
    std::unique_ptr<OverlayWindow> window = std::move(*kept);
    spare.erase(kept);
    return window;
}

void OverlayWindowPool::prepare(QScreen* screen, const QRect& geometry) {
    if (keptOfSize(geometry.size()) != spare.end()) return;
    auto window = std::make_unique<OverlayWindow>();
    window->place(screen, geometry);
    spare.push_back(std::move(window));
}

void OverlayWindowPool::keep(std::unique_ptr<OverlayWindow> window) {
    if (!window) return;
    window->settleLastUpload();
    spare.push_back(std::move(window));
}

void OverlayWindowPool::finishClosing() {
    for (const auto& window : spare) window->finishClosing();
}

bool OverlayWindowPool::anyClosing() const {
    return std::any_of(spare.begin(), spare.end(), [](const auto& window) { return window->isClosing(); });
}

void OverlayWindowPool::clear() { spare.clear(); }
