// What the commands do to the diagram, its undo history and its modified flag.
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

#include "ActionsFixture.h"
#include "blocks/BlockShadow.h"
#include "blocks/DiagramGradient.h"
#include "commands/ActionUpdater.h"
#include "commands/EditActions.h"
#include "commands/FormatActions.h"
#include "commands/InsertActions.h"
#include "commands/ViewActions.h"
#include "diagram/ErrorSink.h"
#include "diagram/Graphics.h"
#include "diagram/Pictures.h"
#include "control/view/DiagramRuler.h"
#include "control/view/SnapGrid.h"
#include "lines/LineArrow.h"

using namespace commandstest;

namespace {
using Effects = ActionsFixture;

// Makes an action already bound to the diagram. The caller owns it; when it is used as a
// temporary, as in Bound<T>(d)->Execute(), it lives until the end of that statement.
template <typename T>
std::unique_ptr<T> Bound(TatDiagram* d)
{
    auto a = std::make_unique<T>();
    a->SetDiagram(d);
    return a;
}
} // namespace

TEST_F(Effects, DeleteKeepsWhatMayNotBeDeletedAndLeavesItSelected)
{
    TDiagramBlock* kept = AddBlock();
    kept->SetRestrictions({crNoDelete});
    AddBlock(100, 20);
    AddLine();
    // Selects all three objects, the protected block included, so the command itself has to sort
    // out what it may remove.
    diagram->SelectAll();
    StartHistory();
    ASSERT_TRUE(Bound<TDiagramDelete>(diagram)->Execute());
    ASSERT_EQ(diagram->DControlCount(), 1);
    EXPECT_EQ(diagram->DControls(0), kept);
    EXPECT_TRUE(kept->Selected());
    // Two objects went, yet the history holds one step and the diagram reported one change.
    EXPECT_EQ(UndoNames(), QStringList{"delete"});
    EXPECT_EQ(modified, 1);
}

TEST_F(Effects, CutKeepsWhatMayNotBeDeletedOrCopied)
{
    TDiagramBlock* noDelete = AddBlock();
    noDelete->SetRestrictions({crNoDelete});
    TDiagramBlock* noClipboard = AddBlock(100, 20);
    noClipboard->SetRestrictions({crNoClipboard});
    AddBlock(200, 20);
    diagram->SelectAll();
    StartHistory();
    // Either restriction is enough to keep a block: one may not be removed, the other may not be
    // copied. Of the three blocks just the unrestricted one goes.
    ASSERT_TRUE(Bound<TDiagramCut>(diagram)->Execute());
    EXPECT_EQ(diagram->DControlCount(), 2);
    EXPECT_GE(diagram->IndexOfDControl(noDelete), 0);
    EXPECT_GE(diagram->IndexOfDControl(noClipboard), 0);
    // A cut is recorded under the same step name as a delete.
    EXPECT_EQ(UndoNames(), QStringList{"delete"});
}

TEST_F(Effects, ArrowShapeOnLinesThatDifferGivesOneStepPerLine)
{
    TDiagramLine* first = AddLine();
    TDiagramLine* second = AddLine();
    first->TargetArrow()->SetShape(asSolidArrow);
    second->TargetArrow()->SetShape(asLineArrow);
    first->SetSelected(true);
    second->SetSelected(true);
    // Keeps the actions alive after the loop; the last one made, for asDiamond, is the one
    // executed below.
    std::vector<std::unique_ptr<TDiagramArrowShape>> ends;
    for (TArrowShape shape : {asNone, asSolidArrow, asLineArrow, asEllipse, asRectangle, asDiamond}) {
        ends.push_back(Bound<TDiagramArrowShape>(diagram));
        ends.back()->SetShape(shape);
        ends.back()->Update();
        // The two lines disagree, so no shape counts as the current one, not even the two shapes
        // that are in use.
        EXPECT_FALSE(ends.back()->isChecked()) << shape;
    }
    StartHistory();
    ASSERT_TRUE(ends.back()->Execute());
    EXPECT_EQ(first->TargetArrow()->Shape(), asDiamond);
    EXPECT_EQ(second->TargetArrow()->Shape(), asDiamond);
    EXPECT_EQ(first->SourceArrow()->Shape(), asNone) << "only the chosen end";
    // One step per changed line, in the order of the lines. The single undo below therefore takes
    // back the second line alone: the first stays a diamond and the second returns to asLineArrow.
    EXPECT_EQ(UndoNames(), (QStringList{"arrow shape", "arrow shape"}));
    ends.back()->Update();
    EXPECT_TRUE(ends.back()->isChecked());

    diagram->Undo();
    // The restored document holds new objects: look them up again.
    ASSERT_EQ(diagram->LineCount(), 2);
    EXPECT_EQ(diagram->Lines(0)->TargetArrow()->Shape(), asDiamond);
    EXPECT_EQ(diagram->Lines(1)->TargetArrow()->Shape(), asLineArrow);
}

