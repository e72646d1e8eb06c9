#pragma once
// The main window's diagram commands, all bound to its one diagram, with
// their captions, shortcuts, images and hints.
#include <vector>

class QObject;
class TatDiagram;
class TDiagramAction;
class TDiagramCut;
class TDiagramCopy;
class TDiagramPaste;
class TDiagramSelectAll;
class TDiagramDelete;
class TDiagramEditText;
class TDiagramSetZoom;
class TDiagramSnapToGrid;
class TDiagramSetGridSize;
class TDiagramViewLeftRuler;
class TDiagramViewTopRuler;
class TDiagramShapeColor;
class TDiagramLineColor;
class TDiagramBlockPicture;
class TDiagramArrowShape;
class TDiagramBringToFront;
class TDiagramSendToBack;
class TDiagramControlFont;
class TDiagramGrid;
class TDiagramGradientSetting;
class TDiagramShadow;
class TDiagramUndoAction;
class TDiagramRedoAction;

class TDiagramActionList {
public:
    // The actions are children of owner and live as long as it does.
    TDiagramActionList(QObject* owner, TatDiagram* diagram);

    const std::vector<TDiagramAction*>& Actions() const { return FActions; }

    TDiagramCut* DiagramCut1;
    TDiagramCopy* DiagramCopy1;
    TDiagramPaste* DiagramPaste1;
    TDiagramSelectAll* DiagramSelectAll1;
    TDiagramDelete* DiagramDelete1;
    TDiagramEditText* DiagramEditText1;
    TDiagramSetZoom* DiagramSetZoom[7];
    TDiagramViewLeftRuler* DiagramViewLeftRuler1;
    TDiagramViewTopRuler* DiagramViewTopRuler1;
    TDiagramShapeColor* DiagramShapeColor1;
    TDiagramLineColor* DiagramLineColor1;
    TDiagramBlockPicture* DiagramBlockPicture1;
    // Six per end: the source end first, then the target end.
    TDiagramArrowShape* DiagramArrowShape[12];
    TDiagramBringToFront* DiagramBringToFront1;
    TDiagramSendToBack* DiagramSendToBack1;
    TDiagramControlFont* DiagramControlFont1;
    TDiagramGrid* DiagramGrid1;
    TDiagramSnapToGrid* DiagramSnapToGrid1;
    // 1, 2, 5 and 10 mm.
    TDiagramSetGridSize* DiagramSetGridSize[4];
    TDiagramGradientSetting* DiagramGradientSetting1;
    TDiagramShadow* DiagramShadow1;
    TDiagramUndoAction* DiagramUndoAction1;
    TDiagramRedoAction* DiagramRedoAction1;

private:
    template <typename T>
    T* Add(const char* name, const char* caption, const char* shortcut = nullptr, const char* hint = nullptr,
           int image = -1);

    QObject* FOwner;
    TatDiagram* FDiagram;
    std::vector<TDiagramAction*> FActions;
};
