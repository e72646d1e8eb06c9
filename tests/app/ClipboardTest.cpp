// Cut, copy and paste: within one program through Qt's clipboard, and between
// two programs on a real X server.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <memory>

#include "blocks/Arrows.h"
#include "blocks/DiagramBlock.h"
#include "blocks/Electric.h"
#include "blocks/PolygonBlock.h"
#include "blocks/WinControlBlock.h"
#include "diagram/Collection.h"
#include "diagram/DragInfo.h"
#include "diagram/Graphics.h"
#include "diagram/StretchHandle.h"
#include "lines/DiagramArc.h"
#include "lines/DiagramBezier.h"
#include "lines/DiagramPolyLine.h"
#include "control/Diagram.h"
#include "diagram/Errors.h"
#include "app/Libraries.h"
#include "diagram/Registry.h"
#include "diagram/UndoStack.h"
#include "lines/DiagramSideLine.h"
#include "control/view/DiagramScrollBar.h"
#include "diagram/LinkPoint.h"
#include "support/TestSupport.h"

namespace {

// Adds building helpers and two event counters to the shared diagram fixture. Building a scene
// raises the same events as a paste, so a test sets the counters to 0 just before the step it
// measures.
class Clipboard : public testsupport::DiagramTest {
protected:
    Clipboard()
    {
        diagram->SetName("atDiagram1");
        diagram->OnModified = [this](TObject*) { ++modified; };
        diagram->OnInsertDControl = [this](TObject*, TDiagramControl*) { ++inserted; };
    }

    // Creates a block of 100 by 50. Its link points have a fixed order that Connect relies on:
    // index 0 faces right, index 1 faces left.
    TDiagramBlock* AddBlock(int left, int top)
    {
        auto* b = static_cast<TDiagramBlock*>(diagram->CreateDControl(TDiagramBlock::StaticClassInfo(), {}));
        b->SetBounds(left, top, 100, 50);
        b->LinkPoints()->AddLinkPoint(100, 50, aoRight);
        b->LinkPoints()->AddLinkPoint(0, 50, aoLeft);
        b->SetDiagram(diagram);
        return b;
    }
    // Runs a line from the right side of one block (item 0) to the left side of the other (item
    // 1). Both blocks need the link points that AddBlock gives them.
    TDiagramSideLine* Connect(TDiagramBlock* from, TDiagramBlock* to)
    {
        auto* l = static_cast<TDiagramSideLine*>(diagram->CreateDControl(TDiagramSideLine::StaticClassInfo(), {}));
        l->SetDiagram(diagram);
        l->SourceLinkPoint()->AttachTo(from->LinkPoints()->Items(0));
        l->TargetLinkPoint()->AttachTo(to->LinkPoints()->Items(1));
        return l;
    }
    // Replaces the selection rather than adding to it, so a test copies exactly the controls it
    // lists.
    void Select(std::initializer_list<TDiagramControl*> controls)
    {
        diagram->UnselectAll();
        for (TDiagramControl* c : controls)
            c->SetSelected(true);
    }
    // Looks a component up by name in the form. The result is null both when the name is missing
    // and when it belongs to another class, so a null check can prove that a copy is gone.
    template <class T>
    T* Named(const char* name) const { return dynamic_cast<T*>(form->FindComponent(name)); }
    // Gives the control a line end is attached to, or null for a loose end, so a lost link shows
    // up as a failed comparison and not as a crash.
    static TDiagramControl* AnchorOf(TLinkPoint* p) { return p->AnchorLink() ? p->AnchorLink()->Owner() : nullptr; }

