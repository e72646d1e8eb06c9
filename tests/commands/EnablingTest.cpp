// Which commands are enabled and checked in the states a user meets.
#include <QClipboard>
#include <QGuiApplication>
#include <functional>
#include <memory>

#include "ActionsFixture.h"
#include "commands/EditActions.h"
#include "commands/FormatActions.h"
#include "commands/InsertActions.h"
#include "commands/ViewActions.h"
#include "control/view/DiagramRuler.h"
#include "control/view/SnapGrid.h"
#include "lines/LineArrow.h"

using namespace commandstest;

namespace {

// The values index both kStateNames and the letters of Row::expected, so a new state needs an
// entry at the same place in both. StateCount has to stay last, since it is the loop bound of the
// test.
enum State { NothingSelected, OnlyBlocks, OnlyLines, InsertArmed, EditingText, NoDiagram, StateCount };
const char* const kStateNames[] = {"nothing selected", "only blocks", "only lines", "insert armed", "editing text",
                                   "no diagram"};

// One command and what is expected of it. The row holds a factory rather than an action, because
// each pass over the states needs new actions that have met no earlier state.
struct Row {
    const char* name;
    std::function<TDiagramAction*()> make;
    // One letter per state, in State order: E enabled and checked, e enabled, c checked only, - neither.
    const char* expected;
};

// Wraps the creation of a T, with an optional setup that runs on the new object. The setup is
// captured by copy, so it lives as long as the row does. The caller owns the returned action.
template <typename T>
std::function<TDiagramAction*()> Make(std::function<void(T&)> setup = {})
{
    return [setup] {
        auto* a = new T;
        // Calling an empty std::function throws, and most rows pass no setup.
        if (setup)
            setup(*a);
        return a;
    };
}

// The caller owns the result, as with Make(). The two rows that use it differ only in the shape:
// Enter() gives the line asLineArrow, so that row is checked for a selected line and the asDiamond
// row is merely enabled.
TDiagramArrowShape* TargetArrow(TArrowShape shape)
{
    auto* a = new TDiagramArrowShape;
    a->SetShape(shape);
    return a;
}

// Read a row by position: "cancel insert" is "EEEeE-", so it is checked in every state with a
// diagram except InsertArmed, the fourth letter, where it is enabled but unchecked. "insert the
// armed class" is the mirror image, checked at the fourth letter alone.
const Row kRows[] = {
    {"delete", Make<TDiagramDelete>(), "-ee---"},
    {"select all", Make<TDiagramSelectAll>(), "eee-e-"},
    {"cut", Make<TDiagramCut>(), "-ee-e-"},
    {"copy", Make<TDiagramCopy>(), "-ee-e-"},
    // The clipboard holds plain text throughout.
    {"paste", Make<TDiagramPaste>(), "------"},
    {"edit text", Make<TDiagramEditText>(), "-ee-e-"},
    {"insert the armed class", Make<TDiagramInsertBlock>([](auto& a) { a.SetDControlID("TFlowActionBlock"); }), "eeeEe-"},
    {"insert another class", Make<TDiagramInsertBlock>([](auto& a) { a.SetDControlID("TFlowDecisionBlock"); }), "eeeee-"},
    {"cancel insert", Make<TDiagramCancelInsert>(), "EEEeE-"},
    {"connection id of the current line class", Make<TDiagramConnectionId>([](auto& a) { a.SetConnectionLineID("TDiagramLine"); }), "EEEEE-"},
    {"connection id of another class", Make<TDiagramConnectionId>([](auto& a) { a.SetConnectionLineID("TDiagramBezier"); }), "eeeee-"},
    {"top ruler (shown)", Make<TDiagramViewTopRuler>(), "EEEEE-"},
    {"left ruler (hidden)", Make<TDiagramViewLeftRuler>(), "eeeee-"},
    {"grid (shown)", Make<TDiagramGrid>(), "EEEEE-"},
    {"zoom", Make<TDiagramSetZoom>(), "eeeee-"},
    {"shape color", Make<TDiagramShapeColor>(), "-e-ee-"},
    {"line color", Make<TDiagramLineColor>(), "-eeee-"},
    {"picture", Make<TDiagramBlockPicture>(), "-e-ee-"},
    {"font", Make<TDiagramControlFont>(), "-eeee-"},
    {"gradient", Make<TDiagramGradientSetting>(), "-eeee-"},
    {"shadow", Make<TDiagramShadow>(), "-eeee-"},
    {"arrow shape the line has", [] { return TargetArrow(asLineArrow); }, "--E---"},
    {"arrow shape the line lacks", [] { return TargetArrow(asDiamond); }, "--e---"},
    {"bring to front", Make<TDiagramBringToFront>(), "-eeee-"},
    {"send to back", Make<TDiagramSendToBack>(), "-eeee-"},
};

class Enabling : public ActionsFixture {
protected:
    // Expects an empty diagram and brings it into the given state. One block and one line are
    // added in every state, so that the states differ in selection and mode, not in content.
    void Enter(State state)
    {
        // These settings are what the words in brackets in kRows refer to: a shown ruler or grid
        // makes its command checked, a hidden one leaves it unchecked.
        diagram->TopRuler()->SetVisible(true);
        diagram->LeftRuler()->SetVisible(false);
        diagram->SnapGrid()->SetVisible(true);
        // Must match the "current line class" row and differ from the TDiagramBezier row.
        diagram->SetDefaultLineClass("TDiagramLine");
        QGuiApplication::clipboard()->setText("just text");
        TDiagramBlock* block = AddBlock();
        TDiagramLine* line = AddLine();
        line->TargetArrow()->SetShape(asLineArrow);
        switch (state) {
        case NothingSelected:
            break;
        case OnlyBlocks:
            block->SetSelected(true);
            break;
        case OnlyLines:
            line->SetSelected(true);
            break;
        case InsertArmed:
            // The same class as in the "insert the armed class" row, which is why that row alone
            // of the two insert rows becomes checked.
            diagram->StartInsert("TFlowActionBlock", false);
            // A selection made while armed must not wake the selection commands.
            block->SetSelected(true);
            break;
        case EditingText:
            block->SetSelected(true);
            diagram->EditControlText(block);
            ASSERT_TRUE(diagram->IsEditingText());
            break;
        // Nothing to do yet: the test destroys the diagram itself, after the actions have been
        // attached to it.
        case NoDiagram:
            break;
        case StateCount:
            break;
        }
    }
};

} // namespace

