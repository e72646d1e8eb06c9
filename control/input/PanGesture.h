#pragma once
// The pan mode: dragging scrolls the view (msPanWait between drags, msPanning during one).
#include "control/input/Gesture.h"

class TPanGesture : public TGesture {
public:
    using TGesture::TGesture;
    TDiagramMouseState State() const override { return FPanning ? msPanning : msPanWait; }
    void Press(const TMouseInput& e) override;
    void Move(const TMouseInput& e, TCursor& cursor) override;
    void Release(const TMouseInput& e) override;

private:
    bool FPanning = false;
    TPoint FScrollStart;
};
