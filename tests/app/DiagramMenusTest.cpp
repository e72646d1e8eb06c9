// The main window's diagram commands: what the menus offer, and shortcuts
// that do nothing while their command is disabled.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenuBar>
#include <QTest>

#include "app/DiagramActionList.h"
#include "app/Libraries.h"
#include "app/MainWindow.h"
#include "blocks/DiagramBlock.h"
#include "commands/EditActions.h"
#include "diagram/control/Diagram.h"
#include "diagram/view/DiagramWindow.h"

namespace {

QAction* Named(const TForm1& form, const QString& name)
{
    return form.findChild<QAction*>(name);
}

TEST(DiagramMenus, TheWindowsCommandsCarryTheirCaptionsShortcutsAndHints)
{
    RegisterDiagramLibraries();
    TForm1 form;
    struct Row { const char* name; const char* caption; const char* shortcut; const char* tip; const char* status; };
    const Row rows[] = {
        {"DiagramCut1", "Cu&t", "Ctrl+X", "Cut", "Cut to clipboard"},
        {"DiagramCopy1", "&Copy", "Ctrl+C", "Copy", "Copy to clipboard"},
        {"DiagramPaste1", "&Paste", "Ctrl+V", "Paste", "Paste from clipboard"},
        {"DiagramSelectAll1", "Se&lect all", "Ctrl+A", "Select all", "Select all objects"},
        {"DiagramDelete1", "&Delete", "Ctrl+Del", "Delete objects", "Delete selected objects"},
        {"DiagramEditText1", "Edit &text", "F2", "Edit text", "Edit text"},
        {"DiagramSetZoom1", "300%", "", "", ""},
        {"DiagramSetZoom7", "10%", "", "", ""},
        {"DiagramControlFont1", "Font...", "Ctrl+F", "Change text font", "Change text font"},
        {"DiagramUndoAction1", "Undo", "Ctrl+Z", "", ""},
        {"DiagramRedoAction1", "Redo", "Ctrl+Shift+Z", "", ""},
        {"DiagramArrowShape6", "Diamond", "", "", ""},
        {"DiagramArrowShape10", "Ellipse", "", "", ""},
    };
    for (const Row& r : rows) {
        QAction* a = Named(form, r.name);
        ASSERT_NE(a, nullptr) << r.name;
        EXPECT_EQ(a->text(), r.caption) << r.name;
        EXPECT_EQ(a->shortcut(), QKeySequence(r.shortcut)) << r.name;
        if (*r.tip) {
            EXPECT_EQ(a->toolTip(), r.tip) << r.name;
            EXPECT_EQ(a->statusTip(), r.status) << r.name;
        }
        EXPECT_EQ(static_cast<TDiagramAction*>(a)->Diagram(), form.Diagram()) << r.name;
    }
}

TEST(DiagramMenus, AShortcutDoesNothingWhileItsCommandIsDisabled)
{
    RegisterDiagramLibraries();
    TForm1 form;
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    TatDiagram* d = form.Diagram();
    auto* b = static_cast<TDiagramBlock*>(d->CreateDControl(TDiagramBlock::StaticClassInfo(), {}));
    b->SetBounds(20, 20, 60, 40);
    b->SetDiagram(d);
    b->SetSelected(true);
    // Armed: delete must stay dark even though something is selected.
    d->StartInsert("TFlowActionBlock", false);
    b->SetSelected(true);
    QTest::keyClick(form.DiagramWindow(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(d->BlockCount(), 1);
    EXPECT_FALSE(form.DiagramActions()->DiagramDelete1->isEnabled());

    d->CancelInsert();
    b->SetSelected(true);
    // The press of Ctrl alone is the input after which the idle pass runs.
    QTest::keyClick(form.DiagramWindow(), Qt::Key_Control);
    QCoreApplication::processEvents();
    ASSERT_TRUE(form.DiagramActions()->DiagramDelete1->isEnabled());
    QTest::keyClick(form.DiagramWindow(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(d->BlockCount(), 0);
}

} // namespace
