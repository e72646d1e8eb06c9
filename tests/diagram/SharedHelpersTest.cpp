/*
 * Checks the rounding and integer helpers and the tables that translate colours, cursors and
 * character sets to names and back. In the tables a value without a name, or a name without a
 * value, gives std::nullopt.
 */
#include <gtest/gtest.h>

#include "diagram/Colors.h"
#include "diagram/Rounding.h"

namespace {

struct RoundCase {
    double value;
    int expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RoundCase. A failing case then prints as "2.5 -> 2".
void PrintTo(const RoundCase& c, std::ostream* os) { *os << c.value << " -> " << c.expected; }

class RoundTest : public ::testing::TestWithParam<RoundCase> {};

TEST_P(RoundTest, RoundsToNearestWithTiesToEven)
{
    EXPECT_EQ(qm::Round(GetParam().value), GetParam().expected);
}

// Ties go to the even neighbour, so 2.5 gives 2 but 3.5 gives 4, while 2.5001 is no tie and gives
// 3. The last value is exact in a double and thus a real tie.
INSTANTIATE_TEST_SUITE_P(Cases, RoundTest,
    ::testing::Values(RoundCase{0.5, 0}, RoundCase{1.5, 2}, RoundCase{2.5, 2}, RoundCase{3.5, 4},
                      RoundCase{-0.5, 0}, RoundCase{-1.5, -2}, RoundCase{-2.5, -2}, RoundCase{2.4999, 2},
                      RoundCase{2.5001, 3}, RoundCase{-2.6, -3}, RoundCase{1e6 + 0.5, 1000000}));

TEST(IntegerRules, TruncAndDivGoTowardZero)
{
    EXPECT_EQ(qm::Trunc(2.9), 2);
    EXPECT_EQ(qm::Trunc(-2.9), -2);
    EXPECT_EQ(qm::Div(7, 2), 3);
    EXPECT_EQ(qm::Div(-7, 2), -3);
    // The midpoint is -1.5 and is cut to -1; rounding down would give -2.
    EXPECT_EQ(qm::Mid(-3, 0), -1);
}

TEST(NameTables, ColoursByNameIgnoringCaseAndBack)
{
    EXPECT_EQ(IdentToColor(u"clwhite"), clWhite);
    EXPECT_EQ(IdentToColor(u"CLBTNFACE"), clBtnFace);
    EXPECT_EQ(ColorToIdent(clNone), QString("clNone"));
    EXPECT_EQ(ColorToIdent(clDefault), QString("clDefault"));
    EXPECT_EQ(ColorToIdent(TColor(0xFF00001E)), QString("clMenuBar"));
    EXPECT_EQ(ColorToIdent(RGB(1, 2, 3)), std::nullopt);
    // Names must match whole: one letter missing or added, a bare prefix, an empty text and a
    // trailing space all fail.
    for (const char16_t* near : {u"clWhit", u"clWhitee", u"cl", u"", u"clWhite "})
        EXPECT_EQ(IdentToColor(near), std::nullopt) << QString::fromUtf16(near).toStdString();
    EXPECT_EQ(IdentToColor(u"clNoSuchColour"), std::nullopt);
    // Index 25 has no name.
    EXPECT_EQ(ColorToIdent(SysColor(25)), std::nullopt);
}

TEST(NameTables, SystemColoursResolveToConcreteValues)
{
    EXPECT_FALSE(IsSystemColor(ColorToRGB(clBtnFace)));
    EXPECT_EQ(ColorToRGB(clRed), clRed);
    EXPECT_EQ(ColorToRGB(clNone), clNone);
}

TEST(NameTables, CursorsWriteSizeAllAndReadSize)
{
    EXPECT_EQ(CursorToIdent(-22), QString("crSizeAll"));
    // Two names share the value -22, so a cursor read as crSize is written back as crSizeAll.
    EXPECT_EQ(IdentToCursor(u"crSize"), -22);
    EXPECT_EQ(IdentToCursor(u"crhandpoint"), -21);
    EXPECT_EQ(CursorToIdent(-1), std::nullopt);
}

TEST(NameTables, Charsets)
{
    EXPECT_EQ(CharsetToIdent(1), QString("DEFAULT_CHARSET"));
    EXPECT_EQ(IdentToCharset(u"easteurope_charset"), 238);
    EXPECT_EQ(CharsetToIdent(3), std::nullopt);
}

} // namespace
