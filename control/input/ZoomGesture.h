#pragma once
// The zoom mode: a click zooms one step, a dragged rectangle zooms to show it
// (msZoomWait between presses, msZooming while the button is down).
#include "control/input/Gesture.h"

class TZoomGesture : public TGesture {
public:
    using TGesture::TGesture;
    TDiagramMouseState State() const override { return FZooming ? msZooming : msZoomWait; }
    void Press(const TMouseInput& e) override;
    void Move(const TMouseInput& e, TCursor& cursor) override;
    void Release(const TMouseInput& e) override;
    void DrawPreview(TCanvas* canvas) override;

private:
    bool FZooming = false;
    bool FZoomIn = true;  // the direction of the zoom under way
    TRect FRect;          // client coordinates, as last drawn
};
