#pragma once

#include <cstdint>

class HoScriptCommand;
class HoScriptContext;

// Distances, angles, rescaling, segment crossings, the camera mapping and the time commands
// (which read HoCalendarClock). A point parameter is an element (its centre) or two numbers; an
// element takes one place, so the parameters after it start one place earlier.
namespace HoGeometryCommands {

// Segments (x1, y1, x2, y2): false for parallel ones (|denominator| below 1e-8); otherwise the
// crossing of the two lines is written, and true when it lies within both segments' ranges.
bool segmentsIntersect(const float a[4], const float b[4], float& x, float& y);

// An angle in degrees brought into 0 <= a < 360 (the remainder keeps the sign, then a turn
// is added to a negative one).
float normalizeAngle(float angle);

void cmdInRadius(HoScriptContext& context, HoScriptCommand& command);
void cmdGetDistance(HoScriptContext& context, HoScriptCommand& command);
// Degrees from A to B in 0 .. 360 (clockwise on screen, y growing downwards).
void cmdGetAtAngle(HoScriptContext& context, HoScriptCommand& command);
// Single precision in the stated order: equal input bounds give an infinity or NaN.
void cmdLinearRescale(HoScriptContext& context, HoScriptCommand& command);
void cmdLinesIntersect(HoScriptContext& context, HoScriptCommand& command);
void cmdCamTransform(HoScriptContext& context, HoScriptCommand& command);
// "get_timestamp" and "get_timestamp_local" (no local conversion).
void cmdGetTimestamp(HoScriptContext& context, HoScriptCommand& command);
// "get_time_sec" and "get_time_sec_local": seconds since a stamp; a stamp of 0 changes nothing.
void cmdGetTimeSec(HoScriptContext& context, HoScriptCommand& command);

} // namespace HoGeometryCommands
