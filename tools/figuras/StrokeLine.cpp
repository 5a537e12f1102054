#include "StrokeLine.h"

#include <cmath>
#include <variant>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include "JsonOut.h"
#include "shapes/ShapeRecognizer.h"

namespace {

struct Stroke {
    ShapeRecognizer::Points points;
    bool yUp = true;
};

// The stroke of one parsed line, or the reason it has none.
std::variant<Stroke, std::string> readStroke(const QJsonObject& object, bool defaultYUp) {
    Stroke stroke{{}, defaultYUp};
    if (object.contains("yUp")) {
        if (!object.value("yUp").isBool()) return std::string("\"yUp\" is not a boolean");
        stroke.yUp = object.value("yUp").toBool();
    }
    if (!object.contains("puntos")) return std::string("\"puntos\" is missing");
    if (!object.value("puntos").isArray()) return std::string("\"puntos\" is not an array");
    const QJsonArray values = object.value("puntos").toArray();
    if (values.size() % 2 != 0)
        return "\"puntos\" has an odd number of elements (" + std::to_string(values.size()) + ")";
    for (qsizetype i = 0; i < values.size(); i += 2) {
        for (qsizetype j = i; j < i + 2; ++j) {
            const QJsonValue v = values.at(j);
            if (!v.isDouble() || !std::isfinite(v.toDouble()))
                return "\"puntos\" element " + std::to_string(j + 1) + " is not a finite number";
        }
        stroke.points.push_back({values.at(i).toDouble(), values.at(i + 1).toDouble()});
    }
    return stroke;
}

void appendId(std::string& out, const QJsonObject* object, long lineNumber) {
    out += "{\"id\":";
    if (object && object->contains("id"))
        JsonOut::appendValue(out, object->value("id"));
    else
        JsonOut::appendNumber(out, static_cast<double>(lineNumber));
}

LineAnswer errorAnswer(const QJsonObject* object, long lineNumber, const std::string& message) {
    LineAnswer answer{{}, true};
    appendId(answer.json, object, lineNumber);
    answer.json += ",\"error\":";
    JsonOut::appendString(answer.json, message);
    answer.json += '}';
    return answer;
}

}  // namespace

LineAnswer answerLine(std::string_view line, long lineNumber, bool defaultYUp) {
    QJsonParseError parseError{};
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray(line.data(), static_cast<qsizetype>(line.size())), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return errorAnswer(nullptr, lineNumber,
                           "not valid JSON: " + parseError.errorString().toStdString() + " at offset "
                               + std::to_string(parseError.offset));
    if (!document.isObject()) return errorAnswer(nullptr, lineNumber, "not a JSON object");

    const QJsonObject object = document.object();
    const auto stroke = readStroke(object, defaultYUp);
    if (const auto* message = std::get_if<std::string>(&stroke)) return errorAnswer(&object, lineNumber, *message);

    const auto& [points, yUp] = std::get<Stroke>(stroke);
    const auto shape = ShapeRecognizer::recognize(points, yUp);
    LineAnswer answer;
    appendId(answer.json, &object, lineNumber);
    answer.json += ",\"figura\":";
    if (shape)
        JsonOut::appendString(answer.json, shape->name);
    else
        answer.json += "null";
    answer.json += ",\"puntos\":[";
    if (shape) {
        bool first = true;
        for (const auto& p : shape->points) {
            if (!first) answer.json += ',';
            first = false;
            JsonOut::appendNumber(answer.json, p.x);
            answer.json += ',';
            JsonOut::appendNumber(answer.json, p.y);
        }
    }
    answer.json += "]}";
    return answer;
}
