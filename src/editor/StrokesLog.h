#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QPointF>
#include <QString>

#include <vector>

// The strokes log: free-hand strokes that the recognizer did not take, one JSON line each, for
// whoever tunes the recognizer (glimmerly-figuras re-reads the file). Only when the user opted in
// with the "guardarTrazos" setting; the program never reads the file back.
namespace StrokesLog {

// Strokes with fewer points carry too little to learn from.
inline constexpr std::size_t minimumPoints = 8;

// $XDG_STATE_HOME/Glimmerly/Glimmerly-trazos.jsonl (~/.local/state by default).
QString filePath();

// {"fecha":"2025-01-31 14:05:09 +0000","puntos":[x1,y1,x2,y2,...]} and a line feed: the instant in
// UTC, the points in view coordinates with one decimal each, no spaces.
QByteArray formatLine(const QDateTime& when, const std::vector<QPointF>& points);

// Appends the stroke when the setting is on and the stroke is long enough, creating the folder and
// the file when missing, and logs what happened. Never interrupts the editor: a failure is only
// logged.
void save(const std::vector<QPointF>& points);

}  // namespace StrokesLog