    int modified = 0;
    int inserted = 0;
};

// Copying must only read the diagram: the block keeps its name, no change is reported and the undo
// stack keeps its top step.
TEST_F(Clipboard, CopyPutsTheMarkerEntryAndTheTextAndChangesNothing)
{
    TDiagramBlock* b = AddBlock(10, 10);
    Select({b});
    diagram->PushUndoStack("start");
    modified = 0;
    diagram->CopyToClipboard();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    // This format entry is what tells a diagram copy apart from ordinary text;
    // TextFromOtherProgramsIsNotPasted covers text that lacks it.
    EXPECT_TRUE(data->hasFormat("Quillmap Diagram"));
    EXPECT_TRUE(data->text().startsWith("object ")) << data->text().toStdString();
    // Names in the copied text carry a ___ prefix, while the block in the diagram stays
    // DiagramBlock1, as checked below.
    EXPECT_TRUE(data->text().contains("object ___DiagramBlock1: TDiagramBlock"));
    EXPECT_TRUE(TatDiagram::CanPaste());
    EXPECT_EQ(b->Name(), "DiagramBlock1");
    EXPECT_EQ(modified, 0);
    EXPECT_EQ(diagram->NextUndoAction(), "start");
}

// The clipboard holds the place (10, 10) throughout. A copy moves 20 right and 20 down for each
// place already taken, so the three pastes land at 30, 50 and 70.
TEST_F(Clipboard, PastedBlocksStepAsideUntilTheirPlaceIsFree)
{
    TDiagramBlock* b = AddBlock(10, 10);
    Select({b});
    diagram->CopyToClipboard();
    for (int n = 1; n <= 3; ++n) {
        modified = 0;
        inserted = 0;
        diagram->PasteFromClipboard();
        // The original holds number 1, so the copy from round n is numbered n + 1.
        auto* copy = Named<TDiagramBlock>(qPrintable(QString("DiagramBlock%1").arg(n + 1)));
        ASSERT_NE(copy, nullptr) << n;
        EXPECT_EQ(copy->Left(), 10 + 20 * n);
        EXPECT_EQ(copy->Top(), 10 + 20 * n);
        // After a paste the new copy alone is selected; the original has lost its selection.
        ASSERT_EQ(diagram->SelectedCount(), 1);
        EXPECT_EQ(diagram->Selecteds(0), copy);
        EXPECT_EQ(modified, 1) << n;
        EXPECT_EQ(inserted, 1);
        EXPECT_EQ(diagram->NextUndoAction(), "paste");
    }
    EXPECT_EQ(b->Name(), "DiagramBlock1");
}

// Changes made by a handler while a paste is running must be folded into that paste, both in the
// change count and on the undo stack.
TEST_F(Clipboard, APasteIsOneChangeEvenWhenInsertionHandlersAdjustTheCopies)
{
    // A program that tidies every new block as it arrives: its change
    // belongs to the paste, not to a step of its own.
    TDiagramBlock* b = AddBlock(10, 10);
    // Moves the arriving block one unit right. Such a SetBounds would otherwise count as a change
    // of its own.
    diagram->OnInsertBlock = [](TObject*, TCustomDiagramBlock* block) {
        block->SetBounds(block->Left() + 1, block->Top(), block->Width(), block->Height());
    };
    Select({b});
    diagram->CopyToClipboard();
    diagram->PushUndoStack("start");
    modified = 0;
    diagram->PasteFromClipboard();
    auto* copy = Named<TDiagramBlock>("DiagramBlock2");
    ASSERT_NE(copy, nullptr);
    // 10 from the original, 20 for stepping aside and 1 from the handler give 31.
    EXPECT_EQ(copy->Left(), 31);
    EXPECT_EQ(modified, 1);
    EXPECT_EQ(diagram->NextUndoAction(), "paste");
    // A single undo has to take away the copy together with the handler's adjustment, which brings
    // "start" back to the top.
    diagram->Undo();
    EXPECT_EQ(Named<TDiagramBlock>("DiagramBlock2"), nullptr);
    EXPECT_EQ(diagram->NextUndoAction(), "start");
}

// After the cut both the place and the name are free, so the block returns at (30, 40) as
// DiagramBlock1, with no step aside and no new number.
TEST_F(Clipboard, CutThenPasteBringsTheBlockBack)
{
    TDiagramBlock* b = AddBlock(30, 40);
    Select({b});
    diagram->CutToClipboard();
    EXPECT_EQ(diagram->DControlCount(), 0);
    // A cut is recorded under the same undo name as a deletion.
    EXPECT_EQ(diagram->NextUndoAction(), "delete");
    diagram->PasteFromClipboard();
    auto* back = Named<TDiagramBlock>("DiagramBlock1");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Left(), 30);
    EXPECT_EQ(back->Top(), 40);
}

// A pasted line end prefers the copy of its block when that was pasted along with it, and
// otherwise attaches to the block already in the diagram.
TEST_F(Clipboard, PastedLinesAttachToCopiesOrToTheOriginals)
{
    TDiagramBlock* a = AddBlock(0, 0);
    TDiagramBlock* b = AddBlock(300, 100);
    TDiagramSideLine* l = Connect(a, b);

    // With its blocks: the new line joins the new blocks.
    Select({a, l, b});
    diagram->CopyToClipboard();
    diagram->PushUndoStack("start");
    modified = 0;
    inserted = 0;
    diagram->PasteFromClipboard();
    // Settling the copies in re-routes the new line; it is still one change.
    EXPECT_EQ(modified, 1);
    // Two blocks and one line arrive, so the insertion event fires three times although the paste
    // counts as one change.
    EXPECT_EQ(inserted, 3);
    EXPECT_EQ(diagram->NextUndoAction(), "paste");
    auto* line2 = Named<TDiagramSideLine>("DiagramSideLine2");
    ASSERT_NE(line2, nullptr);
    // The originals hold block numbers 1 and 2, so the copies are 3 and 4. The source end must sit
    // on the copy of a, not on a itself.
    EXPECT_EQ(AnchorOf(line2->SourceLinkPoint()), Named<TDiagramControl>("DiagramBlock3"));
    EXPECT_EQ(AnchorOf(line2->TargetLinkPoint()), Named<TDiagramControl>("DiagramBlock4"));
    EXPECT_EQ(diagram->SelectedCount(), 3);

    // Alone: the new line joins the same two blocks.
    Select({l});
    diagram->CopyToClipboard();
    modified = 0;
    inserted = 0;
    diagram->PasteFromClipboard();
    EXPECT_EQ(modified, 1);
    // Only the line was copied this time, so no further blocks may appear.
    EXPECT_EQ(inserted, 1);
    auto* line3 = Named<TDiagramSideLine>("DiagramSideLine3");
    ASSERT_NE(line3, nullptr);
    EXPECT_EQ(AnchorOf(line3->SourceLinkPoint()), a);
    EXPECT_EQ(AnchorOf(line3->TargetLinkPoint()), b);
}

