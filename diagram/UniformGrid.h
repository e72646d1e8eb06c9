#pragma once
// Items filed by the cells of a uniform grid that their bounds meet, so that a
// question about a place looks at the few items near it instead of at every
// item of a large diagram. An item is a number its owner gives (an index into
// the owner's own list), filed in increasing order; a cell keeps its items in
// that order. Cells are kept only where something lies, so the grid has no
// bounds of its own.
#include <cstdint>
#include <unordered_map>
#include <vector>

class TUniformGrid {
public:
    // An item whose bounds meet more cells than this is not filed cell by
    // cell but once, among the items every question looks at: a line across
    // the whole coordinate range would otherwise fill billions of cells.
    static constexpr std::int64_t MaxCellsPerItem = std::int64_t(1) << 20;

    // Cells of cellWidth x cellHeight units; the first one starts at the origin.
    explicit TUniformGrid(double cellWidth = 128, double cellHeight = 128, double originX = 0, double originY = 0);

    // Empties the grid and lays out its cells anew.
    void Reset(double cellWidth, double cellHeight, double originX = 0, double originY = 0);
    void Clear();
    bool Empty() const { return FCells.empty() && FWide.empty(); }

    // Files the item in every cell that the box (its edges included) meets.
    // Items come in increasing order.
    void Insert(int item, double left, double top, double right, double bottom);

    // The items filed in the cell that holds the point, in filing order.
    void ItemsAt(double x, double y, std::vector<int>& out) const;

    // Calls visit(item) once for each item filed in a cell that the box (its
    // edges included) meets: the items of every cell, column by column and
    // within a column row by row, then those filed as wide.
    template <class Visit>
    void ForEachNear(double left, double top, double right, double bottom, Visit visit) const
    {
        NextQuery();
        int x0, y0, x1, y1;
        CellRange(left, top, right, bottom, x0, y0, x1, y1);
        // A question over more cells than there are filed ones walks the filed ones.
        const std::int64_t asked = (std::int64_t(x1) - x0 + 1) * (std::int64_t(y1) - y0 + 1);
        if (asked > std::int64_t(FCells.size())) {
            std::vector<std::int64_t> keys;
            keys.reserve(FCells.size());
            for (const auto& [key, items] : FCells) {
                const int cx = KeyX(key), cy = KeyY(key);
                if (cx >= x0 && cx <= x1 && cy >= y0 && cy <= y1)
                    keys.push_back(key);
            }
            SortColumnMajor(keys);
            for (std::int64_t key : keys)
                VisitCell(FCells.find(key)->second, visit);
        } else {
            for (std::int64_t cx = x0; cx <= x1; ++cx)
                for (std::int64_t cy = y0; cy <= y1; ++cy) {
                    auto it = FCells.find(Key(int(cx), int(cy)));
                    if (it != FCells.end())
                        VisitCell(it->second, visit);
                }
        }
        VisitCell(FWide, visit);
    }

private:
    static std::int64_t Key(int cx, int cy)
    {
        return std::int64_t((std::uint64_t(std::uint32_t(cx)) << 32) | std::uint32_t(cy));
    }
    static int KeyX(std::int64_t key) { return int(std::int32_t(std::uint64_t(key) >> 32)); }
    static int KeyY(std::int64_t key) { return int(std::int32_t(std::uint32_t(std::uint64_t(key)))); }
    static void SortColumnMajor(std::vector<std::int64_t>& keys);
    int CellX(double x) const;
    int CellY(double y) const;
    void CellRange(double left, double top, double right, double bottom, int& x0, int& y0, int& x1, int& y1) const;
    void NextQuery() const;

    template <class Visit>
    void VisitCell(const std::vector<int>& items, Visit& visit) const
    {
        for (int item : items) {
            unsigned& seen = FSeen[std::size_t(item)];
            if (seen == FQuery)
                continue;
            seen = FQuery;
            visit(item);
        }
    }

    double FCellWidth = 128;
    double FCellHeight = 128;
    double FOriginX = 0;
    double FOriginY = 0;
    std::unordered_map<std::int64_t, std::vector<int>> FCells;
    std::vector<int> FWide;
    // Marks the items already visited by the current question.
    mutable std::vector<unsigned> FSeen;
    mutable unsigned FQuery = 0;
};
