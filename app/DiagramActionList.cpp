#include "app/DiagramActionList.h"

#include <QKeySequence>
#include <QMenu>

#include "commands/EditActions.h"
#include "commands/FormatActions.h"
#include "commands/InsertActions.h"
#include "commands/ViewActions.h"
#include "diagram/Registry.h"
#include "diagram/control/Diagram.h"

template <typename T>
T* TDiagramActionList::Add(const char* name, const char* caption, const char* shortcut, const char* hint)
{
    auto* a = new T(FOwner);
    a->setObjectName(name);
    a->setText(caption);
    if (shortcut)
        a->setShortcut(QKeySequence(shortcut));
    if (hint)
        a->SetHint(hint);
    a->SetDiagram(FDiagram);
    FActions.push_back(a);
    return a;
}

TDiagramActionList::TDiagramActionList(QObject* owner, TatDiagram* diagram) : FOwner(owner), FDiagram(diagram)
{
    DiagramCut1 = Add<TDiagramCut>("DiagramCut1", "Cu&t", "Ctrl+X", "Cut|Cut to clipboard");
    DiagramCopy1 = Add<TDiagramCopy>("DiagramCopy1", "&Copy", "Ctrl+C", "Copy|Copy to clipboard");
    DiagramPaste1 = Add<TDiagramPaste>("DiagramPaste1", "&Paste", "Ctrl+V", "Paste|Paste from clipboard");
    DiagramSelectAll1 = Add<TDiagramSelectAll>("DiagramSelectAll1", "Se&lect all", "Ctrl+A", "Select all|Select all objects");
    DiagramDelete1 = Add<TDiagramDelete>("DiagramDelete1", "&Delete", "Ctrl+Del", "Delete objects|Delete selected objects");
    DiagramEditText1 = Add<TDiagramEditText>("DiagramEditText1", "Edit &text", "F2", "Edit text");
    const int zooms[7] = {300, 150, 100, 75, 50, 25, 10};
    for (int i = 0; i < 7; ++i) {
        const QByteArray name = "DiagramSetZoom" + QByteArray::number(i + 1);
        DiagramSetZoom[i] = Add<TDiagramSetZoom>(name.constData(), "");
        DiagramSetZoom[i]->SetZoom(zooms[i]);
    }
    DiagramViewLeftRuler1 = Add<TDiagramViewLeftRuler>("DiagramViewLeftRuler1", "&Left ruler", nullptr, "Show/hide left ruler");
    DiagramViewTopRuler1 = Add<TDiagramViewTopRuler>("DiagramViewTopRuler1", "&Top ruler", nullptr, "Show/hide top ruler");
    DiagramShapeColor1 = Add<TDiagramShapeColor>("DiagramShapeColor1", "Shape color...", nullptr, "Shape color");
    DiagramLineColor1 = Add<TDiagramLineColor>("DiagramLineColor1", "Line color...", nullptr, "Line color");
    DiagramBlockPicture1 = Add<TDiagramBlockPicture>("DiagramBlockPicture1", "Picture...", nullptr, "Block picture");
    const char* const arrowCaptions[6] = {"None", "Solid arrow", "Line arrow", "Ellipse", "Rectangle", "Diamond"};
    const TArrowShape arrowShapes[6] = {asNone, asSolidArrow, asLineArrow, asEllipse, asRectangle, asDiamond};
    for (int i = 0; i < 12; ++i) {
        const QByteArray name = "DiagramArrowShape" + QByteArray::number(i + 1);
        DiagramArrowShape[i] = Add<TDiagramArrowShape>(name.constData(), arrowCaptions[i % 6]);
        DiagramArrowShape[i]->SetSource(i < 6);
        DiagramArrowShape[i]->SetShape(arrowShapes[i % 6]);
    }
    DiagramBringToFront1 = Add<TDiagramBringToFront>("DiagramBringToFront1", "Bring to front", nullptr, "Bring to front");
    DiagramSendToBack1 = Add<TDiagramSendToBack>("DiagramSendToBack1", "Send to back", nullptr, "Send to back");
    DiagramControlFont1 = Add<TDiagramControlFont>("DiagramControlFont1", "Font...", "Ctrl+F", "Change text font");
    DiagramGrid1 = Add<TDiagramGrid>("DiagramGrid1", "Grid", nullptr, "Show/hide grid");
    DiagramGradientSetting1 = Add<TDiagramGradientSetting>("DiagramGradientSetting1", "Gradient setting ...", nullptr, "Select gradient");
    DiagramShadow1 = Add<TDiagramShadow>("DiagramShadow1", "Shadow settings ...", nullptr, "Shadow settings");
    DiagramUndoAction1 = Add<TDiagramUndoAction>("DiagramUndoAction1", "Undo", "Ctrl+Z");
    DiagramRedoAction1 = Add<TDiagramRedoAction>("DiagramRedoAction1", "Redo", "Ctrl+Shift+Z");
}

void TDiagramActionList::FillEditMenu(QMenu* menu) const
{
    menu->addAction(DiagramUndoAction1);
    menu->addAction(DiagramRedoAction1);
    menu->addSeparator();
    menu->addAction(DiagramCut1);
    menu->addAction(DiagramCopy1);
    menu->addAction(DiagramPaste1);
    menu->addAction(DiagramDelete1);
    menu->addAction(DiagramSelectAll1);
    menu->addSeparator();
    menu->addAction(DiagramEditText1);
    menu->addSeparator();
    menu->addAction(DiagramBringToFront1);
    menu->addAction(DiagramSendToBack1);
}

void TDiagramActionList::FillInsertMenu(QMenu* menu)
{
    CancelInsert = Add<TDiagramCancelInsert>("DiagramCancelInsert1", "Pointer");
    menu->addAction(CancelInsert);
    menu->addSeparator();
    const TRegDControls& registry = RegisteredDControls();
    for (const QString& category : registry.Categories()) {
        QMenu* sub = menu->addMenu(category);
        for (int i = 0; i < registry.Count(); ++i) {
            const TRegDControl& entry = registry.Items(i);
            if (entry.Category != category)
                continue;
            auto* insert = Add<TDiagramInsertBlock>("", "");
            insert->setText(entry.Caption);
            insert->SetDControlID(entry.DControlID);
            // A line is often drawn several times in a row; a shape once.
            insert->SetKeepInsertingMode(kmLinesOnly);
            sub->addAction(insert);
        }
    }
}

void TDiagramActionList::FillFormatMenu(QMenu* menu) const
{
    QMenu* zoom = menu->addMenu("&Zoom");
    for (TDiagramSetZoom* a : DiagramSetZoom)
        zoom->addAction(a);
    menu->addAction(DiagramViewLeftRuler1);
    menu->addAction(DiagramViewTopRuler1);
    menu->addAction(DiagramGrid1);
    menu->addSeparator();
    menu->addAction(DiagramShapeColor1);
    menu->addAction(DiagramLineColor1);
    menu->addAction(DiagramControlFont1);
    menu->addAction(DiagramBlockPicture1);
    menu->addAction(DiagramGradientSetting1);
    QMenu* source = menu->addMenu("Source arrow");
    QMenu* target = menu->addMenu("Target arrow");
    for (int i = 0; i < 12; ++i)
        (i < 6 ? source : target)->addAction(DiagramArrowShape[i]);
}
