#pragma once

#include <string>
#include <string_view>

// One line of the tool: a JSON object with the stroke ("puntos": x1, y1, x2, y2, …, optional
// "yUp" and "id") in, one JSON line with the recognised shape or an error out.
struct LineAnswer {
    std::string json;  // without the newline
    bool error = false;
};

LineAnswer answerLine(std::string_view line, long lineNumber, bool defaultYUp);
