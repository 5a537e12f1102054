#include "capture/OverlayWindowPool.h"

#include "capture/OverlayWindow.h"

#include <QRect>

OverlayWindowPool::~OverlayWindowPool() = default;

std::unique_ptr<OverlayWindow> OverlayWindowPool::take(const QSize& size) {
    for (auto it = spare.begin(); it != spare.end(); ++it)
        if ((*it)->size() == size) {
            std::unique_ptr<OverlayWindow> window = std::move(*it);
            spare.erase(it);
            return window;
        }
    return std::make_unique<OverlayWindow>();
}

void OverlayWindowPool::prepare(QScreen* screen, const QRect& geometry) {
    for (const auto& window : spare)
        if (window->size() == geometry.size()) return;
    auto window = std::make_unique<OverlayWindow>();
    window->place(screen, geometry);
    spare.push_back(std::move(window));
}

void OverlayWindowPool::keep(std::unique_ptr<OverlayWindow> window) {
    if (!window) return;
    window->settleLastUpload();
    spare.push_back(std::move(window));
}

void OverlayWindowPool::clear() { spare.clear(); }
