// The drop-down formatting selectors: their panels, where the panel opens,
// what a choice does to the selection, and the steps it leaves in the history.
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <functional>

#include "ActionsFixture.h"
#include "blocks/BlockShadow.h"
#include "blocks/DiagramGradient.h"
#include "commands/DgrColorPanels.h"
#include "commands/DgrColorSelector.h"
#include "commands/DgrComboSelectors.h"
#include "commands/DgrGradientDirectionSelector.h"
#include "commands/DgrShadowSelector.h"
#include "commands/DgrStyleSelectors.h"
#include "commands/MainSelectors.h"
#include "diagram/Graphics.h"
#include "support/TestSupport.h"

using namespace commandstest;

namespace {

using Selectors = ActionsFixture;

// Opens the panel and clicks the item, as the user does.
void Choose(TDgrCustomSelector& selector, int index)
{
    // ToggleDropDown() would close a panel that is already open.
    if (!selector.IsDroppedDown())
        selector.ToggleDropDown();
    ASSERT_TRUE(selector.IsDroppedDown());
    TDgrSelectorPanel* panel = selector.Panel();
    // The click goes to the centre of the item. Item 16 of a colour panel with 8 cells of 18
    // pixels a row lies at (4, 40) to (22, 58), which gives the point (13, 49).
    const TRect r = panel->ItemRect(index);
    ASSERT_FALSE(r.IsEmpty()) << "item " << index;
    QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
    EXPECT_FALSE(selector.IsDroppedDown()) << "a choice closes the panel";
}

// A press on the face of a selector, left of its drop-down arrow.
void PressFace(TDgrCustomSelector& selector)
{
    // Four pixels from the left edge is clear of the arrow, which sits at the right end.
    QTest::mouseClick(&selector, Qt::LeftButton, {}, QPoint(4, selector.height() / 2));
}

// An item that shares its row with others. With both sizes left empty the cell gets the minimum
// size passed to the layout.
TSelectorItemMetrics Grid(TSize caption = {}, TSize picture = {})
{
    return {itAutoSizeButton, caption, picture};
}

// An item with a row to itself, as wide as the panel allows. A caption 13 pixels high gives a row
// of 20.
TSelectorItemMetrics FullWidth(TSize caption)
{
    return {itFullWidthButton, caption, {}};
}

// The colour of item 16 in the colour selectors, so tests choose index 16 and compare with this.
TColor SwatchRed()
{
    return RGB(0xFF, 0, 0);
}

} // namespace