TEST_F(Effects, ZoomIsClampedAndNamedInItsCaption)
{
    struct Case { int given; int held; const char* caption; };
    // Values below 1 are raised to 1 and values above 1000 lowered to 1000. The caption follows
    // the value held, so 5000 reads "1000%".
    for (Case c : {Case{0, 1, "1%"}, Case{5000, 1000, "1000%"}, Case{-7, 1, "1%"}, Case{75, 75, "75%"}}) {
        TDiagramSetZoom zoom;
        EXPECT_EQ(zoom.text(), "100%");
        zoom.SetZoom(c.given);
        EXPECT_EQ(zoom.Zoom(), c.held) << c.given;
        EXPECT_EQ(zoom.text(), c.caption) << c.given;
    }
}

TEST_F(Effects, ViewCommandsRecordTheirStepAndOnlyTheGridMarksTheDocument)
{
    // make returns a new action that the loop takes ownership of, shown reads the state from the
    // diagram itself, and modifiedAfter is the number of changes expected to be reported.
    struct Case {
        const char* step;
        std::function<TDiagramAction*()> make;
        std::function<bool()> shown;
        int modifiedAfter;
    };
    const Case cases[] = {
        {"view top ruler", [] { return new TDiagramViewTopRuler; }, [this] { return diagram->TopRuler()->Visible(); }, 0},
        {"view left ruler", [] { return new TDiagramViewLeftRuler; }, [this] { return diagram->LeftRuler()->Visible(); }, 0},
        {"view snap grid", [] { return new TDiagramGrid; }, [this] { return diagram->SnapGrid()->Visible(); }, 1},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TDiagramAction> a(c.make());
        a->SetDiagram(diagram);
        // Starts afresh in each round, so the step names and the modified count checked below
        // belong to this one command.
        StartHistory();
        const bool before = c.shown();
        a->trigger();
        // The starting state is read, not assumed, so the check holds whether the item was shown
        // or hidden before the trigger.
        EXPECT_NE(c.shown(), before) << c.step;
        EXPECT_EQ(a->isChecked(), c.shown()) << c.step;
        EXPECT_EQ(UndoNames(), QStringList{c.step});
        EXPECT_EQ(modified, c.modifiedAfter) << c.step;
    }
    auto zoom = Bound<TDiagramSetZoom>(diagram);
    zoom->SetZoom(250);
    StartHistory();
    zoom->trigger();
    EXPECT_EQ(diagram->Zoom(), 250);
    EXPECT_EQ(UndoNames(), QStringList{"zoom"});
    // The zoom has its own undo step but leaves the document unmodified, as the rulers do.
    EXPECT_EQ(modified, 0);
}

TEST_F(Effects, ZOrderCommandsMoveTheSelectionOneByOne)
{
    TDiagramBlock* a = AddBlock();
    TDiagramBlock* b = AddBlock(100, 20);
    TDiagramBlock* c = AddBlock(200, 20);
    TDiagramBlock* d = AddBlock(300, 20);
    // Lists the controls from back to front: index 0 is drawn first and the last index lies on
    // top.
    auto order = [this] {
        std::vector<TDiagramControl*> o;
        for (int i = 0; i < diagram->DControlCount(); ++i)
            o.push_back(diagram->DControls(i));
        return o;
    };
    // Selection order A then B, against the drawing order.
    b->SetSelected(true);
    a->SetSelected(true);
    diagram->UnselectAll();
    a->SetSelected(true);
    b->SetSelected(true);
    StartHistory();
    ASSERT_TRUE(Bound<TDiagramBringToFront>(diagram)->Execute());
    // Each selected block goes to the top in turn, A and then B: A B C D becomes B C D A and then
    // C D A B.
    EXPECT_EQ(order(), (std::vector<TDiagramControl*>{c, d, a, b}));
    ASSERT_TRUE(Bound<TDiagramSendToBack>(diagram)->Execute());
    // From C D A B, A goes to the back first, giving A C D B, and B then goes behind it, giving B
    // A C D. The selected pair thus ends up reversed.
    EXPECT_EQ(order(), (std::vector<TDiagramControl*>{b, a, c, d}));
    EXPECT_EQ(UndoNames(), (QStringList{"bring to front", "send to back"}));
    EXPECT_EQ(modified, 2);

    // Already at the back: nothing moves, so nothing is recorded.
    StartHistory();
    diagram->UnselectAll();
    b->SetSelected(true);
    // Execute still returns true when there is nothing to move.
    ASSERT_TRUE(Bound<TDiagramSendToBack>(diagram)->Execute());
    EXPECT_TRUE(UndoNames().isEmpty());
    EXPECT_EQ(modified, 0);
}

