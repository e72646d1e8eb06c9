/*
 * Exercises EditStep, the scope guard that brackets an edit of a diagram, by watching the change
 * notification and the undo stack. The fixture counts OnModified calls in a counter; a test sets
 * up its blocks, zeroes the counter where the set-up has already raised it, edits, and then
 * compares the counter with the stack's count and the name of the next undo action. Steps live in
 * inner scopes because the guard's end matters, so results are checked after the closing brace.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <type_traits>

#include "StreamTestSupport.h"
#include "diagram/EditStep.h"
#include "diagram/UndoStack.h"

namespace {

class EditSteps : public StreamFixture {
protected:
    void SetUp() override
    {
        // The base set-up runs first because the handler below is attached to the diagram it
        // provides.
        StreamFixture::SetUp();
        diagram->OnModified = [this](TObject*) { ++modified; };
    }
    int modified = 0;
};

TEST_F(EditSteps, DeleteIsOneStepAndOneModifiedNotification)
{
    for (int i = 0; i < 3; ++i)
        AddBlock(i * 60, 0)->SetSelected(true);
    // Stores the state with three blocks, so that the single Undo below has something to return
    // to. Adding blocks notifies as well, hence the counter is zeroed only afterwards.
    diagram->PushUndoStack("insert");
    modified = 0;

    diagram->DeleteSelection({});
    EXPECT_EQ(diagram->DControlCount(), 0);
    EXPECT_EQ(modified, 1);
    EXPECT_EQ(diagram->NextUndoAction(), "delete");
    diagram->Undo();
    EXPECT_EQ(diagram->DControlCount(), 3);
}

TEST_F(EditSteps, DeletingNothingRecordsNothing)
{
    TDiagramBlock* kept = AddBlock();
    kept->SetRestrictions({crNoDelete});
    kept->SetSelected(true);
    diagram->PushUndoStack("insert");
    const int steps = diagram->UndoStack()->Count();
    modified = 0;

    // Two ways to delete nothing: here the selected block carries the restriction passed in and is
    // spared, while the second call excludes nothing but finds nothing selected.
    diagram->DeleteSelection({crNoDelete});
    diagram->UnselectAll();
    diagram->DeleteSelection({});
    EXPECT_EQ(diagram->DControlCount(), 1);
    EXPECT_EQ(modified, 0);
    EXPECT_EQ(diagram->UndoStack()->Count(), steps);
    EXPECT_EQ(diagram->NextUndoAction(), "insert");
}

TEST_F(EditSteps, NestedStepsReportOnceAsTheOutermost)
{
    {
        EditStep outer(*diagram, "paste");
        AddBlock();
        {
            EditStep inner(*diagram, "insert");
            AddBlock(60, 0);
            inner.Commit();
        }
        EXPECT_EQ(modified, 0);  // held back until the outer step ends
        outer.Commit();
    }
    EXPECT_EQ(modified, 1);
    EXPECT_EQ(diagram->NextUndoAction(), "paste");
    // One Undo takes away both blocks, since the inner step left no entry of its own.
    diagram->Undo();
    EXPECT_EQ(diagram->DControlCount(), 0);
}

TEST_F(EditSteps, AChangeWithoutNotificationCountsWhenMarked)
{
    const int steps = diagram->UndoStack()->Count();
    {
        EditStep step(*diagram, "zoom");
        step.Commit();
    }
    EXPECT_EQ(diagram->UndoStack()->Count(), steps);
    {
        EditStep step(*diagram, "zoom");
        // No object is edited here, so the mark is the only sign of a change; the same step
        // without it, above, leaves the stack's count as it was.
        step.MarkChanged();
        step.Commit();
    }
    EXPECT_EQ(modified, 1);
    EXPECT_EQ(diagram->NextUndoAction(), "zoom");
}

// The guard never throws from its destructor; a step that fails half way
// keeps what it changed, reported once and undoable.
TEST_F(EditSteps, AFailedStepKeepsWhatItChangedUndoable)
{
    static_assert(std::is_nothrow_destructible_v<EditStep>);
    EXPECT_THROW(
        {
            EditStep step(*diagram, "insert");
            AddBlock();
            throw std::runtime_error("half done");
        },
        std::runtime_error);
    // Commit was never reached, so the report and the undo entry come from the guard's destructor
    // while the exception unwinds.
    EXPECT_EQ(modified, 1);
    EXPECT_EQ(diagram->NextUndoAction(), "insert");
    // The bracket is closed: the next change notifies at once.
    AddBlock(60, 0);
    EXPECT_GT(modified, 1);
}

// Nested steps that fail report once, as the outermost.
TEST_F(EditSteps, AFailedNestedStepIsRecordedOnceAsTheOutermost)
{
    AddBlock();
    diagram->PushUndoStack("insert");
    const int steps = diagram->UndoStack()->Count();
    modified = 0;
    EXPECT_THROW(
        {
            EditStep outer(*diagram, "paste");
            AddBlock(60, 0);
            EditStep inner(*diagram, "insert");
            AddBlock(120, 0);
            throw std::runtime_error("half done");
        },
        std::runtime_error);
    EXPECT_EQ(modified, 1);
    // Unwinding destroys inner before outer, yet one entry is added. The block count goes from 1
    // to 3 before the throw, and one Undo brings it back to 1.
    EXPECT_EQ(diagram->UndoStack()->Count(), steps + 1);
    EXPECT_EQ(diagram->NextUndoAction(), "paste");
    diagram->Undo();
    EXPECT_EQ(diagram->DControlCount(), 1);
}

} // namespace
