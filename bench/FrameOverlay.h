#pragma once
// A gesture overlay over a plain white frame, so a benchmark times the
// preview drawing of a gesture as the window would show it.
#include <QImage>
#include <memory>

#include "diagram/Canvas.h"
#include "diagram/input/GestureOverlay.h"

class FrameOverlay : public TGestureOverlay {
public:
    QImage Frame{1024, 768, QImage::Format_RGB32};
    FrameOverlay() { Frame.fill(Qt::white); }
    TCanvas* BeginOverlay() override
    {
        FCanvas = std::make_unique<TCanvas>(&Frame);
        return FCanvas.get();
    }
    void EndOverlay() override { FCanvas.reset(); }

private:
    std::unique_ptr<TCanvas> FCanvas;
};