TEST_F(Effects, CancelledDialogsChangeNothing)
{
    // One block and one line are selected so that the block commands and the line commands all
    // have a target; otherwise an unchanged document would prove little.
    TDiagramBlock* block = AddBlock();
    TDiagramLine* line = AddLine();
    block->SetSelected(true);
    line->SetSelected(true);
    // name labels failures. make builds an action whose dialog hook answers as a cancelled dialog
    // would: false, or an empty file name for the picture.
    struct Case { const char* name; std::function<TDiagramAction*()> make; };
    const Case cases[] = {
        {"shape color", [] { auto* a = new TDiagramShapeColor; a->ChooseColor = [](TColor&) { return false; }; return a; }},
        {"line color", [] { auto* a = new TDiagramLineColor; a->ChooseColor = [](TColor&) { return false; }; return a; }},
        {"picture", [] { auto* a = new TDiagramBlockPicture; a->ChooseFile = [] { return QString(); }; return a; }},
        {"font", [] { auto* a = new TDiagramControlFont; a->ChooseFont = [](TFont&) { return false; }; return a; }},
        {"gradient", [] { auto* a = new TDiagramGradientSetting; a->EditGradient = [](TDiagramGradient*) { return false; }; return a; }},
        {"shadow", [] { auto* a = new TDiagramShadow; a->EditShadow = [](TBlockShadow*) { return false; }; return a; }},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TDiagramAction> a(c.make());
        a->SetDiagram(diagram);
        // Comparing the saved text covers the whole document, so a stray change to a property that
        // no check names is found too.
        const QByteArray before = diagram->SaveToText();
        StartHistory();
        // True means that the command ran, not that it changed something; a cancelled dialog
        // counts as run.
        ASSERT_TRUE(a->Execute()) << c.name;
        EXPECT_EQ(diagram->SaveToText(), before) << c.name;
        EXPECT_TRUE(UndoNames().isEmpty()) << c.name;
        EXPECT_EQ(modified, 0) << c.name;
    }
}

TEST_F(Effects, ConfirmedDialogsApplyToTheRightFamilies)
{
    TDiagramBlock* block = AddBlock();
    TDiagramLine* line = AddLine();
    block->SetSelected(true);
    line->SetSelected(true);
    const TColor red = RGB(255, 0, 0);

    auto shape = Bound<TDiagramShapeColor>(diagram);
    // The hook stands in for the dialog: it writes the choice into its argument and returns true
    // for OK.
    shape->ChooseColor = [&](TColor& c) { c = red; return true; };
    StartHistory();
    ASSERT_TRUE(shape->Execute());
    EXPECT_EQ(block->Color(), red);
    EXPECT_EQ(block->SelColor(), red);
    // The shape colour is for blocks; the line selected with the block must keep its pen.
    EXPECT_NE(line->Pen()->Color(), red);
    EXPECT_EQ(UndoNames(), QStringList{"color"});
    EXPECT_EQ(modified, 1);

    auto pen = Bound<TDiagramLineColor>(diagram);
    pen->ChooseColor = [&](TColor& c) { c = red; return true; };
    StartHistory();
    ASSERT_TRUE(pen->Execute());
    // The line colour goes to both families: the outline of the block as well as the line.
    EXPECT_EQ(block->Pen()->Color(), red);
    EXPECT_EQ(line->Pen()->Color(), red);
    EXPECT_EQ(line->SelPen()->Color(), red);
    EXPECT_EQ(UndoNames(), QStringList{"line color"});
}

