#pragma once
// Electric symbols: circuit-diagram blocks that draw their symbol as lines,
// open polylines, filled polygons and circles laid out in the class's own
// reference rectangle, so the symbol stretches with the block and turns with
// its angle. The symbols differ only in data (reference rectangle, size, pins
// and elements); one small routine draws them all.
//
// This file holds what every symbol shares and the first library (resistor,
// capacitor, diode, lamp). blocks/ElectricDevices.h holds the second.
#include <optional>
#include <vector>

#include "blocks/CustomDiagramBlock.h"
#include "diagram/ComponentFactory.h"
#include "diagram/LinkPoint.h"

class TBlockDrawer;

// Which side of the symbol the text goes: above it or below it.
enum TBlockTextAlign { taLeftTop, taRightBottom };
const TEnumInfo& BlockTextAlignInfo();

enum TSymbolElementKind {
    skLine,      // an open polyline of two or more points
    skFilled,    // a closed polygon filled solid black
    skCircle,    // the full ellipse in the box between two points, drawn open
    skWideLine,  // an open polyline three canvas units wide
};

// One element of a symbol, in reference coordinates.
struct TSymbolElement {
    TSymbolElementKind Kind;
    TPointArray Points;
};
using TSymbolElements = std::vector<TSymbolElement>;

struct TElectricPin {
    int X, Y;
    TAnchorOrientation Orientation;
};

// Reference rectangle, size at creation and pins of a symbol.
struct TElectricLayout {
    TRect ReferenceRect;
    int Width, Height;
    std::vector<TElectricPin> Pins;
};

struct TElectricSymbol {
    // None: the two-pin 80 x 40 layout every electric block starts with.
    std::optional<TElectricLayout> Layout;
    TSymbolElements Elements;
    // The second library paints a gradient or picture given at run time over
    // its symbol; the first never shows one.
    bool PaintsOver = false;
};

// Draws the elements through a drawer loaded with the canvas rectangle and
// angle, using the canvas's current pen. The brush becomes solid black for
// the filled polygons.
void DrawSymbolElements(TCanvas* canvas, const TBlockDrawer& drawer, const TSymbolElements& elements);

class TElectricBlock : public TCustomDiagramBlock {
    QM_CLASS_INFO
public:
    explicit TElectricBlock(TComponent* owner = nullptr);

    TBlockTextAlign TextAlign() const { return FTextAlign; }
    // Moves text cell 0 a full symbol height above or below the symbol.
    void SetTextAlign(TBlockTextAlign value);

    void DrawBlock(TCanvas* canvas, const TRect& r) override;

    // Shared by every electric class. Angle, pen, font and text come last and
    // are written only when they differ from a new block's, so the file of an
    // untouched symbol has bounds, TextAlign, StringData, Visible and Layer only.
    static const TPropList& PublishedProperties();
    static const TPropInfo& PropTextAlign();
    // Angle, Pen, Font and Strings, each written only when changed.
    static const TPropList& ChangedLookProperties();

protected:
    TElectricBlock(TComponent* owner, const TElectricSymbol& symbol);

private:
    void PlaceTextCell();

    const TElectricSymbol* FSymbol = nullptr;
    TBlockTextAlign FTextAlign = taRightBottom;
};

class TResistorBlock : public TElectricBlock {
    QM_CLASS_INFO
public:
    explicit TResistorBlock(TComponent* owner = nullptr);
};

class TCapacitorBlock : public TElectricBlock {
    QM_CLASS_INFO
public:
    explicit TCapacitorBlock(TComponent* owner = nullptr);
};

class TDiodeBlock : public TElectricBlock {
    QM_CLASS_INFO
public:
    explicit TDiodeBlock(TComponent* owner = nullptr);
};

// A lamp has no TextAlign: its text cell keeps the whole-block default,
// which in its 40 x 40 reference rectangle reaches far beyond the block.
class TLampBlock : public TCustomDiagramBlock {
    QM_CLASS_INFO
public:
    explicit TLampBlock(TComponent* owner = nullptr);
    void DrawBlock(TCanvas* canvas, const TRect& r) override;
};

// Adds resistor, capacitor, diode and lamp to the registry, category "Electric".
void RegisterElectricBlocks();

// The class information and constructor of one symbol class: every symbol
// publishes the same properties and differs only in the symbol it is built on.
#define QM_ELECTRIC_CLASS(Cls, symbol)                                                                            \
    const TClassInfo& Cls::StaticClassInfo()                                                                      \
    {                                                                                                             \
        static const TClassInfo info{#Cls, &TElectricBlock::StaticClassInfo(), CreateComponent<Cls>,              \
                                     TElectricBlock::PublishedProperties(), {}};                                  \
        return info;                                                                                              \
    }                                                                                                             \
    Cls::Cls(TComponent* owner)                                                                                   \
        : TElectricBlock(owner, symbol())                                                                         \
    {                                                                                                             \
    }
