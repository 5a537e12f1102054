#pragma once

#include <QChar>
#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <array>
#include <optional>
#include <vector>

// The annotation tools, in toolbar order.
enum class Tool { pencil, line, arrow, rectangle, ellipse, marker, text, step, pixelate, blur };

// One row of the tool table: the key that selects the tool in the editor (matched without regard to
// case), the Spanish key of its label, and whether its stroke is free-hand (grows a point per
// mouse-dragged event) rather than two points that the drag moves.
struct ToolInfo {
    Tool tool;
    char letter;
    const char* labelKey;  // UTF-8
    bool freehand;
};

inline constexpr std::array<ToolInfo, 10> toolTable{{
    {Tool::pencil, 'P', "Lápiz", true},
    {Tool::line, 'L', "Línea", false},
    {Tool::arrow, 'A', "Flecha", false},
    {Tool::rectangle, 'R', "Rectángulo", false},
    {Tool::ellipse, 'E', "Elipse", false},
    {Tool::marker, 'M', "Marcador", true},
    {Tool::text, 'T', "Texto", false},
    {Tool::step, 'N', "Paso numerado", false},
    {Tool::pixelate, 'X', "Pixelar", false},
    {Tool::blur, 'B', "Desenfocar", false},
}};

// The table is written in enumeration order, so a tool's row is found by its value.
constexpr const ToolInfo& toolInfo(Tool tool) { return toolTable[static_cast<std::size_t>(tool)]; }
constexpr char toolLetter(Tool tool) { return toolInfo(tool).letter; }
constexpr bool isFreehand(Tool tool) { return toolInfo(tool).freehand; }

// The tool's name in the interface language.
QString toolLabel(Tool tool);
// The tool a key selects, case-insensitively; nothing for any other key.
std::optional<Tool> toolForLetter(QChar key);

// One mark drawn on the selection. points are in the editor's view coordinates (points, origin at
// the bottom-left, y up). Every annotation holds at least two points; the two-point tools and text
// hold exactly two (text stores its anchor twice).
struct Annotation {
    Annotation(Tool tool_, QColor color_, double width_, QPointF start)
        : tool(tool_), color(color_), width(width_), points{start, start} {}

    Tool tool;
    QColor color;
    double width;  // stroke thickness in points
    std::vector<QPointF> points;
    QString text;          // text annotations only
    double fontSize = 18;  // text annotations only
    int number = 0;        // step markers only: the number in the circle
    // The hand-drawn points of a stroke replaced by a recognised shape; undo brings them back.
    std::optional<std::vector<QPointF>> original;

    // The normalised rectangle spanned by the first and the last point.
    QRectF rectFromPoints() const;

    bool operator==(const Annotation&) const = default;
};

// Pixelated and blurred areas: drawn from the capture itself, under every other mark.
constexpr bool isArea(Tool tool) { return tool == Tool::pixelate || tool == Tool::blur; }

// The annotations in painting order: every pixelated or blurred area first, then every other mark,
// each group in list order, so that no mark ever disappears under an area drawn after it.
std::vector<const Annotation*> drawOrder(const std::vector<Annotation>& annotations);
