#include "capture/OverlayWindowPool.h"

#include "capture/OverlayWindow.h"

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

void OverlayWindowPool::keep(std::unique_ptr<OverlayWindow> window) {
    if (!window) return;
    window->settleLastUpload();
    spare.push_back(std::move(window));
}

void OverlayWindowPool::clear() { spare.clear(); }
