// Which ends may attach where, finding link points, and collapsing branches.
#include "LinesFixture.h"
#include "control/view/DiagramRuler.h"

namespace {

using LinkRules = LinesTest;

TEST_F(LinkRules, AcceptAnchorFollowsTheLinkConstraint)
{
    // The expected answers for the source end and for the target end of a line under each
    // constraint.
    struct Case {
        TLinkConstraint constraint;
        bool source, target;
    };
    const Case cases[] = {
        {lcAll, true, true},
        {lcSourceOnly, true, false},
        {lcTargetOnly, false, true},
        {lcNone, false, false},
    };
    TDiagramBlock* b = AddBlock(0, 0);
    TDiagramLine* l = AddLine();
    TLinkPoint* anchor = b->LinkPoints()->Items(0);
    for (const Case& c : cases) {
        anchor->SetLinkConstraint(c.constraint);
        EXPECT_EQ(diagram->AcceptAnchor(l->SourceLinkPoint(), anchor), c.source) << c.constraint;
        EXPECT_EQ(diagram->AcceptAnchor(l->TargetLinkPoint(), anchor), c.target) << c.constraint;
    }
    // The constraint speaks only of line ends; missing arguments accept.
    anchor->SetLinkConstraint(lcNone);
    // The first argument is a block's link point, not a line end, so even lcNone doesn't refuse
    // it.
    EXPECT_TRUE(diagram->AcceptAnchor(b->LinkPoints()->Items(1), anchor));
    EXPECT_TRUE(diagram->AcceptAnchor(nullptr, anchor));
    EXPECT_TRUE(diagram->AcceptAnchor(l->SourceLinkPoint(), nullptr));
}

TEST_F(LinkRules, HandlersOverturnTheAnswers)
{
    TDiagramBlock* b = AddBlock(0, 0);
    TDiagramLine* l = AddLine();
    TLinkPoint* anchor = b->LinkPoints()->Items(0);
    anchor->SetLinkConstraint(lcTargetOnly);
    std::vector<bool> seen;
    // The handler receives the answer worked out from the constraint in accept, and what it leaves
    // there is the final result. Flipping it proves both: with lcTargetOnly the source comes in as
    // false and leaves as true, the target the other way round.
    diagram->OnAcceptAnchor = [&](TObject* sender, TLinkPoint* link, TLinkPoint* a, bool& accept) {
        EXPECT_EQ(sender, diagram);
        EXPECT_EQ(a, anchor);
        seen.push_back(accept);
        accept = !accept;
    };
    EXPECT_TRUE(diagram->AcceptAnchor(l->SourceLinkPoint(), anchor));
    EXPECT_FALSE(diagram->AcceptAnchor(l->TargetLinkPoint(), anchor));
    // Records the answers before the handler changed them, in call order.
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));

    int calls = 0;
    // Accepts only when the first anchor is given, so the two calls below also prove that the
    // source and target anchors arrive in that order.
    diagram->OnAcceptLink = [&](TObject*, TCustomDiagramLine* link, TLinkPoint* a1, TLinkPoint* a2, bool& accept) {
        ++calls;
        EXPECT_EQ(link, l);
        accept = a1 != nullptr;
    };
    EXPECT_TRUE(diagram->AcceptLink(l, anchor, nullptr));
    EXPECT_FALSE(diagram->AcceptLink(l, nullptr, anchor));
    // Without any anchor, or without a line, the handler is not asked.
    EXPECT_TRUE(diagram->AcceptLink(l, nullptr, nullptr));
    EXPECT_TRUE(diagram->AcceptLink(nullptr, anchor, nullptr));
    // Four calls to AcceptLink, but only the first two had both a line and an anchor and reached
    // the handler.
    EXPECT_EQ(calls, 2);
}

TEST_F(LinkRules, FindLinkPointAtUsesAFiveUnitSquare)
{
    TDiagramBlock* b = AddBlock(100, 100);  // top middle at (150, 100)
    struct Case {
        int dx, dy;
        bool found;
    };
    // (5, 5) is about 7 units away in a straight line and is still found, so each axis is checked
    // against 5 by itself.
    const Case cases[] = {{0, 0, true}, {5, 5, true}, {-5, -5, true}, {5, -5, true}, {6, 0, false}, {0, 6, false}, {-6, -6, false}};
    for (const Case& c : cases) {
        TLinkPoint* p = diagram->FindLinkPointAt({150 + c.dx, 100 + c.dy});
        EXPECT_EQ(p, c.found ? b->LinkPoints()->Items(0) : nullptr) << c.dx << ", " << c.dy;
    }
    // The tolerance is in diagram units: the view's zoom does not enter.
    EXPECT_EQ(diagram->FindLinkPointAt({200, 125}), b->LinkPoints()->Items(1));
}