TEST_F(Enabling, EveryCommandInEveryState)
{
    for (int s = 0; s < StateCount; ++s) {
        const State state = State(s);
        if (!diagram) {
            // The previous pass destroyed it.
            diagram = new TatDiagram(form.get());
            window = std::make_unique<TDiagramWindow>(diagram);
            window->show();
        }
        diagram->Clear();
        Enter(state);
        // Filled in the order of kRows, so that actions[i] belongs to kRows[i] in the checks
        // below.
        std::vector<std::unique_ptr<TDiagramAction>> actions;
        for (const Row& row : kRows) {
            actions.emplace_back(row.make());
            actions.back()->SetDiagram(diagram);
        }
        // Deleting only now tests actions that lose their diagram, not actions that had none. The
        // window shows the diagram and goes first. The pointer is cleared because later code tests
        // it.
        if (state == NoDiagram) {
            window.reset();
            delete diagram;
            diagram = nullptr;
        }
        for (std::size_t i = 0; i < actions.size(); ++i) {
            TDiagramAction& a = *actions[i];
            a.Update();
            // Upper case E satisfies both comparisons below, e only the first and c only the
            // second; a dash expects false from both.
            const char want = kRows[i].expected[s];
            SCOPED_TRACE(std::string(kRows[i].name) + ", " + kStateNames[s]);
            EXPECT_EQ(a.isEnabled(), want == 'E' || want == 'e');
            EXPECT_EQ(a.isChecked(), want == 'E' || want == 'c');
            if (state == NoDiagram)
                EXPECT_EQ(a.Diagram(), nullptr);
        }
        // Ends the editing that the EditingText state began, before the next pass clears the
        // diagram.
        if (diagram)
            diagram->CloseEditor(false);
    }
}

TEST_F(Enabling, PasteNeedsDiagramObjectsOnTheClipboard)
{
    TDiagramPaste paste;
    paste.SetDiagram(diagram);
    // Written like a stored object but put there as plain text, which must not be enough to enable
    // the command.
    QGuiApplication::clipboard()->setText("object X: TDiagramBlock\nend\n");
    paste.Update();
    EXPECT_FALSE(paste.isEnabled()) << "text only";
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QGuiApplication::clipboard()->setImage(picture);
    paste.Update();
    EXPECT_FALSE(paste.isEnabled()) << "a picture only";
    // CopyToClipboard() works from the selection, so the block is selected first. The paste action
    // learns of the new contents through the Update() that follows.
    AddBlock()->SetSelected(true);
    diagram->CopyToClipboard();
    paste.Update();
    EXPECT_TRUE(paste.isEnabled());
}

TEST_F(Enabling, UndoAndRedoFollowTheHistory)
{
    TDiagramUndoAction undo;
    TDiagramRedoAction redo;
    undo.setText("Undo");
    undo.SetDiagram(diagram);
    redo.SetDiagram(diagram);
    undo.Update();
    EXPECT_FALSE(undo.isEnabled()) << "a new diagram's only step has no name";
    AddBlock()->SetSelected(true);
    // Makes the diagram with its one block the start of the history, so that undoing the deletion
    // brings the count back to 1.
    diagram->ClearUndoStack();
    TDiagramDelete del;
    del.SetDiagram(diagram);
    ASSERT_TRUE(del.Execute());
    undo.Update();
    redo.Update();
    EXPECT_TRUE(undo.isEnabled());
    EXPECT_FALSE(redo.isEnabled());
    ASSERT_TRUE(undo.Execute());
    EXPECT_EQ(diagram->BlockCount(), 1);
    redo.Update();
    EXPECT_TRUE(redo.isEnabled());
    EXPECT_EQ(undo.text(), "Undo") << "the host's caption stays";

    // A fresh history (a file opened, or a diagram started anew).
    diagram->ClearUndoStack();
    undo.Update();
    redo.Update();
    EXPECT_FALSE(undo.isEnabled());
    EXPECT_FALSE(redo.isEnabled());
}

TEST_F(Enabling, AnActionOutlivingItsDiagramGoesDarkAndDoesNothing)
{
    // Both actions live on the stack and are still alive when the diagram is deleted halfway
    // through the test.
    TDiagramGrid grid;
    TDiagramSelectAll all;
    grid.SetDiagram(diagram);
    all.SetDiagram(diagram);
    diagram->SnapGrid()->SetVisible(true);
    grid.Update();
    ASSERT_TRUE(grid.isChecked());
    window.reset();
    delete diagram;
    diagram = nullptr;
    EXPECT_EQ(grid.Diagram(), nullptr);
    // No Update() is called after the deletion: Execute() has to cope with the missing diagram and
    // report false.
    EXPECT_FALSE(grid.Execute());
    EXPECT_FALSE(grid.isEnabled());
    EXPECT_FALSE(grid.isChecked());
    // trigger() is the route a menu click takes through Qt, unlike the direct Execute() above.
    all.trigger();
    EXPECT_FALSE(all.isEnabled());
}