// Works on item sizes alone, with no widget involved, so the numbers do not depend on fonts or
// screen.
TEST(SelectorPanelLayout, CellsRowsAndFullWidthItems)
{
    std::vector<TSelectorItemMetrics> colours(40, Grid());
    std::vector<TSelectorItemMetrics> coloursMore = colours;
    coloursMore.push_back(FullWidth({80, 13}));
    std::vector<TSelectorItemMetrics> widths(9, Grid({24, 13}));
    const std::vector<TSelectorItemMetrics> shadow{FullWidth({54, 13}), Grid({}, {20, 20}), Grid({}, {20, 20}),
                                                   Grid({}, {20, 20}), Grid({}, {20, 20}), FullWidth({90, 13})};
    std::vector<TSelectorItemMetrics> wideShadow = shadow;
    // Only the last caption grows, yet the first row is expected to widen with it.
    wideShadow.back().Caption.cx = 120;

    // The probes are pairs of an item index and its expected rectangle. They pick the corners and
    // the changes of row instead of listing every item.
    struct Case {
        const char* name;
        std::vector<TSelectorItemMetrics> items;
        int perRow;
        TSize minCell;
        TSize panel;
        TSize cell;
        std::vector<std::pair<int, TRect>> probes;
    };
    // A margin of 4 pixels runs round the panel. Forty colours in rows of 8 give 8 * 18 + 8 = 152
    // by 5 * 18 + 8 = 98. With More Colors the cells end at 94, the gap leads to 96, the row to
    // 116 and the margin to 120. A 20 by 20 picture makes a cell of 26 by 23, so four of them make
    // the shadow panel 4 * 26 + 8 = 112 wide. The 120 pixel caption needs 126, hence 134.
    const Case cases[] = {
        {"colours", colours, 8, {18, 18}, {152, 98}, {18, 18}, {{0, Rect(4, 4, 22, 22)}, {39, Rect(130, 76, 148, 94)}}},
        // A full-width row after grid cells keeps a 2-pixel gap from them.
        {"colours and More Colors", coloursMore, 8, {18, 18}, {152, 120}, {18, 18}, {{40, Rect(4, 96, 148, 116)}}},
        {"pen widths", widths, 1, {130, 20}, {138, 188}, {130, 20}, {{8, Rect(4, 164, 134, 184)}}},
        {"shadow", shadow, 4, {16, 16}, {112, 73}, {26, 23},
         {{0, Rect(4, 4, 108, 24)}, {1, Rect(4, 24, 30, 47)}, {4, Rect(82, 24, 108, 47)}, {5, Rect(4, 49, 108, 69)}}},
        // A caption wider than the grid widens the panel and every full-width row.
        {"shadow with a wide caption", wideShadow, 4, {16, 16}, {134, 73}, {26, 23},
         {{0, Rect(4, 4, 130, 24)}, {4, Rect(82, 24, 108, 47)}}},
        // Fewer items than a row holds make the panel narrower.
        {"two cells", {Grid(), Grid()}, 8, {18, 18}, {44, 26}, {18, 18}, {{1, Rect(22, 4, 40, 22)}}},
    };
    for (const Case& c : cases) {
        const TSelectorPanelLayout layout = LayoutSelectorPanel(c.items, c.perRow, c.minCell);
        EXPECT_EQ(layout.Panel, c.panel) << c.name;
        EXPECT_EQ(layout.Cell, c.cell) << c.name;
        for (const auto& [index, rect] : c.probes)
            EXPECT_EQ(layout.Items[std::size_t(index)], rect) << c.name << " item " << index;
    }
}

// The panel overlaps the edge of its opener by one pixel. Below, it starts at 223 - 1 = 222 and
// ends at 222 + 120 = 342, so a work area ending at 342 just fits and 341 does not. Above, it
// starts at 200 + 1 - 120 = 81.
TEST(SelectorPanelLayout, DropDownOpensBelowOrAboveWhenThereIsNoRoom)
{
    const TRect opener = Rect(100, 200, 134, 223);
    struct Case { const char* name; int workBottom; TPoint at; };
    for (Case c : {Case{"room below", 1024, {100, 222}}, Case{"exactly room", 342, {100, 222}},
                   Case{"no room below", 341, {100, 81}}}) {
        EXPECT_EQ(DropDownPosition(opener, {152, 120}, Rect(0, 0, 1280, c.workBottom)), c.at) << c.name;
    }
}

TEST_F(Selectors, OpenPanelsHaveTheirLayoutAndOpenAboveNearTheScreenBottom)
{
    // A selector on the stack can have the window as parent, because it is destroyed when the test
    // body ends, before the fixture destroys the window and its children.
    TDgrColorSelector colour(window.get());
    colour.SetDropDownButton(true);
    colour.resize(colour.sizeHint());
    colour.show();
    colour.ToggleDropDown();
    ASSERT_TRUE(colour.IsDroppedDown());
    // The same size as the "colours and More Colors" case of the layout test. The window around
    // the panel adds no frame of its own.
    EXPECT_EQ(colour.Panel()->Layout().Panel, (TSize{152, 120}));
    EXPECT_EQ(colour.DropDownWindow()->size(), QSize(152, 120));
    colour.ToggleDropDown();
    EXPECT_FALSE(colour.IsDroppedDown());

    TDgrPenWidthSelector widths(window.get());
    widths.show();
    widths.ToggleDropDown();
    // Matches the "pen widths" case: nine rows of 20 pixels and the margins.
    EXPECT_EQ(widths.Panel()->Layout().Panel, (TSize{138, 188}));
    widths.ToggleDropDown();

    // A selector at the bottom of the screen opens its panel above itself.
    QWidget bottom;
    const QRect area = bottom.screen()->availableGeometry();
    // The widget is 30 pixels high and starts 40 above the lower edge, so about 10 pixels remain
    // below it, too few for the shadow panel.
    bottom.setGeometry(area.left() + 10, area.bottom() - 40, 100, 30);
    // Declared after its parent on purpose: locals are destroyed in reverse order, so the child
    // goes first and the parent does not try to delete an object on the stack.
    TDgrShadowSelector shadow(&bottom);
    shadow.move(0, 0);
    bottom.show();
    shadow.ToggleDropDown();
    ASSERT_TRUE(shadow.IsDroppedDown());
    const QRect opened = shadow.DropDownWindow()->geometry();
    // QRect::bottom() is the last row inside the rectangle, so one is added to get the edge. The
    // other side is the top of the selector plus the one pixel of overlap.
    EXPECT_EQ(opened.bottom() + 1, shadow.mapToGlobal(QPoint(0, 0)).y() + 1) << "one pixel over the top edge";
    shadow.ToggleDropDown();
}

