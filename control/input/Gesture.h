#pragma once
// One interactive gesture (or armed mode) of the diagram: what a press, a
// move, a release and Escape do while it is in charge, and how its preview is
// drawn. The diagram's interaction state is the state of the gesture in charge.
#include <vector>

#include "control/Diagram.h"

class TDiagramInput;

// One mouse event as a gesture sees it.
struct TMouseInput {
    TMouseButton Button = mbLeft;
    TShiftState Shift;
    TPoint Client;  // client coordinates
    TPoint Point;   // diagram coordinates
};

class TGesture {
public:
    explicit TGesture(TDiagramInput& input);
    virtual ~TGesture() = default;
    TGesture(const TGesture&) = delete;
    TGesture& operator=(const TGesture&) = delete;

    virtual TDiagramMouseState State() const = 0;
    virtual void Press(const TMouseInput& e) {}
    // The cursor comes in as the object under the mouse asks for it; the
    // gesture may replace it.
    virtual void Move(const TMouseInput& e, TCursor& cursor) {}
    virtual void Release(const TMouseInput& e) {}
    // Escape: ends the gesture without applying it.
    virtual void Cancel() {}
    // Draws the preview as it was last drawn. Previews invert, so drawing
    // one again takes it off the screen.
    virtual void DrawPreview(TCanvas* canvas) {}
    // An object is leaving the diagram: forget it.
    virtual void ControlRemoved(TDiagramControl* control) {}

    bool HasPreview() const { return FPrevPos != NoPoint; }
    // Takes the preview off the screen, if one is showing.
    void ErasePreview();

protected:
    TatDiagram& Diagram() const;
    // A client displacement from the gesture start, in diagram units.
    TPoint DiagramDelta(TPoint client) const;
    // Moves a dotted rectangle spanned from the gesture start to client.
    void TrackDottedRect(TRect& rect, TPoint client);
    static void DrawDottedRect(TCanvas* canvas, const TRect& rect);
    static TRect NormalizedRect(TPoint a, TPoint b);
    // What a gesture could have changed on an object, to tell whether it did.
    static std::vector<double> GeometryOf(const TDiagramControl* control);

    TDiagramInput& FInput;
    // Where the preview was last drawn; no point while none is showing.
    TPoint FPrevPos = NoPoint;
};
