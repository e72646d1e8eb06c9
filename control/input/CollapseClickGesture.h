#pragma once
// A collapse box was pressed (and toggled); the release ends it.
#include "control/input/DiagramInput.h"
#include "control/input/Gesture.h"

class TCollapseClickGesture : public TGesture {
public:
    using TGesture::TGesture;
    TDiagramMouseState State() const override { return msCollapseClick; }
    void Release(const TMouseInput&) override { FInput.Idle(); }
};
