// The gesture state machine driven through the diagram's entry points:
// selecting, moving, handle drags, insertion, keyboard and the previews.
#include <gtest/gtest.h>

#include <QtCore/qnamespace.h>

#include "InputTestSupport.h"
#include "diagram/StretchHandle.h"

using namespace inputtest;

namespace {

// Writes the four edges, not a position and a size: a block of 50 by 50 at (10, 10) reads (10, 10,
// 60, 60).
std::ostream& operator<<(std::ostream& os, const TRect& r)
{
    return os << "(" << r.Left << ", " << r.Top << ", " << r.Right << ", " << r.Bottom << ")";
}

// The tests call the diagram's mouse and key handlers directly and read the fixture's counters and
// overlay image. AddBlock makes blocks of 50 by 50 unless told otherwise, and the press points
// below are chosen from that.
class Gestures : public ::testing::Test, public DiagramFixture {};

TEST_F(Gestures, ClickShiftClickAndClickOnASelectedBlock)
{
    TDiagramBlock* a = AddBlock(10, 10);
    TDiagramBlock* b = AddBlock(100, 10);
    TDiagramBlock* c = AddBlock(200, 10);
    a->SetSelected(true);
    b->SetSelected(true);

    // A click on an unselected block selects only that block.
    Press(220, 30);
    Release(220, 30);
    EXPECT_FALSE(a->Selected());
    EXPECT_FALSE(b->Selected());
    EXPECT_TRUE(c->Selected());

    // Shift+click adds to the selection without starting a move.
    Press(30, 30, {ssShift});
    // The press alone has already changed the selection; an idle state here means that later mouse
    // moves would drag nothing.
    EXPECT_EQ(diagram->MouseState(), msIdle);
    Release(30, 30, {ssShift});
    EXPECT_TRUE(a->Selected());
    EXPECT_TRUE(c->Selected());
    // Shift+click again takes it out.
    Press(30, 30, {ssShift});
    Release(30, 30, {ssShift});
    EXPECT_FALSE(a->Selected());

    // A click-drag on a selected block keeps the whole selection and moves it.
    a->SetSelected(true);
    // The offset is (10, 15), so a goes from (10, 10) to (20, 25) and c from (200, 10) to (210,
    // 25), while the unselected b stays.
    Drag(30, 30, 40, 45);
    EXPECT_TRUE(a->Selected());
    EXPECT_TRUE(c->Selected());
    EXPECT_EQ(a->BlockRect(), (TRect{20, 25, 70, 75}));
    EXPECT_EQ(c->BlockRect(), (TRect{210, 25, 260, 75}));
    EXPECT_EQ(b->BlockRect(), (TRect{100, 10, 150, 60}));
    // One notification for two moved blocks and several mouse moves; the plain clicks before it
    // added none.
    EXPECT_EQ(log.afterMove, 1);
}

// The press unselects two blocks and selects a third. These three changes must arrive as one
// notification, and before the button is released.
TEST_F(Gestures, OnePressChangesTheSelectionInOneBracket)
{
    TDiagramBlock* a = AddBlock(10, 10);
    AddBlock(100, 10)->SetSelected(true);
    AddBlock(200, 10)->SetSelected(true);
    // Selecting the two blocks above was counted too, so the counter starts again here.
    log.selectionChanged = 0;
    Press(30, 30);
    EXPECT_EQ(log.selectionChanged, 1);
    EXPECT_TRUE(a->Selected());
    EXPECT_EQ(diagram->SelectedCount(), 1);
    Release(30, 30);
}

// A move to the very point of the press still passes through the move handler, so the zero offset
// itself has to be recognised as no change.
TEST_F(Gestures, AMoveWithoutMovementAppliesNothing)
{
    TDiagramBlock* a = AddBlock(10, 10);
    a->SetSelected(true);
    log.modified = 0;
    Press(30, 30);
    Move(30, 30);
    Release(30, 30);
    EXPECT_EQ(a->BlockRect(), (TRect{10, 10, 60, 60}));
    EXPECT_EQ(log.afterMove, 0);
    EXPECT_EQ(log.modified, 0);
    EXPECT_EQ(diagram->MouseState(), msIdle);
}

TEST_F(Gestures, ObjectsThatMayNotMoveStayWhileTheRestMoves)
{
    TDiagramBlock* a = AddBlock(10, 10);
    TDiagramBlock* fixed = AddBlock(100, 10);
    fixed->SetRestrictions({crNoMove});
    a->SetSelected(true);
    fixed->SetSelected(true);
    // The press lands on a, but both blocks are selected; the offset of 20 takes a from 10 to 30
    // and the restriction holds the other at 100.
    Drag(30, 30, 50, 30);
    EXPECT_EQ(a->Left(), 30);
    EXPECT_EQ(fixed->Left(), 100);

    // A selection of only unmovable objects applies nothing.
    a->SetSelected(false);
    // The first drag did move a block and was counted, so the second needs a fresh counter.
    log.afterMove = 0;
    Drag(120, 30, 160, 30);
    EXPECT_EQ(fixed->Left(), 100);
    EXPECT_EQ(log.afterMove, 0);
}

TEST_F(Gestures, MovePreviewRepaintsNothingAndEscapeErasesItExactly)
{
    TDiagramBlock* a = AddBlock(50, 50, 80, 60);
    // The overlay image holds a plain fill and whatever the previews draw into it, so equality
    // with this copy means that no preview pixel is left.
    const QImage before = overlay.Frame.copy();
    Press(60, 60);
    // Read after the press, because selecting the block may ask for a repaint of its own; only the
    // moves are under test.
    const int redraws = diagram->RedrawRequests();
    Move(80, 70);
    Move(120, 90);
    EXPECT_EQ(diagram->RedrawRequests(), redraws);
    EXPECT_NE(overlay.Frame, before);
    log.modified = 0;
    Key(Qt::Key_Escape, {});
    EXPECT_EQ(overlay.Frame, before);
    EXPECT_EQ(diagram->MouseState(), msIdle);
    // The block keeps its bounds during the preview: 50 + 80 = 130 and 50 + 60 = 110 are still the
    // right and bottom edges after Escape.
    EXPECT_EQ(a->BlockRect(), (TRect{50, 50, 130, 110}));
    EXPECT_EQ(log.modified, 0);
    EXPECT_EQ(log.afterMove, 0);
    // The release after the cancelled move changes nothing either.
    Release(120, 90);
    EXPECT_EQ(a->BlockRect(), (TRect{50, 50, 130, 110}));
}

TEST_F(Gestures, ReleaseErasesEveryPreview)
{
    TDiagramBlock* a = AddBlock(50, 50, 80, 60);
    const QImage before = overlay.Frame.copy();
    struct Case {
        const char* what;
        bool selected;
        int x1, y1, x2, y2;
    };
    // The rows share one block and run in order. The first drags its corner from (130, 110) to
    // (160, 150), which still leaves the rubber band on free ground and (60, 60) inside the block
    // for the move.
    const Case cases[] = {
        {"resize by the bottom-right handle", true, 130, 110, 160, 150},
        {"rubber band", false, 300, 250, 200, 170},
        {"move", false, 60, 60, 100, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        a->SetSelected(c.selected);
        Press(c.x1, c.y1);
        // Stopping halfway makes the next move replace a preview that is already drawn, so a
        // missed erase would show up in the final comparison.
        Move((c.x1 + c.x2) / 2, (c.y1 + c.y2) / 2);
        Move(c.x2, c.y2);
        EXPECT_NE(overlay.Frame, before);
        Release(c.x2, c.y2);
        EXPECT_EQ(overlay.Frame, before);
    }
}

TEST_F(Gestures, RubberBandSelectsWhatItTouches)
{
    TDiagramBlock* a = AddBlock(10, 10);
    TDiagramBlock* b = AddBlock(100, 10);
    TDiagramBlock* c = AddBlock(200, 100);
    c->SetSelected(true);
    // The band spans (5, 40)-(40, 200) and meets a, which ends at (60, 60), in the area (10,
    // 40)-(40, 60). The earlier selection of c is dropped, as Shift is not held.
    Drag(5, 200, 40, 40);  // over part of a only, dragged up and left of the start
    EXPECT_TRUE(a->Selected());
    EXPECT_FALSE(b->Selected());
    EXPECT_FALSE(c->Selected());
    EXPECT_EQ(diagram->MouseState(), msIdle);

    // Escape during a rubber band unselects everything.
    Press(300, 250);
    // The band now covers all three blocks, so a release that still applied it would select them
    // and fail the last check.
    Move(5, 5);
    Key(Qt::Key_Escape, {});
    EXPECT_EQ(diagram->MouseState(), msIdle);
    EXPECT_EQ(diagram->SelectedCount(), 0);
    Release(5, 5);
    EXPECT_EQ(diagram->SelectedCount(), 0);
}

TEST_F(Gestures, HandleDragsResizeAndRotate)
{
    TDiagramBlock* a = AddBlock(50, 50, 100, 60);
    a->SetSelected(true);
    // A press and release on a handle without movement changes nothing.
    Press(150, 110);
    EXPECT_EQ(diagram->MouseState(), msHandleDrag);
    Release(150, 110);
    EXPECT_EQ(a->BlockRect(), (TRect{50, 50, 150, 110}));
    EXPECT_EQ(log.afterResize, 0);

    Drag(150, 110, 170, 130);
    EXPECT_EQ(a->BlockRect(), (TRect{50, 50, 170, 130}));
    EXPECT_EQ(log.afterResize, 1);

    // The rotation handle sits at 90 % of the width, halfway down: (158, 90).
    Drag(158, 90, 110, 140);
    EXPECT_DOUBLE_EQ(a->Angle(), 90);
    // A rotation is reported through the same notification as a resize.
    EXPECT_EQ(log.afterResize, 2);
}

TEST_F(Gestures, HandlesOfRestrictedBlocksAreNotDragged)
{
    TDiagramBlock* a = AddBlock(50, 50, 100, 60);
    a->SetSelected(true);
    a->SetRestrictions({crNoResize});
    // The press lands on the block at its corner: a move, not a resize.
    Drag(149, 109, 169, 129);
    EXPECT_EQ(a->BlockRect(), (TRect{70, 70, 170, 130}));
    EXPECT_EQ(log.afterResize, 0);
}

TEST_F(Gestures, EscapeCancelsAHandleDrag)
{
    TDiagramBlock* a = AddBlock(50, 50, 100, 60);
    a->SetSelected(true);
    const QImage before = overlay.Frame.copy();
    Press(150, 110);
    Move(200, 200);
    Key(Qt::Key_Escape, {});
    EXPECT_EQ(overlay.Frame, before);
    // The button is still down when Escape ends the drag, so its release arrives later and must
    // not apply the last position.
    Release(200, 200);
    EXPECT_EQ(a->BlockRect(), (TRect{50, 50, 150, 110}));
    EXPECT_EQ(log.afterResize, 0);
}

TEST_F(Gestures, InsertingBlocks)
{
    struct Case {
        const char* what;
        int x1, y1, x2, y2;
        TRect expected;
    };
    // The default size is 50 by 50, so a click at (40, 30) ends at (90, 80). The tiny drag covers
    // 8 units each way and still gets that size, and the last row shows that the edges are put in
    // order.
    const Case cases[] = {
        {"a click gives the default size at the click point", 40, 30, 40, 30, {40, 30, 90, 80}},
        {"a tiny drag is a click", 40, 30, 48, 38, {40, 30, 90, 80}},
        {"a drag of 100 x 80", 40, 30, 140, 110, {40, 30, 140, 110}},
        {"a drag up and left", 140, 110, 40, 30, {40, 30, 140, 110}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = diagram->BlockCount();
        // The blocks of earlier rows stay on the diagram, so later presses land on top of them and
        // must still insert instead of selecting.
        EXPECT_EQ(diagram->StartInsert("NoSuchClass", false), msInsertWait);
        Press(c.x1, c.y1);
        EXPECT_EQ(diagram->MouseState(), msInserting);
        if (c.x1 != c.x2 || c.y1 != c.y2)
            Move(c.x2, c.y2);
        Release(c.x2, c.y2);
        ASSERT_EQ(diagram->BlockCount(), before + 1);
        // The new block is appended, so the count taken before the insertion is its index.
        TCustomDiagramBlock* b = diagram->Blocks(before);
        EXPECT_EQ(b->BlockRect(), c.expected);
        EXPECT_TRUE(b->Selected());
        // The block of the previous row was left selected, so this also checks that an insertion
        // replaces the selection.
        EXPECT_EQ(diagram->SelectedCount(), 1);
        EXPECT_EQ(diagram->MouseState(), msIdle);
        EXPECT_EQ(diagram->InsertingControl(), nullptr);
    }
}

TEST_F(Gestures, EscapeDuringInsertion)
{
    diagram->StartInsert("", false);
    // Escape while waiting for the press does nothing.
    Key(Qt::Key_Escape, {});
    EXPECT_EQ(diagram->MouseState(), msInsertWait);
    // Taken after the ignored Escape and before the press, so it is free of any insertion preview.
    const QImage before = overlay.Frame.copy();
    Press(40, 30);
    Move(140, 130);
    Key(Qt::Key_Escape, {});
    EXPECT_EQ(overlay.Frame, before);
    EXPECT_EQ(diagram->MouseState(), msIdle);
    EXPECT_EQ(diagram->InsertingControl(), nullptr);
    Release(140, 130);
    EXPECT_EQ(diagram->BlockCount(), 0);
}

TEST_F(Gestures, KeepInsertingArmsTheNextInsertion)
{
    diagram->StartInsert("", true);
    Press(10, 10);
    Release(10, 10);
    // The next block is already waiting in InsertingControl, yet it does not count until it is
    // placed.
    EXPECT_EQ(diagram->BlockCount(), 1);
    EXPECT_EQ(diagram->MouseState(), msInsertWait);
    ASSERT_NE(diagram->InsertingControl(), nullptr);
    Press(100, 10);
    Release(100, 10);
    EXPECT_EQ(diagram->BlockCount(), 2);
    // With keepInserting set, the mode does not end by itself after a release; it has to be
    // cancelled.
    diagram->CancelInsert();
    EXPECT_EQ(diagram->MouseState(), msIdle);
}

TEST_F(Gestures, KeyboardNudgesOnlyWithCtrl)
{
    TDiagramBlock* a = AddBlock(50, 50);
    a->SetSelected(true);
    log.modified = 0;
    Key(Qt::Key_Right, {ssCtrl});
    Key(Qt::Key_Down, {ssCtrl});
    EXPECT_EQ(a->Left(), 51);
    EXPECT_EQ(a->Top(), 51);
    Key(Qt::Key_Right, {ssShift});
    EXPECT_EQ(a->Left(), 51);
    // A nudge must not leave a gesture start behind, as no mouse gesture is running.
    EXPECT_EQ(diagram->GestureStart(), (TPoint{0, 0}));

    // Without the move action the nudge does nothing.
    diagram->SetKeyActions({kaEscape, kaPage, kaResize, kaSelect});
    Key(Qt::Key_Right, {ssCtrl});
    EXPECT_EQ(a->Left(), 51);
}

TEST_F(Gestures, SelectNeighbourLooksInsideA45DegreeCone)
{
    // The selection spans (100, 200)-(150, 250).
    TDiagramBlock* sel = AddBlock(100, 200);
    TDiagramBlock* above = AddBlock(110, 100);        // bottom 150, gap 50
    TDiagramBlock* closerAbove = AddBlock(60, 130);   // bottom 180, gap 20, overlaps the cone
    TDiagramBlock* farSide = AddBlock(400, 140);      // above, but 250 to the right with a gap of 10
    TDiagramBlock* right = AddBlock(200, 210);
    TDiagramBlock* below = AddBlock(100, 300);
    TDiagramBlock* left = AddBlock(0, 190);
    struct Case {
        TSelectDirection direction;
        TDiagramBlock* expected;
    };
    const Case cases[] = {{sdUp, closerAbove}, {sdRight, right}, {sdDown, below}, {sdLeft, left}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.direction));
        // The search starts from the current selection, so each direction has to begin with sel
        // alone selected.
        diagram->UnselectAll();
        sel->SetSelected(true);
        diagram->SelectNeighbour(c.direction);
        EXPECT_EQ(diagram->SelectedCount(), 1);
        EXPECT_TRUE(c.expected->Selected());
    }
    // Outside the cone a block above is not chosen.
    closerAbove->SetVisible(false);
    above->SetVisible(false);
    diagram->UnselectAll();
    sel->SetSelected(true);
    diagram->SelectNeighbour(sdUp);
    EXPECT_TRUE(sel->Selected());
    EXPECT_FALSE(farSide->Selected());

    // The arrow keys alone do the same.
    Key(Qt::Key_Down, {});
    EXPECT_TRUE(below->Selected());
    EXPECT_FALSE(sel->Selected());
}

// The callbacks write to one list, so the test fixes the order between different events and not
// just their number.
TEST_F(Gestures, MouseEventsOfAnObject)
{
    TDiagramBlock* a = AddBlock(10, 10);
    std::vector<QString> order;
    diagram->OnDControlMouseDown = [&](TObject*, TDiagramControl* c, TMouseButton, TShiftState, int, int) {
        order.push_back("down " + c->Name());
    };
    diagram->OnDControlClick = [&](TObject*, TDiagramControl* c) { order.push_back("click " + c->Name()); };
    diagram->OnDControlMouseUp = [&](TObject*, TDiagramControl* c, TMouseButton, TShiftState, int, int) {
        order.push_back("up " + c->Name());
    };
    diagram->OnDControlDblClick = [&](TObject*, TDiagramControl* c) { order.push_back("dblclick " + c->Name()); };
    diagram->OnBlockMouseEnter = [&](TObject*, TCustomDiagramBlock* b) { order.push_back("enter " + b->Name()); };
    diagram->OnBlockMouseLeave = [&](TObject*, TCustomDiagramBlock* b) { order.push_back("leave " + b->Name()); };
    Move(20, 20);
    // A second move inside the same block must not report another enter.
    Move(25, 25);
    Press(25, 25);
    Release(25, 25);
    // The second press of a double click reports down and then dblclick, and its release gives
    // only up, without a second click.
    Press(25, 25, {ssDouble});
    Release(25, 25);
    Move(300, 300);
    const QString n = a->Name();
    const std::vector<QString> expected{"enter " + n, "down " + n, "click " + n, "up " + n,
                                        "down " + n, "dblclick " + n, "up " + n, "leave " + n};
    EXPECT_EQ(order, expected);
}

TEST_F(Gestures, CursorFollowsHandlesAndRestoresAfterAGesture)
{
    TDiagramBlock* a = AddBlock(50, 50, 100, 60);
    a->SetCursor(crIBeam);
    Move(60, 60);
    EXPECT_EQ(diagram->ScreenCursor(), crIBeam);
    a->SetSelected(true);
    // The block is selected now, so its bottom-right handle takes precedence over the block's own
    // cursor.
    Move(150, 110);
    EXPECT_EQ(diagram->ScreenCursor(), crSizeNWSE);
    Move(300, 250);
    EXPECT_EQ(diagram->ScreenCursor(), crDefault);
    diagram->MouseLeave();
    EXPECT_EQ(diagram->ScreenCursor(), crDefault);
}

TEST_F(Gestures, ObjectsDeletedDuringAGestureAreForgotten)
{
    TDiagramBlock* a = AddBlock(50, 50, 100, 60);
    TDiagramBlock* b = AddBlock(200, 50);
    a->SetSelected(true);
    b->SetSelected(true);
    Press(60, 60);
    Move(70, 70);
    // The move began with both blocks selected. Anything the gesture remembered about b must be
    // dropped here, or the next move would use a deleted object.
    delete b;
    Move(80, 80);
    Release(80, 80);
    // From (60, 60) to (80, 80) the offset is 20, so a still completes its move from 50 to 70.
    EXPECT_EQ(a->Left(), 70);
}

TEST_F(Gestures, PanAndZoomModes)
{
    diagram->StartPanMode();
    EXPECT_EQ(diagram->MouseState(), msPanWait);
    Press(10, 10);
    EXPECT_EQ(diagram->MouseState(), msPanning);
    Move(20, 20);
    Release(20, 20);
    // A release goes back to waiting instead of idle, so the user can pan again; zooming below
    // behaves the same way.
    EXPECT_EQ(diagram->MouseState(), msPanWait);
    diagram->StartZoomMode(true);
    EXPECT_EQ(diagram->MouseState(), msZoomWait);
    const QImage before = overlay.Frame.copy();
    Press(10, 10);
    Move(100, 100);
    EXPECT_NE(overlay.Frame, before);
    Release(100, 100);
    EXPECT_EQ(overlay.Frame, before);
    EXPECT_EQ(diagram->MouseState(), msZoomWait);
    // Ends the zoom mode too, although no insertion is pending.
    diagram->CancelInsert();
    EXPECT_EQ(diagram->MouseState(), msIdle);
}

} // namespace
