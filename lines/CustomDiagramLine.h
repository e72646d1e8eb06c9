#pragma once
// The base of every line: a connector between two link points, shaped by its handles.
#include "diagram/DiagramControl.h"

class TCustomDiagramLine : public TDiagramControl {
    QM_CLASS_INFO
public:
    explicit TCustomDiagramLine(TComponent* owner = nullptr);
    ~TCustomDiagramLine() override;

    // The computed points of the line, in diagram coordinates.
    const TPointXArray& Points() const { return FPoints; }

    // A line always has exactly two link points: 0 is its source end, 1 its target end.
    void EnsureTwoLinkPoints();
    TLinkPoint* SourceLinkPoint();
    TLinkPoint* TargetLinkPoint();

    // ---- TDiagramControl
    void HandlesChanged() override;
    void AnchorChanged(TLinkPoint*) override {}
    void AnchorMoved(TLinkPoint*, bool) override {}
    void Draw(TCanvas* canvas, const TRect& rect) override;
    bool PointInControl(TPoint p) const override;
    void MoveBy(int dx, int dy) override;
    TRect GetBoundsRect() const override;
    TRect GetSurroundRect() const override { return GetBoundsRect(); }
    void StartMove() override {}
    void MoveDrag(TControlMoveInfo& info) override;
    void InsertDrag(TInsertDragInfo& info) override;
    void PointInsertDrag(TInsertDragInfo& info) override;
    void StartResize() override {}
    void ResizeDrag(THandleDragInfo& info) override;
    void DiagramChanging(TatDiagram* oldDiagram, TatDiagram* newDiagram) override;
    void SelectedChanged() override { Changed(); }

    static const TPropInfo& PropExtraHandles();
    static const TPropInfo& PropExtraLinkPoints();

protected:
    // Recomputes Points from the handles.
    virtual void CalcPoints();

private:
    TPointXArray FPoints;
};
