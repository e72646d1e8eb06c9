// The main window as a user meets it: what its menus, tool bars, category
// tabs and context menu hold and in which order, and the commands of the
// window's own that follow the selection and the document.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QMenu>
#include <QWidgetAction>
#include <QMenuBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>
#include <QWheelEvent>

#include "app/DiagramActionList.h"
#include "app/Libraries.h"
#include "app/MainWindow.h"
#include "app/WindowActions.h"
#include "blocks/DiagramBlock.h"
#include "commands/ActionUpdater.h"
#include "commands/EditActions.h"
#include "diagram/DragInfo.h"
#include "diagram/Registry.h"
#include "control/Diagram.h"
#include "control/DiagramMemo.h"
#include "control/view/DiagramScrollBar.h"
#include "control/view/DiagramWindow.h"
#include "lines/DiagramLine.h"
#include "tests/app/ScriptedForm.h"
#include "tests/support/TestSupport.h"

namespace {

// A menu or tool bar as data: a command by its name, a separator as "-", a
// submenu as its caption followed by ">", other items by their caption.
QStringList Items(const QList<QAction*>& actions)
{
    QStringList items;
    for (QAction* a : actions) {
        // The order of the checks matters: a submenu's action also has a text, and would be listed
        // without its ">" if it reached the last branch. A widget action without a default widget
        // does fall through to there.
        if (a->isSeparator())
            items << "-";
        else if (a->menu())
            items << a->menu()->title() + ">";
        else if (auto* w = qobject_cast<QWidgetAction*>(a); w && w->defaultWidget())
            items << "[" + w->defaultWidget()->objectName() + "]";
        else
            items << (a->objectName().isEmpty() ? a->text() : a->objectName());
    }
    return items;
}

// Looks at direct entries only and compares the title with its ampersand, so "Source arro&w" and
// "Source arrow" are different menus here. Gives null if there is no match.
QMenu* Submenu(QMenu* parent, const QString& title)
{
    for (QAction* a : parent->actions())
        if (a->menu() && a->menu()->title() == title)
            return a->menu();
    return nullptr;
}

QMenu* MainMenu(const TForm1& form, const QString& title)
{
    for (QAction* a : form.menuBar()->actions())
        if (a->menu() && a->menu()->title() == title)
            return a->menu();
    return nullptr;
}

// Six consecutive names starting at the given number: 1 gives shapes 1 to 6, used for the source
// arrow menus, and 7 gives 7 to 12, used for the target arrow menus.
QStringList ArrowShapes(int first)
{
    QStringList names;
    for (int i = first; i < first + 6; ++i)
        names << QString("DiagramArrowShape%1").arg(i);
    return names;
}

class WindowLayout : public ::testing::Test {
protected:
    // The form member is built before SetUp runs, which is why its initialiser makes this same
    // call first. Registration therefore runs more than once per test and has to tolerate that.
    void SetUp() override { RegisterDiagramLibraries(); }

    // The cast relies on the class info passed to CreateDControl. The block is not selected and
    // the form is not marked modified here; tests that need either do it themselves.
    TDiagramBlock* AddBlock()
    {
        TatDiagram* d = form->Diagram();
        auto* b = static_cast<TDiagramBlock*>(d->CreateDControl(TDiagramBlock::StaticClassInfo(), {}));
        b->SetBounds(20, 20, 60, 40);
        b->SetDiagram(d);
        return b;
    }

    // Gives the line its ends through InsertDrag, in the dmApply mode, instead of setting bounds.
    // It starts at x 150, clear of the block from AddBlock, which ends at x 80, so the two can be
    // used together.
    TDiagramLine* AddLine()
    {
        TatDiagram* d = form->Diagram();
        auto* l = static_cast<TDiagramLine*>(d->CreateDControl(TDiagramLine::StaticClassInfo(), {}));
        TInsertDragInfo info;
        info.Diagram = d;
        info.Mode = dmApply;
        info.StartPoint = Point(150, 50);
        info.EndPoint = Point(250, 120);
        l->InsertDrag(info);
        l->SetDiagram(d);
        return l;
    }