TEST_F(Effects, FontDialogStartsFromTheOneSelectedObject)
{
    TDiagramBlock* block = AddBlock();
    TDiagramLine* line = AddLine();
    // An invented name cannot be mistaken for a default, so finding it in the dialog shows that it
    // came from this block.
    block->Font()->SetName("Primed Face");
    block->SetSelected(true);
    auto font = Bound<TDiagramControlFont>(diagram);
    QString seen;
    font->ChooseFont = [&](TFont& f) {
        // Read before the hook renames the font, so this is the name that the action handed over.
        seen = f.Name();
        f.SetName("Chosen Face");
        f.SetStyle({fsBold});
        return true;
    };
    StartHistory();
    ASSERT_TRUE(font->Execute());
    EXPECT_EQ(seen, "Primed Face");
    EXPECT_EQ(block->Font()->Name(), "Chosen Face");
    EXPECT_TRUE(block->Font()->Style().Contains(fsBold));
    EXPECT_EQ(UndoNames(), QStringList{"text font"});

    // Two selected: the dialog's own default, and lines take the font too.
    line->SetSelected(true);
    ASSERT_TRUE(font->Execute());
    // By now the block itself uses "Chosen Face". Seeing another name shows that with two objects
    // selected the dialog is not primed from the first one.
    EXPECT_NE(seen, "Chosen Face");
    EXPECT_EQ(line->Font()->Name(), "Chosen Face");
}

TEST_F(Effects, GradientAndShadowEditorsArePrimedAndTheResultShows)
{
    TDiagramBlock* block = AddBlock();
    const TColor teal = RGB(0, 128, 128);
    block->SetColor(teal);
    block->SetSelected(true);

    auto gradient = Bound<TDiagramGradientSetting>(diagram);
    // Both start at 0, which differs from teal, so the checks below can pass just when the hook
    // has run and seen the primed colours.
    TColor start = 0, end = 0;
    gradient->EditGradient = [&](TDiagramGradient* g) {
        start = g->StartColor();
        end = g->EndColor();
        // Only the end colour is changed here. The gradient must still become visible on the
        // block, although the hook does not ask for that.
        g->SetEndColor(clBlack);
        return true;
    };
    StartHistory();
    ASSERT_TRUE(gradient->Execute());
    EXPECT_EQ(start, teal) << "a block without a gradient opens on its plain colour";
    EXPECT_EQ(end, teal);
    EXPECT_TRUE(block->Gradient()->Visible());
    EXPECT_EQ(block->Gradient()->EndColor(), clBlack);
    EXPECT_EQ(UndoNames(), QStringList{"gradient"});

    auto shadow = Bound<TDiagramShadow>(diagram);
    TColor primed = 0;
    // Confirms without changing anything: the shadow must be visible afterwards, and its colour
    // must still equal the one the editor was given.
    shadow->EditShadow = [&](TBlockShadow* s) { primed = s->Color(); return true; };
    ASSERT_TRUE(shadow->Execute());
    EXPECT_EQ(primed, block->Shadow()->Color());
    EXPECT_TRUE(block->Shadow()->Visible());

    // Several selected: the working shadow starts gray.
    AddBlock(100, 20)->SetSelected(true);
    ASSERT_TRUE(shadow->Execute());
    EXPECT_EQ(primed, TColor(0x808080));
}

TEST_F(Effects, AnUnreadablePictureChangesNoBlockAndNamesTheFile)
{
    AddBlock()->SetSelected(true);
    // Two blocks are selected so that a picture applied to some of them before the failure would
    // show up in the comparison.
    AddBlock(100, 20)->SetSelected(true);
    QTemporaryDir dir;
    const QString broken = dir.filePath("broken.png");
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    // Closing writes the buffered bytes out, so the action finds the bad content on disk and not
    // an empty file.
    f.close();
    auto picture = Bound<TDiagramBlockPicture>(diagram);
    picture->ChooseFile = [&] { return broken; };
    const QByteArray before = diagram->SaveToText();
    StartHistory();
    QStringList errors;
    ScopedErrorSink sink([&](const QString& m) { errors << m; });
    picture->trigger();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("broken.png")) << errors[0].toStdString();
    EXPECT_EQ(diagram->SaveToText(), before);
    EXPECT_TRUE(UndoNames().isEmpty());
    EXPECT_EQ(modified, 0);

    const QString good = dir.filePath("good.png");
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(good));
    picture->ChooseFile = [&] { return good; };
    picture->trigger();
    // Still the one message from the broken file; the good one adds none.
    EXPECT_EQ(errors.size(), 1) << errors.join("; ").toStdString();
    EXPECT_EQ(diagram->Blocks(0)->Picture()->Width(), 8);
    EXPECT_EQ(diagram->Blocks(1)->Picture()->Width(), 8);
    // The history was started before the failed attempt, so this single name shows both that the
    // failure left no step and that two blocks share one.
    EXPECT_EQ(UndoNames(), QStringList{"picture"});
}

