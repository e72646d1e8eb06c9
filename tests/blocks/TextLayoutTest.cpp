// How cell text is split, wrapped and placed. Most cases measure with a fixed
// width per character so the expected positions can be worked out by hand.
#include <QImage>
#include <gtest/gtest.h>

#include "diagram/TextLayout.h"
#include "diagram/Canvas.h"
#include "diagram/Graphics.h"

namespace {

// Every character is 10 pixels wide, except 'W' which is 30.
int FixedWidth(const QString& s)
{
    // The sum has no kerning, so a text is exactly as wide as its parts together: "Wab" is 30 + 10
    // + 10 = 50.
    int w = 0;
    for (QChar c : s)
        w += c == u'W' ? 30 : 10;
    return w;
}

TCellTextInfo Info(TRect rect, const QString& text, TAlignment align = taLeftJustify, TVertAlign vert = vaTop, bool wrap = true)
{
    // Angle and Center keep their defaults here; the rotation test sets them itself.
    TCellTextInfo info;
    info.Rect = rect;
    info.Text = text;
    info.Alignment = align;
    info.VertAlign = vert;
    info.WordWrap = wrap;
    return info;
}

QStringList Texts(const TCellTextLayout& layout)
{
    QStringList out;
    for (const auto& line : layout.Lines)
        out << line.Text;
    return out;
}

} // namespace