TEST_F(Selectors, F2OpensAndTheItemUnderTheMouseShowsItsHint)
{
    TDgrPenStyleSelector styles(window.get());
    // Neither an item index nor the -1 that stands for no item, so a handler that was not called
    // shows up as a failure.
    int hot = -2;
    styles.OnHotTool = [&hot](TDgrCustomSelector*, int index) { hot = index; };
    styles.show();
    styles.setFocus();
    QTest::keyClick(&styles, Qt::Key_F2);
    ASSERT_TRUE(styles.IsDroppedDown());
    // Indexes start at 0, so this is the fourth style, whose hint is expected below.
    const TRect r = styles.Panel()->ItemRect(3);
    // Sent, not moved: a real display moves the pointer only later.
    const QPoint at(r.Left + 5, r.Top + 5);
    QMouseEvent move(QEvent::MouseMove, at, styles.Panel()->mapToGlobal(at), Qt::NoButton, {}, {});
    QCoreApplication::sendEvent(styles.Panel(), &move);
    EXPECT_EQ(hot, 3);
    EXPECT_EQ(styles.Panel()->HotIndex(), 3);
    EXPECT_EQ(styles.Panel()->toolTip(), "Dash Dot");
    // The key goes to the selector and not to the panel, so the same key that opened the panel
    // closes it.
    QTest::keyClick(&styles, Qt::Key_F2);
    EXPECT_FALSE(styles.IsDroppedDown());
}

TEST_F(Selectors, WithNothingSelectedAChoiceStillUpdatesTheSelector)
{
    AddBlock();
    // Taken after the block is added, so that the comparison at the end covers only what the
    // choices did.
    const QByteArray before = diagram->SaveToText();
    StartHistory();

    TDgrColorSelector colour(window.get());
    TDgrShadowSelector shadow(window.get());
    TDgrGradientDirectionSelector gradient(window.get());
    TDgrPenWidthSelector widths(window.get());
    struct Case {
        TDgrCustomSelector* selector;
        int index;
        std::function<bool()> updated;
    };
    // The check for each selector looks at its own working state, since no block is there to
    // receive the value. Item 2 of the shadow panel means right and up, hence 2 and -2. The width
    // selector is judged by its index alone, so its check simply returns true.
    const Case cases[] = {
        {&colour, 16, [&] { return colour.SelectedColor() == SwatchRed(); }},
        {&shadow, 2, [&] { return shadow.WorkingShadow()->Visible() && shadow.WorkingShadow()->HOffset() == 2
                                      && shadow.WorkingShadow()->VOffset() == -2; }},
        {&gradient, 9, [&] { return gradient.WorkingGradient()->Direction() == grInOut; }},
        {&widths, 4, [] { return true; }},
    };
    for (const Case& c : cases) {
        c.selector->SetDiagram(diagram);
        int selectedIndex = -2;
        const TDgrSelectorItem* selectedItem = nullptr;
        // The handler stores the address it gets, so the check below can require the panel's own
        // item and not a copy of it.
        c.selector->OnSelect = [&](TDgrCustomSelector*, int index, const TDgrSelectorItem* item) {
            selectedIndex = index;
            selectedItem = item;
        };
        Choose(*c.selector, c.index);
        EXPECT_EQ(c.selector->SelectedIndex(), c.index);
        EXPECT_TRUE(c.updated()) << c.index;
        EXPECT_EQ(selectedIndex, c.index);
        EXPECT_EQ(selectedItem, &c.selector->Panel()->Items()[std::size_t(c.index)]);
    }
    // Changed selectors must leave no trace in the diagram: same text, no named step and no report
    // of a modification.
    EXPECT_EQ(diagram->SaveToText(), before);
    EXPECT_TRUE(UndoNames().isEmpty());
    EXPECT_EQ(modified, 0);
}