// Covers the two restrictions side by side. A block barred from the clipboard is neither copied
// nor removed, since cutting it would lose it; a block barred from deletion is copied but stays;
// the free block is copied and removed.
TEST_F(Clipboard, RestrictionsDecideWhatIsCopiedAndWhatIsCut)
{
    TDiagramBlock* kept = AddBlock(0, 0);
    kept->SetRestrictions({crNoClipboard});
    TDiagramBlock* stays = AddBlock(200, 0);
    stays->SetRestrictions({crNoDelete});
    TDiagramBlock* goes = AddBlock(400, 0);
    Select({kept, stays, goes});
    diagram->CutToClipboard();
    // Comparing with the pointer shows that the very same block is still there, not a replacement
    // under its name.
    EXPECT_EQ(Named<TDiagramBlock>("DiagramBlock1"), kept);
    EXPECT_EQ(Named<TDiagramBlock>("DiagramBlock2"), stays);
    EXPECT_EQ(Named<TDiagramBlock>("DiagramBlock3"), nullptr);
    const QString text = QGuiApplication::clipboard()->text();
    // The searches leave out the ___ prefix, which works because they look for the name anywhere
    // in the text.
    EXPECT_FALSE(text.contains("DiagramBlock1"));
    EXPECT_TRUE(text.contains("DiagramBlock2"));
    EXPECT_TRUE(text.contains("DiagramBlock3"));
}

// The source is given a zoom of 250 and visible cross indicators, so either value turning up in
// the target would show that settings travelled with the copy.
TEST_F(Clipboard, PastingNeverChangesTheDiagramsSettings)
{
    TDiagramBlock* b = AddBlock(0, 0);
    diagram->SetZoom(250);
    diagram->SetShowCrossIndicators(true);
    Select({b});
    diagram->CopyToClipboard();

    TComponent other;
    other.SetName("Form2");
    auto* target = new TatDiagram(&other);
    // A zoom that differs from the source's 250 makes an overwritten setting visible.
    target->SetZoom(50);
    target->PasteFromClipboard();
    EXPECT_EQ(target->DControlCount(), 1);
    EXPECT_EQ(target->Zoom(), 50);
    EXPECT_FALSE(target->ShowCrossIndicators());
}

