// The document keeps its counts of selected blocks and lines as objects are
// selected, restricted, hidden, inserted and removed; after every step they
// must equal a count of the objects whose Selected reads true.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "blocks/DiagramBlock.h"
#include "control/Diagram.h"
#include "lines/DiagramLine.h"
#include "support/TestSupport.h"

namespace {

using SelectionCount = testsupport::DiagramTest;

TEST_F(SelectionCount, FollowsEveryChangeOfWhatSelectedReads)
{
    // The objects are created with the form as owner and join the diagram separately, which is why
    // a line can later leave the diagram and come back as the same object.
    auto* b1 = new TDiagramBlock(form.get());
    auto* b2 = new TDiagramBlock(form.get());
    auto* l1 = new TDiagramLine(form.get());
    auto* l2 = new TDiagramLine(form.get());
    for (TDiagramControl* c : std::initializer_list<TDiagramControl*>{b1, b2, l1, l2})
        c->SetDiagram(diagram);

    // The steps run in order on the same four objects, so each expected pair depends on all steps
    // before it. Taking crNoSelect off brings the block count from 1 back to 2 without a new
    // selection, so the restriction only masks the selected state. After b1 is destroyed,
    // selecting all gives 1 block and 2 lines.
    struct Step {
        const char* what;
        std::function<void()> run;
        int blocks;
        int lines;
    } steps[] = {
        {"select all", [&] { diagram->SelectAll(); }, 2, 2},
        {"crNoSelect on a selected block", [&] { b1->SetRestrictions({crNoSelect}); }, 1, 2},
        {"crNoSelect taken off again", [&] { b1->SetRestrictions({}); }, 2, 2},
        {"unselect a line", [&] { l1->SetSelected(false); }, 2, 1},
        {"hide a selected block", [&] { b2->SetVisible(false); }, 1, 1},
        {"a selected line leaves", [&] { l2->SetDiagram(nullptr); }, 1, 0},
        {"it comes back still selected", [&] { l2->SetDiagram(diagram); }, 1, 1},
        {"the hidden block shown and selected", [&] { b2->SetVisible(true); b2->SetSelected(true); }, 2, 1},
        {"a selected block is destroyed", [&] { delete b1; b1 = nullptr; }, 1, 1},
        {"unselect all", [&] { diagram->UnselectAll(); }, 0, 0},
        {"select all again", [&] { diagram->SelectAll(); }, 1, 2},
        {"clear", [&] { diagram->Clear(); }, 0, 0},
    };
    for (const Step& step : steps) {
        step.run();
        EXPECT_EQ(diagram->SelectedBlockCount(), step.blocks) << step.what;
        EXPECT_EQ(diagram->SelectedLineCount(), step.lines) << step.what;
        // Counts afresh from Selected, independently of the table, so a failure shows whether the
        // kept count drifted or the expected numbers are off.
        int blocks = 0;
        for (int i = 0; i < diagram->BlockCount(); ++i)
            blocks += diagram->Blocks(i)->Selected();
        int lines = 0;
        for (int i = 0; i < diagram->LineCount(); ++i)
            lines += diagram->Lines(i)->Selected();
        EXPECT_EQ(diagram->SelectedBlockCount(), blocks) << step.what << ": the kept count drifted";
        EXPECT_EQ(diagram->SelectedLineCount(), lines) << step.what << ": the kept count drifted";
    }
}

TEST_F(SelectionCount, SelectedListHoldsEachObjectOnce)
{
    auto* b = new TDiagramBlock(form.get());
    b->SetDiagram(diagram);
    b->SetSelected(true);
    // The block is already selected, so this call and SelectAll each try to add it again.
    diagram->SelectDControl(b);
    diagram->SelectAll();
    EXPECT_EQ(diagram->SelectedCount(), 1);
    // A single removal must empty the list; a duplicate entry would leave a count of 1.
    diagram->UnselectDControl(b);
    EXPECT_EQ(diagram->SelectedCount(), 0);
}

} // namespace