TEST_F(Selectors, SplitFaceReappliesTheColourWithoutOpening)
{
    TDiagramBlock* first = AddBlock();
    TDiagramBlock* second = AddBlock(100, 20);
    TDgrColorSelector colour(window.get());
    colour.SetDropDownButton(true);
    colour.resize(colour.sizeHint());
    colour.SetDiagram(diagram);
    // Setting the colour from code also finds the swatch that shows it. Nothing is selected yet,
    // so the first press on the face is what colours a block.
    colour.SetSelectedColor(SwatchRed());
    EXPECT_EQ(colour.SelectedIndex(), 16) << "the swatch of the colour";
    colour.show();

    first->SetSelected(true);
    PressFace(colour);
    EXPECT_FALSE(colour.IsDroppedDown());
    EXPECT_EQ(first->Color(), SwatchRed());
    // A block has a separate colour for its selected look, and the selector has to set both.
    EXPECT_EQ(first->SelColor(), SwatchRed());

    // Moves the selection to the other block, to show that a press works on what is selected at
    // that time.
    diagram->UnselectAll();
    second->SetSelected(true);
    PressFace(colour);
    EXPECT_EQ(second->Color(), SwatchRed());

    // The arrow part opens the panel and applies nothing.
    second->SetColor(clWhite);
    QTest::mouseClick(&colour, Qt::LeftButton, {}, QPoint(colour.width() - 4, colour.height() / 2));
    EXPECT_TRUE(colour.IsDroppedDown());
    EXPECT_EQ(second->Color(), clWhite);
    colour.ToggleDropDown();

    // A combo-style face opens the panel wherever it is pressed.
    colour.SetStyle(ssCombo);
    PressFace(colour);
    EXPECT_TRUE(colour.IsDroppedDown());
    EXPECT_EQ(second->Color(), clWhite);
    colour.ToggleDropDown();
}

TEST_F(Selectors, ShadowPlacementsKeepTheDistanceTheDialogSet)
{
    TDiagramBlock* block = AddBlock();
    block->SetSelected(true);
    TDgrShadowSelector shadow(window.get());
    shadow.SetDiagram(diagram);
    bool confirm = false;
    // The handler changes its argument before it answers, even when it refuses. The HOffset of 2
    // checked below therefore shows that refused edits do not reach the working shadow.
    shadow.EditShadow = [&confirm](TBlockShadow* s) {
        s->SetHOffset(-5);
        s->SetVOffset(3);
        return confirm;
    };
    StartHistory();
    // Item 5 is the last row, "Shadow Settings", which asks EditShadow in place of applying a
    // fixed placement.
    Choose(shadow, 5);
    EXPECT_FALSE(block->Shadow()->Visible()) << "a cancelled dialog applies nothing";
    EXPECT_EQ(shadow.WorkingShadow()->HOffset(), 2);
    EXPECT_TRUE(UndoNames().isEmpty());

    confirm = true;
    Choose(shadow, 5);
    // The mark does not stay on the settings row but moves to the placement that fits the signs of
    // -5 and 3.
    EXPECT_EQ(shadow.SelectedIndex(), 3) << "left and down is Shadow Style 5";
    EXPECT_TRUE(block->Shadow()->Visible());
    EXPECT_EQ(block->Shadow()->HOffset(), -5);

    struct Case { int index; bool visible; int h; int v; };
    // A placement sets only the signs and keeps the distances 5 and 3. Item 4 is right and down, 1
    // left and up, 2 right and up. Item 0 hides the shadow and leaves the offsets of the row
    // before it, so the order of the cases matters.
    for (Case c : {Case{4, true, 5, 3}, Case{1, true, -5, -3}, Case{2, true, 5, -3}, Case{0, false, 5, -3}}) {
        Choose(shadow, c.index);
        EXPECT_EQ(block->Shadow()->Visible(), c.visible) << c.index;
        EXPECT_EQ(block->Shadow()->HOffset(), c.h) << c.index;
        EXPECT_EQ(block->Shadow()->VOffset(), c.v) << c.index;
    }
    // One step for the confirmed dialog and one for each of the four placements; the cancelled
    // dialog added none.
    EXPECT_EQ(UndoNames(), QStringList(5, "shadow"));

    shadow.SetShowSettingsOption(false);
    // Without the settings row the item for no shadow and the four placements remain.
    EXPECT_EQ(shadow.Items().size(), 5u);
    shadow.SetShowSettingsOption(true);
    EXPECT_EQ(shadow.Items().back().Caption, "Shadow Settings");
}

