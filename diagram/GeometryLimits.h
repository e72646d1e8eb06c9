#pragma once
// How far positions and sizes may reach. Files beyond it are refused on
// reading, and the view never shifts a drawing past it, so every position the
// program holds can be written and read again, and a block's right edge
// (position plus size, after the drawing is shifted to the origin) stays
// inside an int.
namespace qm {

constexpr int MaxCoordinate = 500000000;
// A size may span two positions (a text cell along a line from one side of
// the drawing to the other), with room for what text adds; a position inside
// a block plus such a size still stays inside an int.
constexpr int MaxSize = 2 * MaxCoordinate + 10000000;

} // namespace qm