TEST(TextLayout, SplitsLikeAStringList)
{
    // A break ends a line instead of separating two, so "abc" with a final break is still one
    // line, while two breaks after "a" give "a" and an empty line. CR LF counts as one break, and
    // a lone CR or LF as one each.
    struct Case {
        const char* text;
        QStringList lines;
    } cases[] = {
        {"", {}},
        {"abc", {"abc"}},
        {"abc\r\n", {"abc"}},
        {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"a\n\nb", {"a", "", "b"}},
        {"\r\n", {""}},
        {"a\r\n\r\n", {"a", ""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitTextLines(c.text), c.lines) << c.text;
    // The break goes after every line, the last included, so splitting the result gives the same
    // list back.
    EXPECT_EQ(JoinTextLines({"abc"}), QString("abc\r\n"));
    EXPECT_EQ(JoinTextLines({}), QString());
}

TEST(TextLayout, WrapsByTheRules)
{
    struct Case {
        const char* name;
        QStringList lines;
        // In pixels of FixedWidth. At 75, "one two" takes 70 and fits, but with " three" it would
        // need 130. At 45 four characters fit, so "abcdef gh" is cut to "abcd"; the remaining "ef
        // gh" needs 50 and breaks at the space.
        int width;
        QStringList wrapped;
    } cases[] = {
        {"three words, room for two", {"one two three"}, 75, {"one two", "three"}},
        {"every word on its own line", {"aaa bbb ccc"}, 35, {"aaa", "bbb", "ccc"}},
        {"a word wider than the cell is cut inside", {"abcdefghij"}, 45, {"abcd", "efgh", "ij"}},
        {"cut word, then the rest", {"abcdef gh"}, 45, {"abcd", "ef", "gh"}},
        {"an empty line stays", {"", "ab"}, 45, {"", "ab"}},
        {"lines that fit are untouched", {"ab", "cd"}, 45, {"ab", "cd"}},
        {"narrower than one character: lines whole", {"one two three", "four five"}, 5, {"one two three", "four five"}},
        // Once a character did not fit, later lines are not wrapped either,
        // although they would fit the width piece by piece.
        {"too narrow stops all further wrapping", {"W x", "abc def"}, 20, {"W x", "abc def"}},
        {"earlier lines keep their wrapping", {"ab cd", "W"}, 25, {"ab", "cd", "W"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WrapTextLines(c.lines, c.width, FixedWidth), c.wrapped) << c.name;
}

TEST(TextLayout, PlacesLinesByAlignment)
{
    struct Case {
        const char* name;
        TAlignment align;
        TVertAlign vert;
        QString text;
        std::vector<TPoint> at;
        // The box around all lines. In the last case the wider line is 60 and starts at 20, so the
        // box runs from 20 to 80 although the first line starts at 40.
        TRect extent;
    } cases[] = {
        {"left top", taLeftJustify, vaTop, "abcd", {{0, 0}}, {0, 0, 40, 16}},
        {"right: one pixel past the edge", taRightJustify, vaTop, "abcd", {{61, 0}}, {61, 0, 101, 16}},
        {"centre", taCenter, vaTop, "abcde", {{25, 0}}, {25, 0, 75, 16}},
        {"bottom: three lines of 16 start at 52", taLeftJustify, vaBottom, "a\nb\nc", {{0, 52}, {0, 68}, {0, 84}}, {0, 52, 10, 100}},
        {"vertical centre", taLeftJustify, vaCenter, "a\nb", {{0, 34}, {0, 50}}, {0, 34, 10, 66}},
        {"extent spans the widest line", taCenter, vaTop, "ab\nabcdef", {{40, 0}, {20, 16}}, {20, 0, 80, 32}},
    };
    for (const Case& c : cases) {
        TCellTextLayout layout = LayoutCellText(Info({0, 0, 100, 100}, c.text, c.align, c.vert), FixedWidth, 16, false);
        // Has to stop the test on a mismatch, since the loop below indexes the lines by the
        // expected count.
        ASSERT_EQ(layout.Lines.size(), c.at.size()) << c.name;
        for (std::size_t i = 0; i < c.at.size(); ++i)
            EXPECT_EQ(layout.Lines[i].At, c.at[i]) << c.name << " line " << i;
        EXPECT_EQ(layout.Extent, c.extent) << c.name;
    }
}

TEST(TextLayout, EmptyTextHasTheRectangleAsExtent)
{
    TCellTextLayout layout = LayoutCellText(Info({10, 20, 110, 70}, ""), FixedWidth, 16, false);
    EXPECT_TRUE(layout.Lines.empty());
    // With no lines to enclose, the extent is the whole cell, not an empty rectangle.
    EXPECT_EQ(layout.Extent, (TRect{10, 20, 110, 70}));
}

TEST(TextLayout, ARectangleGivenBackwardsIsNormalised)
{
    TCellTextLayout layout = LayoutCellText(Info({100, 100, 0, 0}, "ab", taRightJustify, vaBottom), FixedWidth, 16, false);
    ASSERT_EQ(layout.Lines.size(), 1u);
    // Worked out from the rectangle 0 to 100 both ways: 101 - 20 = 81 across and 100 - 16 = 84
    // down.
    EXPECT_EQ(layout.Lines[0].At, (TPoint{81, 84}));
}

TEST(TextLayout, WithoutWrapLongLinesStayWhole)
{
    // The text needs 130 pixels in a cell of 30, so only the wrap flag being off keeps it in one
    // piece.
    TCellTextLayout layout = LayoutCellText(Info({0, 0, 30, 100}, "one two three", taLeftJustify, vaTop, false), FixedWidth, 16, false);
    EXPECT_EQ(Texts(layout), QStringList{"one two three"});
}

TEST(TextLayout, RotatedLinesTurnAboutTheCentreButTheExtentDoesNot)
{
    TCellTextInfo info = Info({0, 0, 100, 100}, "abcd\nef", taLeftJustify, vaTop);
    info.Angle = 90;
    info.Center = {50, 50};
    // Passing true turns the lines; the other layouts pass false. Unturned they start at (0, 0)
    // and (0, 16). A quarter turn about (50, 50) takes (x, y) to (100 - y, x), which gives (100,
    // 0) and (84, 0). The extent still describes the unturned lines, 40 wide and 32 high.
    TCellTextLayout layout = LayoutCellText(info, FixedWidth, 16, true);
    ASSERT_EQ(layout.Lines.size(), 2u);
    // Clockwise on screen: the top-left corner goes to the top-right.
    EXPECT_EQ(layout.Lines[0].At, (TPoint{100, 0}));
    EXPECT_EQ(layout.Lines[1].At, (TPoint{84, 0}));
    EXPECT_EQ(layout.Extent, (TRect{0, 0, 40, 32}));
}

TEST(TextLayout, TurnPointRoundsToTheNearest)
{
    EXPECT_EQ(TurnPoint({10, 0}, {0, 0}, 0), (TPoint{10, 0}));
    // With y growing downwards, a positive angle turns clockwise on screen, from right to down.
    EXPECT_EQ(TurnPoint({10, 0}, {0, 0}, 90), (TPoint{0, 10}));
    // 10 * cos 45 is about 7.07 and rounds to 7 on both axes.
    EXPECT_EQ(TurnPoint({10, 0}, {0, 0}, 45), (TPoint{7, 7}));
    EXPECT_EQ(TurnPoint({10, 0}, {0, 0}, 180), (TPoint{-10, 0}));
}

// The same rules with a real font on a canvas: the measured positions agree
// with the canvas's own measurements.
TEST(TextLayout, CanvasMeasuresWithTheCellFont)
{
    QImage image(200, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    TCanvas canvas(&image);
    TFont font;
    font.SetName("DejaVu Sans");
    font.SetSize(10);
    canvas.Font()->Assign(font);
    // The expected numbers come from the same canvas and font, so the test holds whatever size the
    // glyphs really have.
    const int w = canvas.TextWidth("Hello");
    const int h = canvas.TextHeight();
    ASSERT_GT(w, 0);

    TCellTextInfo info = Info({0, 0, 100, 100}, "Hello", taRightJustify, vaBottom);
    TRect extent = RenderCellText(nullptr, &canvas, &font, info, false);
    // The same rule as with fixed widths: right-aligned text ends one pixel past the edge, at 101,
    // and bottom-aligned text ends at 100.
    EXPECT_EQ(extent, (TRect{101 - w, 100 - h, 101, 100}));
    // Measuring draws nothing and leaves the canvas font as it was.
    EXPECT_EQ(image.pixel(99, 99) & 0xFFFFFF, 0xFFFFFFu);
    // A name that differs from the cell's font, so that a cell font left behind on the canvas
    // would be noticed.
    canvas.Font()->SetName("Other");
    RenderCellText(nullptr, &canvas, &font, info, true);
    EXPECT_EQ(canvas.Font()->Name(), QString("Other"));
}