TEST_F(Selectors, NothingChosenMeansWidthOneAndAClearBrush)
{
    TDiagramBlock* block = AddBlock();
    TDiagramLine* line = AddLine();
    // The starting values differ from what the selectors will set, so that each check below can
    // fail.
    block->Pen()->SetWidth(3);
    block->Brush()->SetStyle(bsSolid);
    line->Pen()->SetWidth(4);
    line->SelPen()->SetWidth(4);
    diagram->SelectAll();

    TDgrPenWidthSelector widths;
    widths.SetDiagram(diagram);
    // Applies the selector without opening a panel or making a choice, which leaves it with
    // nothing chosen.
    widths.DoSelect();
    EXPECT_EQ(block->Pen()->Width(), 1);
    EXPECT_EQ(line->Pen()->Width(), 1);
    EXPECT_EQ(line->SelPen()->Width(), 1);

    TDgrBrushStyleSelector brushes;
    brushes.SetDiagram(diagram);
    // Given a colour of its own just before the call, so that the red found in the brush can be
    // traced to the pen.
    block->Pen()->SetColor(clRed);
    brushes.DoSelect();
    EXPECT_EQ(block->Brush()->Style(), bsClear);
    EXPECT_EQ(block->SelBrush()->Style(), bsClear);
    EXPECT_EQ(block->Brush()->Color(), clRed) << "hatching takes the outline colour";
}

TEST_F(Selectors, MainWindowGradientFaceAppliesWhiteToGray)
{
    TDiagramBlock* block = AddBlock();
    block->SetSelected(true);
    QToolBar bar;
    const TFormatSelectors selectors = AddFormatSelectors(&bar, diagram);
    bar.show();
    // No item is marked at first, yet the face has a gradient to apply: the one set up for the
    // main window.
    EXPECT_EQ(selectors.Gradient->SelectedIndex(), -1);
    StartHistory();
    PressFace(*selectors.Gradient);
    const TDiagramGradient* g = block->Gradient();
    EXPECT_TRUE(g->Visible());
    EXPECT_EQ(g->StartColor(), clWhite);
    EXPECT_EQ(g->EndColor(), TColor(0x808080));
    EXPECT_EQ(g->Direction(), grTopBottom);
    // Visibility, both colours and the direction change together but count as one step and one
    // modification.
    EXPECT_EQ(UndoNames(), QStringList{"gradient"});
    EXPECT_EQ(modified, 1);
}

TEST_F(Selectors, GradientColourRowsKeepTheColourEvenWhenCancelled)
{
    TDiagramBlock* block = AddBlock();
    block->SetSelected(true);
    TDgrGradientDirectionSelector gradient(window.get());
    gradient.SetDiagram(diagram);
    bool confirm = true;
    // The colour is written to c before the answer is given, so a refusal leaves a changed c
    // behind that the selector has to ignore.
    gradient.ChooseColor = [&confirm](QWidget*, TColor& c) {
        c = clBlue;
        return confirm;
    };
    Choose(gradient, 4);  // left to right
    // The colour rows change one end of the gradient and keep its direction. They are actions, not
    // states, so the mark does not stay on them.
    Choose(gradient, 16); // end colour
    EXPECT_EQ(gradient.EndColor(), clBlue);
    EXPECT_EQ(block->Gradient()->EndColor(), clBlue);
    EXPECT_EQ(gradient.SelectedIndex(), 4) << "the mark returns to the direction";

    Choose(gradient, 0);
    EXPECT_FALSE(block->Gradient()->Visible());
    confirm = false;
    Choose(gradient, 15);
    // Still white although the handler wrote blue: only a confirmed colour is taken over.
    EXPECT_EQ(gradient.StartColor(), clWhite);
    EXPECT_EQ(gradient.SelectedIndex(), 0) << "no gradient stays no gradient";
}

