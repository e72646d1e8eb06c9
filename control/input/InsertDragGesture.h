#pragma once
// Inserting the template by dragging its rectangle (msInsertWait until the
// press, msInserting while dragging). A line starts on the link point pressed
// and ends on the one released over, when the link rules let it.
#include "diagram/DragInfo.h"
#include "control/input/Gesture.h"

class TInsertDragGesture : public TGesture {
public:
    using TGesture::TGesture;
    // Starts dragging from a client point, on a source anchor or none.
    void Begin(TPoint clientStart, TLinkPoint* sourceAnchor);
    TDiagramMouseState State() const override { return FDragging ? msInserting : msInsertWait; }
    void Press(const TMouseInput& e) override;
    void Move(const TMouseInput& e, TCursor& cursor) override;
    void Release(const TMouseInput& e) override;
    void Cancel() override;
    void DrawPreview(TCanvas* canvas) override;
    void ControlRemoved(TDiagramControl* control) override;

private:
    void FillInsertInfo(TPoint client, TDragMode mode);
    void End(TPoint client, bool cancelled);

    bool FDragging = false;
    TLinkPoint* FSourceAnchor = nullptr;
    TInsertDragInfo FInfo;
};
