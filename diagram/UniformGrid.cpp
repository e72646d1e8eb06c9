/*
 * Maps coordinates to clamped integer cells and files item numbers under them in a hash map, with
 * items spanning too many cells in one separate list. Insertion and both kinds of lookup share the
 * same coordinate mapping, so a box and a point inside it agree on the cell. Box queries stamp
 * visited items to report each once; point lookups merge two sorted lists instead.
 */
#include "diagram/UniformGrid.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// Cell numbers stay well inside int, so that a range over them can be
// counted and walked without overflow, however far out a coordinate lies.
constexpr double CellLimit = double(1 << 30);

int ClampedCell(double v)
{
    if (!(v > -CellLimit))  // also NaN
        return -int(CellLimit);
    if (v > CellLimit)
        return int(CellLimit);
    // Floor, not truncation: -0.5 belongs to cell -1, while a plain cast would put it in cell 0.
    return int(std::floor(v));
}

} // namespace

TUniformGrid::TUniformGrid(double cellWidth, double cellHeight, double originX, double originY)
{
    Reset(cellWidth, cellHeight, originX, originY);
}

void TUniformGrid::Reset(double cellWidth, double cellHeight, double originX, double originY)
{
    Clear();
    // A zero, negative or NaN size becomes 1, so the division in CellX stays defined.
    FCellWidth = cellWidth > 0 ? cellWidth : 1;
    FCellHeight = cellHeight > 0 ? cellHeight : 1;
    FOriginX = originX;
    FOriginY = originY;
}

void TUniformGrid::Clear()
{
    FCells.clear();
    FWide.clear();
    FSeen.clear();
    FQuery = 0;
}

int TUniformGrid::CellX(double x) const
{
    return ClampedCell((x - FOriginX) / FCellWidth);
}

int TUniformGrid::CellY(double y) const
{
    return ClampedCell((y - FOriginY) / FCellHeight);
}

void TUniformGrid::CellRange(double left, double top, double right, double bottom, int& x0, int& y0, int& x1,
                             int& y1) const
{
    x0 = CellX(std::min(left, right));
    x1 = CellX(std::max(left, right));
    y0 = CellY(std::min(top, bottom));
    y1 = CellY(std::max(top, bottom));
}

void TUniformGrid::Insert(int item, double left, double top, double right, double bottom)
{
    // VisitCell indexes FSeen unchecked, so wide items need a slot too.
    if (std::size_t(item) >= FSeen.size())
        FSeen.resize(std::size_t(item) + 1, 0);
    int x0, y0, x1, y1;
    CellRange(left, top, right, bottom, x0, y0, x1, y1);
    // Each span can reach 2^31 + 1, which overflows int; the 64-bit product still fits.
    if ((std::int64_t(x1) - x0 + 1) * (std::int64_t(y1) - y0 + 1) > MaxCellsPerItem) {
        FWide.push_back(item);
        return;
    }
    for (int cx = x0; cx <= x1; ++cx)
        for (int cy = y0; cy <= y1; ++cy)
            FCells[Key(cx, cy)].push_back(item);
}

void TUniformGrid::ItemsAt(double x, double y, std::vector<int>& out) const
{
    out.clear();
    auto it = FCells.find(Key(CellX(x), CellY(y)));
    if (it == FCells.end()) {
        out = FWide;
        return;
    }
    if (FWide.empty()) {
        out = it->second;
        return;
    }
    // Both lists ascend, so cell {1, 4} and wide {2} give 1, 2, 4.
    std::merge(it->second.begin(), it->second.end(), FWide.begin(), FWide.end(), std::back_inserter(out));
}

void TUniformGrid::SortColumnMajor(std::vector<std::int64_t>& keys)
{
    std::sort(keys.begin(), keys.end(), [](std::int64_t a, std::int64_t b) {
        return KeyX(a) != KeyX(b) ? KeyX(a) < KeyX(b) : KeyY(a) < KeyY(b);
    });
}

void TUniformGrid::NextQuery() const
{
    // On wraparound old stamps could equal a new query number and hide items, so all are reset; 0
    // stays reserved for unvisited.
    if (++FQuery == 0) {
        std::fill(FSeen.begin(), FSeen.end(), 0);
        FQuery = 1;
    }
}