TEST_F(Selectors, TheSameSwatchTwiceAppliesItAgain)
{
    TDiagramBlock* block = AddBlock();
    block->SetSelected(true);
    TDgrColorSelector colour(window.get());
    colour.SetDiagram(diagram);
    StartHistory();
    Choose(colour, 16);
    EXPECT_EQ(block->Color(), SwatchRed());
    // Changes the block behind the selector's back. The selector still marks item 16, and the
    // second choice must reach the block all the same.
    block->SetColor(clBlue);
    Choose(colour, 16);
    EXPECT_EQ(block->Color(), SwatchRed());
    // The direct SetColor() call adds no named step, so only the two choices are listed.
    EXPECT_EQ(UndoNames(), (QStringList{"color", "color"}));
}

TEST_F(Selectors, MoreColorsAsksTheHandlerAndAFaceAppliesTheAnswer)
{
    TDiagramBlock* block = AddBlock();
    block->SetSelected(true);
    TDgrColorSelector colour(window.get());
    // A split button, because the test needs a face that applies the colour and does not open the
    // panel.
    colour.SetDropDownButton(true);
    colour.resize(colour.sizeHint());
    colour.show();
    colour.SetDiagram(diagram);
    const TColor custom = RGB(0x12, 0x34, 0x56);
    bool apply = true;
    int asked = 0;
    // The handler answers through its references: c is the colour and a says whether to use it.
    // The selector works with both after the call returns.
    colour.OnMoreColorsOption = [&](TDgrCustomSelector*, TColor& c, bool& a) {
        ++asked;
        c = custom;
        a = apply;
    };
    // The row for more colours follows the swatches, so it is found from the end of the list.
    const int more = int(colour.Items().size()) - 1;
    ASSERT_EQ(colour.Items()[std::size_t(more)].Caption, "More Colors...");
    Choose(colour, more);
    EXPECT_EQ(block->Color(), custom);
    EXPECT_EQ(colour.SelectedColor(), custom);

    // White again, so that the press below has something to change.
    block->SetColor(clWhite);
    PressFace(colour);
    EXPECT_EQ(asked, 1) << "the face applies the colour without asking again";
    EXPECT_EQ(block->Color(), custom);

    apply = false;
    block->SetColor(clWhite);
    // The handler still supplies the custom colour, but with a set to false the block has to stay
    // white.
    Choose(colour, more);
    EXPECT_EQ(block->Color(), clWhite);

    colour.SetShowMoreColors(false);
    EXPECT_EQ(colour.Items().size(), 40u);
}

