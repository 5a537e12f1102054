#pragma once

#include <numbers>

// Angle thresholds of the recognizer. A whole number of degrees n is n·π/180 evaluated in
// double arithmetic; the asserts pin the exact doubles so that results stay reproducible.
namespace ShapeRecognizer::Angle {

constexpr double pi = std::numbers::pi;
constexpr double twoPi = 2.0 * pi;

constexpr double degrees(double n) { return n * pi / 180.0; }

constexpr double deg4 = degrees(4);
constexpr double deg5 = degrees(5);
constexpr double deg7 = degrees(7);
constexpr double deg8 = degrees(8);
constexpr double deg10 = degrees(10);
constexpr double deg15 = degrees(15);
constexpr double deg20 = degrees(20);
constexpr double deg45 = degrees(45);
constexpr double deg50 = degrees(50);
constexpr double deg55 = degrees(55);
constexpr double deg72 = degrees(72);
constexpr double deg75 = degrees(75);
constexpr double deg90 = degrees(90);
constexpr double deg100 = degrees(100);
constexpr double deg120 = degrees(120);
constexpr double deg320 = degrees(320);

static_assert(deg4 == 0.06981317007977318);
static_assert(deg5 == 0.08726646259971647);
static_assert(deg7 == 0.12217304763960307);
static_assert(deg8 == 0.13962634015954636);
static_assert(deg10 == 0.17453292519943295);
static_assert(deg15 == 0.2617993877991494);
static_assert(deg20 == 0.3490658503988659);
static_assert(deg45 == 0.7853981633974483);
static_assert(deg50 == 0.8726646259971648);
static_assert(deg55 == 0.9599310885968813);
static_assert(deg72 == 1.2566370614359172);
static_assert(deg75 == 1.3089969389957472);
static_assert(deg90 == pi / 2);
static_assert(deg100 == 1.7453292519943295);
static_assert(deg120 == 2.0943951023931953);
static_assert(deg320 == 5.585053606381854);

}  // namespace ShapeRecognizer::Angle