// A paste is all or nothing. Whatever point the reader has reached when it fails, the objects read
// so far must go again and leave no trace in the text, the form, the counters or the undo stack.
TEST_F(Clipboard, AFailedPasteLeavesTheDiagramAsItWas)
{
    TDiagramBlock* a = AddBlock(0, 0);
    AddBlock(300, 0);
    diagram->PushUndoStack("start");
    Select({a});
    const QByteArray good = diagram->CopyText();
    // Serves as the reference for all cases. They share one diagram, so anything left behind by
    // one case also upsets those after it.
    const QByteArray before = diagram->SaveToText();
    struct Case {
        const char* name;
        QByteArray text;
        const char* message;
    };
    const Case cases[] = {
        {"syntax", "object atDiagram1: TatDiagram\n  object ___X: TDiagramBlock\n    Left = \nend\n", "line"},
        {"unknown class", "object atDiagram1: TatDiagram\n  object ___X: TDiagramBlock\n  end\n  object ___Y: TNoSuchBlock\n  end\nend\n",
         "Class TNoSuchBlock not found on line 4"},
        // The second object fails after the first was read; the message
        // names it as the user knows it, with the line of the bad value.
        {"bad value", "object atDiagram1: TatDiagram\n  object ___A: TDiagramBlock\n  end\n  object ___B: TDiagramBlock\n    Left = 'x'\n  end\nend\n",
         "Error reading B.Left: Invalid property value on line 5"},
        {"broken reference", "object atDiagram1: TatDiagram\n  object ___L: TDiagramSideLine\n    LinkPoints = <\n      item\n        Anchor = 12\n      end>\n  end\nend\n",
         "Error reading L.LinkPoints: Invalid property value on line 5"},
        {"plain name, bad value", "object atDiagram1: TatDiagram\n  object B: TDiagramBlock\n    Top = 1\n    Left = 'x'\n  end\nend\n",
         "Error reading B.Left: Invalid property value on line 4"},
        {"one name twice", "object atDiagram1: TatDiagram\n  object ___A: TDiagramBlock\n  end\n  object A: TDiagramBlock\n  end\nend\n",
         "A component named A already exists on line 4"},
        // Read before the failure, a turned copy reaches above and left of
        // the origin; while the copies go, the drawing must not shift.
        {"turned copy, then a name twice",
         "object atDiagram1: TatDiagram\n  object ___T: TFlowDecisionBlock\n    Angle = 45\n  end\n"
         "  object ___A: TDiagramBlock\n  end\n  object A: TDiagramBlock\n  end\nend\n",
         "A component named A already exists on line 7"},
    };
    for (const Case& c : cases) {
        modified = 0;
        inserted = 0;
        try {
            diagram->PasteText(c.text);
            // Reached only when the paste did not throw, which is a failure for each of these
            // texts.
            ADD_FAILURE() << c.name << ": pasted";
        } catch (const EDiagramError& e) {
            EXPECT_TRUE(e.Message().contains(c.message)) << c.name << ": " << e.Message().toStdString();
        }
        EXPECT_EQ(diagram->SaveToText(), before) << c.name;
        EXPECT_EQ(diagram->DControlCount(), 2) << c.name;
        // The diagram and its two blocks make three. A half-read copy could have left the diagram
        // and still belong to the form, where it would keep its name taken.
        EXPECT_EQ(form->ComponentCount(), 3) << c.name;
        EXPECT_EQ(modified, 0) << c.name;
        EXPECT_EQ(inserted, 0) << c.name;
        EXPECT_EQ(diagram->NextUndoAction(), "start") << c.name;
        // The depth must be back at 0 after the exception; otherwise the diagram would still count
        // as loading when the next paste starts.
        EXPECT_EQ(diagram->LoadDepth(), 0) << c.name;
    }
    // The good text still pastes afterwards.
    diagram->PasteText(good);
    // Two blocks plus the copy of a. This also shows that the failed attempts left the diagram
    // usable.
    EXPECT_EQ(diagram->DControlCount(), 3);
}

// A diagram file's text, copied from a text editor, has plain names: its
// objects are copies all the same, renamed where the names are taken, and
// its lines join its own blocks.
TEST_F(Clipboard, ATextWithPlainNamesPastesAsACopy)
{
    TDiagramBlock* a = AddBlock(0, 0);
    TDiagramBlock* b = AddBlock(300, 100);
    Connect(a, b);
    // SaveToText writes plain names, where CopyText writes them with the ___ prefix.
    const QByteArray file = diagram->SaveToText();
    diagram->PushUndoStack("start");
    modified = 0;
    inserted = 0;
    diagram->PasteText(file);
    // Two blocks and a line were there, and the same three arrive again.
    ASSERT_EQ(diagram->DControlCount(), 6);
    EXPECT_EQ(modified, 1);
    EXPECT_EQ(inserted, 3);
    EXPECT_EQ(diagram->SelectedCount(), 3);
    auto* line = Named<TDiagramSideLine>("DiagramSideLine2");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(AnchorOf(line->SourceLinkPoint()), Named<TDiagramControl>("DiagramBlock3"));
    EXPECT_EQ(AnchorOf(line->TargetLinkPoint()), Named<TDiagramControl>("DiagramBlock4"));
    // The original stands at 0 and its place is taken, so the copy moves one step of 20.
    EXPECT_EQ(Named<TDiagramBlock>("DiagramBlock3")->Left(), 20);
    // Into an empty diagram the names are free and stay.
    TComponent other;
    other.SetName("Form1");
    auto* target = new TatDiagram(&other);
    target->PasteText(file);
    // Comparing the whole text covers names, positions and links in one go.
    EXPECT_EQ(target->SaveToText(), file);
}

// Without the ___ prefix the name would be 8Block, which starts with a digit and so is no valid
// identifier. The copy gets a generated name instead.
TEST_F(Clipboard, ACopyWhoseNameIsNoIdentifierWithoutTheMarkerGetsANewOne)
{
    diagram->PasteText("object TatDiagram\r\n  object ___8Block: TDiagramBlock\r\n  end\r\nend\r\n");
    ASSERT_EQ(diagram->DControlCount(), 1);
    EXPECT_EQ(diagram->DControls(0)->Name(), "DiagramBlock1");
}

