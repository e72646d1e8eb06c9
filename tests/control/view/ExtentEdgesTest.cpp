// The drawing's extent is kept as objects change instead of measuring every
// object again: after each kind of edit the scroll ranges must be what the
// same drawing read afresh gives, also when the object on an edge moves in,
// hides or goes.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "blocks/DiagramBlock.h"
#include "control/Diagram.h"
#include "control/view/DiagramView.h"
#include "control/view/DiagramScrollBar.h"
#include "support/TestSupport.h"

namespace {

// Compares the scroll ranges of an edited drawing with those of a second drawing loaded from its
// saved text. Drawing places four blocks so that one alone holds the right edge at 1000 and
// another alone holds the bottom edge at 760; an edit to either has to change the extent, while
// the middle block can move without effect. Each case starts from a new Drawing, has its extent
// measured, runs one edit and is then compared. Only layer 1 is switched on at first, so a block
// moved to layer 2 disappears.
struct Drawing : testsupport::FormAndDiagram {
    Drawing()
    {
        diagram->View()->SetClientArea(400, 300, 0);
        diagram->SetActiveLayers(1 << 1);
        // Lasts to the end of the constructor, so the four blocks are added as one batch.
        UpdateGuard batch(*diagram);
        origin = Add(0, 0);
        right = Add(900, 0);     // alone on the right edge
        bottom = Add(0, 700);    // alone on the bottom edge
        middle = Add(400, 300);
    }
    TDiagramBlock* Add(int left, int top)
    {
        auto* b = new TDiagramBlock(form.get());
        // The running number gives the blocks of a drawing different names, also those an edit
        // adds later.
        b->SetName(QString("DiagramBlock%1").arg(++made));
        b->SetBounds(left, top, 100, 60);
        b->SetDiagram(diagram);
        return b;
    }
    int made = 0;
    TDiagramBlock* origin = nullptr;
    TDiagramBlock* right = nullptr;
    TDiagramBlock* bottom = nullptr;
    TDiagramBlock* middle = nullptr;
};

struct ExtentCase {
    const char* what;
    // An edit may delete a block that a member of Drawing still points to, so after it the test
    // goes through the diagram alone.
    std::function<void(Drawing&)> edit;
};

TEST(ExtentEdges, ScrollRangesAfterAnEditMatchTheDrawingReadAfresh)
{
    const ExtentCase cases[] = {
        {"the edge block moves in", [](Drawing& d) { d.right->SetLeft(300); }},
        {"the edge block moves out", [](Drawing& d) { d.right->SetLeft(1500); }},
        {"an inner block moves past the edge", [](Drawing& d) { d.middle->SetBounds(1200, 900, 100, 60); }},
        {"an inner block moves within", [](Drawing& d) { d.middle->SetTop(350); }},
        {"the bottom block moves up", [](Drawing& d) { d.bottom->SetTop(100); }},
        {"the edge block turns", [](Drawing& d) { d.right->SetAngle(90); }},
        {"the edge block hides", [](Drawing& d) { d.right->SetVisible(false); }},
        {"the edge block goes to a hidden layer", [](Drawing& d) { d.right->SetLayer(2); }},
        {"the hidden edge block's layer is switched on",
         [](Drawing& d) {
             d.right->SetLayer(2);
             d.diagram->SetActiveLayers((1 << 1) | (1 << 2));
         }},
        {"the edge block is deleted", [](Drawing& d) { delete d.right; }},
        {"one of two blocks on the edge is deleted",
         [](Drawing& d) {
             // The new block also ends at 1000, so the right edge must stay there when the first
             // one goes.
             d.Add(900, 100);
             delete d.right;
         }},
        {"a block joins beyond the edge", [](Drawing& d) { d.Add(2000, 1500); }},
        {"a block joins left of the origin", [](Drawing& d) { d.Add(-80, 40); }},
        {"every block goes",
         [](Drawing& d) {
             // Deleting a block takes it out of the diagram, which is what ends this loop.
             while (d.diagram->DControlCount() > 0)
                 delete d.diagram->DControls(0);
         }},
        {"the move of the edge block is undone",
         [](Drawing& d) {
             d.diagram->ClearUndoStack();
             d.right->SetLeft(1800);
             d.diagram->PushUndoStack("move");
             d.diagram->Undo();
         }},
    };
    for (const ExtentCase& c : cases) {
        SCOPED_TRACE(c.what);
        Drawing edited;
        // The edges are measured once before the edit, so it is kept from there.
        edited.diagram->View()->SetClientArea(401, 300, 0);
        c.edit(edited);
        // Back to the size the other drawing ends with, since ranges are compared for equal views.
        edited.diagram->View()->SetClientArea(400, 300, 0);

        Drawing fresh;
        // The new drawing starts with four blocks of its own, and the comparison counts on the
        // load replacing them.
        fresh.diagram->LoadFromText(edited.diagram->SaveToText());
        fresh.diagram->View()->SetClientArea(401, 300, 0);
        fresh.diagram->View()->SetClientArea(400, 300, 0);
        EXPECT_EQ(edited.diagram->HorzScrollBar()->Range(), fresh.diagram->HorzScrollBar()->Range());
        EXPECT_EQ(edited.diagram->VertScrollBar()->Range(), fresh.diagram->VertScrollBar()->Range());
    }
}

} // namespace
