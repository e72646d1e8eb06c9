#pragma once
// How far positions and sizes may reach. Files beyond it are refused on
// reading, and the view never shifts a drawing past it, so every position the
// program holds can be written and read again, and a block's right edge
// (position plus size, after the drawing is shifted to the origin) stays
// inside an int.
namespace qm {

constexpr int MaxCoordinate = 500000000;

} // namespace qm
