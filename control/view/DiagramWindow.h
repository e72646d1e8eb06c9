#pragma once
// The Qt window that shows a diagram: scroll bars around a viewport on which
// the diagram paints its frames and which feeds it mouse and keyboard input.
// Frames are painted off screen into an image that is kept, so a gesture
// preview can be drawn over the last frame without painting any object again.
#include <QAbstractScrollArea>
#include <QImage>
#include <exception>
#include <functional>
#include <memory>

#include "control/view/GestureOverlay.h"
#include "control/view/ViewHost.h"

class TatDiagram;
class TCanvas;

class TDiagramWindow : public QAbstractScrollArea, public TDiagramViewHost, public TGestureOverlay {
public:
    explicit TDiagramWindow(TatDiagram* diagram, QWidget* parent = nullptr);
    ~TDiagramWindow() override;
    TatDiagram* Diagram() const { return FDiagram; }

    // The last frame painted, at viewport size in the screen's pixels.
    const QImage& Frame() const { return FFrame; }
    // Counts the frames painted; a gesture whose preview was drawn on an
    // older frame knows the preview is gone.
    int FrameSerial() const { return FFrameSerial; }
    // Draws over the last frame (painting one first when none is current) and
    // shows the result; nothing of the diagram is painted again.
    void DrawOverFrame(const std::function<void(TCanvas*)>& draw);
    // Paints a frame now if one is due (tests and previews).
    void RenderFrame();

    // ---- TDiagramViewHost
    void InvalidateView() override;
    void RepaintView() override;
    void ShowScrollBar(TScrollBarKind kind, bool enabled, int maximum, int page, int position) override;
    int ScrollBarExtent() const override;
    int LogicalDpi() const override;
    int TextHeight(const TFont& font) const override;
    void TakeFocus() override;
    void BorderChanged() override;
    QWidget* ViewportWidget() const override { return viewport(); }

    // ---- TGestureOverlay: gesture previews go over the kept frame
    TCanvas* BeginOverlay() override;
    void EndOverlay() override;

protected:
    bool viewportEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void BarAction(TScrollBarKind kind, int action);
    void UpdateClientArea();
    // Shows the cursor the diagram chose for the last mouse event.
    void ApplyCursor();

    TatDiagram* FDiagram;
    QImage FFrame;
    bool FFrameDirty = true;
    int FFrameSerial = 0;
    bool FSyncingBars = false;
    std::unique_ptr<TCanvas> FOverlayCanvas;
};
