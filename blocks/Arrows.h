#pragma once
// The arrow library: nine block arrows whose proportions follow two numbers,
// the shaft length L and the shaft width W, both in the reference rectangle
// (0, 0, 100, 100). A yellow diamond handle on a corner of each shape lets the
// user change them within the class's limits.
#include <vector>

#include "blocks/CustomDiagramBlock.h"
#include "diagram/LinkPoint.h"

class TCustomArrowBlock : public TCustomDiagramBlock {
    QM_CLASS_INFO
public:
    explicit TCustomArrowBlock(TComponent* owner = nullptr);

    // Kept within [MinShaftLength, MaxShaftLength]; the shape, link points and
    // handle follow.
    double ShaftLength() const { return FShaftLength; }
    void SetShaftLength(double value);
    double ShaftWidth() const { return FShaftWidth; }
    void SetShaftWidth(double value);
    // A limit moved past the value pulls the value along.
    double MaxShaftLength() const { return FMaxShaftLength; }
    void SetMaxShaftLength(double value);
    double MinShaftLength() const { return FMinShaftLength; }
    void SetMinShaftLength(double value);
    double MaxShaftWidth() const { return FMaxShaftWidth; }
    void SetMaxShaftWidth(double value);
    double MinShaftWidth() const { return FMinShaftWidth; }
    void SetMinShaftWidth(double value);

    // The yellow diamond.
    TStretchHandle* ShaftHandle() const { return FShaftHandle; }

    // Diagram position of the shaft handle, from the stored L and W.
    TPoint GetShaftHandlePos() const;
    // Adds the class's missing link points and moves them, and the shaft
    // handle, to their places.
    void UpdateLinkPoints();
    // The outline from the drawer's current rectangle and angle; while the
    // shaft handle is dragged it shows the values under the mouse.
    void BuildShapePoints(TPointArray& pts) const;

    void DrawShape(TCanvas* canvas, const TRect& r, double angle) override;
    void BuildSurroundPts(TPointArray& pts) const override;
    TPoint GetHandlePosition(const TStretchHandle* handle) const override;
    void ResizeDrag(THandleDragInfo& info) override;

    // The published list the nine classes share.
    static const TPropList& PublishedProperties();

    struct TLinkPlace {
        double X, Y;
        TAnchorOrientation Orientation;
    };

protected:
    // The shape of a class in reference coordinates, for given L and W.
    virtual std::vector<TPointX> Outline(double l, double w) const = 0;
    virtual TPointX HandlePoint(double l, double w) const = 0;
    virtual std::vector<TLinkPlace> LinkPlaces(double l, double w) const = 0;

    // What each class constructor sets: limits stored as they are, then the
    // values through their setters.
    struct TArrowSetup {
        double MaxLength, MinLength, MaxWidth, MinWidth;
        double Length, Width;
        int FactorW, FactorL;
    };
    void Setup(const TArrowSetup& s);

private:
    void AfterShaftChange();

    double FShaftLength = 60;
    double FShaftWidth = 40;
    double FMaxShaftLength = 100;
    double FMinShaftLength = 0;
    double FMaxShaftWidth = 100;
    double FMinShaftWidth = 0;
    // While the shaft handle is dragged the outline shows the preview values.
    bool FDragging = false;
    double FPreviewLength = 60;
    double FPreviewWidth = 40;
    // How a displacement of the handle turns into a change of W and L.
    int FFactorW = -2;
    int FFactorL = 1;
    TStretchHandle* FShaftHandle = nullptr;
};

#define QM_ARROW_CLASS(Cls)                                                          \
    class Cls : public TCustomArrowBlock {                                           \
        QM_CLASS_INFO                                                                \
    public:                                                                          \
        explicit Cls(TComponent* owner = nullptr);                                   \
                                                                                     \
    protected:                                                                       \
        std::vector<TPointX> Outline(double l, double w) const override;             \
        TPointX HandlePoint(double l, double w) const override;                      \
        std::vector<TLinkPlace> LinkPlaces(double l, double w) const override;       \
    };

QM_ARROW_CLASS(TStandardArrowBlock)
QM_ARROW_CLASS(TDoubleArrowBlock)
QM_ARROW_CLASS(TQuadArrowBlock)
QM_ARROW_CLASS(TTripleArrowBlock)
QM_ARROW_CLASS(TChevronArrowBlock)
QM_ARROW_CLASS(TBlockSingleArrowBlock)
QM_ARROW_CLASS(TBlockDoubleArrowBlock)
QM_ARROW_CLASS(TCornerSingleArrowBlock)
QM_ARROW_CLASS(TCornerDoubleArrowBlock)

#undef QM_ARROW_CLASS

// Adds the nine classes to the registry, category "Arrows".
void RegisterArrowBlocks();
