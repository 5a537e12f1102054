#pragma once

#include <QSize>

#include <memory>
#include <vector>

class OverlayWindow;
class QScreen;
class QRect;

// Windows of finished captures, hidden, kept for the next capture. A new window costs more than
// its first paint: the window system's buffer behind it (33 MB for a 4K screen) is new memory that
// is faulted in page by page, while a kept window paints into memory already in place. The owner
// clears the pool some time after a capture, so that an idle agent stays small.
class OverlayWindowPool {
public:
    OverlayWindowPool() = default;
    ~OverlayWindowPool();
    OverlayWindowPool(const OverlayWindowPool&) = delete;
    OverlayWindowPool& operator=(const OverlayWindowPool&) = delete;

    // A kept window of this size (device-independent pixels), or a new one.
    std::unique_ptr<OverlayWindow> take(const QSize& size);
    // Makes sure a window for this screen is kept, placed over it with its buffer in place, for
    // the capture about to open there.
    void prepare(QScreen* screen, const QRect& geometry);
    void keep(std::unique_ptr<OverlayWindow> window);
    // Hides at once the kept windows still waiting to hide (see OverlayWindow::close), so that a
    // grab about to start does not find them on screen.
    void finishClosing();
    // Whether a kept window is still waiting for its last frame before hiding.
    bool anyClosing() const;
    // Deletes the kept windows at once (so never from inside one of their events).
    void clear();
    std::size_t size() const { return spare.size(); }

private:
    std::vector<std::unique_ptr<OverlayWindow>>::iterator keptOfSize(const QSize& size);

    std::vector<std::unique_ptr<OverlayWindow>> spare;
};