// The steps build on each other: what is selected, hidden or moved to another layer stays so for
// the lines that follow.
TEST_F(LinkRules, FindLinkPointAtOrderAndFilters)
{
    // A line lies on top of the block and its end sits on the block's point,
    // yet blocks are searched first.
    TDiagramBlock* lower = AddBlock(0, 100);
    TDiagramBlock* upper = AddBlock(0, 100);
    TDiagramLine* l = AddLine();
    l->MoveBy(50, 100);  // source end on the blocks' top middle (50, 100)
    const TPoint at{50, 100};
    // Both blocks have a point here; the one added later is found first.
    EXPECT_EQ(diagram->FindLinkPointAt(at), upper->LinkPoints()->Items(0));
    // The second argument leaves one control out of the search, which uncovers the block below.
    EXPECT_EQ(diagram->FindLinkPointAt(at, upper), lower->LinkPoints()->Items(0));
    upper->SetSelected(true);
    // The last argument skips selected controls, with the same effect as leaving out the upper
    // block by name.
    EXPECT_EQ(diagram->FindLinkPointAt(at, nullptr, false, true), lower->LinkPoints()->Items(0));
    lower->SetVisible(false);
    // With one block hidden and the other left out, the search finally reaches the line.
    EXPECT_EQ(diagram->FindLinkPointAt(at, upper), l->SourceLinkPoint());
    upper->SetLayer(3);
    // The upper block is still selected, but that isn't filtered in this call; its layer alone
    // keeps it from being found.
    EXPECT_EQ(diagram->FindLinkPointAt(at), l->SourceLinkPoint());
    EXPECT_EQ(diagram->FindLinkPointAt(at, l), nullptr);
}

TEST_F(LinkRules, NothingIsFoundOverARuler)
{
    TDiagramBlock* b = AddBlock(100, 100);
    diagram->TopRuler()->SetSize(20);
    diagram->TopRuler()->SetVisible(true);
    diagram->LeftRuler()->SetSize(20);
    diagram->LeftRuler()->SetVisible(true);
    // The view moves by the rulers; the top middle sits below the ruler strip.
    EXPECT_EQ(diagram->FindLinkPointAt({150, 100}), b->LinkPoints()->Items(0));
    // At the origin the top middle is at (50, 0) and the left middle at (0, 25). Both points still
    // exist, so the null results below come from the two rulers, one for each.
    b->SetTop(0);
    b->SetLeft(0);
    EXPECT_EQ(diagram->FindLinkPointAt({50, 0}), nullptr);
    EXPECT_EQ(diagram->FindLinkPointAt({0, 25}), nullptr);
}

TEST_F(LinkRules, OnlyCollapsablePointsWhenAsked)
{
    TDiagramBlock* a = AddBlock(0, 0);
    TDiagramBlock* b = AddBlock(0, 200);
    Connect(a, 2, b, 0);
    // (50, 50) is the bottom middle of the first block. It has a line but isn't collapsable yet,
    // so the third argument filters it out.
    EXPECT_EQ(diagram->FindLinkPointAt({50, 50}, nullptr, true), nullptr);
    a->LinkPoints()->Items(2)->SetCollapsable(true);
    EXPECT_EQ(diagram->FindLinkPointAt({50, 50}, nullptr, true), a->LinkPoints()->Items(2));
    // A collapsable point without lines shows no box.
    a->LinkPoints()->Items(0)->SetCollapsable(true);
    EXPECT_EQ(diagram->FindLinkPointAt({50, 0}, nullptr, true), nullptr);
}

// A tree: root -> child1 -> grandchild, root -> child2 (all from bottom to top).
class Collapsing : public LinesTest {
protected:
    // Runs before SetUp, so the base class must have the diagram ready by the time its own
    // constructor ends. Each line has its source at the bottom of the parent and its target at the
    // top of the child.
    Collapsing()
    {
        root = AddBlock(200, 0);
        child1 = AddBlock(0, 200);
        child2 = AddBlock(400, 200);
        grandchild = AddBlock(0, 400);
        toChild1 = Connect(root, 2, child1, 0);
        toChild2 = Connect(root, 2, child2, 0);
        toGrandchild = Connect(child1, 2, grandchild, 0);
    }
    // Both lines to the children leave from this point, so collapsing it covers the entire tree
    // below the root.
    TLinkPoint* Node() const { return root->LinkPoints()->Items(2); }

