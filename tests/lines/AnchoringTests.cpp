// Attaching line ends to link points, following moved anchors and letting go.
#include <stdexcept>
#include <string>
#include <vector>

#include "LinesFixture.h"

namespace {

// Writes each link event as a line of text, such as "added DiagramBlock1 DiagramLine1.0". The
// number at the end is the index of the line's own link point, 0 for the source and 1 for the
// target. The handlers hold the log's address, so a log must stay where it is once it watches a
// diagram.
struct LinkEventLog {
    std::vector<std::string> entries;
    TatDiagram* watched = nullptr;
    // The diagram outlives a log that is local to a test, so handlers left in place would write
    // into a destroyed object during later events. The diagram must still exist when this runs.
    ~LinkEventLog()
    {
        if (watched) {
            watched->OnLinkAdded = nullptr;
            watched->OnLinkRemoved = nullptr;
        }
    }
    // Replaces whatever handlers the diagram had. Only the diagram watched last is released by the
    // destructor, so use one log per diagram.
    void Watch(TatDiagram* d)
    {
        watched = d;
        d->OnLinkAdded = [this](TObject*, TDiagramControl* c, TCustomDiagramLine* l, TLinkPoint* p) {
            entries.push_back("added " + c->Name().toStdString() + " " + l->Name().toStdString() + "." + std::to_string(p->Index()));
        };
        d->OnLinkRemoved = [this](TObject*, TDiagramControl* c, TCustomDiagramLine* l, TLinkPoint* p) {
            entries.push_back("removed " + c->Name().toStdString() + " " + l->Name().toStdString() + "." + std::to_string(p->Index()));
        };
    }
};

using Anchoring = LinesTest;

// An end is listed at a link point once its anchor and index together name an existing one. With
// the anchor alone there is no link and no event.
TEST_F(Anchoring, AnchorThenIndexRegistersOnceThePairIsValid)
{
    // A 100 x 50 block with four link points, clockwise from the top: 0 at (150, 100), 1 at (200,
    // 125), 2 at (150, 150) and 3 at (100, 125). The other tests address blocks from AddBlock by
    // the same numbers.
    TDiagramBlock* b = AddBlock(100, 100);
    TDiagramLine* l = AddLine();
    LinkEventLog log;
    log.Watch(diagram);
    TLinkPoint* end = l->SourceLinkPoint();

    end->SetAnchor(b);
    EXPECT_TRUE(b->LinkPoints()->Items(2)->AnchoredLinks().empty());
    EXPECT_EQ(end->AnchorLink(), nullptr);
    end->SetAnchorIndex(2);
    EXPECT_EQ(end->AnchorLink(), b->LinkPoints()->Items(2));
    ASSERT_EQ(b->LinkPoints()->Items(2)->AnchoredLinks().size(), 1u);
    EXPECT_EQ(b->LinkPoints()->Items(2)->AnchoredLinks()[0], end);
    EXPECT_EQ(log.entries, (std::vector<std::string>{"added DiagramBlock1 DiagramLine1.0"}));
    // Attaching re-routes the end onto the point (bottom middle).
    EXPECT_EQ(Handle(l, 0), (TPoint{150, 150}));

    // The same anchor again is no change at all.
    log.entries.clear();
    end->SetAnchor(b);
    EXPECT_TRUE(log.entries.empty());

    // Moving to another index detaches and re-attaches.
    end->SetAnchorIndex(1);
    EXPECT_TRUE(b->LinkPoints()->Items(2)->AnchoredLinks().empty());
    EXPECT_EQ(b->LinkPoints()->Items(1)->AnchoredLinks().size(), 1u);
    EXPECT_EQ(log.entries, (std::vector<std::string>{"removed DiagramBlock1 DiagramLine1.0", "added DiagramBlock1 DiagramLine1.0"}));

    log.entries.clear();
    // Clearing the anchor is enough to detach. The event still names the block being left, so the
    // handler must receive the old anchor although the end is giving it up.
    end->SetAnchor(nullptr);
    EXPECT_TRUE(b->LinkPoints()->Items(1)->AnchoredLinks().empty());
    EXPECT_EQ(end->AnchorLink(), nullptr);
    EXPECT_EQ(log.entries, (std::vector<std::string>{"removed DiagramBlock1 DiagramLine1.0"}));
}

TEST_F(Anchoring, AttachingToAnotherPointReportsOneRemovalAndOneAddition)
{
    TDiagramBlock* a = AddBlock(0, 0);
    TDiagramBlock* b = AddBlock(300, 0);
    TDiagramLine* l = Connect(a, 1, b, 3);
    LinkEventLog log;
    log.Watch(diagram);
    // Changing anchor and index one after the other could attach the end to a point in between,
    // such as point 1 of the second block, and report that too. AttachTo has to go straight to the
    // new point.
    l->SourceLinkPoint()->AttachTo(b->LinkPoints()->Items(0));
    EXPECT_EQ(log.entries, (std::vector<std::string>{"removed DiagramBlock1 DiagramLine1.0", "added DiagramBlock2 DiagramLine1.0"}));
    EXPECT_EQ(Handle(l, 0), (TPoint{350, 0}));
    log.entries.clear();
    l->SourceLinkPoint()->AttachTo(b->LinkPoints()->Items(0));
    EXPECT_TRUE(log.entries.empty());
}

TEST_F(Anchoring, IndexBeforeAnchorAlsoAttaches)
{
    // The stream may resolve the reference after the index was read.
    TDiagramBlock* b = AddBlock(0, 0);
    TDiagramLine* l = AddLine();
    // With no anchor yet there is nothing to check the index against, so it is kept as given and
    // takes effect when the anchor arrives.
    l->TargetLinkPoint()->SetAnchorIndex(3);
    EXPECT_EQ(l->TargetLinkPoint()->AnchorIndex(), 3);
    l->TargetLinkPoint()->SetAnchor(b);
    EXPECT_EQ(b->LinkPoints()->Items(3)->AnchoredLinks().size(), 1u);
    EXPECT_EQ(LastHandle(l), (TPoint{0, 25}));
}

TEST_F(Anchoring, IndexOutOfRangeLeavesThePointDetachedWithoutEvents)
{
    TDiagramBlock* b = AddBlock(0, 0);
    TDiagramLine* l = AddLine();
    LinkEventLog log;
    log.Watch(diagram);
    TLinkPoint* end = l->SourceLinkPoint();
    end->SetAnchor(b);
    end->SetAnchorIndex(99);
    // With an anchor present, an index that names none of its points reads back as -1.
    EXPECT_EQ(end->AnchorIndex(), -1);
    EXPECT_EQ(end->AnchorLink(), nullptr);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(b->LinkPoints()->Items(i)->AnchoredLinks().empty());
    EXPECT_TRUE(log.entries.empty());
    // The line stays where it was.
    EXPECT_EQ(Handle(l, 0), (TPoint{0, 0}));
}

// One line ends at the deleted block and the other starts there, so both kinds of end are released
// while each line keeps its other attachment.
TEST_F(Anchoring, DeletingABlockFreesTheEndsAttachedToIt)
{
    TDiagramBlock* a = AddBlock(0, 0);
    TDiagramBlock* b = AddBlock(300, 0);
    TDiagramLine* l1 = Connect(a, 1, b, 3);
    TDiagramLine* l2 = Connect(b, 2, a, 2);
    LinkEventLog log;
    log.Watch(diagram);
    TPoint l1Start = Handle(l1, 0), l1End = LastHandle(l1);

    delete b;

    // The removals follow the order of the block's link points, not that in which the lines were
    // attached: point 2 holds the second line's source, point 3 the first line's target.
    EXPECT_EQ(log.entries, (std::vector<std::string>{"removed DiagramBlock2 DiagramLine2.0", "removed DiagramBlock2 DiagramLine1.1"}));
    EXPECT_EQ(l1->TargetLinkPoint()->Anchor(), nullptr);
    EXPECT_EQ(l1->TargetLinkPoint()->AnchorIndex(), -1);
    EXPECT_EQ(l2->SourceLinkPoint()->Anchor(), nullptr);
    // The ends that were attached to the other block stay attached.
    EXPECT_EQ(l1->SourceLinkPoint()->AnchorLink(), a->LinkPoints()->Items(1));
    EXPECT_EQ(l2->TargetLinkPoint()->AnchorLink(), a->LinkPoints()->Items(2));
    // Nothing moved.
    EXPECT_EQ(Handle(l1, 0), l1Start);
    EXPECT_EQ(LastHandle(l1), l1End);
    EXPECT_EQ(diagram->LineCount(), 2);
}

TEST_F(Anchoring, DeletingALineUnregistersItsEnds)
{
    TDiagramBlock* a = AddBlock(0, 0);
    TDiagramBlock* b = AddBlock(300, 0);
    TDiagramLine* l = Connect(a, 1, b, 3);
    LinkEventLog log;
    log.Watch(diagram);
    // The log asks the line for its name inside the event, so both ends must be unregistered while
    // the line can still answer.
    delete l;
    EXPECT_TRUE(a->LinkPoints()->Items(1)->AnchoredLinks().empty());
    EXPECT_TRUE(b->LinkPoints()->Items(3)->AnchoredLinks().empty());
    EXPECT_EQ(log.entries, (std::vector<std::string>{"removed DiagramBlock1 DiagramLine1.0", "removed DiagramBlock2 DiagramLine1.1"}));
    // The blocks can still move without meeting the line.
    a->SetLeft(50);
    b->SetLeft(500);
}

// The second line knows its anchor but is listed at none of its points, as index 7 does not exist.
// Walking the lists of the link points would miss it, so the anchor has to reach such ends in
// another way when it is destroyed.
TEST_F(Anchoring, DestroyingAnAnchorOutsideADiagramLeavesNoDanglingReference)
{
    TDiagramBlock* b = AddBlock(0, 0, 100, 50, false);
    TDiagramLine* attached = AddLine(false);
    TDiagramLine* outOfRange = AddLine(false);
    attached->SourceLinkPoint()->AttachTo(b->LinkPoints()->Items(0));
    outOfRange->SourceLinkPoint()->SetAnchor(b);
    outOfRange->SourceLinkPoint()->SetAnchorIndex(7);
    ASSERT_EQ(outOfRange->SourceLinkPoint()->Anchor(), b);

    delete b;

    EXPECT_EQ(attached->SourceLinkPoint()->Anchor(), nullptr);
    EXPECT_EQ(outOfRange->SourceLinkPoint()->Anchor(), nullptr);
    EXPECT_EQ(outOfRange->SourceLinkPoint()->AnchorIndex(), -1);
}

TEST_F(Anchoring, AnAnchorThatLosesLinkPointsKeepsItsListsSound)
{
    TDiagramBlock* b = AddBlock(0, 0);
    TDiagramLine* l = Connect(b, 3, AddBlock(300, 300), 0);
    // Points shift down: index 3 now addresses nothing and the point the end
    // was listed at is gone.
    b->LinkPoints()->Delete(0);
    EXPECT_EQ(l->SourceLinkPoint()->AnchorLink(), nullptr);
    // The end has lost its point, so the block's moves no longer concern it and the handle must
    // stay here.
    TPoint start = Handle(l, 0);
    b->SetTop(100);
    EXPECT_EQ(Handle(l, 0), start);
    delete l;
    for (int i = 0; i < b->LinkPoints()->Count(); ++i)
        EXPECT_TRUE(b->LinkPoints()->Items(i)->AnchoredLinks().empty());
    b->SetLeft(40);
    // A point deleted while a line is listed at it no longer holds the line.
    TDiagramLine* l2 = Connect(b, 1, b, 2);
    b->LinkPoints()->Delete(1);
    delete l2;
    b->SetLeft(80);
}

TEST_F(Anchoring, LinesFollowABlockThatMovesResizesOrTurns)
{
    TDiagramBlock* a = AddBlock(0, 0);      // 100 x 50
    TDiagramBlock* b = AddBlock(300, 200);
    TDiagramLine* l = Connect(a, 1, b, 3);
    EXPECT_EQ(Handle(l, 0), (TPoint{100, 25}));
    EXPECT_EQ(LastHandle(l), (TPoint{300, 225}));

    a->SetLeft(20);
    EXPECT_EQ(Handle(l, 0), (TPoint{120, 25}));
    // The right middle moves down to half the new height, from 25 to 50.
    a->SetHeight(100);
    EXPECT_EQ(Handle(l, 0), (TPoint{120, 50}));
    // A quarter turn clockwise puts the right middle at the bottom.
    a->SetAngle(90);
    // The block covers (20, 0) to (120, 100) and turns about its centre (70, 50), which takes the
    // right middle from (120, 50) to (70, 100).
    EXPECT_EQ(Handle(l, 0), (TPoint{70, 100}));
    EXPECT_EQ(a->LinkPoints()->Items(1)->EffectiveOrientation(), aoDown);

    b->SetSelected(true);
    // Only the second block is selected, yet the line's end goes along from (300, 225) to (310,
    // 215).
    diagram->MoveSelection(10, -10);
    EXPECT_EQ(LastHandle(l), (TPoint{310, 215}));
}

// A line's end can itself be an anchor. The block moves the first line, and the first line must
// pass the move on to the second.
TEST_F(Anchoring, LinesAttachedToALineFollowInTurn)
{
    TDiagramBlock* a = AddBlock(0, 0);
    TDiagramBlock* b = AddBlock(300, 0);
    TDiagramLine* first = Connect(a, 2, b, 2);
    TDiagramLine* second = AddLine();
    second->SourceLinkPoint()->AttachTo(first->TargetLinkPoint());
    EXPECT_EQ(Handle(second, 0), (TPoint{350, 50}));
    b->SetTop(100);
    EXPECT_EQ(LastHandle(first), (TPoint{350, 150}));
    EXPECT_EQ(Handle(second, 0), (TPoint{350, 150}));
}

TEST_F(Anchoring, ALongChainOfLinesFollowsToItsEnd)
{
    // Each line starts where the previous one ends; every step is told once.
    TDiagramBlock* b = AddBlock(0, 0);
    TLinkPoint* previous = b->LinkPoints()->Items(1);
    TDiagramLine* last = nullptr;
    for (int i = 0; i < 40; ++i) {
        last = AddLine();
        last->SourceLinkPoint()->AttachTo(previous);
        previous = last->TargetLinkPoint();
    }
    b->SetTop(30);
    EXPECT_EQ(Handle(last, 0), LastHandle(diagram->Lines(38)));
    EXPECT_EQ(Handle(diagram->Lines(0), 0), (TPoint{100, 55}));
}

TEST_F(Anchoring, LinesAttachedToEachOtherSettle)
{
    // Each line's end sits on the other's end: the busy flags stop the echo.
    TDiagramLine* l1 = AddLine();
    TDiagramLine* l2 = AddLine();
    l1->TargetLinkPoint()->AttachTo(l2->SourceLinkPoint());
    l2->SourceLinkPoint()->AttachTo(l1->TargetLinkPoint());
    // The two ends hold each other, so no position is prescribed; the test asks that the move
    // comes to an end with both at the same place.
    l1->MoveBy(5, 5);
    EXPECT_EQ(LastHandle(l1), Handle(l2, 0));
}

// A line that fails while following its anchor.
class TFailingLine : public TDiagramLine {
public:
    using TDiagramLine::TDiagramLine;
    // Off at first, so that the line can be attached normally before a failure is switched on.
    bool fail = false;
    // Throws before the base class does its work, so a failing line does not follow at all.
    void AnchorMoved(TLinkPoint* p, bool removed) override
    {
        if (fail)
            throw std::runtime_error("follow failed");
        TDiagramLine::AnchorMoved(p, removed);
    }
};

TEST_F(Anchoring, AFailingFollowerDoesNotLeaveTheAnchorBusy)
{
    TDiagramBlock* b = AddBlock(0, 0);
    auto* l = new TFailingLine(form.get());
    l->SetDiagram(diagram);
    l->SourceLinkPoint()->AttachTo(b->LinkPoints()->Items(1));
    l->fail = true;
    // The exception has to pass through NotifyAnchoredLinks to the caller, and the block's busy
    // state must be undone on the way out. If it stayed set, the SetLeft below would notify nobody
    // and the handle would remain at (100, 25), not reach (110, 25).
    EXPECT_THROW(b->NotifyAnchoredLinks(false), std::runtime_error);
    l->fail = false;
    b->SetLeft(10);
    EXPECT_EQ(Handle(l, 0), (TPoint{110, 25}));
}

TEST_F(Anchoring, EffectiveOrientationTurnsWithTheOwner)
{
    struct Case {
        double angle;
        TAnchorOrientation declared, effective;
    };
    // The angle counts as the nearest quarter turn, halves going up: 44.9 is none, 45 is one, 314
    // is three and 315 is a full turn, hence none. Each quarter takes up to right, right to down,
    // down to left and left to up. Horizontal and vertical swap on an odd number of quarters, and
    // aoNone is left alone.
    const Case cases[] = {
        {0, aoUp, aoUp},        {30, aoUp, aoUp},         {44.9, aoLeft, aoLeft},  {45, aoUp, aoRight},
        {90, aoUp, aoRight},    {90, aoHorz, aoVert},     {90, aoLeft, aoUp},      {180, aoUp, aoDown},
        {180, aoRight, aoLeft}, {180, aoVert, aoVert},    {270, aoUp, aoLeft},     {270, aoDown, aoRight},
        {270, aoHorz, aoVert},  {314, aoRight, aoUp},     {315, aoUp, aoUp},       {90, aoNone, aoNone},
    };
    TDiagramBlock* b = AddBlock(0, 0);
    TLinkPoint* p = b->LinkPoints()->Items(0);
    for (const Case& c : cases) {
        b->SetAngle(c.angle);
        p->SetOrientation(c.declared);
        EXPECT_EQ(p->EffectiveOrientation(), c.effective) << "angle " << c.angle << " declared " << c.declared;
    }
    // A point outside any object keeps its orientation.
    TLinkPoint loose;
    loose.SetOrientation(aoUp);
    EXPECT_EQ(loose.EffectiveOrientation(), aoUp);
}

TEST_F(Anchoring, LinkPointPositions)
{
    TDiagramBlock* b = AddBlock(10, 20, 200, 100);
    EXPECT_EQ(b->LinkPoints()->Items(0)->GetDiagramPoint(), (TPoint{110, 20}));
    EXPECT_EQ(b->LinkPoints()->Items(1)->GetDiagramPoint(), (TPoint{210, 70}));
    // A new line runs from (0, 0) to (100, 50), and its two link points report those handles.
    TDiagramLine* l = AddLine();
    EXPECT_EQ(l->SourceLinkPoint()->GetDiagramPoint(), (TPoint{0, 0}));
    EXPECT_EQ(l->TargetLinkPoint()->GetDiagramPoint(), (TPoint{100, 50}));
    // A line with too few handles has no end positions.
    l->Handles()->Delete(1);
    EXPECT_EQ(l->SourceLinkPoint()->GetDiagramPoint(), NoPoint);
    TLinkPoint loose;
    loose.SetOrX(2.5);
    loose.SetOrY(3.5);
    // A point without an owner reports its own coordinates, rounded with halves going to the even
    // number: 2.5 gives 2 and 3.5 gives 4.
    EXPECT_EQ(loose.GetDiagramPoint(), (TPoint{2, 4}));
}

} // namespace