// A copy pasted onto its original steps aside, but never past where a file
// can hold a position: the diagram must still save and read back.
TEST_F(Clipboard, ACopyAtTheEdgeOfTheDrawingStaysWhereAFileCanHoldIt)
{
    const QByteArray copy = "object TatDiagram\r\n  object ___B: TDiagramBlock\r\n    Left = 20\r\n"
                            "    Top = 500000000\r\n    Width = 100\r\n    Height = 50\r\n  end\r\nend\r\n";
    diagram->PasteText(copy);
    // The first copy now occupies the place. A plain step of 20 would ask for a Top of 500000020.
    diagram->PasteText(copy);
    ASSERT_EQ(diagram->DControlCount(), 2);
    const QByteArray saved = diagram->SaveToText();
    TComponent other;
    other.SetName("Form1");
    auto* reread = new TatDiagram(&other);
    // Reading the text back is the real check: a position beyond the limit would be written
    // without complaint and fail only here.
    EXPECT_NO_THROW(reread->LoadFromText(saved));
}

// A copy reaching left of the origin shifts the drawing right and the view
// with it, so nothing moves on screen; undoing the paste takes both back.
TEST_F(Clipboard, UndoingAPasteThatShiftedTheDrawingGivesTheViewBackToo)
{
    diagram->LoadFromText("object TatDiagram\r\n  object B: TDiagramBlock\r\n    Left = 20\r\n    Top = 20\r\n"
                          "    Width = 300\r\n    Height = 50\r\n  end\r\nend\r\n");
    // Drops any history from loading, so the two undos below can only meet the two pastes.
    diagram->ClearUndoStack();
    const QByteArray before = diagram->SaveToText();
    // Turned, its corners reach left of its place at the origin.
    const QByteArray copy = "object TatDiagram\r\n  object ___D: TFlowDecisionBlock\r\n    Angle = 345\r\n"
                            "    Top = 20\r\n  end\r\nend\r\n";
    diagram->PasteText(copy);
    diagram->PasteText(copy);
    // Makes sure the drawing really shifted. Without a shift the final checks would pass without
    // testing anything.
    ASSERT_GT(diagram->HorzScrollBar()->Position(), 0);
    // One undo for each of the two pastes.
    diagram->Undo();
    diagram->Undo();
    EXPECT_EQ(diagram->SaveToText(), before);
    // Checked apart from the text, because the view must return along with the objects.
    EXPECT_EQ(diagram->HorzScrollBar()->Position(), 0);
}

// The text is valid but holds only a setting. With no object to insert there must be no change
// event, no insertion and no empty "paste" step on the undo stack.
TEST_F(Clipboard, APasteOfNoObjectsChangesNothing)
{
    AddBlock(0, 0);
    diagram->PushUndoStack("start");
    modified = 0;
    inserted = 0;
    diagram->PasteText("object atDiagram1: TatDiagram\n  Zoom = 50\nend\n");
    EXPECT_EQ(modified, 0);
    EXPECT_EQ(inserted, 0);
    EXPECT_EQ(diagram->NextUndoAction(), "start");
    EXPECT_EQ(diagram->DControlCount(), 1);
}

