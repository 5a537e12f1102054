#pragma once

#include <string>

class QJsonValue;

// Compact JSON text for the tool's answers. Numbers are written in their shortest form that
// reads back as the same double.
namespace JsonOut {

void appendNumber(std::string& out, double value);
void appendString(std::string& out, const std::string& utf8);
void appendValue(std::string& out, const QJsonValue& value);

}  // namespace JsonOut
