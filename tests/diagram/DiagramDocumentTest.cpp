/*
 * Checks how a diagram keeps its objects: their names, membership, layers, selection, stacking
 * order, pending insertion, change notification and inherited fonts and hints. Most tests build a
 * small document through the fixture, which creates an object, shapes it and only then lets it
 * join the diagram, and afterwards compare the resulting lists, counters or event log with literal
 * values. Expected names such as DiagramBlock2 depend on the order in which a test creates its
 * objects, so adding or moving a creation changes them. Event handlers are installed after the
 * setup they should not see. Nested operations are checked through depth counters that have to
 * return to zero.
 */
#include <gtest/gtest.h>

#include <QStringList>
#include <memory>
#include <stdexcept>

#include "blocks/DiagramBlock.h"
#include "diagram/TextCell.h"
#include "control/Diagram.h"
#include "diagram/Errors.h"
#include "diagram/Graphics.h"
#include "app/Libraries.h"
#include "diagram/Registry.h"
#include "lines/DiagramLine.h"
#include "diagram/StretchHandle.h"
#include "support/TestSupport.h"

namespace {

// Adds object builders and an event log to the shared diagram fixture. The builders return plain
// pointers for the test to work with. An object that has joined the diagram is destroyed along
// with it, so a test deletes one only to try out deletion or after taking it out.
class DiagramDocument : public testsupport::DiagramTest {
protected:
    // The empty identifier leaves the block with its class name as DControlID. SetDiagram comes
    // last, so the block already has its bounds when the insert events are raised.
    TDiagramBlock* AddBlock(int left = 0, int top = 0, int width = 50, int height = 50)
    {
        auto* b = static_cast<TDiagramBlock*>(diagram->CreateDControl(TDiagramBlock::StaticClassInfo(), {}));
        b->SetBounds(left, top, width, height);
        b->SetDiagram(diagram);
        return b;
    }

    TDiagramLine* AddLine(TPoint from, TPoint to)
    {
        auto* l = static_cast<TDiagramLine*>(diagram->CreateDControl(TDiagramLine::StaticClassInfo(), {}));
        // A new line comes with its default ends; replace them.
        l->Handles()->Clear();
        // The order matters: the first handle is the start of the line and the second its end.
        l->Handles()->AddHandle(from.X, from.Y);
        l->Handles()->AddHandle(to.X, to.Y);
        l->SetDiagram(diagram);
        return l;
    }

    // Lists the objects from back to front, the order in which the diagram holds them, so the
    // stacking tests can compare it directly.
    QStringList Names() const
    {
        QStringList names;
        for (int i = 0; i < diagram->DControlCount(); ++i)
            names << diagram->DControls(i)->Name();
        return names;
    }

    // Records the selection events in the order they arrive.
    void RecordSelectionEvents()
    {
        // All four handlers append to the same list, which shows how the bracket events and the
        // events of single objects interleave. Call this after the setup, or the setup's own
        // selections are recorded too.
        diagram->OnSelectionChanging = [this](TObject*) { events << "changing"; };
        diagram->OnSelectionChanged = [this](TObject*) { events << "changed"; };
        diagram->OnSelectDControl = [this](TObject*, TDiagramControl* c) { events << "select " + c->Name(); };
        diagram->OnUnselectDControl = [this](TObject*, TDiagramControl* c) { events << "unselect " + c->Name(); };
    }

