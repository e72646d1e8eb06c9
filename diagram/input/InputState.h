#pragma once
// The run-time state of the diagram's mouse and keyboard state machine.
#include <QString>
#include <vector>

#include "diagram/Colors.h"
#include "diagram/Types.h"
#include "diagram/DragInfo.h"
#include "diagram/input/HitIndex.h"

class TDiagramControl;
class TStretchHandle;
class TLinkPoint;

struct TDiagramInputState {
    TPoint GestureStart;          // client coordinates
    TPoint PrevPos = NoPoint;     // NoPoint while no preview is on the screen
    TRect RubberRect;             // client coordinates, as last drawn
    TDiagramControl* Pressed = nullptr;
    TDiagramControl* DragControl = nullptr;
    TStretchHandle* DragHandle = nullptr;
    TLinkPoint* SourceAnchor = nullptr;
    TCursor SavedCursor = crDefault;
    TCursor ScreenCursor = crDefault;
    bool ZoomModeIn = true;       // the zoom mode's direction
    bool ZoomIn = true;           // the direction of the zoom gesture under way
    TPoint PanScrollStart;
    // The move of the selection: one record per selected object.
    std::vector<TDiagramControl*> MoveControls;
    std::vector<TControlMoveInfo> MoveInfos;
    TLinkPoint* SnapAnchor = nullptr;
    TLinkPoint* SnapOwn = nullptr;
    THandleDragInfo HandleInfo;
    TInsertDragInfo InsertInfo;
    // Where objects were when the gesture began; nothing moves until it ends.
    THitIndex Hits;
};
