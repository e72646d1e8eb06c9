// A gesture that changes the document is one editing step: one modified
// notification, however many objects it touched, and one named undo step.
#include <gtest/gtest.h>

#include <functional>

#include "InputTestSupport.h"

namespace {

using namespace inputtest;

class GestureSteps : public ::testing::Test, public DiagramFixture {};

// Each row starts from the same two blocks, (50, 50)-(100, 100) and (150, 50)-(200, 100), runs its
// gesture and then checks the counter and the name of the next undo step.
TEST_F(GestureSteps, EachChangingGestureIsOneNamedStep)
{
    struct Case {
        const char* what;
        std::function<void(GestureSteps&)> gesture;
        const char* step;
    };
    const Case cases[] = {
        {"moving two selected blocks",
         [](GestureSteps& t) {
             t.diagram->SelectAll();
             t.Drag(75, 75, 95, 85);
         },
         "move"},
        {"dragging a size handle",
         [](GestureSteps& t) {
             // Selecting the block first makes the press at (100, 100), its bottom-right corner,
             // land on a size handle.
             t.diagram->DControls(0)->SetSelected(true);
             t.Drag(100, 100, 120, 120);
         },
         "resize"},
        {"inserting a block",
         [](GestureSteps& t) {
             t.diagram->StartInsert("NoSuchClass", false);
             t.Drag(250, 150, 320, 200);
         },
         "insert"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Counts down so that the index stays valid while the deletions shrink the list.
        for (int i = diagram->DControlCount() - 1; i >= 0; --i)
            delete diagram->DControls(i);
        AddBlock(50, 50);
        AddBlock(150, 50);
        diagram->UnselectAll();
        // Records the fresh blocks under a name of their own; with the counter cleared after it,
        // the checks see only the gesture.
        diagram->PushUndoStack("set-up");
        log.modified = 0;

        c.gesture(*this);
        EXPECT_EQ(diagram->MouseState(), msIdle);
        EXPECT_EQ(log.modified, 1);
        EXPECT_EQ(diagram->NextUndoAction(), c.step);
    }
}

} // namespace