TEST_F(Selectors, CubeAndSpectrumPanelsApplyTheColourUnderTheMouse)
{
    TDiagramBlock* block = AddBlock();
    block->SetSelected(true);
    // Each style gets a new selector, so the second pass also starts without a colour.
    for (TColorSelectionStyle style : {csColorCube, csSpectrum}) {
        TDgrColorSelector colour(window.get());
        colour.SetDiagram(diagram);
        colour.SetSelectionStyle(style);
        colour.show();
        colour.ToggleDropDown();
        // These styles show a widget of their own in the drop-down window, so it is fetched
        // through Content() and not through Panel().
        QWidget* panel = colour.DropDownWindow()->Content();
        ASSERT_NE(panel, nullptr) << style;
        QPoint at;
        TColor expected = clNone;
        if (auto* cube = dynamic_cast<TDgrColorCubePanel*>(panel)) {
            ASSERT_EQ(cube->Cells().size(), 127u);
            const TDgrColorCubePanel::Cell& cell = cube->Cells().front();
            // The centre has fractions and is rounded to the nearest pixel for the mouse events.
            at = cell.Centre.toPoint();
            expected = cell.Color;
            // The hint depends on the cell under the mouse, so the panel needs a move event before
            // its text is read.
            QMouseEvent move(QEvent::MouseMove, at, cube->mapToGlobal(at), Qt::NoButton, {}, {});
            QCoreApplication::sendEvent(cube, &move);
            EXPECT_EQ(cube->toolTip(), QString::asprintf("Red: %d,  Green: %d,  Blue: %d", GetRValue(expected),
                                                         GetGValue(expected), GetBValue(expected)));
        } else {
            at = QPoint(40, 90);
            // The expected value comes from the panel's own colour function for the same point, so
            // the test ties the click to the function without fixing a colour.
            expected = TDgrColorSpectrumPanel::ColorAt(40, 90);
        }
        // A selector without a colour of its own keeps none and applies nothing.
        block->SetColor(clWhite);
        QTest::mouseClick(panel, Qt::LeftButton, {}, at);
        EXPECT_EQ(colour.SelectedColor(), clNone) << style;
        EXPECT_EQ(block->Color(), clWhite) << style;

        // From here on the selector has a colour that a click can replace. The earlier click
        // closed the panel, so the toggle opens it again; the content widget has to survive this,
        // since the old pointer is used.
        colour.SetSelectedColor(clBlack);
        colour.ToggleDropDown();
        QTest::mouseClick(panel, Qt::LeftButton, {}, at);
        EXPECT_FALSE(colour.IsDroppedDown());
        EXPECT_EQ(colour.SelectedColor(), expected) << style;
        EXPECT_EQ(block->Color(), expected) << style;
    }
}

TEST_F(Selectors, EachChoiceIsOneNamedStepAndARepeatIsNone)
{
    TDiagramBlock* block = AddBlock();
    TDiagramLine* line = AddLine();
    block->SetSelected(true);
    line->SetSelected(true);
    // The index of a case must change the saved text of a new block or line; otherwise the
    // comparison with the earlier text fails.
    struct Case {
        const char* step;
        std::function<TDgrCustomSelector*()> make;
        int index;
    };
    const Case cases[] = {
        {"color", [] { return new TDgrColorSelector; }, 16},
        {"line color", [] { return new TDgrPenColorSelector; }, 16},
        {"text color", [] { return new TDgrTextColorSelector; }, 16},
        {"pen style", [] { return new TDgrPenStyleSelector; }, 2},
        {"pen width", [] { return new TDgrPenWidthSelector; }, 4},
        {"brush style", [] { return new TDgrBrushStyleSelector; }, 2},
        {"shadow", [] { return new TDgrShadowSelector; }, 4},
        {"gradient", [] { return new TDgrGradientDirectionSelector; }, 3},
    };
    for (const Case& c : cases) {
        // The selectors are made without a parent, so this pointer is their only owner.
        std::unique_ptr<TDgrCustomSelector> selector(c.make());
        selector->SetDiagram(diagram);
        StartHistory();
        const QByteArray before = diagram->SaveToText();
        Choose(*selector, c.index);
        EXPECT_EQ(UndoNames(), QStringList{c.step});
        EXPECT_EQ(modified, 1) << c.step;
        EXPECT_NE(diagram->SaveToText(), before) << c.step;
        // Unlike a repeated choice after an outside change, this one finds the value already in
        // place and must add no step.
        Choose(*selector, c.index);
        EXPECT_EQ(UndoNames(), QStringList{c.step}) << "nothing changed the second time";
        // A single undo is enough to restore the text only because the choice made a single step.
        diagram->Undo();
        EXPECT_EQ(diagram->SaveToText(), before) << c.step;
        // Undo rebuilt the objects; select them again for the next case.
        diagram->SelectAll();
    }
}

