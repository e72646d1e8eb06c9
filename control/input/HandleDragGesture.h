#pragma once
// Dragging a stretch handle of a selected object; a line's end handle may
// land on a link point and attach there.
#include "diagram/DragInfo.h"
#include "control/input/Gesture.h"

class THandleDragGesture : public TGesture {
public:
    THandleDragGesture(TDiagramInput& input, TStretchHandle* handle);
    void Begin();
    TDiagramMouseState State() const override { return msHandleDrag; }
    void Move(const TMouseInput& e, TCursor& cursor) override;
    void Release(const TMouseInput& e) override;
    void Cancel() override;
    void DrawPreview(TCanvas* canvas) override;
    void ControlRemoved(TDiagramControl* control) override;

private:
    void Step(TPoint client);
    void End(bool cancelled);

    TStretchHandle* FHandle;
    TDiagramControl* FControl;
    THandleDragInfo FInfo;
};
