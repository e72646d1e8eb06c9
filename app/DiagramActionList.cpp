/*
 * Builds the window's diagram commands and binds them to one diagram. The constructor makes them
 * through Add, which sets what they have in common and appends them to FActions; it then gives the
 * numbered ones their zoom, arrow shape or grid size. The public pointers and the list behind
 * Actions() refer to the same objects, in order of creation, and the owner deletes them, not this
 * class.
 */
#include "app/DiagramActionList.h"

#include <QKeySequence>

#include "app/CommandImages.h"

#include "commands/EditActions.h"
#include "commands/FormatActions.h"
#include "commands/ViewActions.h"
#include "control/Diagram.h"

// A null shortcut or hint is skipped and leaves the action's own setting alone. The image needs -1
// for "none", because 0 is a valid index, that of ciCut. The definition can stay in this file
// because the constructor below is what instantiates it.
template <typename T>
T* TDiagramActionList::Add(const char* name, const char* caption, const char* shortcut, const char* hint, int image)
{
    auto* a = new T(FOwner);
    a->setObjectName(name);
    a->setText(caption);
    if (shortcut)
        a->setShortcut(QKeySequence(shortcut));
    if (hint)
        a->SetHint(hint);
    if (image >= 0)
        a->setIcon(CommandImage(TCommandImage(image)));
    a->SetDiagram(FDiagram);
    FActions.push_back(a);
    return a;
}

TDiagramActionList::TDiagramActionList(QObject* owner, TatDiagram* diagram) : FOwner(owner), FDiagram(diagram)
{
    DiagramCut1 = Add<TDiagramCut>("DiagramCut1", "Cu&t", "Ctrl+X", "Cut|Cut to clipboard", ciCut);
    DiagramCopy1 = Add<TDiagramCopy>("DiagramCopy1", "&Copy", "Ctrl+C", "Copy|Copy to clipboard", ciCopy);
    DiagramPaste1 = Add<TDiagramPaste>("DiagramPaste1", "&Paste", "Ctrl+V", "Paste|Paste from clipboard", ciPaste);
    DiagramSelectAll1 = Add<TDiagramSelectAll>("DiagramSelectAll1", "Se&lect all", "Ctrl+A", "Select all|Select all objects");
    DiagramDelete1 = Add<TDiagramDelete>("DiagramDelete1", "&Delete", "Ctrl+Del", "Delete objects|Delete selected objects", ciDelete);
    DiagramEditText1 = Add<TDiagramEditText>("DiagramEditText1", "Edit &text", "F2", "Edit text");
    // Names count from 1 and the array from 0: DiagramSetZoom3 is DiagramSetZoom[2] and sets 100
    // percent. The name is held in a local so that the pointer from constData stays valid during
    // Add.
    const int zooms[7] = {300, 150, 100, 75, 50, 25, 10};
    for (int i = 0; i < 7; ++i) {
        const QByteArray name = "DiagramSetZoom" + QByteArray::number(i + 1);
        DiagramSetZoom[i] = Add<TDiagramSetZoom>(name.constData(), "");
        DiagramSetZoom[i]->SetZoom(zooms[i]);
    }
    DiagramViewLeftRuler1 = Add<TDiagramViewLeftRuler>("DiagramViewLeftRuler1", "&Left ruler", nullptr, "Show/hide left ruler");
    DiagramViewTopRuler1 = Add<TDiagramViewTopRuler>("DiagramViewTopRuler1", "&Top ruler", nullptr, "Show/hide top ruler");
    DiagramShapeColor1 = Add<TDiagramShapeColor>("DiagramShapeColor1", "Shape color...", nullptr, "Shape color", ciShapeColor);
    DiagramLineColor1 = Add<TDiagramLineColor>("DiagramLineColor1", "Line color...", nullptr, "Line color", ciLineColor);
    DiagramBlockPicture1 = Add<TDiagramBlockPicture>("DiagramBlockPicture1", "Picture...", nullptr, "Block picture", ciPicture);
    const char* const arrowCaptions[6] = {"None", "Solid arrow", "Line arrow", "Ellipse", "Rectangle", "Diamond"};
    const TArrowShape arrowShapes[6] = {asNone, asSolidArrow, asLineArrow, asEllipse, asRectangle, asDiamond};
    // Runs through the six shapes twice, first for the source end and then for the target end. At
    // i = 8 the name is DiagramArrowShape9, i % 6 picks entry 2, the line arrow, and i < 6 is
    // false, so it acts on the target. Captions and shapes must therefore keep the same order.
    for (int i = 0; i < 12; ++i) {
        const QByteArray name = "DiagramArrowShape" + QByteArray::number(i + 1);
        DiagramArrowShape[i] = Add<TDiagramArrowShape>(name.constData(), arrowCaptions[i % 6]);
        DiagramArrowShape[i]->SetSource(i < 6);
        DiagramArrowShape[i]->SetShape(arrowShapes[i % 6]);
    }
    DiagramBringToFront1 = Add<TDiagramBringToFront>("DiagramBringToFront1", "Bring to front", nullptr, "Bring to front", ciBringToFront);
    DiagramSendToBack1 = Add<TDiagramSendToBack>("DiagramSendToBack1", "Send to back", nullptr, "Send to back", ciSendToBack);
    DiagramControlFont1 = Add<TDiagramControlFont>("DiagramControlFont1", "Font...", "Ctrl+F", "Change text font", ciFont);
    DiagramGrid1 = Add<TDiagramGrid>("DiagramGrid1", "Grid", nullptr, "Show/hide grid");
    DiagramSnapToGrid1 = Add<TDiagramSnapToGrid>("DiagramSnapToGrid1", "&Snap to grid", nullptr,
                                                 "Snap to grid|Places and moves objects on the grid's points");
    // The entry at index 2, named DiagramSetGridSize3, stands for 5 mm.
    const double gridSizes[] = {1, 2, 5, 10};
    for (int i = 0; i < 4; ++i) {
        const QByteArray name = "DiagramSetGridSize" + QByteArray::number(i + 1);
        DiagramSetGridSize[i] = Add<TDiagramSetGridSize>(name.constData(), "", nullptr,
                                                         "Grid size|Sets the spacing of the grid's points");
        DiagramSetGridSize[i]->SetMillimetres(gridSizes[i]);
    }
    DiagramGradientSetting1 = Add<TDiagramGradientSetting>("DiagramGradientSetting1", "Gradient setting ...", nullptr, "Select gradient", ciGradient);
    DiagramShadow1 = Add<TDiagramShadow>("DiagramShadow1", "Shadow settings ...", nullptr, "Shadow settings", ciShadow);
    DiagramUndoAction1 = Add<TDiagramUndoAction>("DiagramUndoAction1", "Undo", "Ctrl+Z", nullptr, ciUndo);
    DiagramRedoAction1 = Add<TDiagramRedoAction>("DiagramRedoAction1", "Redo", "Ctrl+Shift+Z", nullptr, ciRedo);

    // Keys users bring from other editors, beside the ones above (which the
    // menus show).
    DiagramRedoAction1->setShortcuts({QKeySequence("Ctrl+Shift+Z"), QKeySequence("Ctrl+Y")});
    // setShortcuts replaces what Add has set, so the first key is repeated; it has to stay first,
    // as the primary shortcut.
    DiagramDelete1->setShortcuts({QKeySequence("Ctrl+Del"), QKeySequence(Qt::Key_Delete)});
    // Index 2 is the 100 percent entry of the zoom table; a change to that table's order must be
    // followed here.
    DiagramSetZoom[2]->setShortcut(QKeySequence("Ctrl+0"));
}