// One object of each newer kind, shaped away from its start values, so a
// property the stream drops or reads back in another order shows.
namespace shapes {

// Only creates the object. The builders below call SetDiagram themselves, because some kinds are
// shaped before they join the diagram.
template <class T>
T* Create(TatDiagram* d)
{
    return static_cast<T*>(d->CreateDControl(T::StaticClassInfo(), {}));
}

using testsupport::SetHandles;

// Builds the outline the way a user draws it, as a series of point drags, and then resizes and
// turns the result so that the stored shape differs from the drawn one.
void Polygon(TatDiagram* d)
{
    auto* b = Create<TPolygonBlock>(d);
    TInsertDragInfo info;
    info.Diagram = d;
    const TPoint points[] = {{30, 40}, {130, 20}, {170, 90}, {60, 120}};
    for (std::size_t i = 0; i < std::size(points); ++i) {
        info.Mode = i == 0 ? dmFirstPoint : dmAddPoint;
        // A drag starts where the last one ended: the first is (30, 40) to itself, the second runs
        // from (30, 40) to (130, 20).
        info.StartPoint = i == 0 ? points[0] : points[i - 1];
        info.EndPoint = points[i];
        b->PointInsertDrag(info);
    }
    // Ends the drawing before the block joins the diagram; the four corners are complete by then.
    info.Mode = dmFinish;
    b->PointInsertDrag(info);
    b->SetDiagram(d);
    b->SetBounds(30, 60, 280, 200);
    b->SetAngle(15);
    b->SetStrings({"free shape"});
}

void Curve(TatDiagram* d)
{
    auto* b = Create<TDiagramBezier>(d);
    b->SetDiagram(d);
    SetHandles(b, {{10, 100}, {40, 70}, {120, 160}, {150, 100}});
}

// The points give one horizontal, one vertical and one slanted segment, so mixed-up coordinates
// would change the shape.
void PolyLine(TatDiagram* d)
{
    auto* p = Create<TDiagramPolyLine>(d);
    p->SetDiagram(d);
    SetHandles(p, {{10, 10}, {60, 10}, {60, 60}, {120, 80}});
}

void Arc(TatDiagram* d)
{
    auto* a = Create<TDiagramArc>(d);
    a->SetArcType(atCircular);
    a->SetDiagram(d);
    SetHandles(a, {{10, 200}, {80, 150}, {150, 200}});
}

// Sets the arrow's own measures as well as the common ones, so a property missing from the stream
// shows in the text.
void Arrow(TatDiagram* d)
{
    auto* b = Create<TCornerDoubleArrowBlock>(d);
    b->SetDiagram(d);
    b->SetBounds(40, 100, 100, 80);
    b->SetAngle(30);
    b->SetMaxShaftWidth(60);
    // The length is taken relative to the block's own minimum, so it stays valid for this size.
    // The half unit would reveal rounding on the way through the text.
    b->SetShaftLength(b->MinShaftLength() + 25.5);
    b->SetShaftWidth(33);
    b->SetStrings({"corner"});
}

// The class is found by its registered name, so the block libraries must be registered before this
// runs.
void Resistor(TatDiagram* d)
{
    const TClassInfo* cls = FindClass(u"TResistorBlock");
    auto* r = static_cast<TElectricBlock*>(d->CreateDControl(*cls, {}));
    r->SetDiagram(d);
    r->SetBounds(100, 100, 60, 20);
    r->SetAngle(90);
    r->Pen()->SetColor(clRed);
    r->SetStrings({"R1", "10k"});
    r->SetTextAlign(taLeftTop);
}

// Both update flags are switched on without a widget attached; the flags and the text must survive
// the round trip all the same.
void WinControl(TatDiagram* d)
{
    auto* b = Create<TWinControlBlock>(d);
    b->SetDiagram(d);
    b->SetBounds(10, 20, 90, 40);
    b->SetUpdateSize(true);
    b->SetUpdatePos(true);
    b->SetStrings({"no widget yet"});
}

} // namespace shapes

// The objects of a saved diagram, without the diagram's own settings: a
// paste never carries those (the scroll position, for one, is the view's).
std::string Objects(const QByteArray& saved)
{
    // Cuts at the first object indented by two spaces, which is one directly inside the diagram;
    // the diagram's own properties stand before it. Text without such an object gives an empty
    // string.
    const int at = saved.indexOf("\r\n  object ");
    return (at < 0 ? QByteArray() : saved.mid(at)).toStdString();
}

std::string Objects(TatDiagram* d)
{
    return Objects(d->SaveToText());
}

