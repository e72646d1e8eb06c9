// The in-place text editor, driven by keys as a person would.
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

#include "control/DiagramMemo.h"
#include "blocks/DiagramBlock.h"
#include "diagram/TextCell.h"
#include "diagram/Canvas.h"
#include "control/Diagram.h"
#include "diagram/Graphics.h"
#include "app/Libraries.h"
#include "diagram/Registry.h"
#include "diagram/UndoStack.h"
#include "control/view/DiagramWindow.h"
#include "support/TestSupport.h"

namespace {

// Types into the diagram's in-place editor with simulated keys and clicks, and checks what reaches
// the cell, the drawn frame, the saved file and the undo stack. A test opens the editor with
// EditControlText or EditCell, and the way it is closed decides whether the text is applied or
// dropped. The diagram's two callbacks record this in the fixture: modified counts changes, and
// closed lists each cell with its applied flag. Teardown clears the callbacks before the window
// and then the diagram go away.
class TextEditor : public testsupport::DiagramTest {
protected:
    void SetUp() override
    {
        // A fixed font and size keep the editor's geometry and the line heights from depending on
        // the default font.
        diagram->Font()->SetName("DejaVu Sans");
        diagram->Font()->SetSize(12);
        window = std::make_unique<TDiagramWindow>(diagram);
        window->resize(400, 300);
        window->show();
        block = static_cast<TCustomDiagramBlock*>(diagram->CreateDControl(TDiagramBlock::StaticClassInfo(), {}));
        block->SetBounds(40, 40, 200, 100);
        block->SetDiagram(diagram);
        // The cell takes the left half of the 200 by 100 block and shares its top left corner, so
        // its edges there lie on the block's outline.
        block->FirstTextCell()->SetBounds(0, 0, 100, 100);
        diagram->OnModified = [this](TObject*) { ++modified; };
        diagram->OnCloseEditor = [this](TObject*, TTextCell* cell, bool update) { closed.push_back({cell, update}); };
    }
    void TearDown() override
    {
        // Both callbacks write into the fixture, so they are detached before anything is
        // destroyed; an editor closed during teardown then reports to nobody.
        diagram->OnModified = nullptr;
        diagram->OnCloseEditor = nullptr;
        window.reset();
        DeleteDiagram();
    }

    // Fetched at each use instead of being kept, because the tests open and close the editor
    // repeatedly.
    TDiagramMemo* Editor() const { return diagram->Editor(); }

    std::unique_ptr<TDiagramWindow> window;
    TCustomDiagramBlock* block = nullptr;
    int modified = 0;
    // The flag is true when the text was applied. The cell pointer is for comparing only, since
    // the cell may be gone by the time a test looks at it.
    std::vector<std::pair<TTextCell*, bool>> closed;
};

} // namespace

TEST_F(TextEditor, CtrlEnterStoresTheTextWithATrailingLineBreak)
{
    TTextCell* cell = block->FirstTextCell();
    diagram->EditControlText(block);
    ASSERT_TRUE(diagram->IsEditingText());
    EXPECT_EQ(diagram->EditingCell(), cell);
    QTest::keyClicks(Editor(), "abc");
    EXPECT_EQ(cell->Text(), QString());  // nothing is applied while typing
    QTest::keyClick(Editor(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_FALSE(diagram->IsEditingText());
    // Every line is stored with a break after it, the last one included, so one typed line gains a
    // trailing CR LF.
    EXPECT_EQ(cell->Text(), QString("abc\r\n"));
    // The whole edit counts as one change, not one per key.
    EXPECT_EQ(modified, 1);
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0], std::make_pair(cell, true));
}

TEST_F(TextEditor, EscapeChangesNothing)
{
    TTextCell* cell = block->FirstTextCell();
    cell->SetText("old");
    diagram->EditControlText(block);
    QTest::keyClicks(Editor(), "new");
    QTest::keyClick(Editor(), Qt::Key_Escape);
    EXPECT_FALSE(diagram->IsEditingText());
    EXPECT_EQ(cell->Text(), QString("old"));
    // Setting the text from code does not raise the event either, so the count stays at 0 through
    // both SetText and the cancelled edit.
    EXPECT_EQ(modified, 0);
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0], std::make_pair(cell, false));
}

