// Line ends on the real diagram window: dragging an end handle onto a link
// point, the link rules that refuse it, dragging an end away, moving whole
// lines and drawing new lines between blocks.
#include <gtest/gtest.h>

#include "WindowTestSupport.h"
#include "diagram/Rounding.h"
#include "diagram/DragInfo.h"
#include "lines/DiagramLine.h"
#include "diagram/StretchHandle.h"

using namespace inputtest;

namespace {

// Drags line ends and whole lines in a real diagram window and checks where the ends land and
// which link points they hold. The blocks come with link points at known places; the lines are
// either built directly by AddLine or drawn with the mouse. Whether an end may attach depends on
// its distance to the point, the point's link constraint and the diagram's accept handlers. The
// cursor is checked while the button is down, the ends and anchors after the release. Tables reuse
// the same blocks, so each pass deletes its line and sets the constraints again.
class WindowLineEnds : public ::testing::Test, public WindowFixture {
protected:
    // A straight line between two diagram points, attached where anchors are given.
    TDiagramLine* AddLine(TPoint from, TPoint to, TLinkPoint* source = nullptr, TLinkPoint* target = nullptr)
    {
        // The cast is valid because the object is created from TDiagramLine's own class info. The
        // tests that call AddLine in a loop delete the line themselves.
        auto* l = static_cast<TDiagramLine*>(diagram->CreateDControl(TDiagramLine::StaticClassInfo(), {}));
        TInsertDragInfo info;
        info.Diagram = diagram;
        // Applies the insertion at once, with the data a finished insert gesture would have, so no
        // mouse events are needed.
        info.Mode = dmApply;
        info.StartPoint = from;
        info.EndPoint = to;
        info.SourceAnchor = source;
        info.TargetAnchor = target;
        // The line gets its ends and anchors first and joins the diagram afterwards.
        l->InsertDrag(info);
        l->SetDiagram(diagram);
        return l;
    }
    // The first handle of a line is its source end and the last one its target end, however many
    // lie between. Positions are rounded to whole units so that they compare with a TPoint.
    static TPoint End(const TDiagramLine* l, bool source)
    {
        const TStretchHandle* h = l->Handles()->Items(source ? 0 : l->Handles()->Count() - 1);
        return {qm::Round(h->OrX()), qm::Round(h->OrY())};
    }
    // The link point of a block that this end is attached to, or null when the end is free.
    static TLinkPoint* Anchor(TDiagramLine* l, bool source)
    {
        return (source ? l->SourceLinkPoint() : l->TargetLinkPoint())->AnchorLink();
    }
    // The window shows the pointing hand while a release would attach an end.
    bool LinkCursorShown() const { return View()->cursor().shape() == Qt::PointingHandCursor; }

