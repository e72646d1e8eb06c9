/*
 * Exercises the undo history as a list of document snapshots with a current position.
 * PushUndoStack records the document as it is after an edit, so the edit comes first and the push
 * names it; Undo and Redo move the position and rebuild the document from the snapshot found
 * there. Because objects are rebuilt, the tests fetch blocks through DControls again after an undo
 * or redo and do not rely on earlier pointers. A diagram with history starts with one snapshot,
 * the baseline that the first undo returns to.
 */
#include <gtest/gtest.h>

#include "StreamTestSupport.h"
#include "diagram/TextCell.h"
#include "diagram/UndoStack.h"
#include "diagram/LinkPoint.h"

namespace {

using Undo = StreamFixture;

// The one snapshot is the empty document itself, at index 0. There is nowhere to step in either
// direction, so Undo and Redo leave the index alone.
TEST_F(Undo, NewDiagramHasNothingToUndoOrRedo)
{
    EXPECT_EQ(diagram->UndoStack()->Count(), 1);
    EXPECT_EQ(diagram->UndoStack()->Current(), 0);
    EXPECT_TRUE(diagram->NextUndoAction().isEmpty());
    EXPECT_TRUE(diagram->NextRedoAction().isEmpty());
    diagram->Undo();
    diagram->Redo();
    EXPECT_EQ(diagram->UndoStack()->Current(), 0);
}

// Runs from a shell keep no history; every undo call must still be safe,
// and a history turned back on starts from the document as it stands.
TEST_F(Undo, WithoutHistoryStepsAreIgnored)
{
    diagram->SetKeepsUndoHistory(false);
    // UndoStack() is null while no history is kept, so code that reaches for it directly has to
    // check first. The calls on the diagram below need no such check.
    EXPECT_EQ(diagram->UndoStack(), nullptr);
    AddBlock(5, 6, 70, 80);
    diagram->PushUndoStack("insert");
    diagram->ClearUndoStack();
    diagram->Undo();
    diagram->Redo();
    EXPECT_EQ(diagram->DControlCount(), 1);
    EXPECT_TRUE(diagram->NextUndoAction().isEmpty());
    EXPECT_FALSE(diagram->UndoStepText().has_value());

    // The document already holds one block here, and that state becomes the baseline. Undoing the
    // second insert therefore leaves one block; a history that started out empty would leave none.
    diagram->SetKeepsUndoHistory(true);
    AddBlock(100, 6, 70, 80);
    diagram->PushUndoStack("insert");
    diagram->Undo();
    EXPECT_EQ(diagram->DControlCount(), 1);
}

TEST_F(Undo, InsertUndoRedo)
{
    TDiagramBlock* block = AddBlock(5, 6, 70, 80);
    // Selected before the step is recorded, so that the redo below can show that a selection is
    // not brought back with the object.
    block->SetSelected(true);
    diagram->PushUndoStack("insert");
    EXPECT_EQ(diagram->NextUndoAction(), "insert");

    int modified = 0;
    diagram->OnModified = [&](TObject*) { ++modified; };
    diagram->Undo();
    EXPECT_EQ(diagram->DControlCount(), 0);
    EXPECT_GT(modified, 0);  // the cleared objects mark the document changed
    EXPECT_TRUE(diagram->NextUndoAction().isEmpty());
    EXPECT_EQ(diagram->NextRedoAction(), "insert");

    diagram->Redo();
    ASSERT_EQ(Names(), QStringList({"DiagramBlock1"}));
    auto* back = static_cast<TDiagramBlock*>(diagram->DControls(0));
    EXPECT_EQ(back->BlockRect(), Bounds(5, 6, 70, 80));
    EXPECT_FALSE(back->Selected());
    EXPECT_EQ(diagram->SelectedCount(), 0);
    EXPECT_TRUE(diagram->NextRedoAction().isEmpty());
}

TEST_F(Undo, RecordingAfterUndoDiscardsTheRedoBranch)
{
    AddBlock();
    diagram->PushUndoStack("insert");
    diagram->MoveSelection(0, 0);
    static_cast<TDiagramBlock*>(diagram->DControls(0))->SetLeft(40);
    diagram->PushUndoStack("move");
    diagram->Undo();
    EXPECT_EQ(diagram->NextRedoAction(), "move");
    EXPECT_EQ(static_cast<TDiagramBlock*>(diagram->DControls(0))->Left(), 0);
    static_cast<TDiagramBlock*>(diagram->DControls(0))->SetWidth(90);
    diagram->PushUndoStack("resize");
    EXPECT_TRUE(diagram->NextRedoAction().isEmpty());
    EXPECT_EQ(diagram->NextUndoAction(), "resize");
    // The three are the baseline, "insert" and "resize". The undone "move" was dropped when
    // "resize" was recorded.
    EXPECT_EQ(diagram->UndoStack()->Count(), 3);
}

// Twelve pushes on top of the baseline make 13 snapshots, of which the oldest three go: the
// baseline, step 1 and step 2. The oldest one left is step 3, so the undos run from step 12 down
// to step 4 and end with Left at 3.
TEST_F(Undo, TenSnapshotsAtMostSoNineStepsUndo)
{
    TDiagramBlock* block = AddBlock();
    for (int i = 1; i <= 12; ++i) {
        static_cast<TDiagramBlock*>(diagram->DControls(0))->SetLeft(i);
        diagram->PushUndoStack(QString("step %1").arg(i));
    }
    (void)block;
    EXPECT_EQ(diagram->UndoStack()->Count(), TDiagramUndoStack::MaxUndoSnapshots);
    EXPECT_EQ(diagram->UndoStack()->Current(), 9);
    int undone = 0;
    while (!diagram->NextUndoAction().isEmpty()) {
        EXPECT_EQ(diagram->NextUndoAction(), QString("step %1").arg(12 - undone));
        diagram->Undo();
        ++undone;
    }
    EXPECT_EQ(undone, 9);
    EXPECT_EQ(static_cast<TDiagramBlock*>(diagram->DControls(0))->Left(), 3);
    // At the oldest snapshot a further undo changes nothing.
    diagram->Undo();
    EXPECT_EQ(static_cast<TDiagramBlock*>(diagram->DControls(0))->Left(), 3);
}

// Two settings change before the second push, so a single undo must take both back and a single
// redo must set both again.
TEST_F(Undo, DiagramSettingsComeBackToo)
{
    diagram->SetActiveLayers(5);
    diagram->PushUndoStack("layers");
    diagram->SetActiveLayers(9);
    diagram->SetAutomaticNodes(true);
    diagram->PushUndoStack("layers");
    diagram->Undo();
    EXPECT_EQ(diagram->ActiveLayers(), 5);
    EXPECT_FALSE(diagram->AutomaticNodes());
    diagram->Redo();
    EXPECT_EQ(diagram->ActiveLayers(), 9);
    EXPECT_TRUE(diagram->AutomaticNodes());
}

TEST_F(Undo, NewThenUndoBringsThePreviousDocumentBack)
{
    AddBlock()->FirstTextCell()->SetText("keep me");
    diagram->PushUndoStack("insert");
    diagram->Clear();
    EXPECT_EQ(diagram->DControlCount(), 0);
    // New does not reset the history: Undo returns to the previous step
    // recorded, and Redo to the last state of the previous document.
    diagram->Undo();
    // The diagram is empty because the baseline snapshot is, not because of Clear(). The history
    // holds just the baseline and "insert", and the undo stepped from the second to the first.
    EXPECT_EQ(diagram->DControlCount(), 0);
    diagram->Redo();
    ASSERT_EQ(diagram->DControlCount(), 1);
    EXPECT_EQ(diagram->DControls(0)->TextCells()->Items(0)->Text(), "keep me");
}

TEST_F(Undo, AttachmentsAreRebuiltFromTheSnapshot)
{
    TDiagramBlock* block = AddBlock();
    block->LinkPoints()->AddLinkPoint(0, 0);
    block->LinkPoints()->AddLinkPoint(1, 1);
    TDiagramLine* line = AddLine();
    line->SourceLinkPoint()->SetAnchor(block);
    line->SourceLinkPoint()->SetAnchorIndex(1);
    diagram->PushUndoStack("insert");
    delete line;
    diagram->PushUndoStack("delete");
    diagram->Undo();
    auto* restored = dynamic_cast<TDiagramLine*>(diagram->DControls(1));
    ASSERT_TRUE(restored);
    // The anchor has to be the block of the rebuilt document, hence the comparison with
    // DControls(0) and not with the pointer from before the undo.
    EXPECT_EQ(restored->SourceLinkPoint()->Anchor(), diagram->DControls(0));
    EXPECT_EQ(restored->SourceLinkPoint()->AnchorIndex(), 1);
}

// Ten snapshots of 300 blocks would need about ten times the memory of one if each held its own
// copies. The limit is 1.1 times, which can hold only if snapshots share the blocks that did not
// change between them.
TEST_F(Undo, UnchangedObjectsShareTheirStoredForm)
{
    for (int i = 0; i < 300; ++i)
        AddBlock(i, i)->FirstTextCell()->SetText(QString("block %1").arg(i));
    diagram->ClearUndoStack();
    const std::size_t one = diagram->UndoStack()->MemoryUsed();
    for (int step = 0; step < 9; ++step) {
        // A different block moves in each step, at positions 0, 30 and so on up to 240, so each
        // snapshot has one new stored form to add.
        static_cast<TDiagramBlock*>(diagram->DControls(step * 30))->SetLeft(1000 + step);
        diagram->PushUndoStack("move");
    }
    // A deleted object shifts the z-order of every later one; they are still shared.
    delete diagram->DControls(0);
    // This would be the eleventh snapshot, baseline included, so the oldest one is dropped and the
    // count stays at ten.
    diagram->PushUndoStack("delete");
    EXPECT_EQ(diagram->UndoStack()->Count(), 10);
    EXPECT_LT(diagram->UndoStack()->MemoryUsed(), one + one / 10);
}

// The zoom belongs to the snapshot: 100 in the baseline, 50 in the recorded step.
TEST_F(Undo, AfterZoomingRestoresThePreviousZoom)
{
    ASSERT_EQ(diagram->Zoom(), 100);
    diagram->SetZoom(50);
    diagram->PushUndoStack("zoom");
    diagram->Undo();
    EXPECT_EQ(diagram->Zoom(), 100);
    diagram->Redo();
    EXPECT_EQ(diagram->Zoom(), 50);
}


} // namespace