    TDiagramBlock *root, *child1, *child2, *grandchild;
    TDiagramLine *toChild1, *toChild2, *toGrandchild;
};

TEST_F(Collapsing, CollapseHidesExactlyTheBranch)
{
    Node()->SetCollapsable(true);
    // Selected beforehand to check that hiding a control also takes it out of the selection.
    child1->SetSelected(true);
    diagram->ToggleCollapse(Node());
    EXPECT_TRUE(Node()->Collapsed());
    // The lines are listed with the blocks, down to the second level, since the whole branch has
    // to go.
    for (TDiagramControl* c : std::vector<TDiagramControl*>{toChild1, toChild2, child1, child2, toGrandchild, grandchild}) {
        EXPECT_TRUE(c->Collapsed()) << c->Name().toStdString();
        EXPECT_FALSE(c->IsShown());
    }
    // The block that owns the point stays visible, otherwise the branch could not be opened again
    // from it.
    EXPECT_FALSE(root->Collapsed());
    EXPECT_TRUE(root->IsShown());
    EXPECT_EQ(diagram->SelectedCount(), 0);

    diagram->ToggleCollapse(Node());
    EXPECT_FALSE(Node()->Collapsed());
    for (int i = 0; i < diagram->DControlCount(); ++i)
        EXPECT_TRUE(diagram->DControls(i)->IsShown());
}

TEST_F(Collapsing, AnInnerCollapsedPointKeepsItsBranchHidden)
{
    Node()->SetCollapsable(true);
    TLinkPoint* inner = child1->LinkPoints()->Items(2);
    inner->SetCollapsable(true);
    inner->SetCollapsed(true);
    EXPECT_TRUE(grandchild->Collapsed());
    Node()->SetCollapsed(true);
    // Opening the outer point shows the branch again only as far as the inner point, which is
    // still collapsed: child1 returns, while the grandchild and the line to it stay hidden.
    Node()->SetCollapsed(false);
    EXPECT_TRUE(child1->IsShown());
    EXPECT_TRUE(grandchild->Collapsed());
    EXPECT_TRUE(toGrandchild->Collapsed());
}

TEST_F(Collapsing, ALoopBackToTheNodeIsRefused)
{
    Node()->SetCollapsable(true);
    // Leads from the grandchild back to the root block, on a different point than the node. The
    // branch then contains the block that owns the node, and collapsing would hide that too.
    Connect(grandchild, 1, root, 1);
    Node()->SetCollapsed(true);
    // The refusal leaves no trace: the flag stays false and no control is marked, not even part of
    // the branch.
    EXPECT_FALSE(Node()->Collapsed());
    for (int i = 0; i < diagram->DControlCount(); ++i)
        EXPECT_FALSE(diagram->DControls(i)->Collapsed());
}

TEST_F(Collapsing, AutomaticNodesMakeEveryLinkedPointCollapsable)
{
    // The point has lines but isn't marked collapsable, so ToggleCollapse must change nothing.
    EXPECT_FALSE(Node()->CanCollapse());
    diagram->ToggleCollapse(Node());
    EXPECT_FALSE(Node()->Collapsed());
    EXPECT_FALSE(child1->Collapsed());

    diagram->SetAutomaticNodes(true);
    EXPECT_TRUE(Node()->CanCollapse());
    // With automatic nodes a point at the target end of a line counts too; the one without any
    // line still can't collapse.
    EXPECT_TRUE(child1->LinkPoints()->Items(0)->CanCollapse());
    EXPECT_FALSE(child1->LinkPoints()->Items(1)->CanCollapse());
    diagram->ToggleCollapse(child1->LinkPoints()->Items(2));
    EXPECT_TRUE(grandchild->Collapsed());
    // Only the branch below the toggled point is hidden; the sibling stays as it was.
    EXPECT_FALSE(child2->Collapsed());
}

TEST_F(Collapsing, WhileLoadingTheFlagIsOnlyStored)
{
    Node()->SetCollapsable(true);
    // The flag is set on the block that owns the point, and the point goes by it.
    root->SetComponentStateFlag(csLoading, true);
    Node()->SetCollapsed(true);
    root->SetComponentStateFlag(csLoading, false);
    EXPECT_TRUE(Node()->Collapsed());
    // Ending the loading state doesn't apply the stored flag to the branch by itself, so the child
    // is still open.
    EXPECT_FALSE(child1->Collapsed());
}

} // namespace
