#pragma once
// A diagram with blocks and an image standing in for the window's last frame,
// so gestures can be driven through the diagram's press, move, release and key
// entry points and their previews checked pixel by pixel.
#include <QImage>
#include <QString>
#include <memory>
#include <vector>

#include "blocks/DiagramBlock.h"
#include "diagram/Canvas.h"
#include "control/Diagram.h"
#include "app/Libraries.h"
#include "diagram/Registry.h"
#include "control/view/GestureOverlay.h"
#include "support/TestSupport.h"

namespace inputtest {

class ImageOverlay : public TGestureOverlay {
public:
    QImage Frame{400, 300, QImage::Format_RGB32};
    int Begins = 0;

    ImageOverlay() { Frame.fill(QColor(230, 240, 250)); }
    TCanvas* BeginOverlay() override
    {
        ++Begins;
        FCanvas = std::make_unique<TCanvas>(&Frame);
        return FCanvas.get();
    }
    void EndOverlay() override { FCanvas.reset(); }

private:
    std::unique_ptr<TCanvas> FCanvas;
};

// Counts what the diagram reports while a gesture runs.
struct EventLog {
    int modified = 0;
    int afterMove = 0;
    int afterResize = 0;
    int selectionChanged = 0;
    std::vector<QString> order;
};

class DiagramFixture : public testsupport::FormAndDiagram {
public:
    DiagramFixture()
    {
        diagram->SetGestureOverlay(&overlay);
        diagram->OnModified = [this](TObject*) { ++log.modified; };
        diagram->OnAfterMove = [this](TObject*) { ++log.afterMove; };
        diagram->OnAfterResize = [this](TObject*) { ++log.afterResize; };
        diagram->OnSelectionChanged = [this](TObject*) { ++log.selectionChanged; };
    }
    ~DiagramFixture() { DeleteDiagram(); }

    TDiagramBlock* AddBlock(int left, int top, int width = 50, int height = 50)
    {
        auto* b = static_cast<TDiagramBlock*>(diagram->CreateDControl(TDiagramBlock::StaticClassInfo(), {}));
        b->SetBounds(left, top, width, height);
        b->SetDiagram(diagram);
        return b;
    }

    void Press(int x, int y, TShiftState shift = {}, TMouseButton button = mbLeft)
    {
        diagram->MouseDown(button, shift, x, y);
    }
    void Move(int x, int y, TShiftState shift = {}) { diagram->MouseMove(shift, x, y); }
    void Release(int x, int y, TShiftState shift = {}, TMouseButton button = mbLeft)
    {
        diagram->MouseUp(button, shift, x, y);
    }
    void Key(int key, TShiftState shift = {})
    {
        diagram->KeyDown(key, shift);
    }
    // A press, moves in a few steps and a release, as a hand would do it.
    void Drag(int x1, int y1, int x2, int y2, TShiftState shift = {})
    {
        Press(x1, y1, shift);
        for (int i = 1; i <= 4; ++i)
            Move(x1 + (x2 - x1) * i / 4, y1 + (y2 - y1) * i / 4, shift);
        Release(x2, y2, shift);
    }

    ImageOverlay overlay;
    EventLog log;
};

} // namespace inputtest
