#pragma once
// The flowchart library: the nine standard flowchart symbols. Seven share
// TFlowchartBlock, whose outline, hit-test polygon and clip region are one
// figure built from the class's points in the reference rectangle.
#include "blocks/CustomDiagramBlock.h"
#include "diagram/LinkPoint.h"

class TFlowchartBlock : public TCustomDiagramBlock {
    QM_CLASS_INFO
public:
    explicit TFlowchartBlock(TComponent* owner = nullptr);

    // The outline from the drawer's current rectangle and angle: reference
    // points mapped, arcs built on the mapped points, then turned and rounded.
    virtual void BuildShapePoints(TPointArray& pts) const = 0;

    void DrawShape(TCanvas* canvas, const TRect& r, double angle) override;
    void BuildSurroundPts(TPointArray& pts) const override;

    // The published list every flowchart shape shares.
    static const TPropList& PublishedProperties();

protected:
    TPoint Map(int x, int y) const;
    // An arc of the ellipse in the box between two mapped reference corners.
    TPointArray MappedArc(int x1, int y1, int x2, int y2, int startAngle, int endAngle, bool forward) const;
    // Replaces the default link points (reference coordinates).
    struct TLinkPointPlace {
        int X, Y;
        TAnchorOrientation Orientation;
    };
    void SetLinkPoints(std::initializer_list<TLinkPointPlace> places);
};

class TFlowDecisionBlock : public TFlowchartBlock {
    QM_CLASS_INFO
public:
    using TFlowchartBlock::TFlowchartBlock;
    void BuildShapePoints(TPointArray& pts) const override;
};

class TFlowActionBlock : public TFlowchartBlock {
    QM_CLASS_INFO
public:
    using TFlowchartBlock::TFlowchartBlock;
    void BuildShapePoints(TPointArray& pts) const override;
};

class TFlowTerminalBlock : public TFlowchartBlock {
    QM_CLASS_INFO
public:
    using TFlowchartBlock::TFlowchartBlock;
    void BuildShapePoints(TPointArray& pts) const override;
};

class TFlowDataBlock : public TFlowchartBlock {
    QM_CLASS_INFO
public:
    explicit TFlowDataBlock(TComponent* owner = nullptr);
    void BuildShapePoints(TPointArray& pts) const override;
};

class TFlowDocumentBlock : public TFlowchartBlock {
    QM_CLASS_INFO
public:
    explicit TFlowDocumentBlock(TComponent* owner = nullptr);
    void BuildShapePoints(TPointArray& pts) const override;
};

class TFlowInputBlock : public TFlowchartBlock {
    QM_CLASS_INFO
public:
    explicit TFlowInputBlock(TComponent* owner = nullptr);
    void BuildShapePoints(TPointArray& pts) const override;
};

class TDatabaseBlock : public TFlowchartBlock {
    QM_CLASS_INFO
public:
    explicit TDatabaseBlock(TComponent* owner = nullptr);
    void BuildShapePoints(TPointArray& pts) const override;
    void DrawBlock(TCanvas* canvas, const TRect& r) override;
};

// A note with a folded corner; hit-tested as its rectangle.
class TFlowCommentBlock : public TCustomDiagramBlock {
    QM_CLASS_INFO
public:
    explicit TFlowCommentBlock(TComponent* owner = nullptr);
    void DrawShape(TCanvas* canvas, const TRect& r, double angle) override;
};

// A titled list: a caption band with its own cell above the body.
class TFlowListBlock : public TCustomDiagramBlock {
    QM_CLASS_INFO
public:
    explicit TFlowListBlock(TComponent* owner = nullptr);

    // Cell 1, created as a copy of cell 0 over the caption band when missing.
    TTextCell* CaptionCell();
    QString Caption() const;
    void SetCaption(const QString& value);
    TFont* CaptionFont() const;
    void SetCaptionFont(const TFont* value);
    TColor CaptionColor() const { return FCaptionColor; }
    void SetCaptionColor(TColor value);

    void DrawBlock(TCanvas* canvas, const TRect& r) override;

private:
    TColor FCaptionColor = clNavy;
};

// Adds the nine classes to the registry, category "Flowchart".
void RegisterFlowchartBlocks();
