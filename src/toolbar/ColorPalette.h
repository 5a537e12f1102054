#pragma once

#include <QColor>
#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

// The colour button's little panel: the ten annotation colours, a row that starts the eyedropper,
// and two rows of recently picked colours (dashed empty slots where there are fewer than ten). It
// only draws and reports clicks; the editor creates one per opening and places it.
class ColorPalette : public QWidget {
    Q_OBJECT
public:
    // Reads the recent colours once: they are not updated while the palette is open.
    explicit ColorPalette(QWidget* parent = nullptr);
    ColorPalette(QList<QColor> recents, QWidget* parent);

    std::function<void(const QColor&)> onPick;
    std::function<void()> onEyedropper;
    std::optional<QColor> selected;
    const QList<QColor> recents;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
};