TEST_F(Effects, EditTextOpensOnTheFirstEditableObjectInDrawingOrder)
{
    TDiagramBlock* locked = AddBlock();
    TDiagramBlock* back = AddBlock(100, 20);
    TDiagramBlock* front = AddBlock(200, 20);
    locked->SetRestrictions({crNoEdit});
    // Selected from front to back, against the drawing order locked, back, front. The locked block
    // comes first but may not be edited, so the editor must open on back.
    front->SetSelected(true);
    back->SetSelected(true);
    locked->SetSelected(true);
    ASSERT_TRUE(Bound<TDiagramEditText>(diagram)->Execute());
    ASSERT_TRUE(diagram->IsEditingText());
    EXPECT_EQ(diagram->EditingCell(), back->FirstTextCell());
    diagram->CloseEditor(false);
}

TEST_F(Effects, InsertBlockKeepsInsertingAsItsModeSays)
{
    // keep is the value expected from KeepInserting(). The lower-case "tdiagramline" must still be
    // recognised as a line, an unknown ID does not count as one, and the Shift mode gives false
    // because no key is held.
    struct Case { TKeepInsertingMode mode; const char* id; bool keep; };
    const Case cases[] = {
        {kmNever, "TFlowActionBlock", false}, {kmAlways, "TFlowActionBlock", true},
        {kmLinesOnly, "tdiagramline", true},   {kmLinesOnly, "TFlowActionBlock", false},
        {kmLinesOnly, "NoSuchClass", false},   {kmOnShiftPressed, "TFlowActionBlock", false},
    };
    for (const Case& c : cases) {
        auto insert = Bound<TDiagramInsertBlock>(diagram);
        insert->SetDControlID(c.id);
        insert->SetKeepInsertingMode(c.mode);
        ASSERT_TRUE(insert->Execute());
        EXPECT_EQ(diagram->KeepInserting(), c.keep) << c.id << " mode " << c.mode;
        // Holds for "NoSuchClass" as well: an unknown ID still arms an insertion.
        EXPECT_NE(diagram->InsertingControl(), nullptr);
        // Disarms the diagram so that the next mode starts from a clean state.
        diagram->CancelInsert();
    }
}

TEST_F(Effects, AStaleEnabledStateLetsNothingThrough)
{
    AddBlock()->SetSelected(true);
    auto del = Bound<TDiagramDelete>(diagram);
    // Binding to the diagram has already refreshed the action: it is enabled without a separate
    // update.
    ASSERT_TRUE(del->isEnabled());
    // Armed behind the action's back: the next trigger must find out.
    diagram->StartInsert("TFlowActionBlock", false);
    // With the block selected, an empty selection cannot be the reason for the refusal; it has to
    // come from the armed insertion.
    diagram->DControls(0)->SetSelected(true);
    del->trigger();
    EXPECT_EQ(diagram->BlockCount(), 1);
    EXPECT_FALSE(del->isEnabled());
}

TEST_F(Effects, TheUpdatePassRunsWhenIdleAfterInputAndBeforeAMenuShows)
{
    TDiagramBlock* block = AddBlock();
    auto del = Bound<TDiagramDelete>(diagram);
    ASSERT_FALSE(del->isEnabled());

    block->SetSelected(true);
    QTest::keyClick(window.get(), Qt::Key_Shift);
    // The update runs from the event loop once it is idle, so the queued events must be processed
    // before the state is read.
    QCoreApplication::processEvents();
    EXPECT_TRUE(del->isEnabled()) << "idle after a key";

    QMenu menu;
    menu.addAction(del.get());
    diagram->UnselectAll();
    menu.popup(QPoint(0, 0));
    // popup returns without waiting and no events are processed in between, so the state must have
    // been refreshed while the menu was being shown.
    EXPECT_FALSE(del->isEnabled()) << "before the menu shows";
    menu.hide();
}
