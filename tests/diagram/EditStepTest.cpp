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
        StreamFixture::SetUp();
        diagram->OnModified = [this](TObject*) { ++modified; };
    }
    int modified = 0;
};

TEST_F(EditSteps, DeleteIsOneStepAndOneModifiedNotification)
{
    for (int i = 0; i < 3; ++i)
        AddBlock(i * 60, 0)->SetSelected(true);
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
        step.MarkChanged();
        step.Commit();
    }
    EXPECT_EQ(modified, 1);
    EXPECT_EQ(diagram->NextUndoAction(), "zoom");
}

// A step that fails half way is not kept half done: the document is what
// the last step left, nothing is reported and nothing recorded.
TEST_F(EditSteps, AFailedStepLeavesTheDocumentAsBefore)
{
    static_assert(std::is_nothrow_destructible_v<EditStep>);
    TDiagramBlock* first = AddBlock(10, 20);
    diagram->PushUndoStack("insert");
    const QByteArray before = diagram->SaveToText();
    const int steps = diagram->UndoStack()->Count();
    modified = 0;

    EXPECT_THROW(
        {
            EditStep step(*diagram, "move");
            first->SetBounds(200, 300, first->Width(), first->Height());
            AddBlock(60, 0);
            step.MarkChanged();
            throw std::runtime_error("half done");
        },
        std::runtime_error);
    EXPECT_EQ(diagram->SaveToText(), before);
    EXPECT_EQ(modified, 0);
    EXPECT_EQ(diagram->UndoStack()->Count(), steps);
    EXPECT_EQ(diagram->NextUndoAction(), "insert");
    // The bracket is closed: the next change notifies at once.
    AddBlock(60, 0);
    EXPECT_GT(modified, 0);
}

// Nested steps that fail are put back by the outermost one, and only once.
TEST_F(EditSteps, AFailedNestedStepIsPutBackByTheOutermost)
{
    AddBlock();
    diagram->PushUndoStack("insert");
    const QByteArray before = diagram->SaveToText();
    EXPECT_THROW(
        {
            EditStep outer(*diagram, "paste");
            AddBlock(60, 0);
            EditStep inner(*diagram, "insert");
            AddBlock(120, 0);
            throw std::runtime_error("half done");
        },
        std::runtime_error);
    EXPECT_EQ(diagram->SaveToText(), before);
    EXPECT_EQ(diagram->NextUndoAction(), "insert");
}

// Without a history there is nothing to go back to: the change stays and
// the document says it changed.
TEST_F(EditSteps, WithoutHistoryAFailedStepKeepsItsChangeAndReportsIt)
{
    diagram->SetKeepsUndoHistory(false);
    modified = 0;
    try {
        EditStep step(*diagram, "insert");
        AddBlock();
        throw std::runtime_error("half done");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(diagram->DControlCount(), 1);
    EXPECT_EQ(modified, 1);
}

} // namespace
