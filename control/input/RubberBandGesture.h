#pragma once
// Selecting the objects within a dotted rectangle dragged on empty space.
#include "control/input/Gesture.h"

class TRubberBandGesture : public TGesture {
public:
    using TGesture::TGesture;
    void Begin(TPoint client);
    TDiagramMouseState State() const override { return msRubberBand; }
    void Move(const TMouseInput& e, TCursor& cursor) override;
    void Release(const TMouseInput& e) override;
    void Cancel() override;
    void DrawPreview(TCanvas* canvas) override;

private:
    TRect FRect;  // client coordinates, as last drawn
};