    QStringList events;
};

// ---- naming

TEST_F(DiagramDocument, NamesCountUpAndReuseFreedNames)
{
    TDiagramBlock* first = AddBlock();
    AddBlock();
    EXPECT_EQ(Names(), QStringList({"DiagramBlock1", "DiagramBlock2"}));
    delete first;
    // Number 1 is free again while 2 is still taken, so the search starts from the lowest number
    // and does not continue after the highest.
    TDiagramBlock* third = AddBlock();
    EXPECT_EQ(third->Name(), "DiagramBlock1");
}

TEST_F(DiagramDocument, NamesAreUniqueIgnoringCase)
{
    TDiagramBlock* b = AddBlock();
    // This frees DiagramBlock1 and takes DiagramBlock2 in another case. The next block therefore
    // gets 1, and the one after it has to skip 2 and gets 3.
    b->SetName("diagramblock2");
    EXPECT_EQ(AddBlock()->Name(), "DiagramBlock1");
    EXPECT_EQ(AddBlock()->Name(), "DiagramBlock3");
    EXPECT_EQ(form->FindComponent("DIAGRAMBLOCK2"), b);
    EXPECT_THROW(AddBlock()->SetName("DIAGRAMBLOCK1"), EComponentError);
}

TEST_F(DiagramDocument, NamesAreFoundIgnoringCaseAfterRenames)
{
    // Plain and accented names, looked up in another case, then renamed away.
    struct Case { const char16_t* name; const char16_t* lookup; };
    // Each lookup swaps the case of every letter in its name. The second and third cases begin
    // with an accented Latin and a Greek letter, so folding only the letters A to Z would not find
    // them.
    const Case cases[] = {
        {u"Start_1", u"sTART_1"},
        {u"\u00DCbergang", u"\u00FCBERGANG"},
        {u"\u0394elta2", u"\u03B4ELTA2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.name).toStdString());
        TDiagramBlock* b = AddBlock();
        const QString name = QString::fromUtf16(c.name), lookup = QString::fromUtf16(c.lookup);
        b->SetName(name);
        EXPECT_EQ(form->FindComponent(lookup), b);
        EXPECT_THROW(AddBlock()->SetName(lookup), EComponentError);
        b->SetName(name + "x");
        // The old name has to be gone after the rename. This also shows that the refused SetName
        // above did not leave the name on the other block.
        EXPECT_EQ(form->FindComponent(lookup), nullptr);
        EXPECT_EQ(form->FindComponent(lookup + "X"), b);
        delete b;
        // Destroying the block has to take its name out of the lookup as well, or the form would
        // hand out a pointer to a freed object.
        EXPECT_EQ(form->FindComponent(lookup + "X"), nullptr);
    }
}

TEST_F(DiagramDocument, ObjectsWithoutOwnerGetNoName)
{
    // This diagram is created without an owner, so there is no form in which a name would have to
    // be unique. The object's name stays empty while the identifier passed in is kept.
    TatDiagram lone;
    TDiagramControl* c = lone.CreateDControl(TDiagramBlock::StaticClassInfo(), "X");
    EXPECT_EQ(c->Name(), "");
    EXPECT_EQ(c->DControlID(), "X");
    // The object never joined the diagram, so the test destroys it itself.
    delete c;
}

TEST_F(DiagramDocument, DControlIDFallsBackToTheClassName)
{
    TDiagramControl* c = diagram->CreateDControl(TDiagramBlock::StaticClassInfo(), {});
    EXPECT_EQ(c->DControlID(), "TDiagramBlock");
    // The class name is only what an empty identifier reads as. It is not stored, whereas one set
    // explicitly is.
    EXPECT_FALSE(c->IsDControlIDStored());
    c->SetDControlID("Custom");
    EXPECT_TRUE(c->IsDControlIDStored());
    delete c;
}

// ---- joining, leaving and destruction

TEST_F(DiagramDocument, JoiningAndLeavingKeepTheFamilyListsAndRaiseEvents)
{
    QStringList seen;
    diagram->OnInsertDControl = [&](TObject* sender, TDiagramControl* c) {
        EXPECT_EQ(sender, diagram);
        seen << "insert " + c->Name();
    };
    diagram->OnInsertBlock = [&](TObject*, TCustomDiagramBlock* b) { seen << "block " + b->Name(); };
    diagram->OnInsertLink = [&](TObject*, TCustomDiagramLine* l) { seen << "link " + l->Name(); };
    diagram->OnRemoveDControl = [&](TObject*, TDiagramControl* c) { seen << "remove " + c->Name(); };
    int modified = 0;
    diagram->OnModified = [&](TObject*) { ++modified; };

    TDiagramBlock* b = AddBlock();
    TDiagramLine* l = AddLine({0, 0}, {10, 10});
    EXPECT_EQ(diagram->BlockCount(), 1);
    EXPECT_EQ(diagram->LineCount(), 1);
    // Only the fact of a notification is checked, since one insertion may raise several.
    EXPECT_GT(modified, 0);

    // Leaving the diagram does not destroy the block. It raises the remove event now, and the test
    // has to delete the block at the end.
    b->SetDiagram(nullptr);
    EXPECT_EQ(diagram->BlockCount(), 0);
    EXPECT_EQ(diagram->DControlCount(), 1);
    // Deleting a member makes it leave by itself. Its name has to last until the remove event,
    // because the handler reads it.
    delete l;
    EXPECT_EQ(diagram->LineCount(), 0);
    // For each object the event of its family comes before the general insert event.
    EXPECT_EQ(seen, QStringList({"block DiagramBlock1", "insert DiagramBlock1", "link DiagramLine1",
                                 "insert DiagramLine1", "remove DiagramBlock1", "remove DiagramLine1"}));
    delete b;
}

TEST_F(DiagramDocument, DestroyingTheDiagramDestroysItsObjectsWithoutRemoveEvents)
{
    AddBlock();
    AddLine({0, 0}, {5, 5});
    int removed = 0;
    diagram->OnRemoveDControl = [&](TObject*, TDiagramControl*) { ++removed; };
    delete diagram;
    // The fixture's pointer would otherwise still refer to the destroyed diagram.
    diagram = nullptr;
    EXPECT_EQ(removed, 0);
    // The objects are components of the form too, so a count of zero shows that they went with the
    // diagram and were not left behind on the form.
    EXPECT_EQ(form->ComponentCount(), 0);
}

TEST_F(DiagramDocument, ClearDestroysEveryObjectAndCancelsInsertion)
{
    AddBlock();
    AddBlock();
    diagram->StartInsert("TDiagramBlock", false);
    diagram->SetShowLinkPoints(false);
    diagram->Clear();
    EXPECT_EQ(diagram->DControlCount(), 0);
    EXPECT_EQ(diagram->InsertingControl(), nullptr);
    EXPECT_EQ(diagram->MouseState(), msIdle);
    EXPECT_TRUE(diagram->ShowLinkPoints());
    EXPECT_EQ(form->ComponentCount(), 1);  // only the diagram is left
}

TEST_F(DiagramDocument, AutomaticNodesComeFromWhatIsReadNotFromWhatWasThere)
{
    AddBlock();
    diagram->PushUndoStack("insert");
    // This text is taken while the setting is still off. Loading it later has to switch the
    // setting off again, not keep the value the diagram has at that moment.
    const QByteArray withoutNodes = diagram->SaveToText();
    diagram->SetAutomaticNodes(true);
    diagram->PushUndoStack("automatic nodes");

    diagram->Undo();
    EXPECT_FALSE(diagram->AutomaticNodes()) << "undo";
    diagram->Redo();
    EXPECT_TRUE(diagram->AutomaticNodes()) << "redo";
    diagram->LoadFromText(withoutNodes);
    EXPECT_FALSE(diagram->AutomaticNodes()) << "load";
    // Loading has just switched the setting off, so it is turned on again to give Clear something
    // to reset.
    diagram->SetAutomaticNodes(true);
    diagram->Clear();
    EXPECT_FALSE(diagram->AutomaticNodes()) << "clear";
}

// ---- layers

TEST_F(DiagramDocument, LayersUseTheLowFiveBitsOfTheLayerNumber)
{
    TDiagramBlock* base = AddBlock();
    TDiagramBlock* upper = AddBlock();
    // 33 is 32 + 1, and its low five bits give 1, so the block answers to bit 1 of the active
    // layers.
    upper->SetLayer(33);
    diagram->SetActiveLayers(0);
    // Layer 0 is shown even when no bit is set, and the last check finds it active while only bit
    // 2 is set.
    EXPECT_TRUE(base->IsShown());
    EXPECT_FALSE(upper->IsShown());
    diagram->SetActiveLayers(1 << 1);
    EXPECT_TRUE(upper->IsShown());
    diagram->SetActiveLayers(1 << 2);
    EXPECT_FALSE(upper->IsShown());
    EXPECT_TRUE(diagram->IsLayerActive(0));
}

TEST_F(DiagramDocument, OnlyShownObjectsCanBeSelected)
{
    TDiagramBlock* base = AddBlock();
    TDiagramBlock* upper = AddBlock();
    upper->SetLayer(3);
    diagram->SelectAll();
    EXPECT_TRUE(base->Selected());
    EXPECT_FALSE(upper->Selected());
    EXPECT_EQ(diagram->SelectedCount(), 1);
    // Selecting an object that is not shown is ignored without an error, the same outcome as being
    // passed over by SelectAll.
    upper->SetSelected(true);
    EXPECT_FALSE(upper->Selected());
}

TEST_F(DiagramDocument, HidingASelectedObjectUnselectsIt)
{
    TDiagramBlock* b = AddBlock();
    b->SetSelected(true);
    // Recording starts after the block is selected, so the list holds only what hiding causes: a
    // complete bracket around one unselect event.
    RecordSelectionEvents();
    b->SetVisible(false);
    EXPECT_FALSE(b->Selected());
    EXPECT_EQ(diagram->SelectedCount(), 0);
    EXPECT_EQ(events, QStringList({"changing", "unselect DiagramBlock1", "changed"}));
}

// ---- selection

TEST_F(DiagramDocument, SelectAllRaisesOneBracketAroundTheSelections)
{
    AddBlock();
    AddBlock();
    AddBlock();
    RecordSelectionEvents();
    diagram->SelectAll();
    EXPECT_EQ(events, QStringList({"changing", "select DiagramBlock1", "select DiagramBlock2",
                                   "select DiagramBlock3", "changed"}));
    EXPECT_EQ(diagram->SelectedCount(), 3);
}

TEST_F(DiagramDocument, SelectedListKeepsSelectionOrder)
{
    TDiagramBlock* a = AddBlock();
    TDiagramBlock* b = AddBlock();
    // The blocks are selected in the reverse of their creation order, so that selection order can
    // be told from stacking order.
    b->SetSelected(true);
    a->SetSelected(true);
    EXPECT_EQ(diagram->Selecteds(0), b);
    EXPECT_EQ(diagram->Selecteds(1), a);
    diagram->UnselectAll();
    EXPECT_EQ(diagram->SelectedCount(), 0);
}

TEST_F(DiagramDocument, NoSelectRestrictionReadsAndStaysUnselected)
{
    TDiagramBlock* b = AddBlock();
    b->SetSelected(true);
    // The restriction takes effect on a block that is already selected, not only on later attempts
    // to select it.
    b->SetRestrictions({crNoSelect});
    EXPECT_FALSE(b->Selected());
    b->SetRestrictions({});
    b->SetRestrictions({crNoSelect});
    b->SetSelected(true);
    EXPECT_FALSE(b->Selected());
}

TEST_F(DiagramDocument, BracketsCloseWhenAHandlerFails)
{
    AddBlock();
    AddBlock();
    // Failing on the second block means that the bracket is open and one selection has already
    // gone through when the exception leaves SelectAll.
    diagram->OnSelectDControl = [](TObject*, TDiagramControl* c) {
        if (c->Name() == "DiagramBlock2")
            throw std::runtime_error("handler failed");
    };
    EXPECT_THROW(diagram->SelectAll(), std::runtime_error);
    // A depth left above zero would keep the diagram inside a change or an update for good, and
    // later repaints would stay held back.
    EXPECT_EQ(diagram->SelectionChangeDepth(), 0);
    EXPECT_EQ(diagram->UpdateDepth(), 0);

    diagram->OnSelectDControl = nullptr;
    diagram->OnUnselectDControl = [](TObject*, TDiagramControl*) { throw std::runtime_error("handler failed"); };
    EXPECT_THROW(diagram->UnselectAll(), std::runtime_error);
    EXPECT_EQ(diagram->SelectionChangeDepth(), 0);
    EXPECT_EQ(diagram->UpdateDepth(), 0);
}

TEST_F(DiagramDocument, SelectInRectSetsBlocksByOutlineAndOnlyAddsLines)
{
    TDiagramBlock* inside = AddBlock(10, 10, 50, 50);
    TDiagramBlock* outside = AddBlock(200, 200, 50, 50);
    TDiagramLine* crossing = AddLine({40, 40}, {300, 40});
    TDiagramLine* away = AddLine({500, 500}, {600, 600});
    outside->SetSelected(true);
    away->SetSelected(true);

    // The first block runs from 10 to 60 and is only partly covered, so overlapping is enough. The
    // second block loses the selection it had, while the crossing line is added because its end at
    // 40,40 lies within 45.
    diagram->SelectInRect(Rect(0, 0, 45, 45));
    EXPECT_TRUE(inside->Selected());
    EXPECT_FALSE(outside->Selected());
    EXPECT_TRUE(crossing->Selected());
    EXPECT_TRUE(away->Selected());  // lines with no point inside keep their selection

    // Right and bottom edges lie outside the rectangle.
    crossing->SetSelected(false);
    // With the edge at 40, the line's end at 40,40 lies just outside, and the rest of the line
    // runs further to the right.
    diagram->SelectInRect(Rect(0, 0, 40, 40));
    EXPECT_FALSE(crossing->Selected());
}

TEST_F(DiagramDocument, SelectInRectTouchingNothingUnselectsBlocksOnly)
{
    TDiagramBlock* b = AddBlock(10, 10, 20, 20);
    TDiagramLine* l = AddLine({0, 0}, {5, 5});
    b->SetSelected(true);
    l->SetSelected(true);
    diagram->SelectInRect(Rect(1000, 1000, 1010, 1010));
    EXPECT_FALSE(b->Selected());
    EXPECT_TRUE(l->Selected());
}

// ---- deleting, moving, z-order

TEST_F(DiagramDocument, DeleteSelectionSparesMaskedRestrictions)
{
    TDiagramBlock* keep = AddBlock();
    keep->SetRestrictions({crNoDelete});
    TDiagramBlock* clip = AddBlock();
    clip->SetRestrictions({crNoClipboard});
    AddBlock();
    diagram->SelectAll();

    // The argument names the restrictions to respect: a selected object that has one of them is
    // spared. Here the first two blocks stay and the third goes. The second call leaves out
    // crNoClipboard, so the second block goes as well.
    diagram->DeleteSelection({crNoDelete, crNoClipboard});
    EXPECT_EQ(Names(), QStringList({"DiagramBlock1", "DiagramBlock2"}));
    diagram->DeleteSelection({crNoDelete});
    EXPECT_EQ(Names(), QStringList({"DiagramBlock1"}));
    // An object that is spared also stays selected.
    EXPECT_TRUE(keep->Selected());
}

TEST_F(DiagramDocument, MoveSelectionSkipsNoMoveAndNothingForZero)
{
    TDiagramBlock* a = AddBlock(10, 10);
    TDiagramBlock* fixed = AddBlock(100, 100);
    fixed->SetRestrictions({crNoMove});
    // The fixed block is selected too, so its unchanged position comes from the restriction and
    // not from being left out.
    diagram->SelectAll();
    diagram->MoveSelection(5, -3);
    EXPECT_EQ(a->Left(), 15);
    EXPECT_EQ(a->Top(), 7);
    EXPECT_EQ(fixed->Left(), 100);
    EXPECT_EQ(diagram->MoveDepth(), 0);
}

TEST_F(DiagramDocument, ZOrderOperations)
{
    TDiagramBlock* a = AddBlock();
    TDiagramBlock* b = AddBlock();
    TDiagramBlock* c = AddBlock();
    diagram->BringToFront(a);
    EXPECT_EQ(Names(), QStringList({"DiagramBlock2", "DiagramBlock3", "DiagramBlock1"}));
    diagram->SendToBack(a);
    EXPECT_EQ(Names(), QStringList({"DiagramBlock1", "DiagramBlock2", "DiagramBlock3"}));

    // Sending several to the back one after another leaves the last selected at the bottom.
    c->SetSelected(true);
    b->SetSelected(true);
    // Starting from 1, 2, 3 with block 3 selected before block 2, sending 3 to the back gives 3,
    // 1, 2, and then sending 2 gives 2, 3, 1.
    diagram->SendSelectedToBack();
    EXPECT_EQ(Names(), QStringList({"DiagramBlock2", "DiagramBlock3", "DiagramBlock1"}));
    // The same selection order applies here: from 2, 3, 1, bringing 3 to the front gives 2, 1, 3,
    // and then bringing 2 gives 1, 3, 2.
    diagram->BringSelectedToFront();
    EXPECT_EQ(Names(), QStringList({"DiagramBlock1", "DiagramBlock3", "DiagramBlock2"}));
}

TEST_F(DiagramDocument, BringToFrontOfAStrangerChangesNothingButRepaints)
{
    AddBlock();
    TatDiagram other(form.get());
    TDiagramBlock* stranger = static_cast<TDiagramBlock*>(other.CreateDControl(TDiagramBlock::StaticClassInfo(), {}));
    stranger->SetDiagram(&other);
    int before = diagram->RedrawRequests();
    diagram->BringToFront(stranger);
    // The repaint is requested once even though the block belongs to another diagram and no list
    // changes.
    EXPECT_EQ(diagram->RedrawRequests(), before + 1);
    EXPECT_EQ(diagram->DControlCount(), 1);
}

TEST_F(DiagramDocument, UpdateBracketSuppressesRepaints)
{
    TDiagramBlock* b = AddBlock();
    int before = diagram->RedrawRequests();
    {
        // Both moves fall inside the bracket, which closes at the end of this scope. What they
        // asked for is then made up by a single repaint request.
        UpdateGuard update(*diagram);
        b->SetLeft(30);
        b->SetTop(30);
        EXPECT_EQ(diagram->RedrawRequests(), before);
    }
    EXPECT_EQ(diagram->RedrawRequests(), before + 1);
}

// ---- insertion

TEST_F(DiagramDocument, StartInsertCreatesThePendingObjectOutsideTheDiagram)
{
    TDiagramBlock* b = AddBlock();
    b->SetSelected(true);
    // The class is found in spite of the lower-case spelling. Starting an insertion also drops the
    // current selection, and the new object belongs to no diagram while it is pending.
    EXPECT_EQ(diagram->StartInsert("tdiagramline", true), msInsertWait);
    ASSERT_NE(diagram->InsertingControl(), nullptr);
    EXPECT_EQ(diagram->InsertingControl()->ClassName(), "TDiagramLine");
    EXPECT_EQ(diagram->InsertingControl()->Diagram(), nullptr);
    EXPECT_TRUE(diagram->KeepInserting());
    EXPECT_EQ(diagram->SelectedCount(), 0);

    // An unknown identifier inserts a plain block.
    diagram->StartInsert("TNoSuchShape", false);
    EXPECT_EQ(diagram->InsertingControl()->ClassName(), "TDiagramBlock");
    // The plain block keeps the identifier that was asked for, so the unknown name is not lost.
    EXPECT_EQ(diagram->InsertingControl()->DControlID(), "TNoSuchShape");
    diagram->CancelInsert();
    EXPECT_EQ(diagram->InsertingControl(), nullptr);
    EXPECT_EQ(diagram->MouseState(), msIdle);
}

// ---- modified notification and fonts

TEST_F(DiagramDocument, NoModifiedNotificationWhileLoading)
{
    int modified = 0;
    diagram->OnModified = [&](TObject*) { ++modified; };
    {
        LoadingGuard loading(*diagram);
        AddBlock();
    }
    // Checked after the guard has closed, so the notification is dropped and not merely postponed
    // until loading ends.
    EXPECT_EQ(modified, 0);
    AddBlock();
    EXPECT_GT(modified, 0);
}

TEST_F(DiagramDocument, ObjectsFollowTheDiagramFontUntilTheirOwnChanges)
{
    TDiagramBlock* b = AddBlock();
    diagram->Font()->SetName("DejaVu Sans");
    EXPECT_EQ(b->Font()->Name(), "DejaVu Sans");
    EXPECT_TRUE(b->DiagramFont());
    EXPECT_FALSE(b->IsFontStored());

    // Changing one attribute detaches the whole font: the block keeps the name it had then, and
    // the diagram's next font name no longer reaches it.
    b->Font()->SetHeight(-20);
    EXPECT_FALSE(b->DiagramFont());
    diagram->Font()->SetName("Liberation Sans");
    EXPECT_EQ(b->Font()->Name(), "DejaVu Sans");

    // Following the diagram again takes over its whole font, so the block's own height of -20 is
    // given up along with the name.
    b->SetDiagramFont(true);
    EXPECT_EQ(b->Font()->Name(), "Liberation Sans");
    EXPECT_EQ(b->Font()->Height(), diagram->Font()->Height());
}

TEST_F(DiagramDocument, ParentShowHintFollowsTheDiagram)
{
    TDiagramBlock* b = AddBlock();
    TDiagramBlock* own = AddBlock();
    // With ParentShowHint off, this block keeps its own setting when the diagram's changes, while
    // the other one takes over the new value.
    own->SetParentShowHint(false);
    diagram->SetShowHint(true);
    EXPECT_TRUE(b->ShowHint());
    EXPECT_TRUE(b->ParentShowHint());
    EXPECT_FALSE(own->ShowHint());
}

TEST_F(DiagramDocument, TextCellsCycleBothWays)
{
    TDiagramBlock* b = AddBlock();
    // Blocks start with one cell over their whole rectangle.
    ASSERT_EQ(b->TextCells()->Count(), 1);
    b->TextCells()->Clear();
    EXPECT_EQ(b->NextTextCell(nullptr, true), nullptr);
    // The list is empty at this point, so FirstTextCell has to create the cell it returns.
    TTextCell* first = b->FirstTextCell();
    TTextCell* second = b->TextCells()->AddItem();
    // Without a current cell, going forward starts at the first one. With two cells, going forward
    // from the second and back from the first both wrap around to the other end.
    EXPECT_EQ(b->NextTextCell(nullptr, true), first);
    EXPECT_EQ(b->NextTextCell(first, true), second);
    EXPECT_EQ(b->NextTextCell(second, true), first);
    EXPECT_EQ(b->NextTextCell(first, false), second);
}

} // namespace