TEST_F(Selectors, ColourPanelLooksRightAtDoubleResolution)
{
    TDgrColorSelector colour(window.get());
    colour.SetSelectedColor(SwatchRed());
    colour.show();
    colour.ToggleDropDown();
    TDgrSelectorPanel* panel = colour.Panel();
    // Twice the pixels with a ratio of 2 keeps the logical size equal to that of the panel, so
    // render() fills the image exactly.
    QImage shot(panel->size() * 2, QImage::Format_ARGB32_Premultiplied);
    shot.setDevicePixelRatio(2);
    // A new QImage has undefined contents, so it is filled before anything is drawn on it.
    shot.fill(Qt::transparent);
    panel->render(&shot);
    colour.ToggleDropDown();

    // Stays in scope until the image has been saved and removes its folder at the end. With the
    // environment variable set the picture goes to that folder and is kept.
    QTemporaryDir temporary;
    const QString dir = qEnvironmentVariableIsSet("QUILLMAP_SCREENSHOT_DIR")
                            ? qEnvironmentVariable("QUILLMAP_SCREENSHOT_DIR") : temporary.path();
    QDir().mkpath(dir);
    EXPECT_TRUE(shot.save(QDir(dir).filePath("colour-panel.png")));

    const TRect red = panel->ItemRect(16);
    // Item 26 is in row 3, column 2, so it starts at (40, 58). Its outline is expected at device
    // column 2 * (40 + 3) = 86 and plain yellow already at 87: the line is one device pixel wide
    // and not two, which a blurred or doubled edge would fail.
    const TRect yellow = panel->ItemRect(26);
    // Device pixels: the square of a swatch runs from (3, 3) to (15, 15) in the cell.
    testsupport::ExpectPixels(shot, {
        {2 * (red.Left + 9), 2 * (red.Top + 9), SwatchRed(), "red swatch"},
        {2 * (yellow.Left + 9), 2 * (yellow.Top + 9), RGB(0xFF, 0xFF, 0), "yellow swatch"},
        {2 * (yellow.Left + 3), 2 * (yellow.Top + 9), TColor(0x808080), "swatch outline"},
        // A crisp edge: the swatch colour starts right after the outline.
        {2 * (yellow.Left + 3) + 1, 2 * (yellow.Top + 9), RGB(0xFF, 0xFF, 0), "sharp outline"},
    });
}

TEST_F(Selectors, MainWindowSelectorsInOrderWithTheirHints)
{
    QToolBar bar;
    const TFormatSelectors s = AddFormatSelectors(&bar, diagram);
    QStringList hints;
    // Follows the order on the bar, so the list checks positions as well as texts. A separator is
    // noted as a dash.
    for (QAction* a : bar.actions()) {
        QWidget* w = bar.widgetForAction(a);
        hints << (a->isSeparator() ? QString("-") : w->toolTip());
    }
    EXPECT_EQ(hints, (QStringList{"Shape color", "Gradient", "Brush style", "Shadow", "Line style", "Line color",
                                  "Line width", "Text color", "-", "", ""}));
    // Naming the base class in the list lets selectors of different classes stand in one loop.
    for (TDgrCustomSelector* split : std::initializer_list<TDgrCustomSelector*>{
             s.ShapeColor, s.Gradient, s.Shadow, s.PenColor, s.TextColor})
        EXPECT_TRUE(split->DropDownButton()) << split->toolTip().toStdString();
    for (TDgrCustomSelector* plain : std::initializer_list<TDgrCustomSelector*>{s.BrushStyle, s.PenStyle, s.PenWidth})
        EXPECT_FALSE(plain->DropDownButton()) << plain->toolTip().toStdString();
    EXPECT_EQ(s.ShapeColor->SelectedColor(), clWhite);
    EXPECT_EQ(s.PenColor->SelectedColor(), clBlack);
    EXPECT_EQ(s.TextColor->SelectedColor(), clWindowText);
    // A colour selector has 41 items by default, the last being More Colors.
    EXPECT_EQ(s.ShapeColor->Items().size(), 40u) << "no More Colors on the main window";
    EXPECT_EQ(s.FontName->width(), 127);
    EXPECT_EQ(s.FontName->FontHeight(), 12);
    EXPECT_EQ(s.FontSize->width(), 47);
    EXPECT_EQ(s.FontSize->text(), "8");

    QToolBar first;
    TDgrZoomSelector* zoom = AddZoomSelector(&first, diagram);
    EXPECT_EQ(zoom->width(), 56);
    EXPECT_EQ(zoom->text(), "100%");
}