    // Two linked blocks side by side: a's right point at (120, 175) faces b's
    // left point at (250, 175).
    struct TwoBlocks {
        TDiagramBlock* a;
        TDiagramBlock* b;
        TLinkPoint* aRight;
        TLinkPoint* bLeft;
    };
    TwoBlocks AddTwoBlocks()
    {
        TDiagramBlock* a = AddLinkedBlock(20, 150);
        TDiagramBlock* b = AddLinkedBlock(250, 150);
        // AddLinkedBlock numbers the points clockwise from the top, so 1 is the right side and 3
        // the left.
        return {a, b, a->LinkPoints()->Items(1), b->LinkPoints()->Items(3)};
    }
};

enum class Handler { None, RefuseLink, RefuseAnchor, AllowAnchor };

void SetHandler(TatDiagram* d, Handler h)
{
    // Both handlers are cleared first, so that a rule from the previous case can't decide the next
    // one.
    d->OnAcceptLink = nullptr;
    d->OnAcceptAnchor = nullptr;
    if (h == Handler::RefuseLink)
        d->OnAcceptLink = [](TObject*, TCustomDiagramLine*, TLinkPoint*, TLinkPoint*, bool& accept) { accept = false; };
    if (h == Handler::RefuseAnchor || h == Handler::AllowAnchor)
        d->OnAcceptAnchor = [h](TObject*, TLinkPoint*, TLinkPoint*, bool& accept) { accept = h == Handler::AllowAnchor; };
}

TEST_F(WindowLineEnds, AnEndHandleDroppedOnALinkPointAttachesUnlessTheRulesRefuse)
{
    TDiagramBlock* b = AddLinkedBlock(250, 150);
    TLinkPoint* left = b->LinkPoints()->Items(3);  // at (250, 175)
    struct Case {
        const char* what;
        bool sourceEnd;
        // Where the button is released, in client pixels. The zoom is 100 %, so the same numbers
        // serve as the expected diagram point. The range is measured along each axis: (254, 171)
        // is 4 off both ways and snaps, although its straight distance to (250, 175) is about 5.7.
        QPoint drop;
        TLinkConstraint constraint;
        Handler handler;
        bool attaches;
    };
    const Case cases[] = {
        {"within 5 units the end snaps onto the point", false, {254, 171}, lcAll, Handler::None, true},
        {"6 units away it stays where it was dropped", false, {256, 175}, lcAll, Handler::None, false},
        {"a target-only point takes the target end", false, {252, 177}, lcTargetOnly, Handler::None, true},
        {"a target-only point refuses the source end", true, {252, 177}, lcTargetOnly, Handler::None, false},
        {"a source-only point takes the source end", true, {248, 173}, lcSourceOnly, Handler::None, true},
        {"a source-only point refuses the target end", false, {248, 173}, lcSourceOnly, Handler::None, false},
        {"no end attaches to a closed point", false, {250, 175}, lcNone, Handler::None, false},
        {"the anchor handler can open a closed point", false, {250, 175}, lcNone, Handler::AllowAnchor, true},
        {"the anchor handler can refuse an open point", true, {250, 175}, lcAll, Handler::RefuseAnchor, false},
        {"the link handler can refuse the whole line", false, {250, 175}, lcAll, Handler::RefuseLink, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        left->SetLinkConstraint(c.constraint);
        SetHandler(diagram, c.handler);
        TDiagramLine* l = AddLine({50, 100}, {150, 150});
        l->SetSelected(true);
        // The end that is not dragged must stay where it is, whatever happens to the other.
        const TPoint other = End(l, !c.sourceEnd);
        int added = 0;
        diagram->OnLinkAdded = [&](TObject*, TDiagramControl*, TCustomDiagramLine*, TLinkPoint*) { ++added; };
        log = {};

        const QPoint from = ClientOf(End(l, c.sourceEnd));
        MousePress(from);
        // If the press missed the handle, the checks below would describe some other gesture, so
        // the test stops here.
        ASSERT_EQ(diagram->MouseState(), msHandleDrag);
        MouseMove((from + c.drop) / 2);
        MouseMove(c.drop);
        // Read before the release: the cursor must already tell whether the end will attach.
        EXPECT_EQ(LinkCursorShown(), c.attaches);
        MouseRelease(c.drop);

        // An attached end sits exactly on the point, a refused one exactly at the drop; (254, 171)
        // becomes (250, 175), while (256, 175) stays.
        const TPoint expected = c.attaches ? TPoint{250, 175} : TPoint{c.drop.x(), c.drop.y()};
        EXPECT_EQ(End(l, c.sourceEnd), expected);
        EXPECT_EQ(End(l, !c.sourceEnd), other);
        EXPECT_EQ(Anchor(l, c.sourceEnd), c.attaches ? left : nullptr);
        // The link is recorded at both ends, so the point's own list has to agree with the line's
        // anchor.
        EXPECT_EQ(left->AnchoredLinks().size(), c.attaches ? 1u : 0u);
        EXPECT_EQ(added, c.attaches ? 1 : 0);
        // The gesture itself completes either way.
        EXPECT_EQ(log.afterResize, 1);
        EXPECT_EQ(diagram->MouseState(), msIdle);
        // The link point is shared by the cases and must have no line left on it when the next one
        // counts.
        delete l;
    }
    SetHandler(diagram, Handler::None);
    // The handler refers to a counter inside the loop body, so it must not outlive the loop.
    diagram->OnLinkAdded = nullptr;
}

TEST_F(WindowLineEnds, TheLinkHandlerHearsTheProspectiveAnchorsOfBothEnds)
{
    auto [a, b, aRight, bLeft] = AddTwoBlocks();
    TLinkPoint* bTop = b->LinkPoints()->Items(0);    // (300, 150)
    TDiagramLine* l = AddLine({120, 175}, {180, 300}, aRight, nullptr);
    l->SetSelected(true);
    std::vector<std::pair<TLinkPoint*, TLinkPoint*>> heard;
    // The handler leaves accept as it comes, so it listens without changing the outcome.
    diagram->OnAcceptLink = [&](TObject*, TCustomDiagramLine*, TLinkPoint* a1, TLinkPoint* a2, bool&) {
        heard.emplace_back(a1, a2);
    };
    DragTo(QPoint(180, 300), QPoint(251, 176));
    // back() needs at least one entry, hence the hard stop. The last call counts, because the
    // moves on the way may have asked too.
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back(), std::make_pair(aRight, bLeft));
    EXPECT_EQ(Anchor(l, false), bLeft);

    heard.clear();
    DragTo(QPoint(120, 175), QPoint(300, 151));
    ASSERT_FALSE(heard.empty());
    // The source end is dragged now, yet the arguments keep their order: source anchor first,
    // target anchor second.
    EXPECT_EQ(heard.back(), std::make_pair(bTop, bLeft));
    EXPECT_EQ(Anchor(l, true), bTop);
    // Moving over to another point must also take the line off the old one.
    EXPECT_TRUE(aRight->AnchoredLinks().empty());
    diagram->OnAcceptLink = nullptr;
}

TEST_F(WindowLineEnds, DraggingAnAttachedEndAwayDetachesIt)
{
    auto [a, b, aRight, bLeft] = AddTwoBlocks();
    struct Case {
        const char* what;
        QPoint drop;
        TLinkPoint* expectedAnchor;
        TPoint expectedEnd;
    };
    const Case cases[] = {
        {"over empty space the end comes free", {400, 300}, nullptr, {400, 300}},
        {"onto another point it moves over", {302, 203}, b->LinkPoints()->Items(2), {300, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TDiagramLine* l = AddLine({120, 175}, {250, 175}, aRight, bLeft);
        l->SetSelected(true);
        std::vector<TDiagramControl*> removedFrom;
        // Collects the control that each removal names. Exactly one entry for b is expected, even
        // when the end goes on to another point of the same block.
        diagram->OnLinkRemoved = [&](TObject*, TDiagramControl* from, TCustomDiagramLine*, TLinkPoint*) {
            removedFrom.push_back(from);
        };
        // The end handle lies on the block's link point.
        DragTo(QPoint(250, 175), c.drop);
        EXPECT_EQ(Anchor(l, false), c.expectedAnchor);
        EXPECT_EQ(End(l, false), c.expectedEnd);
        EXPECT_TRUE(bLeft->AnchoredLinks().empty());
        EXPECT_EQ(removedFrom, std::vector<TDiagramControl*>{b});
        // The other end stays where it was attached.
        EXPECT_EQ(Anchor(l, true), aRight);
        // Cleared before the line is deleted, because it refers to a vector local to this pass and
        // should hear only the drag.
        diagram->OnLinkRemoved = nullptr;
        delete l;
    }
}

TEST_F(WindowLineEnds, MovingAWholeLineDetachesOrSnapsItsEndsOnRelease)
{
    auto [a, b, aRight, bLeft] = AddTwoBlocks();
    struct Case {
        const char* what;
        TPoint from, to;
        bool attached;         // from a's right point to b's left point
        // With a selected its right point travels with the line, from (120, 175) to (120, 235), so
        // that link can stay. The point on b stays behind, so the target end comes free.
        bool blockAMoves;      // a is selected with the line
        // The press is in or near the middle of the line, away from the end handles, so that it
        // starts a move and not a handle drag.
        QPoint press, by;
        TLinkConstraint bLeftConstraint;
        TPoint source, target;
        TLinkPoint* sourceAnchor;
        TLinkPoint* targetAnchor;
        bool snaps;
    };
    const Case cases[] = {
        {"ends attached to blocks that stay come free", {120, 175}, {250, 175}, true, false, {185, 175}, {0, 60}, lcAll,
         {120, 235}, {250, 235}, nullptr, nullptr, false},
        {"an end attached to a block that moves too stays", {120, 175}, {250, 175}, true, true, {185, 175}, {0, 60}, lcAll,
         {120, 235}, {250, 235}, aRight, nullptr, false},
        // The target end comes to (253, 172): the whole line shifts by (-3, 3) more to land on the point.
        {"a free end coming within 5 units of a point snaps onto it", {100, 260}, {200, 260}, false, false, {150, 260},
         {53, -88}, lcAll, {150, 175}, {250, 175}, nullptr, bLeft, true},
        {"a point that refuses that end does not attract it", {100, 260}, {200, 260}, false, false, {150, 260},
         {53, -88}, lcSourceOnly, {153, 172}, {253, 172}, nullptr, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One case moves this block, so it is put back before a line is attached to its right
        // point.
        a->SetBounds(20, 150, 100, 50);
        bLeft->SetLinkConstraint(c.bLeftConstraint);
        TDiagramLine* l = c.attached ? AddLine(c.from, c.to, aRight, bLeft) : AddLine(c.from, c.to);
        // Starts from an empty selection, since whatever is selected moves along and decides which
        // links survive.
        diagram->UnselectAll();
        l->SetSelected(true);
        a->SetSelected(c.blockAMoves);
        log = {};

        MousePress(c.press);
        ASSERT_EQ(diagram->MouseState(), msMoving);
        MouseMove(c.press + c.by / 2);
        MouseMove(c.press + c.by);
        EXPECT_EQ(LinkCursorShown(), c.snaps);
        // Nothing is detached while the preview runs.
        EXPECT_EQ(Anchor(l, false), c.attached ? bLeft : nullptr);
        // Only the release detaches or attaches the ends.
        MouseRelease(c.press + c.by);

        EXPECT_EQ(End(l, true), c.source);
        EXPECT_EQ(End(l, false), c.target);
        EXPECT_EQ(Anchor(l, true), c.sourceAnchor);
        EXPECT_EQ(Anchor(l, false), c.targetAnchor);
        EXPECT_EQ(bLeft->AnchoredLinks().size(), c.targetAnchor ? 1u : 0u);
        // One move is reported, also when a block travels with the line.
        EXPECT_EQ(log.afterMove, 1);
        delete l;
    }
}

TEST_F(WindowLineEnds, ANewLineDrawnBetweenLinkPointsAttachesWhereTheRulesAllow)
{
    auto [a, b, aRight, bLeft] = AddTwoBlocks();
    struct Case {
        const char* what;
        // The drag starts near a's point and ends near b's, so the first constraint is tested
        // against a source end and the second against a target end.
        TLinkConstraint aRightConstraint, bLeftConstraint;
        TLinkPoint* source;
        TLinkPoint* target;
    };
    const Case cases[] = {
        {"both ends attach", lcAll, lcAll, aRight, bLeft},
        {"a closed start point leaves the source free", lcNone, lcAll, nullptr, bLeft},
        {"a source-only end point leaves the target free", lcAll, lcSourceOnly, aRight, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        aRight->SetLinkConstraint(c.aRightConstraint);
        bLeft->SetLinkConstraint(c.bLeftConstraint);
        ASSERT_EQ(diagram->StartInsert("TDiagramLine", false), msInsertWait);
        // Both points are missed by 2 units each way, so an attached end shows a visible jump onto
        // its point and a refused end keeps the mouse position.
        DragTo(QPoint(122, 177), QPoint(248, 173));
        ASSERT_EQ(diagram->LineCount(), 1);
        // The only line in the diagram, because each pass deletes its own; the class named to
        // StartInsert makes the cast valid.
        auto* l = static_cast<TDiagramLine*>(diagram->Lines(0));
        EXPECT_EQ(Anchor(l, true), c.source);
        EXPECT_EQ(Anchor(l, false), c.target);
        EXPECT_EQ(End(l, true), (c.source ? TPoint{120, 175} : TPoint{122, 177}));
        EXPECT_EQ(End(l, false), (c.target ? TPoint{250, 175} : TPoint{248, 173}));
        delete l;
    }
}

} // namespace
