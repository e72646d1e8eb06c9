/*
 * Holds the second library as data: shared layouts and elements, one function per symbol, and the
 * class definitions that tie them together. Each symbol function builds its static symbol on first
 * use, often by joining shared parts with Concat, and the macro-made constructor passes it to
 * TElectricBlock, which applies the layout and draws the elements. Every symbol sets PaintsOver,
 * its last member, to true. The shared constants at file level are copied into the symbols, so
 * they must be initialised before the first block is created.
 */
#include "blocks/ElectricDevices.h"

#include "diagram/ComponentFactory.h"
#include "diagram/Registry.h"

namespace {

// Symbols, element by element in drawing order (reference coordinates).

TSymbolElements Concat(TSymbolElements a, const TSymbolElements& b)
{
    // Elements of b follow those of a and are therefore drawn over them.
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Drawn at half scale, 80 reference units to 40. The three pins are the lower right corner, the
// middle of the left side and the upper right corner; transistors, IGBTs and the MOSFET share
// them.
const TElectricLayout kSquare{{0, 0, 80, 80}, 40, 40, {{80, 80, aoNone}, {0, 40, aoNone}, {80, 0, aoNone}}};
// One reference unit is one canvas unit at creation. The pins sit at the bottom corners because
// the coil's leads run along y = 20.
const TElectricLayout kCoil{{0, 0, 60, 20}, 60, 20, {{0, 20, aoNone}, {60, 20, aoNone}}};
// A circle of radius 35 about (40, 40), 5 units inside the 80 x 80 square.
const TSymbolElement kRing{skCircle, {{5, 5}, {75, 75}}};
// A bar 5 wide and 40 high whose right edge, x = 40, is where the lines to the right-hand pins
// start.
const TSymbolElement kBaseBar{skFilled, {{40, 20}, {40, 60}, {35, 60}, {35, 20}}};
// Lies left of the base bar, with a gap from x = 30 to x = 35 that keeps the two apart.
const TSymbolElement kGateBar{skFilled, {{30, 20}, {30, 60}, {26, 60}, {26, 20}}};
// Its axis is the diagonal from (40, 40) to (80, 80): the back edge has its middle at (72.5,
// 72.5).
const TSymbolElement kEmitterArrow{skFilled, {{80, 80}, {75, 70}, {70, 75}}};

// The same points as the first library's diode, held separately here; changing one does not change
// the other.
const TSymbolElements& DiodeElements()
{
    static const TSymbolElements e{{skLine, {{0, 20}, {35, 20}}},
                                   {skFilled, {{35, 0}, {35, 40}, {55, 20}}},
                                   {skLine, {{55, 0}, {55, 40}}},
                                   {skLine, {{55, 20}, {80, 20}}}};
    return e;
}

// A lead and five arches along the top of a 60 x 20 rectangle.
const TSymbolElements& InductorElements()
{
    static const TSymbolElements e = [] {
        TSymbolElements out{{skLine, {{0, 20}, {7, 20}}}};
        for (int k = 0; k < 5; ++k) {
            // Arches are 6 wide and 10 apart, leaving a 4 unit link along the bottom. For k = 0
            // the arch spans x = 7 to 13 and its link ends at 17, where the next arch starts.
            const int x = 7 + 10 * k;
            out.push_back({skLine, {{x, 20}, {x, 9}, {x + 2, 5}, {x + 4, 5}, {x + 6, 9}, {x + 6, 20}, {x + 10, 20}}});
        }
        // The last arch starts at x = 47 and would end at 57; moving its final point to 60 brings
        // the wire to the right-hand pin.
        out.back().Points.back() = {60, 20};
        return out;
    }();
    return e;
}

// Five arches down a winding at x (the wire) bulging to x + bulge.
TSymbolElements Winding(int x, int bulge)
{
    // The sign of bulge picks the side. Winding(18, -8) goes out through x = 14 to x = 10, and
    // Winding(22, 8) through 26 to 30. Use an even bulge, since half of it is taken in integers.
    TSymbolElements out;
    for (int k = 0; k < 5; ++k) {
        const int y = 7 + 10 * k;
        out.push_back({skLine, {{x, y}, {x + bulge / 2, y}, {x + bulge, y + 2}, {x + bulge, y + 4}, {x + bulge / 2, y + 6},
                                {x, y + 6}, {x, y + 10}}});
    }
    // The fifth arch would stop at y = 57; its last point is moved to 60 to meet the lower lead.
    out.back().Points.back() = {x, 60};
    return out;
}

// Upper lead, a stub from y = 0 down to the first arch at y = 7, the winding, then the lower lead
// at y = 60. Both transformers use it for their left side.
const TSymbolElements& LeftWinding()
{
    static const TSymbolElements e = Concat(
        Concat({{skLine, {{0, 0}, {18, 0}}}, {skLine, {{18, 0}, {18, 7}}}}, Winding(18, -8)),
        {{skLine, {{0, 60}, {18, 60}}}});
    return e;
}

// The upper end of the bar bends left to x = 49 and the lower end right to x = 60. Having no
// layout, the symbol keeps the default two pins, which the diode's leads meet.
const TElectricSymbol& ZenerDiodeSymbol()
{
    // The diode with the bent ends of its bar.
    static const TElectricSymbol s{std::nullopt,
                                   Concat(DiodeElements(), {{skLine, {{49, 0}, {55, 0}}}, {skLine, {{60, 40}, {55, 40}}}}),
                                   true};
    return s;
}

// The triangle has its tip at (60, 40), where the output lead starts. The other right-hand wire
// starts at (40, 60), on the triangle's lower edge, where x + y = 100. The upper input lead
// encloses no area in the polygon, so it appears only as outline.
const TElectricSymbol& ComparatorSymbol()
{
    static const TElectricSymbol s{
        TElectricLayout{{0, 0, 80, 80}, 40, 40, {{0, 0, aoLeft}, {0, 80, aoLeft}, {80, 80, aoRight}, {80, 40, aoRight}}},
        {{skLine, {{0, 80}, {20, 80}}},
         {skLine, {{60, 40}, {80, 40}}},
         {skLine, {{40, 60}, {40, 80}, {80, 80}}},
         // The upper input lead and the triangle in one polygon.
         {skFilled, {{0, 0}, {20, 0}, {60, 40}, {20, 80}, {20, 0}}}},
        true};
    return s;
}

const TElectricSymbol& InductorSymbol()
{
    static const TElectricSymbol s{kCoil, InductorElements(), true};
    return s;
}

// The plain coil crossed by a slanted line, which comes last and so lies over the arches.
const TElectricSymbol& NonLinearInductorSymbol()
{
    static const TElectricSymbol s{kCoil, Concat(InductorElements(), {{skLine, {{6, 18}, {54, 7}}}}), true};
    return s;
}

// The bars are 20, 14 and 6 units long, each 2 thick, and centred on y = 30, 35 and 40 under the
// single pin.
const TElectricSymbol& GroundSymbol()
{
    // The last bar reaches one unit below the reference rectangle.
    static const TElectricSymbol s{TElectricLayout{{0, 0, 20, 40}, 20, 40, {{10, 0, aoNone}}},
                                   {{skLine, {{10, 0}, {10, 30}}},
                                    {skFilled, {{0, 29}, {20, 29}, {20, 31}, {0, 31}}},
                                    {skFilled, {{3, 34}, {17, 34}, {17, 36}, {3, 36}}},
                                    {skFilled, {{7, 39}, {13, 39}, {13, 41}, {7, 41}}}},
                                   true};
    return s;
}

// The bar comes after the lines, so it covers the end of the base lead, which runs on to x = 40.
const TElectricSymbol& NPNTransistorSymbol()
{
    // Pins: emitter, base, collector; the arrow's tip is on the emitter pin.
    static const TElectricSymbol s{kSquare,
                                   {kRing,
                                    {skLine, {{0, 40}, {40, 40}}},
                                    {skLine, {{40, 40}, {80, 0}}},
                                    {skLine, {{40, 40}, {80, 80}}},
                                    kBaseBar,
                                    kEmitterArrow},
                                   true};
    return s;
}

// Differs from the NPN symbol only in the arrow, which lies on the same emitter line but points
// inwards: its tip is (45, 45), 5 units from the bar, and the middle of its back edge is (52.5,
// 52.5).
const TElectricSymbol& PNPTransistorSymbol()
{
    static const TElectricSymbol s{kSquare,
                                   {kRing,
                                    {skLine, {{0, 40}, {40, 40}}},
                                    {skLine, {{40, 40}, {80, 0}}},
                                    {skLine, {{40, 40}, {80, 80}}},
                                    kBaseBar,
                                    {skFilled, {{45, 45}, {55, 50}, {50, 55}}}},
                                   true};
    return s;
}

// Both IGBT kinds draw the same symbol.
const TElectricSymbol& IGBTSymbol()
{
    // The left lead stops at x = 30, the right edge of the gate bar, so it does not bridge the gap
    // to the base bar.
    static const TElectricSymbol s{kSquare,
                                   {kRing,
                                    {skLine, {{0, 40}, {30, 40}}},
                                    {skLine, {{40, 40}, {80, 0}}},
                                    {skLine, {{40, 40}, {80, 80}}},
                                    kBaseBar,
                                    kGateBar,
                                    kEmitterArrow},
                                   true};
    return s;
}

// Tip and bar meet at (40, 40), the centre of the ring drawn around them. The left lead runs on to
// x = 35 under the triangle, which is drawn later and covers that part.
const TSymbolElements& PinDiodeElements()
{
    static const TSymbolElements e{{skLine, {{0, 40}, {35, 40}}},
                                   {skFilled, {{20, 20}, {20, 60}, {40, 40}}},
                                   {skLine, {{40, 20}, {40, 60}}},
                                   {skLine, {{40, 40}, {80, 40}}}};
    return e;
}

const TElectricSymbol& PinSymbol()
{
    static const TElectricSymbol s{TElectricLayout{{0, 0, 80, 80}, 40, 40, {{80, 40, aoNone}, {0, 40, aoNone}}},
                                   Concat({kRing}, PinDiodeElements()), true};
    return s;
}

// The ringed diode of PinSymbol plus a lead from the centre to a third pin at (80, 80).
const TElectricSymbol& ThyristorSymbol()
{
    static const TElectricSymbol s{
        TElectricLayout{{0, 0, 80, 80}, 40, 40, {{80, 40, aoNone}, {0, 40, aoNone}, {80, 80, aoNone}}},
        Concat({kRing, {skLine, {{40, 40}, {80, 80}}}}, PinDiodeElements()), true};
    return s;
}

// The upper wire leads from the bar to the pin (80, 0) and the lower one to (80, 80). The middle
// wire turns down at x = 80 and joins the lower one at (80, 60). The arrow's tip touches the bar
// at (40, 40).
const TElectricSymbol& MosfetSymbol()
{
    static const TElectricSymbol s{kSquare,
                                   {kRing,
                                    {skLine, {{0, 40}, {30, 40}}},
                                    {skLine, {{40, 20}, {80, 20}, {80, 0}}},
                                    {skLine, {{40, 60}, {80, 60}, {80, 80}}},
                                    {skLine, {{40, 40}, {80, 40}, {80, 60}}},
                                    kBaseBar,
                                    kGateBar,
                                    {skFilled, {{40, 40}, {50, 35}, {50, 45}}}},
                                   true};
    return s;
}

// The left wire joins both left pins. The right one is broken by a box from y = 5 to y = 35, whose
// first point is repeated at the end because skLine does not close its outline.
const TElectricSymbol& SwitchSymbol()
{
    static const TElectricSymbol s{
        TElectricLayout{{0, 0, 40, 40}, 40, 40, {{0, 0, aoLeft}, {0, 40, aoLeft}, {40, 40, aoRight}, {40, 0, aoRight}}},
        {{skLine, {{0, 0}, {15, 0}, {15, 40}, {0, 40}}},
         {skLine, {{40, 0}, {25, 0}, {25, 5}}},
         {skLine, {{25, 35}, {25, 40}, {40, 40}}},
         {skLine, {{20, 5}, {30, 5}, {30, 35}, {20, 35}, {20, 5}}},
         // A plus sign.
         {skLine, {{7, 5}, {7, 12}}},
         {skLine, {{4, 8}, {11, 8}}}},
        true};
    return s;
}

// The wires at x = 18 and x = 22 are each 2 units from the axis, and the bulges at 10 and 30 each
// 10 units.
const TElectricSymbol& DuoCoilXFormSymbol()
{
    // The right winding mirrors the left one about x = 20.
    static const TElectricSymbol s{
        TElectricLayout{{0, 0, 40, 60}, 40, 60, {{0, 0, aoLeft}, {0, 60, aoLeft}, {40, 0, aoRight}, {40, 60, aoRight}}},
        Concat(Concat(LeftWinding(), Concat({{skLine, {{22, 0}, {40, 0}}}, {skLine, {{22, 0}, {22, 7}}}}, Winding(22, 8))),
               {{skLine, {{22, 60}, {40, 60}}}}),
        true};
    return s;
}

// The right-hand arches start at y = 7 and y = 47, with the same points as the first and fifth
// arches of Winding(22, 8). Nothing joins (22, 20) to (22, 40), so the two right windings stay
// separate, each with its own pair of pins.
const TElectricSymbol& TriCoilXFormSymbol()
{
    // Two one-arch windings on the right, tapped at a third and two thirds.
    static const TElectricSymbol s{
        TElectricLayout{{0, 0, 40, 60},
                        40,
                        60,
                        {{0, 0, aoLeft},
                         {0, 60, aoLeft},
                         {40, 0, aoRight},
                         {40, 20, aoRight},
                         {40, 40, aoRight},
                         {40, 60, aoRight}}},
        Concat(LeftWinding(),
               {{skLine, {{22, 0}, {40, 0}}},
                {skLine, {{22, 0}, {22, 7}}},
                {skLine, {{22, 7}, {26, 7}, {30, 9}, {30, 11}, {26, 13}, {22, 13}, {22, 20}, {40, 20}}},
                {skLine, {{40, 40}, {22, 40}, {22, 47}}},
                {skLine, {{22, 47}, {26, 47}, {30, 49}, {30, 51}, {26, 53}, {22, 53}, {22, 60}}},
                {skLine, {{22, 60}, {40, 60}}}}),
        true};
    return s;
}

// Shared by both sources; the lower pin comes first in the list.
const TElectricLayout kSource{{0, 0, 40, 60}, 40, 60, {{20, 60, aoDown}, {20, 0, aoUp}}};

// The circle spans y = 15 to 45, and the leads stop at its edge so that the plus and minus inside
// stay clear of them.
const TElectricSymbol& DCVoltageSourceSymbol()
{
    static const TElectricSymbol s{kSource,
                                   {{skCircle, {{5, 15}, {35, 45}}},
                                    {skLine, {{20, 0}, {20, 15}}},
                                    {skLine, {{20, 45}, {20, 60}}},
                                    // Plus, then minus.
                                    {skLine, {{16, 24}, {25, 24}}},
                                    {skLine, {{20, 20}, {20, 29}}},
                                    {skLine, {{16, 37}, {24, 37}}}},
                                   true};
    return s;
}

// Unlike the voltage source, the wire runs straight through the circle; the arrow's tip touches
// the circle's top at (20, 15).
const TElectricSymbol& DCCurrentSourceSymbol()
{
    // The arrow points to the upper pin.
    static const TElectricSymbol s{kSource,
                                   {{skCircle, {{5, 15}, {35, 45}}},
                                    {skLine, {{20, 0}, {20, 60}}},
                                    {skFilled, {{20, 15}, {22, 24}, {18, 24}}}},
                                   true};
    return s;
}

} // namespace

// Each line defines the class information and the constructor. The second argument is a function
// name: the macro adds the call, so a symbol is first built when a block of its class is created.
QM_ELECTRIC_CLASS(TZenerDiodeBlock, ZenerDiodeSymbol)
QM_ELECTRIC_CLASS(TComparatorBlock, ComparatorSymbol)
QM_ELECTRIC_CLASS(TInductorBlock, InductorSymbol)
QM_ELECTRIC_CLASS(TNonLinearInductorBlock, NonLinearInductorSymbol)
QM_ELECTRIC_CLASS(TGroundBlock, GroundSymbol)
QM_ELECTRIC_CLASS(TNPNTransistorBlock, NPNTransistorSymbol)
QM_ELECTRIC_CLASS(TPNPTransistorBlock, PNPTransistorSymbol)
QM_ELECTRIC_CLASS(TPTIGBTBlock, IGBTSymbol)
QM_ELECTRIC_CLASS(TNPTIGBTBlock, IGBTSymbol)
QM_ELECTRIC_CLASS(TPinBlock, PinSymbol)
QM_ELECTRIC_CLASS(TThyristorBlock, ThyristorSymbol)
QM_ELECTRIC_CLASS(TMosfetBlock, MosfetSymbol)
QM_ELECTRIC_CLASS(TSwitchBlock, SwitchSymbol)
QM_ELECTRIC_CLASS(TDuoCoilXFormBlock, DuoCoilXFormSymbol)
QM_ELECTRIC_CLASS(TTriCoilXFormBlock, TriCoilXFormSymbol)
QM_ELECTRIC_CLASS(TDCVoltageSourceBlock, DCVoltageSourceSymbol)
QM_ELECTRIC_CLASS(TDCCurrentSourceBlock, DCCurrentSourceSymbol)

#undef QM_ELECTRIC_CLASS

void RegisterElectricDeviceBlocks()
{
    // The same category name as the first library uses, so both sets are registered under one
    // heading.
    const QString category = QStringLiteral("Electric");
    RegisterDControl(&TZenerDiodeBlock::StaticClassInfo(), {}, "Zener Diode", category);
    RegisterDControl(&TComparatorBlock::StaticClassInfo(), {}, "Comparator", category);
    RegisterDControl(&TInductorBlock::StaticClassInfo(), {}, "Inductor", category);
    RegisterDControl(&TNonLinearInductorBlock::StaticClassInfo(), {}, "Non-linear Inductor", category);
    RegisterDControl(&TGroundBlock::StaticClassInfo(), {}, "Ground", category);
    RegisterDControl(&TNPNTransistorBlock::StaticClassInfo(), {}, "NPN Transistor", category);
    RegisterDControl(&TPNPTransistorBlock::StaticClassInfo(), {}, "PNP Transistor", category);
    RegisterDControl(&TPTIGBTBlock::StaticClassInfo(), {}, "PTIGBT", category);
    RegisterDControl(&TNPTIGBTBlock::StaticClassInfo(), {}, "NPTIGBT", category);
    RegisterDControl(&TPinBlock::StaticClassInfo(), {}, "PIN", category);
    RegisterDControl(&TThyristorBlock::StaticClassInfo(), {}, "Thyristor", category);
    RegisterDControl(&TMosfetBlock::StaticClassInfo(), {}, "Mosfet", category);
    RegisterDControl(&TSwitchBlock::StaticClassInfo(), {}, "Switch", category);
    RegisterDControl(&TDuoCoilXFormBlock::StaticClassInfo(), {}, "DuoCoilXForm", category);
    RegisterDControl(&TTriCoilXFormBlock::StaticClassInfo(), {}, "TriCoilXForm", category);
    RegisterDControl(&TDCVoltageSourceBlock::StaticClassInfo(), {}, "DC Voltage Source", category);
    RegisterDControl(&TDCCurrentSourceBlock::StaticClassInfo(), {}, "DC Current Source", category);
}
