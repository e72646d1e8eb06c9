#pragma once
// The base of every block: a rectangular, rotatable shape object.
#include "diagram/DiagramControl.h"

class TStretchHandle;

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
    TPoint GetLinkPointPosition(const TLinkPoint* linkPoint) const override;

    // ---- handles and the drag gestures (BlockHandles.cpp)
    // The eight size handles and the rotation handle, laid out in the reference rectangle.
    void BuildHandles();
    // Turns the size-handle cursors so they keep pointing the way they resize.
    void UpdateHandleCursors();
    // The handle with that index number, or none.
    TStretchHandle* HandleByIndex(int indexNumber) const;
    // The dotted, inverting outline of a gesture preview; r in canvas coordinates.
    void DrawOutline(TCanvas* canvas, const TRect& r, double angle);
    double CalcRotationAngle(const TStretchHandle* handle, int dx, int dy) const;
    TRect CalcResizeRect(const TStretchHandle* handle, int dx, int dy) const;
    // Minimum size and kept ratio, then the gesture's fixed corner is put back
    // where it was on the screen (the handle tells which corner that is).
    TRect ApplySizeConstraints(const TStretchHandle* handle, const TRect& newRect, const TRect& oldRect) const;
    // Size limits of a handle resize; values below 5 are stored as 5.
    int MinWidth() const { return FMinWidth; }
    void SetMinWidth(int value);
    int MinHeight() const { return FMinHeight; }
    void SetMinHeight(int value);
    // Degrees the rotation handle snaps to.
    int RotationStep() const { return FRotationStep; }
    void SetRotationStep(int value) { FRotationStep = value; }
    // The gesture outline follows the shape rather than the rectangle.
    bool ShapedOutline() const { return FShapedOutline; }
    void SetShapedOutline(bool value) { FShapedOutline = value; }
    void AngleChanged() override;
    TPoint GetHandlePosition(const TStretchHandle* handle) const override;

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
    int FMinWidth = 40;
    int FMinHeight = 40;
    int FRotationStep = 5;
    bool FShapedOutline = false;
};
