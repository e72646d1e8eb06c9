#pragma once
// Moving the selection by dragging one of its objects. One end of a moving
// line may snap onto a link point of an object that stays.
#include <vector>

#include "diagram/DragInfo.h"
#include "control/input/Gesture.h"

class TMoveGesture : public TGesture {
public:
    using TGesture::TGesture;
    void Begin(TPoint client);
    TDiagramMouseState State() const override { return msMoving; }
    void Move(const TMouseInput& e, TCursor& cursor) override;
    void Release(const TMouseInput& e) override;
    void Cancel() override;
    void DrawPreview(TCanvas* canvas) override;
    void ControlRemoved(TDiagramControl* control) override;

private:
    void FillMoveInfos(TPoint client, TDragMode mode);
    void End(TPoint client, bool cancelled);

    // One record per selected object.
    std::vector<TDiagramControl*> FControls;
    std::vector<TControlMoveInfo> FInfos;
    TLinkPoint* FSnapAnchor = nullptr;
    TLinkPoint* FSnapOwn = nullptr;
};
