#include "editor/Annotation.h"

#include "l10n/L10n.h"

#include <algorithm>
#include <cmath>

QString toolLabel(Tool tool) { return L10n::t(QString::fromUtf8(toolInfo(tool).labelKey)); }

std::optional<Tool> toolForLetter(QChar key) {
    const QChar upper = key.toUpper();
    for (const ToolInfo& row : toolTable)
        if (upper == QLatin1Char(row.letter)) return row.tool;
    return std::nullopt;
}

QRectF Annotation::rectFromPoints() const {
    const QPointF a = points.front();
    const QPointF b = points.back();
    return {std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::abs(b.x() - a.x()), std::abs(b.y() - a.y())};
}

std::vector<const Annotation*> drawOrder(const std::vector<Annotation>& annotations) {
    std::vector<const Annotation*> order;
    order.reserve(annotations.size());
    for (const Annotation& a : annotations)
        if (isArea(a.tool)) order.push_back(&a);
    for (const Annotation& a : annotations)
        if (!isArea(a.tool)) order.push_back(&a);
    return order;
}
