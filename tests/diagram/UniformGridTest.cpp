#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "diagram/UniformGrid.h"

namespace {

std::vector<int> Near(const TUniformGrid& grid, double left, double top, double right, double bottom)
{
    std::vector<int> found;
    grid.ForEachNear(left, top, right, bottom, [&](int item) { found.push_back(item); });
    return found;
}

std::vector<int> At(const TUniformGrid& grid, double x, double y)
{
    std::vector<int> found;
    grid.ItemsAt(x, y, found);
    return found;
}

} // namespace

// A box's edges belong to it: an edge on a cell border files the item in
// the cells on both sides, and a point exactly on the border lies in the
// cell to its right or below.
TEST(UniformGrid, CellEdgesBelongToTheCellsOnBothSides)
{
    TUniformGrid grid(10, 10);
    grid.Insert(0, 0, 0, 10, 5);   // right edge on the border of cells 0 and 1
    grid.Insert(1, 10.5, 0, 19, 5);  // inside cell 1 only
    grid.Insert(2, -0.5, 0, -0.1, 5);  // left of the origin: cell -1
    struct Case {
        double x, y;
        std::vector<int> items;
    } cases[] = {
        {0, 0, {0}},
        {9.99, 3, {0}},
        {10, 3, {0, 1}},
        {19.99, 3, {0, 1}},
        {20, 3, {}},
        {-0.01, 3, {2}},
        {5, 9.99, {0}},
        {5, 10, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(At(grid, c.x, c.y), c.items) << c.x << "," << c.y;
}

TEST(UniformGrid, AnOriginShiftsTheCells)
{
    TUniformGrid grid(4, 4, 100, 200);
    grid.Insert(0, 100, 200, 103, 203);
    EXPECT_EQ(At(grid, 103.9, 203.9), std::vector<int>{0});
    EXPECT_TRUE(At(grid, 104, 200).empty());
    EXPECT_TRUE(At(grid, 99.9, 200).empty());
}

// An item over many cells is reported once per question, and the items come
// column by column, then row by row, each cell in filing order: hops at the
// same place keep their order whatever cells the question covers.
TEST(UniformGrid, AQuestionReportsEachItemOnceInCellOrder)
{
    TUniformGrid grid(10, 10);
    grid.Insert(0, 0, 15, 35, 15);  // across cells (0..3, 1)
    grid.Insert(1, 25, 0, 25, 5);   // cell (2, 0)
    grid.Insert(2, 5, 5, 5, 5);     // cell (0, 0)
    grid.Insert(3, 5, 15, 5, 15);   // cell (0, 1)
    EXPECT_EQ(Near(grid, 0, 0, 39, 19), (std::vector<int>{2, 0, 3, 1}));
    EXPECT_EQ(Near(grid, 20, 0, 39, 19), (std::vector<int>{1, 0}));
    // The same question twice gives the same answer.
    EXPECT_EQ(Near(grid, 20, 0, 39, 19), (std::vector<int>{1, 0}));
    EXPECT_TRUE(Near(grid, 50, 50, 60, 60).empty());
    // Corners given the other way round.
    EXPECT_EQ(Near(grid, 39, 19, 20, 0), (std::vector<int>{1, 0}));
}

// A question over far more cells than are filed walks the filed cells and
// still answers in cell order.
TEST(UniformGrid, AHugeQuestionAnswersInCellOrder)
{
    TUniformGrid grid(10, 10);
    grid.Insert(0, 1e6, 1e6, 1e6, 1e6);
    grid.Insert(1, -1e6, 5, -1e6, 5);
    grid.Insert(2, 5, -1e6, 5, -1e6);
    grid.Insert(3, 5, 1e6, 5, 1e6);
    EXPECT_EQ(Near(grid, -2e9, -2e9, 2e9, 2e9), (std::vector<int>{1, 2, 3, 0}));
}

// Coordinates far outside what a cell number holds, and boxes across the
// whole range, neither overflow nor fill billions of cells.
TEST(UniformGrid, HugeCoordinatesAndWideItems)
{
    constexpr double big = std::numeric_limits<double>::max();
    const double inf = std::numeric_limits<double>::infinity();
    TUniformGrid grid(128, 128);
    grid.Insert(0, 0, 0, 10, 10);
    grid.Insert(1, -2147483648.0, -2147483648.0, 2147483647.0, 2147483647.0);  // about 10^15 cells
    grid.Insert(2, 1e300, 1e300, big, big);
    grid.Insert(3, -inf, 5, inf, 5);
    // Wide items are everywhere, merged into a cell's items in filing order.
    EXPECT_EQ(At(grid, 5, 5), (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(At(grid, 1e6, 1e6), (std::vector<int>{1, 3}));
    EXPECT_EQ(At(grid, big, big), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(At(grid, -inf, inf), (std::vector<int>{1, 3}));
    EXPECT_EQ(Near(grid, 0, 0, 1, 1), (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(Near(grid, -big, -big, big, big), (std::vector<int>{0, 2, 1, 3}));
}

TEST(UniformGrid, ClearAndResetForgetEverything)
{
    TUniformGrid grid(10, 10);
    grid.Insert(0, 0, 0, 5, 5);
    grid.Insert(1, -1e300, 0, 1e300, 0);
    grid.Clear();
    EXPECT_TRUE(grid.Empty());
    EXPECT_TRUE(At(grid, 1, 1).empty());
    grid.Insert(0, 0, 0, 5, 5);
    grid.Reset(100, 100, 50, 50);
    EXPECT_TRUE(Near(grid, -1e9, -1e9, 1e9, 1e9).empty());
    grid.Insert(0, 50, 50, 149, 149);
    EXPECT_EQ(At(grid, 149, 149), std::vector<int>{0});
    EXPECT_TRUE(At(grid, 150, 50).empty());
}
