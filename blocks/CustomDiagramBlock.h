#pragma once
// The base of every block: a rectangular, rotatable shape object.
#include "diagram/DiagramControl.h"

class TCustomDiagramBlock : public TDiagramControl {
    QM_CLASS_INFO
public:
    explicit TCustomDiagramBlock(TComponent* owner = nullptr);
    ~TCustomDiagramBlock() override;

    int Left() const { return FLeft; }
    void SetLeft(int value) { SetBounds(value, FTop, FWidth, FHeight); }
    int Top() const { return FTop; }
    void SetTop(int value) { SetBounds(FLeft, value, FWidth, FHeight); }
    int Width() const { return FWidth; }
    void SetWidth(int value) { SetBounds(FLeft, FTop, value, FHeight); }
    int Height() const { return FHeight; }
    void SetHeight(int value) { SetBounds(FLeft, FTop, FWidth, value); }
    virtual void SetBounds(int left, int top, int width, int height);
    TRect BlockRect() const { return Bounds(FLeft, FTop, FWidth, FHeight); }

    // The outline polygon in diagram coordinates: hit testing, clipping,
    // rubber-band selection and link points all use it.
    virtual TPointArray GetSurroundPts() const;

    // ---- TDiagramControl
    void HandlesChanged() override {}
    void AnchorChanged(TLinkPoint*) override {}
    void AnchorMoved(TLinkPoint*, bool) override {}
    void Draw(TCanvas* canvas, const TRect& rect) override;
    bool PointInControl(TPoint p) const override;
    void MoveBy(int dx, int dy) override;
    TRect GetBoundsRect() const override { return BlockRect(); }
    TRect GetSurroundRect() const override;
    void StartMove() override {}
    void MoveDrag(TControlMoveInfo& info) override;
    void InsertDrag(TInsertDragInfo& info) override;
    void PointInsertDrag(TInsertDragInfo& info) override;
    void StartResize() override {}
    void ResizeDrag(THandleDragInfo& info) override;
    void DiagramChanging(TatDiagram* oldDiagram, TatDiagram* newDiagram) override;
    void SelectedChanged() override { Changed(); }

    static const TPropInfo& PropLeft();
    static const TPropInfo& PropTop();
    static const TPropInfo& PropWidth();
    static const TPropInfo& PropHeight();

protected:
    // Called after the bounds changed, for what depends on them.
    virtual void BoundsChanged();

private:
    int FLeft = 0;
    int FTop = 0;
    int FWidth = 50;
    int FHeight = 50;
};
