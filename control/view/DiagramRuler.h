#pragma once
// The rulers along the top and the left edge of the view. The tick layout is
// computed apart from the drawing, so it can be checked without a canvas.
#include <memory>
#include <vector>
#include <QString>

#include "diagram/Colors.h"
#include "diagram/Component.h"
#include "diagram/Types.h"

class TatDiagram;
class TCanvas;
class TFont;

enum TRulerUnits { unMili, unCenti, unInch, unPixel };
const TEnumInfo& RulerUnitsInfo();

enum TRulerPosition { rpTop, rpLeft };

struct TRulerTick {
    int Pos = 0;        // Round(x) (top ruler) or Round(y) (left ruler), client pixels
    int Length = 0;     // pixels from the inner edge; 0 = across the whole ruler
    QString Label;      // only on unit ticks
};

class TCustomRuler : public TPersistent {
public:
    explicit TCustomRuler(TRulerPosition position);
    ~TCustomRuler() override;

    TRulerPosition RulerPosition() const { return FRulerPosition; }

    bool Visible() const { return FVisible; }
    void SetVisible(bool value);
    int Divisions() const { return FDivisions; }
    void SetDivisions(int value);
    TFont* Font() const { return FFont.get(); }
    TRulerUnits Units() const { return FUnits; }
    void SetUnits(TRulerUnits value);
    int MinorTickLength() const { return FMinorTickLength; }
    void SetMinorTickLength(int value);
    int MajorTickLength() const { return FMajorTickLength; }
    void SetMajorTickLength(int value);
    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    TColor TickColor() const { return FTickColor; }
    void SetTickColor(TColor value);
    int Size() const { return FSize; }
    void SetSize(int value);
    bool AutoFactor() const { return FAutoFactor; }
    void SetAutoFactor(bool value);

    // The zoom in percent the diagram gives the ruler.
    int Zoom() const { return FZoom; }
    void SetZoom(int value);
    // The strip the ruler takes from the view: Size when visible, else 0.
    int VisibleSize() const { return FVisible ? FSize : 0; }

    virtual int ScreenDPI() const { return 96; }
    // Minor tick spacing in pixels, and the factor the unit labels are multiplied by.
    double TickSpacing() const;
    double LabelFactor() const;
    // The unit step for a zoom (1, 2, 5, 0.5 ...) when AutoFactor is on.
    static double AutoFactorFor(int zoom);
    // The ticks that fall into the ruler's rectangle with the given scroll position.
    std::vector<TRulerTick> Ticks(const TRect& rect, int scrollPos) const;
    // Draws the ruler into its rectangle.
    void DrawRuler(TCanvas* canvas, const TRect& rect, int scrollPos);
    // Raises Size to what the labels need, where text can be measured.
    virtual void ValidateSize() {}

    void Assign(const TPersistent& source) override;

protected:
    // Every change ends here; the diagram's ruler re-validates and repaints.
    virtual void Changed() {}
    // While reading a stream, the unit does not reset the divisions read before it.
    virtual bool IsReadingStream() const { return false; }

private:
    TRulerPosition FRulerPosition;
    bool FVisible = false;
    int FDivisions = 5;
    std::unique_ptr<TFont> FFont;
    TRulerUnits FUnits = unCenti;
    int FMinorTickLength = 4;
    int FMajorTickLength = 6;
    TColor FColor = clWhite;
    TColor FTickColor = clBlack;
    int FSize = 0;
    bool FAutoFactor = true;
    int FZoom = 100;
};

class TDiagramRuler : public TCustomRuler {
    QM_CLASS_INFO
public:
    TDiagramRuler(TatDiagram* diagram, TRulerPosition position);
    TPersistent* GetOwner() const override;
    TatDiagram* Diagram() const { return FDiagram; }
    int ScreenDPI() const override;

    // Raises Size to the label text height plus the minor tick, once the
    // diagram has a window to measure text in.
    void ValidateSize() override;

protected:
    void Changed() override;
    bool IsReadingStream() const override;

private:
    TatDiagram* FDiagram;
    bool FValidating = false;
    int FLastVisibleSize = 0;
};
