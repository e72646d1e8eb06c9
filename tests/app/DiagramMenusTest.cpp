// The main window's diagram commands: what the menus offer, and shortcuts
// that do nothing while their command is disabled.
#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QMenuBar>
#include <QTest>

#include "app/CommandImages.h"
#include "app/DiagramActionList.h"
#include "app/Libraries.h"
#include "app/MainWindow.h"
#include "blocks/DiagramBlock.h"
#include "commands/EditActions.h"
#include "control/Diagram.h"
#include "control/view/DiagramWindow.h"

namespace {

// Builds the real main window and checks its actions from two sides: their properties against a
// table of expected values, and their effect by sending keys to the diagram's view. Actions in the
// table are found by object name among the form's children, so renaming one breaks its row. Both
// tests register the diagram libraries before they construct the form, and each has a form of its
// own.
QAction* Named(const TForm1& form, const QString& name)
{
    return form.findChild<QAction*>(name);
}

// What an image looks like, to compare an action's image with the list's.
QImage Rendered(const QIcon& icon)
{
    return icon.pixmap(QSize(16, 16), 1.0).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

TEST(DiagramMenus, TheWindowsCommandsCarryTheirCaptionsShortcutsImagesAndHints)
{
    RegisterDiagramLibraries();
    TForm1 form;
    // Shortcuts: the first is the one the menus show; the others are the
    // keys users bring from other editors.
    struct Row { const char* name; const char* caption; const char* shortcuts; const char* tip; const char* status; int image; };
    // An empty shortcut text is still compared and demands an action without shortcuts, and an
    // image of -1 demands an action without an icon. An empty tip, by contrast, leaves both hints
    // unchecked.
    const Row rows[] = {
        {"acNewDiagram", "&New diagram...", "Ctrl+N", "New diagram", "Creates a new diagram", ciNew},
        {"acOpenDiagram", "&Open diagram...", "Ctrl+F11; Ctrl+O", "Open diagram", "Open an existing diagram", ciOpen},
        {"acSaveDiagram", "&Save diagram...", "Ctrl+S", "Save diagram", "Save current diagram", ciSave},
        {"acPrintDiagram", "&Print...", "", "Print diagram", "Print current diagram", ciPrint},
        {"acPreviewDiagram", "Print Pre&view...", "", "Print preview", "Print preview of current diagram", ciPrintPreview},
        {"acAutomaticNodes", "&Automatic nodes", "", "", "", -1},
        {"DiagramCut1", "Cu&t", "Ctrl+X", "Cut", "Cut to clipboard", ciCut},
        {"DiagramCopy1", "&Copy", "Ctrl+C", "Copy", "Copy to clipboard", ciCopy},
        {"DiagramPaste1", "&Paste", "Ctrl+V", "Paste", "Paste from clipboard", ciPaste},
        {"DiagramSelectAll1", "Se&lect all", "Ctrl+A", "Select all", "Select all objects", -1},
        {"DiagramDelete1", "&Delete", "Ctrl+Del; Del", "Delete objects", "Delete selected objects", ciDelete},
        {"DiagramEditText1", "Edit &text", "F2", "Edit text", "Edit text", -1},
        {"DiagramSetZoom1", "300%", "", "", "", -1},
        {"DiagramSetZoom3", "100%", "Ctrl+0", "", "", -1},
        {"DiagramSetZoom7", "10%", "", "", "", -1},
        {"DiagramViewLeftRuler1", "&Left ruler", "", "Show/hide left ruler", "Show/hide left ruler", -1},
        {"DiagramViewTopRuler1", "&Top ruler", "", "Show/hide top ruler", "Show/hide top ruler", -1},
        {"DiagramGrid1", "Grid", "", "Show/hide grid", "Show/hide grid", -1},
        {"DiagramShapeColor1", "Shape color...", "", "Shape color", "Shape color", ciShapeColor},
        {"DiagramLineColor1", "Line color...", "", "Line color", "Line color", ciLineColor},
        {"DiagramGradientSetting1", "Gradient setting ...", "", "Select gradient", "Select gradient", ciGradient},
        {"DiagramShadow1", "Shadow settings ...", "", "Shadow settings", "Shadow settings", ciShadow},
        {"DiagramBlockPicture1", "Picture...", "", "Block picture", "Block picture", ciPicture},
        {"DiagramBringToFront1", "Bring to front", "", "Bring to front", "Bring to front", ciBringToFront},
        {"DiagramSendToBack1", "Send to back", "", "Send to back", "Send to back", ciSendToBack},
        {"DiagramControlFont1", "Font...", "Ctrl+F", "Change text font", "Change text font", ciFont},
        {"DiagramUndoAction1", "Undo", "Ctrl+Z", "", "", ciUndo},
        {"DiagramRedoAction1", "Redo", "Shift+Ctrl+Z; Ctrl+Y", "", "", ciRedo},
        {"DiagramArrowShape1", "None", "", "", "", -1},
        {"DiagramArrowShape6", "Diamond", "", "", "", -1},
        {"DiagramArrowShape10", "Ellipse", "", "", "", -1},
    };
    for (const Row& r : rows) {
        QAction* a = Named(form, r.name);
        // findChild gives null for a name it does not know; the test has to stop here because the
        // checks below dereference the action.
        ASSERT_NE(a, nullptr) << r.name;
        EXPECT_EQ(a->text(), r.caption) << r.name;
        // Comparing the joined text makes the order of the shortcuts count, so "Ctrl+Del; Del"
        // differs from "Del; Ctrl+Del". It also lets an action with no shortcuts match the empty
        // text of a row.
        EXPECT_EQ(QKeySequence::listToString(a->shortcuts()).toStdString(),
                  QKeySequence::listToString(QKeySequence::listFromString(r.shortcuts)).toStdString()) << r.name;
        // QAction::toolTip() makes a tip out of the caption when none was set, so an empty one
        // could not be expected here.
        if (*r.tip) {
            EXPECT_EQ(a->toolTip(), r.tip) << r.name;
            EXPECT_EQ(a->statusTip(), r.status) << r.name;
        }
        // QIcon has no comparison of its own, so both icons are drawn at 16 by 16 and their pixels
        // compared.
        if (r.image < 0)
            EXPECT_TRUE(a->icon().isNull()) << r.name;
        else
            EXPECT_EQ(Rendered(a->icon()), Rendered(CommandImage(TCommandImage(r.image)))) << r.name;
        // The cast gives null for an action that is not bound to a diagram, and such a row skips
        // the check.
        if (auto* bound = dynamic_cast<TDiagramAction*>(a))
            EXPECT_EQ(bound->Diagram(), form.Diagram()) << r.name;
    }
}

// The same key goes to the same selected block twice, once while an insert is armed and once after
// it is cancelled. The block count must stay 1 the first time and drop to 0 the second, which
// shows that the first press failed because of the command's state and not because the key never
// arrived.
TEST(DiagramMenus, AShortcutDoesNothingWhileItsCommandIsDisabled)
{
    RegisterDiagramLibraries();
    TForm1 form;
    form.show();
    QApplication::setActiveWindow(&form);
    // Qt matches window shortcuts in the active window. Without this wait the first press could be
    // lost for that reason alone, and the check that nothing was deleted would prove nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    TatDiagram* d = form.Diagram();
    auto* b = static_cast<TDiagramBlock*>(d->CreateDControl(TDiagramBlock::StaticClassInfo(), {}));
    b->SetBounds(20, 20, 60, 40);
    b->SetDiagram(d);
    b->SetSelected(true);
    // Armed: delete must stay dark even though something is selected.
    d->StartInsert("TFlowActionBlock", false);
    // Selected again after arming, so that a lost selection cannot be what keeps delete disabled.
    b->SetSelected(true);
    QTest::keyClick(form.DiagramWindow(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(d->BlockCount(), 1);
    EXPECT_FALSE(form.DiagramActions()->DiagramDelete1->isEnabled());

    d->CancelInsert();
    b->SetSelected(true);
    // The press of Ctrl alone is the input after which the idle pass runs.
    QTest::keyClick(form.DiagramWindow(), Qt::Key_Control);
    // Gives the idle pass its chance to run, so that the enabled state read next reflects the
    // cancelled insert.
    QCoreApplication::processEvents();
    ASSERT_TRUE(form.DiagramActions()->DiagramDelete1->isEnabled());
    QTest::keyClick(form.DiagramWindow(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(d->BlockCount(), 0);
}

} // namespace