TEST_F(TextEditor, EnterBreaksTheLineAndTabCyclesCells)
{
    // One cell: Tab keeps editing it, and never types a tab.
    diagram->EditControlText(block);
    QTest::keyClicks(Editor(), "a");
    QTest::keyClick(Editor(), Qt::Key_Tab);
    EXPECT_TRUE(diagram->IsEditingText());
    EXPECT_EQ(diagram->EditingCell(), block->TextCells()->Items(0));
    QTest::keyClick(Editor(), Qt::Key_Return);
    QTest::keyClicks(Editor(), "b");
    // The b lands after the a, so Tab has left the caret in place. The editor separates lines with
    // a bare LF; CR LF appears only in the stored text.
    EXPECT_EQ(Editor()->toPlainText(), QString("a\nb"));
    // Drops the typed text, so the first cell is still empty when the part with two cells begins.
    QTest::keyClick(Editor(), Qt::Key_Escape);

    // Two cells: Tab applies and moves to the second, Shift+Tab back to the first.
    TTextCell* second = block->TextCells()->AddItem();
    second->SetBounds(0, 0, 100, 50);
    diagram->EditControlText(block);
    QTest::keyClicks(Editor(), "one");
    QTest::keyClick(Editor(), Qt::Key_Tab);
    EXPECT_EQ(block->TextCells()->Items(0)->Text(), QString("one\r\n"));
    EXPECT_EQ(diagram->EditingCell(), second);
    QTest::keyClicks(Editor(), "two");
    // Qt reports Shift+Tab as a key of its own, Key_Backtab.
    QTest::keyClick(Editor(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(second->Text(), QString("two\r\n"));
    EXPECT_EQ(diagram->EditingCell(), block->TextCells()->Items(0));
    // The stored break comes back into the editor as an empty last line.
    EXPECT_EQ(Editor()->toPlainText(), QString("one\n"));
    QTest::keyClick(Editor(), Qt::Key_Escape);
}

TEST_F(TextEditor, RestrictedObjectsAndInvisibleCellsAreNotEdited)
{
    block->SetRestrictions({crNoEdit});
    diagram->EditControlText(block);
    EXPECT_FALSE(diagram->IsEditingText());
    // Lifted again so that the cell's visibility is the only thing left to refuse the second edit.
    block->SetRestrictions({});
    block->FirstTextCell()->SetVisible(false);
    diagram->EditCell(block->FirstTextCell());
    EXPECT_FALSE(diagram->IsEditingText());
}

TEST_F(TextEditor, DestroyingTheEditedObjectClosesWithoutApplying)
{
    diagram->EditControlText(block);
    QTest::keyClicks(Editor(), "lost");
    // The cell dies with its block while the editor is still open on it. The editor has to close
    // and drop the pointer, and the text cannot be checked afterwards, only the flag passed to the
    // callback.
    delete block;
    EXPECT_FALSE(diagram->IsEditingText());
    EXPECT_EQ(diagram->EditingCell(), nullptr);
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_FALSE(closed[0].second);
}

TEST_F(TextEditor, EditorSitsOverTheCellAndFollowsTheZoom)
{
    TTextCell* cell = block->FirstTextCell();
    // With top alignment the editor's upper edge must meet the cell's exactly; the sides get some
    // tolerance for the text margins.
    cell->SetVertAlign(vaTop);
    diagram->EditCell(cell);
    const TRect c = diagram->DiagramToClient(cell->CellDiagramRect());
    QRect g = Editor()->geometry();
    EXPECT_EQ(g.top(), c.Top);
    EXPECT_NEAR(g.left(), c.Left, 3);
    EXPECT_NEAR(g.width(), c.Width(), 6);

    diagram->SetZoom(200);
    // The geometry is read after a frame has been rendered at the new zoom, and the cell's client
    // rectangle is worked out again because the zoom changes it as well.
    window->RenderFrame();
    const TRect z = diagram->DiagramToClient(cell->CellDiagramRect());
    g = Editor()->geometry();
    EXPECT_EQ(g.top(), z.Top);
    // The text margins widen it by a few units, scaled too.
    EXPECT_NEAR(g.width(), z.Width(), 12);
}

TEST_F(TextEditor, TwoTypedLinesAreDrawnOnceApplied)
{
    TTextCell* cell = block->FirstTextCell();
    cell->SetVertAlign(vaTop);
    const TRect c = diagram->DiagramToClient(cell->CellDiagramRect());
    int lineHeight = 0;
    {
        // Measured with the cell's own font on a throwaway image. The canvas is declared after the
        // image it paints on, so it is destroyed first.
        QImage scratch(10, 10, QImage::Format_RGB32);
        TCanvas canvas(&scratch);
        canvas.Font()->Assign(*cell->Font());
        lineHeight = canvas.TextHeight();
    }
    ASSERT_GT(lineHeight, 5);
    // Dark pixels in a band of rows, away from the block's outline.
    auto inkRows = [&](int top, int bottom) {
        // Each call renders anew, so the count reflects the cell as it is now and not an earlier
        // frame.
        window->RenderFrame();
        const QImage& frame = window->Frame();
        int n = 0;
        for (int y = std::max(top, c.Top + 2); y < bottom && y < frame.height(); ++y)
            for (int x = c.Left + 2; x < c.Right - 2 && x < frame.width(); ++x)
                n += qGray(frame.pixel(x, y)) < 128;
        return n;
    };
    // The baseline: with no ink here before the edit, whatever is counted later comes from the
    // typed text.
    EXPECT_EQ(inkRows(c.Top, c.Top + 2 * lineHeight), 0);

    diagram->EditControlText(block);
    QTest::keyClicks(Editor(), "first");
    QTest::keyClick(Editor(), Qt::Key_Return);
    QTest::keyClicks(Editor(), "second");
    QTest::keyClick(Editor(), Qt::Key_Return, Qt::ControlModifier);
    ASSERT_FALSE(diagram->IsEditingText());
    EXPECT_EQ(cell->Text(), QString("first\r\nsecond\r\n"));
    // The two bands are counted separately, so both lines drawn on top of each other would fail.
    EXPECT_GT(inkRows(c.Top, c.Top + lineHeight), 10);
    EXPECT_GT(inkRows(c.Top + lineHeight, c.Top + 2 * lineHeight), 10);

    // And the saved file holds both lines as the cell's text.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("edited.dgr");
    diagram->SaveToFile(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // In the file, control characters stand outside the quotes as #13#10, and the trailing break
    // is kept too.
    EXPECT_TRUE(file.readAll().contains("Text = 'first'#13#10'second'#13#10\r\n"));
}

TEST_F(TextEditor, AnAppliedEditIsOneUndoStepAndACancelledOneNone)
{
    struct Case {
        const char* what;
        std::function<void()> close;
        // The expected name of the next undo action; empty means that no step may be recorded.
        QString step;
    };
    // The lambdas only run once the editor is open. The press at (350, 250) is meant to miss the
    // block, which covers 40 to 240 by 40 to 140.
    const Case cases[] = {
        {"Ctrl+Enter", [&] { QTest::keyClick(Editor(), Qt::Key_Return, Qt::ControlModifier); }, "text edit"},
        {"a press on the diagram", [&] { QTest::mouseClick(window->viewport(), Qt::LeftButton, {}, QPoint(350, 250)); },
         "text edit"},
        {"Escape", [&] { QTest::keyClick(Editor(), Qt::Key_Escape); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        block->FirstTextCell()->SetText("old");
        // Cleared after the text is reset, so the stack position counts only the steps of this
        // edit.
        diagram->ClearUndoStack();
        diagram->EditControlText(block);
        QTest::keyClicks(Editor(), "new");
        c.close();
        EXPECT_FALSE(diagram->IsEditingText());
        EXPECT_EQ(diagram->NextUndoAction(), c.step);
        EXPECT_EQ(diagram->UndoStack()->Current(), c.step.isEmpty() ? 0 : 1);
        // The caret starts in front of the existing text, so typing "new" gives "newold".
        EXPECT_EQ(block->FirstTextCell()->Text(), c.step.isEmpty() ? QString("old") : QString("newold\r\n"));
        if (!c.step.isEmpty()) {
            // The step holds the applied text: undo brings the old text back, redo the new one.
            diagram->Undo();
            ASSERT_EQ(diagram->BlockCount(), 1);
            EXPECT_EQ(diagram->Blocks(0)->FirstTextCell()->Text(), QString("old"));
            diagram->Redo();
            ASSERT_EQ(diagram->BlockCount(), 1);
            // Undo and redo may leave other objects on the diagram, so the block is looked up
            // again before the next case uses it.
            block = diagram->Blocks(0);
            EXPECT_EQ(block->FirstTextCell()->Text(), QString("newold\r\n"));
        }
    }
}