// Takes each kind through two pastes. An empty diagram must reproduce the text exactly; the source
// diagram must give a copy that differs only in name and place. Undo and redo follow both pastes.
TEST_F(Clipboard, EachNewKindComesBackExactlyThroughCopyPasteUndoAndRedo)
{
    struct Case {
        const char* name;
        void (*build)(TatDiagram*);
    };
    const Case cases[] = {
        {"polygon", shapes::Polygon}, {"curve", shapes::Curve},       {"poly line", shapes::PolyLine},
        {"arc", shapes::Arc},         {"arrow", shapes::Arrow},       {"electric symbol", shapes::Resistor},
        {"control block", shapes::WinControl},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto sourceForm = std::make_unique<TComponent>();
        sourceForm->SetName("Form1");
        auto* source = new TatDiagram(sourceForm.get());
        c.build(source);
        ASSERT_EQ(source->DControlCount(), 1);
        // Records the built object as a step, so undoing the later paste returns to it and not to
        // an empty diagram.
        source->PushUndoStack("build");
        source->SelectAll();
        const QByteArray original = source->SaveToText();
        // Guards the comparisons below, which would also succeed if both sides were empty.
        ASSERT_FALSE(Objects(original).empty());
        const QByteArray copied = source->CopyText();
        // Copying leaves the original as it was, names included.
        EXPECT_EQ(Objects(source), Objects(original));

        // Into an empty diagram nothing steps aside and the name is free, so
        // the paste must give back the very same text.
        auto targetForm = std::make_unique<TComponent>();
        targetForm->SetName("Form1");
        auto* target = new TatDiagram(targetForm.get());
        target->PasteText(copied);
        EXPECT_EQ(Objects(target), Objects(original));
        EXPECT_EQ(target->NextUndoAction(), "paste");

        // Redo has to rebuild the object from the undo data, so it is compared with the original
        // text again.
        target->Undo();
        EXPECT_EQ(target->DControlCount(), 0);
        target->Redo();
        EXPECT_EQ(Objects(target), Objects(original));

        // Into the diagram it came from, the copy steps aside and takes a new
        // name; apart from that its text is the original's.
        source->PasteText(copied);
        ASSERT_EQ(source->DControlCount(), 2);
        // Taken while both objects are present, as the reference for the redo further down.
        const QByteArray both = source->SaveToText();
        TDiagramControl* first = source->DControls(0);
        TDiagramControl* second = source->DControls(1);
        EXPECT_NE(first->Name(), second->Name());
        const TRect a = first->GetBoundsRect();
        const TRect b = second->GetBoundsRect();
        // Only the size can be compared directly, since the copy has stepped aside.
        EXPECT_EQ(b.Width(), a.Width());
        EXPECT_EQ(b.Height(), a.Height());
        source->Undo();
        EXPECT_EQ(Objects(source), Objects(original));
        source->Redo();
        EXPECT_EQ(Objects(source), Objects(both));
        // Moved back, renamed and alone, the copy writes the original's text.
        first = source->DControls(0);
        // Fetched again, because undo and redo have removed and restored the copy since the
        // earlier pointers were taken.
        second = source->DControls(1);
        const QString name = first->Name();
        const TRect from = first->GetBoundsRect();
        const TRect to = second->GetBoundsRect();
        // The name and bounds were read above because the object ends here. It must be gone before
        // SetName, or its name would still be taken.
        delete first;
        // Moves by the difference of the two corners: a copy 20 to the right of the original moves
        // by -20.
        second->MoveBy(from.Left - to.Left, from.Top - to.Top);
        second->SetName(name);
        EXPECT_EQ(Objects(source), Objects(original));
        // The diagrams go before the forms they were created with, which are released at the end
        // of the round.
        delete target;
        delete source;
    }
}

// Separates two situations: text without the marker is ignored quietly, while marked text that
// cannot be read raises an error. Neither may alter the diagram.
TEST_F(Clipboard, TextFromOtherProgramsIsNotPasted)
{
    AddBlock(0, 0);
    QGuiApplication::clipboard()->setText("object X: TDiagramBlock\nend\n");
    EXPECT_FALSE(TatDiagram::CanPaste());
    diagram->PasteFromClipboard();
    EXPECT_EQ(diagram->DControlCount(), 1);
    // Our marker beside text that does not parse changes nothing either.
    auto* data = new QMimeData;
    // The marker entry is empty; its presence alone is enough for the paste to go on and read the
    // text.
    data->setData("Quillmap Diagram", {});
    data->setText("object ( nonsense");
    // The clipboard takes ownership of the data, so the test must not delete it.
    QGuiApplication::clipboard()->setMimeData(data);
    EXPECT_THROW(diagram->PasteFromClipboard(), EDiagramError);
    EXPECT_EQ(diagram->DControlCount(), 1);
}

