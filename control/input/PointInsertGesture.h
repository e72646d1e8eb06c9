#pragma once
// Inserting the template point by point (msPointWait until the first press,
// msPointInsert after): each release adds a point; a double click, a release
// on a link point or Escape finishes.
#include "diagram/DragInfo.h"
#include "control/input/Gesture.h"

class TPointInsertGesture : public TGesture {
public:
    using TGesture::TGesture;
    TDiagramMouseState State() const override { return FInserting ? msPointInsert : msPointWait; }
    void Press(const TMouseInput& e) override;
    void Move(const TMouseInput& e, TCursor& cursor) override;
    void Release(const TMouseInput& e) override;
    void Cancel() override;
    void DrawPreview(TCanvas* canvas) override;
    void ControlRemoved(TDiagramControl* control) override;

private:
    // False when the point is too close to the last one to be added.
    bool AddPoint(TPoint client);
    void Finish(bool cancelled);

    bool FInserting = false;
    TLinkPoint* FSourceAnchor = nullptr;
    TInsertDragInfo FInfo;
};
