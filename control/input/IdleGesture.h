#pragma once
// No gesture under way: a press picks what starts (a handle drag, a move,
// a rubber band, a collapse click, a connection line from a link point).
#include "control/input/Gesture.h"

class TIdleGesture : public TGesture {
public:
    using TGesture::TGesture;
    TDiagramMouseState State() const override { return msIdle; }
    void Press(const TMouseInput& e) override;
    void Move(const TMouseInput& e, TCursor& cursor) override;
    void Release(const TMouseInput& e) override;
};
