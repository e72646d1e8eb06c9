#pragma once
// The gesture records the diagram hands to an object's drag operations. Each
// carries a mode: erase the previous preview, draw the new one, or apply.
#include "diagram/Types.h"

class TCanvas;
class TDiagramDocument;
class TDiagramControl;
class TCustomDiagramBlock;
class TLinkPoint;
class TStretchHandle;

enum TDragMode : int { dmErase = 0, dmDraw = 1, dmApply = 2 };
// Point-by-point insertion goes further: 2 places the first point, 3 adds one, 4 finishes.
inline constexpr TDragMode dmFirstPoint = dmApply;
inline constexpr TDragMode dmAddPoint = TDragMode(3);
inline constexpr TDragMode dmFinish = TDragMode(4);

// One per selected object during a move.
struct TControlMoveInfo {
    TCanvas* Canvas = nullptr;
    TDragMode Mode = dmErase;
    TLinkPoint* SnapAnchor = nullptr;   // link point of a non-moving object one end will attach to
    TLinkPoint* OwnLinkPoint = nullptr; // the moving line's link point that snaps
    TPoint Delta;                       // diagram units
};

struct THandleDragInfo {
    TCanvas* Canvas = nullptr;
    TStretchHandle* Handle = nullptr;
    TDragMode Mode = dmErase;
    TLinkPoint* AnchorCandidate = nullptr;
    TCustomDiagramBlock* BlockUnderMouse = nullptr;
    TPoint Delta;
    // Set on the erase of a mouse-move step, which the step's draw follows at
    // once on the same canvas: an object may then leave on it what both share.
    bool DrawFollows = false;
};

struct TInsertDragInfo {
    TDiagramDocument* Diagram = nullptr;
    TCanvas* Canvas = nullptr;
    TDragMode Mode = dmErase;
    TLinkPoint* SourceAnchor = nullptr;
    TLinkPoint* TargetAnchor = nullptr;
    TDiagramControl* ControlUnderMouse = nullptr;
    TPoint StartPoint;  // diagram coordinates
    TPoint EndPoint;
    bool TinyGesture = false;
};