    // Made after the libraries are registered: the tabs come from the registry.
    std::unique_ptr<ScriptedForm> form = (RegisterDiagramLibraries(), std::make_unique<ScriptedForm>());
};

TEST_F(WindowLayout, MainMenuHoldsTheCommandsInOrder)
{
    EXPECT_EQ(Items(form->menuBar()->actions()), (QStringList{"&File>", "&Edit>", "&View>", "&Object>", "Help>"}));
    // A null submenu means the row describes the menu itself; otherwise it describes the submenu
    // of that title inside it.
    struct Row { const char* menu; const char* submenu; QStringList items; };
    const Row rows[] = {
        {"&File", nullptr, {"acNewDiagram", "acOpenDiagram", "acSaveDiagram", "acSaveAsDiagram", "acExportDiagram", "Recent files>", "-",
                            "acPrintDiagram", "acPreviewDiagram", "-", "acExit"}},
        {"&Edit", nullptr, {"DiagramUndoAction1", "DiagramRedoAction1", "-", "DiagramCut1", "DiagramCopy1",
                            "DiagramPaste1", "-", "DiagramDelete1", "DiagramSelectAll1", "-", "Copyasimage1"}},
        {"&View", nullptr, {"DiagramViewLeftRuler1", "DiagramViewTopRuler1", "DiagramGrid1", "DiagramSnapToGrid1",
                            "Grid si&ze>", "PageLines1", "-",
                            "&Zoom>", "-", "acAutomaticNodes"}},
        {"&View", "Grid si&ze", {"DiagramSetGridSize1", "DiagramSetGridSize2", "DiagramSetGridSize3",
                                 "DiagramSetGridSize4"}},
        {"&View", "&Zoom", {"DiagramSetZoom3", "-", "DiagramSetZoom1", "DiagramSetZoom2", "DiagramSetZoom4",
                            "DiagramSetZoom5", "DiagramSetZoom6", "DiagramSetZoom7"}},
        {"&Object", nullptr, {"DiagramShapeColor1", "DiagramLineColor1", "DiagramGradientSetting1",
                              "DiagramBlockPicture1", "Source arro&w>", "&Target arrow>", "&New lines>", "-",
                              "DiagramControlFont1", "DiagramEditText1"}},
        {"&Object", "Source arro&w", ArrowShapes(1)},
        {"&Object", "&Target arrow", ArrowShapes(7)},
        {"&Object", "&New lines", {"acNewLineSourceArrow", "acNewLineTargetArrow"}},
        {"Help", nullptr, {"Quillmap", "About"}},
    };
    for (const Row& r : rows) {
        QMenu* menu = MainMenu(*form, r.menu);
        // Checked before the submenu lookup, which goes through the menu's actions and so needs a
        // real menu. The second check covers the submenu.
        ASSERT_NE(menu, nullptr) << r.menu;
        if (r.submenu)
            menu = Submenu(menu, r.submenu);
        ASSERT_NE(menu, nullptr) << r.menu << " " << r.submenu;
        EXPECT_EQ(Items(menu->actions()), r.items) << r.menu << " " << (r.submenu ? r.submenu : "");
    }
    EXPECT_EQ(form->Copyasimage1->text(), "Cop&y as image");
}

TEST_F(WindowLayout, ContextMenuHoldsTheObjectCommands)
{
    QMenu* popup = form->PopupMenu1;
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(Items(popup->actions()),
              (QStringList{"DiagramShapeColor1", "DiagramLineColor1", "DiagramBlockPicture1", "-",
                           "DiagramControlFont1", "DiagramEditText1", "-", "DiagramBringToFront1",
                           "DiagramSendToBack1", "-", "Source arrow>", "Target arrow>"}));
    // The same arrow shapes as in the Object menu, but these captions carry no ampersands, so the
    // lookup has to use the plain titles.
    EXPECT_EQ(Items(Submenu(popup, "Source arrow")->actions()), ArrowShapes(1));
    EXPECT_EQ(Items(Submenu(popup, "Target arrow")->actions()), ArrowShapes(7));
}

TEST_F(WindowLayout, ToolBarsSitAboveTheTabsInTheirOrder)
{
    ASSERT_NE(form->ToolBar1, nullptr);
    ASSERT_NE(form->ToolBar2, nullptr);
    EXPECT_EQ(form->ToolBar1->objectName(), "ToolBar1");
    EXPECT_EQ(form->ToolBar2->objectName(), "ToolBar2");
    // The zoom combo goes after the last separator.
    EXPECT_EQ(Items(form->ToolBar1->actions()),
              (QStringList{"acNewDiagram", "acOpenDiagram", "acSaveDiagram", "acPrintDiagram", "acPreviewDiagram",
                           "-", "DiagramCut1", "DiagramCopy1", "DiagramPaste1", "-", "DiagramBlockPicture1",
                           "DiagramBringToFront1", "DiagramSendToBack1", "DiagramControlFont1", "-",
                           "[DgrZoomSelector1]"}));
    EXPECT_EQ(Items(form->ToolBar2->actions()),
              (QStringList{"[DgrColorSelector1]", "[DgrGradientDirectionSelector1]", "[DgrBrushStyleSelector1]",
                           "[DgrShadowSelector1]", "[DgrPenStyleSelector1]", "[DgrPenColorSelector1]",
                           "[DgrPenWidthSelector1]", "[DgrTextColorSelector1]", "-", "[DgrFontSelector1]",
                           "[DgrFontSizeSelector1]"}));
    EXPECT_EQ(form->ToolBar1->toolButtonStyle(), Qt::ToolButtonIconOnly);
    // The buttons show icons only, so a command without one would have nothing to show. Separators
    // and embedded selectors are exempt.
    for (QAction* a : form->ToolBar1->actions())
        EXPECT_TRUE(a->isSeparator() || qobject_cast<QWidgetAction*>(a) || !a->icon().isNull())
            << a->objectName().toStdString();
    // Two rows at the top, ToolBar1 first.
    EXPECT_EQ(form->toolBarArea(form->ToolBar1), Qt::TopToolBarArea);
    EXPECT_EQ(form->toolBarArea(form->ToolBar2), Qt::TopToolBarArea);
    // The break puts ToolBar2 on a row of its own; without it both bars could share one row in the
    // same area.
    EXPECT_TRUE(form->toolBarBreak(form->ToolBar2));
    // Buttons that act on the selection are dark until something is selected.
    for (const char* name : {"DiagramCut1", "DiagramCopy1", "DiagramBlockPicture1", "DiagramBringToFront1",
                             "DiagramSendToBack1", "DiagramControlFont1"})
        EXPECT_FALSE(form->findChild<QAction*>(name)->isEnabled()) << name;

    // The category tabs and the block toolbar's place lie between the tool bars and the diagram.
    form->show();
    // Lets the pending layout and show events run, since the positions and heights below mean
    // nothing before that.
    QApplication::processEvents();
    const QWidget* tabs = form->TabControl1->parentWidget();
    EXPECT_EQ(tabs->height(), 57);
    // The widgets have different parents, so both edges are mapped to the form before they are
    // compared: the top of the slot must not lie above the bottom of the tab bar.
    EXPECT_GE(form->DiagramToolBarSlot->mapTo(form.get(), QPoint()).y(),
              form->TabControl1->mapTo(form.get(), QPoint(0, form->TabControl1->height())).y());
    EXPECT_LE(tabs->mapTo(form.get(), QPoint(0, tabs->height())).y(),
              form->DiagramWindow()->mapTo(form.get(), QPoint()).y());
}

TEST_F(WindowLayout, StartsOnTheFlowchartTabAndEachTabPicksItsCategory)
{
    QTabBar* tabs = form->TabControl1;
    QStringList texts;
    for (int i = 0; i < tabs->count(); ++i)
        texts << tabs->tabText(i);
    EXPECT_EQ(texts, (QStringList{"All objects", "Lines", "Misc", "Electric", "Flowchart", "Arrows"}));
    // Index 4 is "Flowchart" in the list above, counting from 0.
    EXPECT_EQ(tabs->currentIndex(), 4);
    EXPECT_EQ(form->ToolbarCategory(), "Flowchart");

    // Picked in an order that makes every tab a change.
    for (int i : {1, 2, 3, 5, 0, 4}) {
        // QTabBar signals a change only when the index really differs. Starting from 4, the
        // sequence 1, 2, 3, 5, 0, 4 never repeats its predecessor, so the starting tab is tried as
        // well, on the way back.
        tabs->setCurrentIndex(i);
        // "All objects" is no category: the empty one shows them all.
        EXPECT_EQ(form->ToolbarCategory(), i == 0 ? QString() : texts[i]) << i;
    }
    // Every category of the registry has its tab.
    const TRegDControls& registry = RegisteredDControls();
    // Walks the registry instead of a fixed list, so a category added there without a tab fails
    // here. Entries with an empty category need no tab.
    for (int i = 0; i < registry.Count(); ++i) {
        const QString& category = registry.Items(i).Category;
        EXPECT_TRUE(category.isEmpty() || texts.contains(category)) << category.toStdString();
    }
}

TEST_F(WindowLayout, ArrowSubmenusAreAvailableOnlyWhileALineIsSelected)
{
    TatDiagram* d = form->Diagram();
    TDiagramBlock* block = AddBlock();
    TDiagramLine* line = AddLine();
    // Two menus from the main menu and two from the context menu; all four must agree with
    // acHasArrow in every row.
    const QList<QMenu*> menus = {Submenu(MainMenu(*form, "&Object"), "Source arro&w"),
                                 Submenu(MainMenu(*form, "&Object"), "&Target arrow"),
                                 Submenu(form->PopupMenu1, "Source arrow"), Submenu(form->PopupMenu1, "Target arrow")};
    // The expected state equals lineSelected: a block alone is not enough, and a block next to a
    // selected line does no harm. The last row checks that the menus go dark again.
    struct Row { const char* selection; bool blockSelected; bool lineSelected; bool available; };
    const Row rows[] = {
        {"nothing", false, false, false},
        {"a block", true, false, false},
        {"a block and a line", true, true, true},
        {"a line", false, true, true},
        {"nothing again", false, false, false},
    };
    for (const Row& r : rows) {
        d->UnselectAll();
        block->SetSelected(r.blockSelected);
        line->SetSelected(r.lineSelected);
        // Runs the update pass by hand, so the states are read after the new selection has been
        // taken into account and not whenever the application gets round to it.
        ActionUpdater::UpdateAll();
        EXPECT_EQ(form->acHasArrow->isEnabled(), r.available) << r.selection;
        for (QMenu* menu : menus)
            EXPECT_EQ(menu->menuAction()->isEnabled(), r.available) << r.selection << " " << menu->title().toStdString();
    }
}

TEST_F(WindowLayout, AutomaticNodesMarkTheDocumentModified)
{
    TatDiagram* d = form->Diagram();
    // Settles the actions first, so that the tick and the modified flag start from a known state
    // and a later change comes from the trigger.
    ActionUpdater::UpdateAll();
    ASSERT_FALSE(form->Modified());
    EXPECT_FALSE(form->acAutomaticNodes->isChecked());

    form->acAutomaticNodes->trigger();
    EXPECT_TRUE(d->AutomaticNodes());
    EXPECT_TRUE(form->acAutomaticNodes->isChecked());
    EXPECT_TRUE(form->Modified());
    EXPECT_EQ(form->StatusText(), "Modified");

    form->acAutomaticNodes->trigger();
    EXPECT_FALSE(d->AutomaticNodes());
    EXPECT_FALSE(form->acAutomaticNodes->isChecked());
    // Switched elsewhere (a loaded file), the tick follows on the next pass.
    d->SetAutomaticNodes(true);
    // The diagram was changed directly and not through the action, so the tick is checked only
    // after a pass has read the diagram's state.
    ActionUpdater::UpdateAll();
    EXPECT_TRUE(form->acAutomaticNodes->isChecked());
    EXPECT_TRUE(form->errors.isEmpty());
}

TEST_F(WindowLayout, RightClickOpensTheContextMenuUnlessAGestureRuns)
{
    form->resize(600, 400);
    form->show();
    QApplication::processEvents();
    // Mouse events of a scroll area arrive at its viewport, so the event is sent there and not to
    // the diagram window.
    QWidget* viewport = form->DiagramWindow()->viewport();
    const QPoint at(200, 150);
    // Sends the event synchronously and returns, so the menu must open without blocking: one that
    // ran its own event loop would hold the test here until someone closed it.
    auto rightClick = [&] {
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(viewport, &event);
    };

    // Leaves an insertion pending, the gesture during which a right click must not open the menu.
    // It is cancelled before the second click, so the same click at the same place then does open
    // it.
    form->Diagram()->StartInsert("TFlowActionBlock", false);
    rightClick();
    EXPECT_FALSE(form->PopupMenu1->isVisible());
    form->Diagram()->CancelInsert();

    rightClick();
    EXPECT_TRUE(form->PopupMenu1->isVisible());
    // An open popup takes the mouse and keyboard, so it is not left standing at the end.
    form->PopupMenu1->close();
}

// Ctrl with the wheel zooms by steps and keeps the drawing under the mouse
// where it is; without Ctrl the wheel does what the diagram's wheel mode says.
TEST_F(WindowLayout, CtrlWheelZoomsAboutTheMouse)
{
    form->resize(800, 600);
    form->show();
    QApplication::processEvents();
    TatDiagram* d = form->Diagram();
    // A drawing larger than the window, so it can scroll either way.
    AddBlock()->SetBounds(1500, 1200, 60, 40);
    QWidget* viewport = form->DiagramWindow()->viewport();
    // The delta goes in as the vertical angle, where Qt counts 120 for one notch of an ordinary
    // wheel; the pixel delta stays empty. Buttons default to none, and the drag case passes the
    // left one.
    auto wheel = [&](QPoint at, int delta, Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons = Qt::NoButton) {
        QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, delta), buttons, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &event);
    };
    // Each row sends delta notches times and expects zoom afterwards. Two deltas of 60 add up to
    // 120 and move 100 to 125, while a single 60 leaves it at 100.
    struct Row { const char* what; int startZoom; int delta; int notches; bool ctrl; Qt::MouseButtons buttons; int zoom; };
    const Row rows[] = {
        {"one notch in", 100, 120, 1, true, Qt::NoButton, 125},
        {"one notch out", 200, -120, 1, true, Qt::NoButton, 150},
        {"two half notches make one", 100, 60, 2, true, Qt::NoButton, 125},
        {"one half notch waits", 100, 60, 1, true, Qt::NoButton, 100},
        {"no Ctrl, no zoom", 100, 120, 1, false, Qt::NoButton, 100},
        {"no zoom in the middle of a drag", 100, 120, 1, true, Qt::LeftButton, 100},
    };
    for (const Row& r : rows) {
        d->SetZoom(r.startZoom);
        // Scrolls away from the origin in both directions; at position 0 the view could not move
        // back to keep the point under the mouse.
        d->HorzScrollBar()->SetPosition(500);
        d->VertScrollBar()->SetPosition(500);
        d->UpdateScrollBars();
        const QPoint at(250, 180);
        // Taken after zoom and scrolling are set and before the wheel turns. Mapping the same
        // diagram point back afterwards must give the mouse position again, within 2 pixels to
        // allow for rounding to whole coordinates.
        const TPoint under = d->ClientToDiagram(Point(at.x(), at.y()));
        for (int i = 0; i < r.notches; ++i)
            wheel(at, r.delta, r.ctrl ? Qt::ControlModifier : Qt::NoModifier, r.buttons);
        EXPECT_EQ(d->Zoom(), r.zoom) << r.what;
        const TPoint now = d->DiagramToClient(under);
        EXPECT_NEAR(now.X, at.x(), 2) << r.what;
        EXPECT_NEAR(now.Y, at.y(), 2) << r.what;
        // What is left of a half notch does not carry into the next case.
        wheel(at, -r.delta * r.notches, Qt::NoModifier);
        // Only a sum that is no whole notch needs this. For the single half notch 60 % 120 is 60,
        // so -60 is sent with Ctrl to cancel it; for two halves 120 % 120 is 0 and nothing is
        // sent.
        if (r.ctrl && r.notches * std::abs(r.delta) % 120)
            wheel(at, -r.delta * r.notches, Qt::ControlModifier);
    }
    EXPECT_TRUE(form->errors.isEmpty());
}