#ifdef QUILLMAP_CLIPBOARD_PEER
// Two separate processes on one X server: the first copies and keeps
// running, the second pastes and saves.
TEST(ClipboardBetweenProcesses, AnotherProgramPastesWhatOneCopied)
{
    // This test does not use the fixture, so it registers the classes itself before creating
    // objects.
    RegisterDiagramLibraries();
    const QString xvfb = QStandardPaths::findExecutable("Xvfb");
    const QString xclip = QStandardPaths::findExecutable("xclip");
    if (xvfb.isEmpty() || xclip.isEmpty())
        GTEST_SKIP() << "Xvfb or xclip is not installed (scripts/install-deps.sh installs xvfb and xclip)";
    QProcess server;
    // With -displayfd 1 the server picks a free display and writes its number to standard output,
    // so parallel runs do not compete for a fixed number.
    server.start(xvfb, {"-displayfd", "1", "-screen", "0", "640x480x24", "-nolisten", "tcp"});
    // The first output is the display number, written once the server accepts connections, so
    // waiting for it also waits for the server.
    if (!server.waitForStarted(5000) || !server.waitForReadyRead(10000))
        GTEST_SKIP() << "Xvfb could not start: " << server.readAllStandardError().toStdString();
    // An output of 99 and a line break becomes ":99".
    const QString display = ":" + QString::fromLatin1(server.readAllStandardOutput()).trimmed();
    // Stops the server however the test ends, including an early return from a failed ASSERT.
    // Declared before the client processes, it is destroyed after them, so the server outlives its
    // clients.
    struct Stop {
        QProcess& p;
        ~Stop() { p.terminate(); p.waitForFinished(3000); }
    } stopServer{server};

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        // Writes the file the copying program will load. The scope ends before that program
        // starts, so the file is the only link between the two.
        TComponent form;
        form.SetName("Form1");
        auto* d = new TatDiagram(&form);
        d->SetName("atDiagram1");
        // Same layout as AddBlock in the fixture: link point 0 faces right and 1 faces left.
        auto block = [&](int left) {
            auto* b = static_cast<TDiagramBlock*>(d->CreateDControl(TDiagramBlock::StaticClassInfo(), {}));
            b->SetBounds(left, 0, 100, 50);
            b->LinkPoints()->AddLinkPoint(100, 50, aoRight);
            b->LinkPoints()->AddLinkPoint(0, 50, aoLeft);
            b->SetDiagram(d);
            return b;
        };
        TDiagramBlock* a = block(0);
        TDiagramBlock* b = block(300);
        auto* l = static_cast<TDiagramSideLine*>(d->CreateDControl(TDiagramSideLine::StaticClassInfo(), {}));
        l->SetDiagram(d);
        l->SourceLinkPoint()->AttachTo(a->LinkPoints()->Items(0));
        l->TargetLinkPoint()->AttachTo(b->LinkPoints()->Items(1));
        d->SaveToFile(dir.filePath("source.dgr"));
    }

    // The display is set for the child processes alone; this process keeps its own platform.
    // Naming xcb overrides a platform inherited from the test run, such as offscreen, which would
    // never reach the X server.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    env.insert("QT_QPA_PLATFORM", "xcb");
    QProcess copier;
    copier.setProcessEnvironment(env);
    copier.start(QUILLMAP_CLIPBOARD_PEER, {"copy", dir.filePath("source.dgr")});
    // The copier must keep running until the paste is over, because under X the program that owns
    // the selection delivers its contents on request. It therefore has to be ended from here.
    struct Kill {
        QProcess& p;
        ~Kill() { p.kill(); p.waitForFinished(3000); }
    } stopCopier{copier};
    // The peer prints "ready" when it can be asked for its copy. Going on earlier would race with
    // it.
    ASSERT_TRUE(copier.waitForReadyRead(15000)) << copier.readAllStandardError().toStdString();
    ASSERT_EQ(copier.readAllStandardOutput().trimmed(), "ready");

    QProcess targets;
    targets.setProcessEnvironment(env);
    // Asks for the list of offered formats instead of the contents, to see the marker as a foreign
    // program sees it.
    targets.start(xclip, {"-selection", "clipboard", "-o", "-t", "TARGETS"});
    ASSERT_TRUE(targets.waitForFinished(10000));
    const QByteArray listed = targets.readAllStandardOutput();
    EXPECT_TRUE(listed.contains("Quillmap Diagram")) << listed.toStdString();
    // Either name will do, since the plain text may be offered under more than one.
    EXPECT_TRUE(listed.contains("UTF8_STRING") || listed.contains("text/plain")) << listed.toStdString();
    QProcess text;
    text.setProcessEnvironment(env);
    // Without a named target xclip fetches the plain text, which any other program could paste.
    text.start(xclip, {"-selection", "clipboard", "-o"});
    ASSERT_TRUE(text.waitForFinished(10000));
    EXPECT_TRUE(text.readAllStandardOutput().startsWith("object "));

    QProcess paster;
    paster.setProcessEnvironment(env);
    paster.start(QUILLMAP_CLIPBOARD_PEER, {"paste", dir.filePath("pasted.dgr")});
    // The paster ends by itself once the file is saved, so its exit marks the result as complete.
    ASSERT_TRUE(paster.waitForFinished(20000));
    ASSERT_EQ(paster.exitCode(), 0) << paster.readAllStandardError().toStdString();

    // Loads the result into a fresh form, so the checks rest only on what the second program
    // wrote.
    TComponent form;
    form.SetName("Form1");
    auto* d = new TatDiagram(&form);
    d->LoadFromFile(dir.filePath("pasted.dgr"));
    // Two blocks and the line between them.
    ASSERT_EQ(d->DControlCount(), 3);
    auto* line = dynamic_cast<TDiagramSideLine*>(form.FindComponent("DiagramSideLine1"));
    ASSERT_NE(line, nullptr);
    // Checked with ASSERT because the next line goes through the pointer.
    ASSERT_NE(line->SourceLinkPoint()->AnchorLink(), nullptr);
    EXPECT_EQ(line->SourceLinkPoint()->AnchorLink()->Owner()->Name(), "DiagramBlock1");
    ASSERT_NE(line->TargetLinkPoint()->AnchorLink(), nullptr);
    // The names match the source because the pasting program's diagram had them free; both ends
    // must still lead to the right block.
    EXPECT_EQ(line->TargetLinkPoint()->AnchorLink()->Owner()->Name(), "DiagramBlock2");
}
#endif

} // namespace
