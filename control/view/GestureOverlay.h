#pragma once
// Where gesture previews are drawn: over the last frame the window showed.
// Previews invert pixels, so drawing one twice erases it and a mouse move
// during a gesture repaints no object. The window that keeps the frame
// implements this; tests use an image of their own.
class TCanvas;

class TGestureOverlay {
public:
    virtual ~TGestureOverlay() = default;
    // A canvas on the frame as it is on the screen (brought up to date first),
    // or none when there is no frame to draw on.
    virtual TCanvas* BeginOverlay() = 0;
    // Ends the drawing begun by BeginOverlay and shows the changed frame.
    virtual void EndOverlay() = 0;
};

// A canvas over the frame on the screen for the time of one gesture step;
// none without an overlay.
class TOverlayScope {
public:
    explicit TOverlayScope(TGestureOverlay* overlay)
        : FOverlay(overlay), FCanvas(overlay ? overlay->BeginOverlay() : nullptr)
    {
    }
    ~TOverlayScope()
    {
        if (FCanvas)
            FOverlay->EndOverlay();
    }
    TOverlayScope(const TOverlayScope&) = delete;
    TOverlayScope& operator=(const TOverlayScope&) = delete;
    TCanvas* Canvas() const { return FCanvas; }

private:
    TGestureOverlay* FOverlay;
    TCanvas* FCanvas;
};