// The keys users bring from other editors reach their commands and clash
// with none of the window's own.
TEST_F(WindowLayout, ExtraKeysReachTheirCommands)
{
    form->show();
    QApplication::setActiveWindow(form.get());
    // Shortcuts of a window fire only while it is active, so the test stops here if the platform
    // does not activate it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    TatDiagram* d = form->Diagram();
    QWidget* target = form->DiagramWindow();
    // Updates the actions before each key, because a disabled action ignores its shortcut and the
    // selection or undo state may have changed since the last key.
    auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        ActionUpdater::UpdateAll();
        QTest::keyClick(target, key, modifiers);
    };

    struct Row { const char* what; int startZoom; Qt::Key key; bool higher; };
    const Row zooms[] = {
        {"Ctrl+Plus zooms in", 100, Qt::Key_Plus, true},
        {"Ctrl+Minus zooms out", 100, Qt::Key_Minus, false},
    };
    for (const Row& r : zooms) {
        d->SetZoom(r.startZoom);
        press(r.key, Qt::ControlModifier);
        // This check alone would let a dead Ctrl+Minus pass: with the zoom still at 100, "higher"
        // is false just as expected. The next check demands that it changed at all.
        EXPECT_EQ(d->Zoom() > r.startZoom, r.higher) << r.what;
        EXPECT_NE(d->Zoom(), r.startZoom) << r.what;
    }
    // Starts away from 100, so that reaching 100 shows the key worked.
    d->SetZoom(50);
    press(Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(d->Zoom(), 100) << "Ctrl+0";

    AddBlock()->SetSelected(true);
    // Recorded with the block already in place, so undo has a state holding it to return to. The
    // count then goes from 1 to 0 with Delete, back to 1 with undo and to 0 with redo.
    d->PushUndoStack("insert");
    press(Qt::Key_Delete);
    EXPECT_EQ(d->DControlCount(), 0) << "Delete";
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(d->DControlCount(), 1) << "Ctrl+Z";
    press(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(d->DControlCount(), 0) << "Ctrl+Y";

    form->openName.clear();
    form->asked.clear();
    press(Qt::Key_O, Qt::ControlModifier);
    // Judged by the dialog having been asked for once, not by a loaded document, since openName
    // was emptied.
    EXPECT_EQ(form->openDialogs, 1) << "Ctrl+O";
    EXPECT_TRUE(form->errors.isEmpty());
}

// In the text editor the keys edit the text: Delete takes a character, not
// the shape being edited.
TEST_F(WindowLayout, DeleteInTheTextEditorEditsTheText)
{
    form->show();
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    TatDiagram* d = form->Diagram();
    TDiagramBlock* block = AddBlock();
    block->SetSelected(true);
    // Brings the actions up to date with the selection, so that F2 finds its command enabled.
    ActionUpdater::UpdateAll();
    QTest::keyClick(form->DiagramWindow(), Qt::Key_F2);
    // Stops the test if F2 opened no editor, since the lines below use the editor directly.
    ASSERT_TRUE(d->IsEditingText());
    QTextEdit* editor = d->Editor();
    editor->setPlainText("abc");
    // With the cursor at the start, Delete has the "a" in front of it. At the end of the text it
    // would have nothing to remove.
    editor->moveCursor(QTextCursor::Start);
    QTest::keyClick(editor, Qt::Key_Delete);
    EXPECT_EQ(editor->toPlainText(), "bc");
    // The block is still selected, so a Delete that reached the window's own command would show up
    // here as a missing block.
    EXPECT_EQ(d->BlockCount(), 1);
    d->CloseEditor(false);
}

// A picture of the whole window for people to look at: the tool bars, the
// tabs and a flowchart with a block selected.
TEST_F(WindowLayout, ScreenshotOfTheWindow)
{
    // Used when no directory is given in the environment. It is removed with its contents at the
    // end of the test, so the picture stays only if a directory was named.
    QTemporaryDir temporary;
    QString dir = qEnvironmentVariable("QUILLMAP_SCREENSHOT_DIR");
    if (dir.isEmpty())
        dir = temporary.path();
    QDir().mkpath(dir);
    TatDiagram* d = form->Diagram();
    d->LoadFromFile(testsupport::SourceDir() + "/examples/flowchart.dgr");
    // The next line takes block 0, so a drawing without blocks must stop the test here.
    ASSERT_GT(d->BlockCount(), 0);
    d->Blocks(0)->SetSelected(true);
    form->resize(994, 560);
    form->show();
    QApplication::processEvents();
    // Brings buttons and selectors in line with the selected block; the second round of events
    // then lets the window repaint before it is grabbed.
    ActionUpdater::UpdateAll();
    QApplication::processEvents();

    const QString file = dir + "/main-window.png";
    ASSERT_TRUE(form->grab().save(file));
    const QImage shot(file);
    // Reads the saved file back, so an unreadable picture fails too. A grab is measured in device
    // pixels: at a ratio of 2 a form of 994 by 560 gives 1988 by 1120.
    EXPECT_EQ(shot.size(), form->size() * form->devicePixelRatio());
}

} // namespace
