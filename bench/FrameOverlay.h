#pragma once
// A gesture overlay over a plain white frame, so a benchmark times the
// preview drawing of a gesture as the window would show it.
#include <QImage>
#include <memory>

#include "app/Libraries.h"
#include "diagram/Canvas.h"
#include "control/Diagram.h"
#include "control/view/DiagramView.h"
#include "control/view/GestureOverlay.h"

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

// A diagram in a 1024 x 768 window drawing its gesture previews on a frame
// overlay, owned by "Form1" as in the editor.
struct OverlaidDiagram {
    TComponent Form;
    std::unique_ptr<TatDiagram> Diagram;
    FrameOverlay Overlay;

    OverlaidDiagram()
    {
        RegisterDiagramLibraries();
        Form.SetName("Form1");
        Diagram = std::make_unique<TatDiagram>(&Form);
        Diagram->SetGestureOverlay(&Overlay);
        Diagram->View()->SetClientArea(1024, 768, 0);
    }
};
