// The electric symbols: registration, creation, pins, text placement, the
// drawn elements, the gradient rule and what a save or undo keeps.
#include <QImage>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <tuple>

#include "diagram/BlockDrawer.h"
#include "blocks/DiagramGradient.h"
#include "blocks/Electric.h"
#include "blocks/ElectricDevices.h"
#include "diagram/TextCell.h"
#include "diagram/Canvas.h"
#include "control/Diagram.h"
#include "diagram/Graphics.h"
#include "app/Libraries.h"
#include "diagram/Registry.h"
#include "diagram/LinkPoint.h"
#include "support/TestSupport.h"

namespace {

class Electric : public testsupport::DiagramTest {
protected:
    // Creates a block from its class name and puts it into the fixture's diagram. An unknown name
    // gives nullptr. The cast is unchecked, so the name must belong to a block class.
    TCustomDiagramBlock* Add(const QString& className)
    {
        const TClassInfo* cls = FindClass(className);
        if (!cls)
            return nullptr;
        auto* b = static_cast<TCustomDiagramBlock*>(diagram->CreateDControl(*cls, {}));
        b->SetDiagram(diagram);
        return b;
    }
};

// The order counts: the registration test compares the two lists joined, 4 + 17 = 21 names, with
// the registry entry by entry.
const QStringList kFirstLibrary{"TResistorBlock", "TCapacitorBlock", "TDiodeBlock", "TLampBlock"};
const QStringList kSecondLibrary{"TZenerDiodeBlock", "TComparatorBlock", "TInductorBlock", "TNonLinearInductorBlock",
                                 "TGroundBlock", "TNPNTransistorBlock", "TPNPTransistorBlock", "TPTIGBTBlock",
                                 "TNPTIGBTBlock", "TPinBlock", "TThyristorBlock", "TMosfetBlock", "TSwitchBlock",
                                 "TDuoCoilXFormBlock", "TTriCoilXFormBlock", "TDCVoltageSourceBlock",
                                 "TDCCurrentSourceBlock"};

// A link point in the units of its block's reference rectangle. The defaulted comparison covers
// position and orientation, so whole pin lists can be compared in one check.
struct Pin {
    int x, y;
    TAnchorOrientation orientation;
    friend bool operator==(const Pin&, const Pin&) = default;
};

// Lets gtest print a pin as numbers when a comparison of pin lists fails.
std::ostream& operator<<(std::ostream& os, const Pin& p)
{
    return os << "(" << p.x << ", " << p.y << ", " << int(p.orientation) << ")";
}

// What each class is made of, as the symbol list describes it.
struct ClassCase {
    const char* name;
    // The coordinate system of the symbol: pins, ink points and text cells are given in its units,
    // whatever size the block has.
    TRect reference;
    // Size of a newly created block, which need not match the reference. A resistor starts at 60 x
    // 20 on an 80 x 40 reference.
    int width, height;
    // Listed in link point order, because the tests match pins by index.
    std::vector<Pin> pins;
};

const std::vector<Pin> kTwoPins{{0, 20, aoLeft}, {80, 20, aoRight}};
// Position in the list is part of the expectation: the pin at (80, 80) comes first, then the one
// at (0, 40), then the one at (80, 0).
const std::vector<Pin> kTransistorPins{{80, 80, aoNone}, {0, 40, aoNone}, {80, 0, aoNone}};
const std::vector<Pin> kXFormPins{{0, 0, aoLeft}, {0, 60, aoLeft}, {40, 0, aoRight}, {40, 60, aoRight}};
const std::vector<Pin> kSourcePins{{20, 60, aoDown}, {20, 0, aoUp}};

// One row for each of the 21 registered classes. Rows are looked up by name through CaseOf, so a
// new row in kInk needs a row with the same name here.
const ClassCase kClasses[] = {
    {"TResistorBlock", {0, 0, 80, 40}, 60, 20, kTwoPins},
    {"TCapacitorBlock", {0, 0, 80, 40}, 60, 20, kTwoPins},
    {"TDiodeBlock", {0, 0, 80, 40}, 60, 20, kTwoPins},
    {"TLampBlock", {0, 0, 40, 40}, 30, 30, {{0, 20, aoLeft}, {40, 20, aoRight}}},
    {"TZenerDiodeBlock", {0, 0, 80, 40}, 60, 20, kTwoPins},
    {"TComparatorBlock", {0, 0, 80, 80}, 40, 40, {{0, 0, aoLeft}, {0, 80, aoLeft}, {80, 80, aoRight}, {80, 40, aoRight}}},
    {"TInductorBlock", {0, 0, 60, 20}, 60, 20, {{0, 20, aoNone}, {60, 20, aoNone}}},
    {"TNonLinearInductorBlock", {0, 0, 60, 20}, 60, 20, {{0, 20, aoNone}, {60, 20, aoNone}}},
    {"TGroundBlock", {0, 0, 20, 40}, 20, 40, {{10, 0, aoNone}}},
    {"TNPNTransistorBlock", {0, 0, 80, 80}, 40, 40, kTransistorPins},
    {"TPNPTransistorBlock", {0, 0, 80, 80}, 40, 40, kTransistorPins},
    {"TPTIGBTBlock", {0, 0, 80, 80}, 40, 40, kTransistorPins},
    {"TNPTIGBTBlock", {0, 0, 80, 80}, 40, 40, kTransistorPins},
    {"TPinBlock", {0, 0, 80, 80}, 40, 40, {{80, 40, aoNone}, {0, 40, aoNone}}},
    {"TThyristorBlock", {0, 0, 80, 80}, 40, 40, {{80, 40, aoNone}, {0, 40, aoNone}, {80, 80, aoNone}}},
    {"TMosfetBlock", {0, 0, 80, 80}, 40, 40, kTransistorPins},
    {"TSwitchBlock", {0, 0, 40, 40}, 40, 40, {{0, 0, aoLeft}, {0, 40, aoLeft}, {40, 40, aoRight}, {40, 0, aoRight}}},
    {"TDuoCoilXFormBlock", {0, 0, 40, 60}, 40, 60, kXFormPins},
    {"TTriCoilXFormBlock", {0, 0, 40, 60}, 40, 60,
     {{0, 0, aoLeft}, {0, 60, aoLeft}, {40, 0, aoRight}, {40, 20, aoRight}, {40, 40, aoRight}, {40, 60, aoRight}}},
    {"TDCVoltageSourceBlock", {0, 0, 40, 60}, 40, 60, kSourcePins},
    {"TDCCurrentSourceBlock", {0, 0, 40, 60}, 40, 60, kSourcePins},
};

// Throws for an unknown name, so a misspelt row in kInk fails the test instead of being measured
// against a wrong rectangle. The returned reference points into the constant table and stays
// valid.
const ClassCase& CaseOf(const QString& name)
{
    for (const ClassCase& c : kClasses)
        if (name == c.name)
            return c;
    throw std::runtime_error("no case");
}

// Reference points every drawing must ink: the ends of each element of the
// symbol list, the four extremes of its circles, a point inside each filled
// polygon.
struct InkCase {
    const char* name;
    std::vector<TPointX> ink;
};

// Extremes of a circle around (40, 40) with radius 35: 40 - 35 = 5 and 40 + 35 = 75. The symbols
// drawn inside a ring share it.
const std::vector<TPointX> kRing{{5, 40}, {75, 40}, {40, 5}, {40, 75}};
const std::vector<TPointX> kDiode{{0, 20}, {35, 20}, {42, 20}, {55, 0}, {55, 40}, {80, 20}};
const std::vector<TPointX> kInductor{{0, 20}, {7, 20}, {9, 5}, {13, 9}, {17, 20}, {49, 5}, {60, 20}};
const std::vector<TPointX> kLeftWinding{{0, 0}, {18, 0}, {18, 7}, {10, 10}, {10, 50}, {18, 60}, {0, 60}};

// Takes the first list by value, so the shared constants stay unchanged when a symbol adds its own
// points.
std::vector<TPointX> Join(std::vector<TPointX> a, const std::vector<TPointX>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Built at start-up from the shared lists above. Within one source file such objects are
// initialised from top to bottom, so those lists must stay ahead of this table. Near twins are
// told apart by single points: TPTIGBTBlock has ink at (28, 30), TNPTIGBTBlock at (28, 50).
const InkCase kInk[] = {
    {"TResistorBlock", {{0, 20}, {10, 20}, {15, 0}, {25, 40}, {65, 40}, {70, 20}, {80, 20}}},
    {"TCapacitorBlock", {{0, 20}, {35, 20}, {35, 5}, {35, 35}, {45, 5}, {45, 35}, {45, 20}, {80, 20}}},
    {"TDiodeBlock", kDiode},
    {"TLampBlock", {{5, 20}, {35, 20}, {20, 5}, {20, 35}, {0, 20}, {40, 20}, {9, 9}, {31, 31}, {31, 9}, {9, 31}}},
    {"TZenerDiodeBlock", Join(kDiode, {{49, 0}, {60, 40}})},
    {"TComparatorBlock", {{0, 80}, {20, 80}, {60, 40}, {80, 40}, {40, 60}, {80, 80}, {0, 0}, {10, 0}, {30, 40}}},
    {"TInductorBlock", kInductor},
    {"TNonLinearInductorBlock", Join(kInductor, {{6, 18}, {54, 7}})},
    {"TGroundBlock", {{10, 0}, {10, 30}, {0, 30}, {20, 30}, {3, 35}, {17, 35}, {7, 40}, {13, 40}}},
    {"TNPNTransistorBlock", Join(kRing, {{0, 40}, {80, 0}, {80, 80}, {37, 30}, {37, 50}, {75, 75}})},
    {"TPNPTransistorBlock", Join(kRing, {{0, 40}, {80, 0}, {80, 80}, {37, 30}, {50, 50}})},
    {"TPTIGBTBlock", Join(kRing, {{0, 40}, {30, 40}, {80, 0}, {80, 80}, {37, 30}, {28, 30}, {75, 75}})},
    {"TNPTIGBTBlock", Join(kRing, {{0, 40}, {30, 40}, {80, 0}, {80, 80}, {37, 30}, {28, 50}, {75, 75}})},
    {"TPinBlock", Join(kRing, {{0, 40}, {35, 40}, {27, 40}, {40, 20}, {40, 60}, {80, 40}})},
    {"TThyristorBlock", Join(kRing, {{60, 60}, {80, 80}, {0, 40}, {27, 40}, {40, 20}, {40, 60}, {80, 40}})},
    {"TMosfetBlock", Join(kRing, {{0, 40}, {30, 40}, {40, 20}, {80, 0}, {40, 60}, {80, 80}, {80, 60}, {37, 30}, {28, 30}, {47, 40}})},
    {"TSwitchBlock", {{0, 0}, {15, 20}, {0, 40}, {40, 0}, {25, 5}, {25, 35}, {40, 40}, {20, 20}, {30, 20}, {7, 5}, {7, 12}, {4, 8}, {11, 8}}},
    {"TDuoCoilXFormBlock", Join(kLeftWinding, {{40, 0}, {22, 0}, {30, 10}, {30, 50}, {22, 60}, {40, 60}})},
    {"TTriCoilXFormBlock", Join(kLeftWinding, {{40, 0}, {22, 0}, {30, 10}, {40, 20}, {40, 40}, {22, 47}, {30, 50}, {22, 60}, {40, 60}})},
    {"TDCVoltageSourceBlock", {{5, 30}, {35, 30}, {20, 15}, {20, 45}, {20, 0}, {20, 60}, {16, 24}, {25, 24}, {20, 20}, {20, 29}, {16, 37}, {24, 37}}},
    {"TDCCurrentSourceBlock", {{5, 30}, {35, 30}, {20, 0}, {20, 60}, {20, 21}}},
};

// Paints the diagram in export mode on white. Pixels for a diagram position are found with
// DiagramToClient, and the canvas is gone before the image is returned.
QImage Render(TatDiagram* diagram, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        TCanvas canvas(&image);
        diagram->PaintDiagram(&canvas, omExport, {0, 0});
    }
    return image;
}

// All three channels must be low, so pure red or green does not count as ink. The colour tests
// compare exact colours instead.
bool Dark(QRgb p)
{
    return qRed(p) < 100 && qGreen(p) < 100 && qBlue(p) < 100;
}

// A dark pixel at p or right beside it.
bool InkNear(const QImage& image, TPoint p)
{
    // The 3 x 3 search absorbs a pixel of rounding when a reference point is stretched and turned.
    // Neighbours beyond the image are skipped, as pixel() needs valid coordinates.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            int x = p.X + dx, y = p.Y + dy;
            if (x >= 0 && y >= 0 && x < image.width() && y < image.height() && Dark(image.pixel(x, y)))
                return true;
        }
    return false;
}

// Returns the property lines between the object's header and the next "end", or an empty list if
// the object is not found. An object nested inside would close the search early at its own "end".
QStringList ObjectLines(const QByteArray& text, const QString& objectName)
{
    QStringList lines;
    bool inside = false;
    for (const QByteArray& raw : text.split('\n')) {
        QString line = QString::fromLatin1(raw).trimmed();
        // The colon is part of the match, so a name that is only the beginning of another one does
        // not match. Trimming has already removed the indentation and the carriage return.
        if (line.startsWith("object " + objectName + ":"))
            inside = true;
        else if (inside && line == "end")
            break;
        else if (inside)
            lines << line;
    }
    return lines;
}

} // namespace

TEST_F(Electric, RegistersBothLibrariesInOrderBetweenTheEngineAndTheFlowchart)
{
    QStringList ids, captions;
    // -1 stands for not found yet, which is how the loop below recognises the first entry of a
    // category.
    int firstElectric = -1, lastElectric = -1, firstFlowchart = -1;
    const TRegDControls& reg = RegisteredDControls();
    for (int i = 0; i < reg.Count(); ++i) {
        if (reg.Items(i).Category == "Electric") {
            if (firstElectric < 0)
                firstElectric = i;
            lastElectric = i;
            ids << reg.Items(i).DControlID;
            captions << reg.Items(i).Caption;
        }
        if (reg.Items(i).Category == "Flowchart" && firstFlowchart < 0)
            firstFlowchart = i;
    }
    EXPECT_EQ(ids, kFirstLibrary + kSecondLibrary);
    EXPECT_EQ(captions, (QStringList{"Resistor", "Capacitor", "Diode", "Lamp", "Zener Diode", "Comparator", "Inductor",
                                     "Non-linear Inductor", "Ground", "NPN Transistor", "PNP Transistor", "PTIGBT", "NPTIGBT",
                                     "PIN", "Thyristor", "Mosfet", "Switch", "DuoCoilXForm", "TriCoilXForm",
                                     "DC Voltage Source", "DC Current Source"}));
    // With 21 names collected, a distance of 20 between the first and last index leaves no room
    // for a foreign entry in between.
    EXPECT_EQ(lastElectric - firstElectric, 20) << "the 21 entries stand together";
    EXPECT_LT(lastElectric, firstFlowchart);
    // The common base class must not be offered as a symbol of its own.
    EXPECT_EQ(FindDControlEntry("TElectricBlock"), nullptr);
    // Other libraries add their own categories; these three keep their order.
    std::vector<QString> categories;
    // Keeps only the three categories of interest, so libraries registered elsewhere cannot break
    // the comparison.
    for (const QString& c : reg.Categories())
        if (c == "Lines" || c == "Electric" || c == "Flowchart")
            categories.push_back(c);
    EXPECT_EQ(categories, (std::vector<QString>{"Lines", "Electric", "Flowchart"}));
}

TEST_F(Electric, EachClassIsCreatedWithItsSizeMinimumAndPins)
{
    for (const ClassCase& c : kClasses) {
        SCOPED_TRACE(c.name);
        TCustomDiagramBlock* b = Add(c.name);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->Drawer()->ReferenceRect, c.reference);
        EXPECT_EQ(b->Width(), c.width);
        EXPECT_EQ(b->Height(), c.height);
        // The minimum does not act on creation: a new resistor is 20 high although its minimum is
        // 40. It takes effect in ApplySizeConstraints, tested below.
        EXPECT_EQ(b->MinWidth(), 40);
        EXPECT_EQ(b->MinHeight(), 40);
        EXPECT_EQ(b->Shape(), bsNoShape);
        EXPECT_FALSE(b->ClipText());
        EXPECT_FALSE(b->FirstTextCell()->RotateFont());
        std::vector<Pin> pins;
        for (int i = 0; i < b->LinkPoints()->Count(); ++i) {
            const TLinkPoint* p = b->LinkPoints()->Items(i);
            pins.push_back({int(p->OrX()), int(p->OrY()), p->Orientation()});
        }
        EXPECT_EQ(pins, c.pins);

        // Pins follow the block: stretched to another size and turned a quarter.
        const int left = 100, top = 50, w = 2 * c.reference.Width(), h = 3 * c.reference.Height();
        // Width and height get different factors, 2 and 3, so mixed-up axes cannot go unnoticed.
        b->SetBounds(left, top, w, h);
        b->SetAngle(90);
        const double cx = left + w / 2.0, cy = top + h / 2.0;
        for (int i = 0; i < b->LinkPoints()->Count(); ++i) {
            // Scales the pin from reference units to the stretched block, before the turn.
            const double x = left + 2.0 * c.pins[i].x, y = top + 3.0 * c.pins[i].y;
            // A quarter turn about the centre maps the offset (dx, dy) to (-dy, dx), which is
            // clockwise as y grows downwards. For the resistor the centre is (180, 110); its pin
            // (0, 20) scales to (100, 110), offset (-80, 0), and ends at (180, 30), so the left
            // pin is now on top.
            const TPoint expected{int(std::lround(cx - (y - cy))), int(std::lround(cy + (x - cx)))};
            EXPECT_EQ(b->GetLinkPointPosition(b->LinkPoints()->Items(i)), expected) << "pin " << i;
        }
    }
}

TEST_F(Electric, ANewResistorCannotBeResizedBelowFortyHigh)
{
    TCustomDiagramBlock* r = Add("TResistorBlock");
    r->SetBounds(100, 100, 60, 20);
    // The proposed rectangle is only 10 high, and the block's present 20 is below the minimum too.
    // The result must be the full 40, not the old height.
    const TRect limited = r->ApplySizeConstraints(r->HandleByIndex(6), {100, 100, 160, 110}, r->BlockRect());
    EXPECT_EQ(limited.Bottom - limited.Top, 40);
}

TEST_F(Electric, TextAlignPutsTheCellAFullSymbolHeightAboveOrBelow)
{
    // The steps are applied in order to a fresh block; an empty list checks the cell it was
    // created with. Cells are in reference units, so for the 40 high resistor taLeftTop gives -40
    // to 0 and taRightBottom gives 40 to 80.
    struct Case {
        const char* name;
        std::vector<TBlockTextAlign> steps;
        TRect cell;
    } cases[] = {
        {"TResistorBlock", {}, {0, 40, 80, 80}},
        {"TResistorBlock", {taLeftTop}, {0, -40, 80, 0}},
        {"TResistorBlock", {taLeftTop, taRightBottom}, {0, 40, 80, 80}},
        // Members keep the two-pin cell, now in their own reference units ...
        {"TNPNTransistorBlock", {}, {0, 40, 80, 80}},
        {"TNPNTransistorBlock", {taRightBottom}, {0, 40, 80, 80}},
        // ... until TextAlign places it with their own reference rectangle.
        {"TNPNTransistorBlock", {taLeftTop}, {0, -80, 80, 0}},
        {"TNPNTransistorBlock", {taLeftTop, taRightBottom}, {0, 80, 80, 160}},
        {"TGroundBlock", {taLeftTop}, {0, -40, 20, 0}},
        {"TInductorBlock", {}, {0, 40, 80, 80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + QString(" after %1 steps").arg(c.steps.size()).toStdString());
        auto* b = dynamic_cast<TElectricBlock*>(Add(c.name));
        ASSERT_NE(b, nullptr);
        // Blocks start with taRightBottom. That is why setting it again leaves the transistor's
        // cell at 40 to 80, while going to taLeftTop and back moves it to 80 to 160, one full
        // reference height of 80 down.
        EXPECT_EQ(b->TextAlign(), taRightBottom);
        for (TBlockTextAlign a : c.steps)
            b->SetTextAlign(a);
        EXPECT_EQ(b->FirstTextCell()->CellRect(), c.cell);
    }
    // The lamp has no TextAlign: its cell covers 2.5 times the block from its corner.
    TCustomDiagramBlock* lamp = Add("TLampBlock");
    EXPECT_EQ(lamp->FirstTextCell()->CellRect(), (TRect{0, 0, 100, 100}));
    // The property must be missing from the class information as well, which fits the saved lamp
    // below having no TextAlign line.
    EXPECT_EQ(lamp->ClassInfo().FindProperty(u"TextAlign"), nullptr);
}

TEST_F(Electric, SymbolsDrawTheirElementsStretchedAndTurned)
{
    for (const InkCase& c : kInk) {
        for (double angle : {0.0, 90.0}) {
            SCOPED_TRACE(QString("%1 at %2 degrees").arg(c.name).arg(angle).toStdString());
            // Removes the previous symbol. Its ink would otherwise be counted as outside the
            // current block.
            diagram->Clear();
            const TRect ref = CaseOf(c.name).reference;
            TCustomDiagramBlock* b = Add(c.name);
            ASSERT_NE(b, nullptr);
            // A second size: twice as wide and three times as high as the reference.
            const int left = 150, top = 150, w = 2 * ref.Width(), h = 3 * ref.Height();
            b->SetBounds(left, top, w, h);
            b->SetAngle(angle);
            const QImage image = Render(diagram, 500, 500);
            const double cx = left + w / 2.0, cy = top + h / 2.0;
            for (const TPointX& p : c.ink) {
                double x = left + 2.0 * p.X, y = top + 3.0 * p.Y;
                // The pair is built completely before it is assigned, so the new y is still
                // computed from the old x. For the resistor, with its centre at (230, 210), the
                // point (0, 20) is first at (150, 210) and after the turn at (230, 130).
                if (angle == 90)
                    std::tie(x, y) = std::make_pair(cx - (y - cy), cy + (x - cx));
                const TPoint at = diagram->DiagramToClient(TPoint{int(std::lround(x)), int(std::lround(y))});
                EXPECT_TRUE(InkNear(image, at)) << "reference point (" << p.X << ", " << p.Y << ")";
            }
            // Lines, not blots: most of the block stays white, and nothing
            // lands away from it (the ground's last bar reaches a unit below).
            const TRect around = diagram->DiagramToClient(b->GetSurroundRect());
            int dark = 0, outside = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    if (!Dark(image.pixel(x, y)))
                        continue;
                    // Four pixels of slack on each side allow for the line width and small
                    // overshoots.
                    bool in = x >= around.Left - 4 && x <= around.Right + 4 && y >= around.Top - 4 && y <= around.Bottom + 4;
                    in ? ++dark : ++outside;
                }
            EXPECT_EQ(outside, 0);
            // Two fifths of the stretched area: for the resistor, 160 x 120 = 19200 gives a limit
            // of 7680 dark pixels. A symbol filled by mistake would exceed it.
            EXPECT_LT(dark, w * h * 2 / 5);
        }
    }
}

TEST_F(Electric, PenColourAndWidthDrawTheSymbol)
{
    TCustomDiagramBlock* r = Add("TCapacitorBlock");
    // Exactly twice the 80 x 40 reference, so the probes are easy to place: (50, 80) is reference
    // point (5, 20) on the left lead, and (110, 60) is (35, 10) on the left plate.
    r->SetBounds(40, 40, 160, 80);
    r->Pen()->SetColor(clRed);
    const QImage image = Render(diagram, 300, 200);
    const TPoint lead = diagram->DiagramToClient(TPoint{50, 80});
    EXPECT_EQ(QColor(image.pixel(lead.X, lead.Y)), QColor(Qt::red));
    // The plates are three canvas units wide whatever the pen's width.
    const TPoint plate = diagram->DiagramToClient(TPoint{110, 60});
    // Counts the pure red pixels in a row of nine across the plate. Blended edge pixels would not
    // count, so the plate has to be exactly three solid pixels wide.
    int wide = 0;
    for (int x = plate.X - 4; x <= plate.X + 4; ++x)
        wide += QColor(image.pixel(x, plate.Y)) == QColor(Qt::red);
    EXPECT_EQ(wide, 3);
}

TEST_F(Electric, AGradientShowsOverTheSecondLibraryOnly)
{
    struct Case {
        const char* name;
        bool shows;
    } cases[] = {{"TDiodeBlock", false}, {"TResistorBlock", false}, {"TZenerDiodeBlock", true}, {"TGroundBlock", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        diagram->Clear();
        TCustomDiagramBlock* b = Add(c.name);
        b->SetBounds(40, 40, 160, 80);
        // Start and end are the same colour, so the gradient looks alike at every point and in
        // every direction, and a single probe is enough.
        b->Gradient()->SetStartColor(clLime);
        b->Gradient()->SetEndColor(clLime);
        b->Gradient()->SetVisible(true);
        diagram->SelectAll();
        const QImage image = Render(diagram, 300, 200);
        // Five units in from the block's corner, away from the lines of all four symbols, so only
        // the gradient can colour this pixel. clLime is the same full green as Qt::green.
        const TPoint inside = diagram->DiagramToClient(TPoint{45, 45});
        // Compares the outcome with the expected flag, so the first library is also checked for
        // not showing the gradient.
        EXPECT_EQ(QColor(image.pixel(inside.X, inside.Y)) == QColor(Qt::green), c.shows);
    }
}

TEST_F(Electric, AnUntouchedSymbolIsWrittenWithItsBoundsTextAlignAndCommonPropertiesOnly)
{
    TCustomDiagramBlock* r = Add("TResistorBlock");
    r->SetBounds(10, 20, 60, 20);
    TCustomDiagramBlock* lamp = Add("TLampBlock");
    lamp->SetBounds(100, 20, 30, 30);
    const QByteArray text = diagram->SaveToText();
    EXPECT_TRUE(ObjectLines(text, r->Name()).contains("TextAlign = taRightBottom"));
    QStringList names;
    // Cuts each line at the first blank, so "TextAlign = taRightBottom" leaves "TextAlign".
    // Comparing the whole list makes any additional property, such as a pen or an angle at its
    // default, fail the test.
    for (const QString& line : ObjectLines(text, r->Name()))
        names << line.section(' ', 0, 0);
    // Collapsed is written by every diagram object.
    EXPECT_EQ(names, (QStringList{"Left", "Top", "Width", "Height", "TextAlign", "Visible", "Layer", "Collapsed"}))
        << text.toStdString();
    names.clear();
    for (const QString& line : ObjectLines(text, lamp->Name()))
        names << line.section(' ', 0, 0);
    // The lamp has a shorter list than the resistor: TextAlign, Visible and Layer are not written
    // for it.
    EXPECT_EQ(names, (QStringList{"Left", "Top", "Width", "Height", "Collapsed"})) << text.toStdString();
}

TEST_F(Electric, ARotatedResistorWithTextAndPenSurvivesSaveAndUndo)
{
    auto* r = static_cast<TElectricBlock*>(Add("TResistorBlock"));
    r->SetBounds(100, 100, 60, 20);
    // Records the state before the edits. Snapshots are pushed after a change, so undoing "text
    // edit" below returns to this one, with angle 0 and no text.
    diagram->PushUndoStack("insert");
    r->SetAngle(90);
    r->Pen()->SetColor(clRed);
    r->Pen()->SetWidth(2);
    r->Font()->SetName("DejaVu Sans");
    r->Font()->SetColor(clBlue);
    r->SetStrings({"R1", "10k"});
    r->SetTextAlign(taLeftTop);
    diagram->PushUndoStack("text edit");

    // Shared by the file and the redo part, so both must restore the same state. A failed ASSERT
    // leaves only this lambda, not the test.
    auto check = [](TCustomDiagramBlock* b) {
        auto* e = dynamic_cast<TElectricBlock*>(b);
        ASSERT_NE(e, nullptr);
        // The bounds are those of the unturned block, 60 x 20 at (100, 100); the angle is kept
        // apart from them.
        EXPECT_EQ(e->BlockRect(), (TRect{100, 100, 160, 120}));
        EXPECT_DOUBLE_EQ(e->Angle(), 90);
        EXPECT_EQ(e->Pen()->Color(), clRed);
        EXPECT_EQ(e->Pen()->Width(), 2);
        // Setting the block's own font has to end its use of the diagram's font, and that must
        // survive as well.
        EXPECT_FALSE(e->DiagramFont());
        EXPECT_EQ(e->Font()->Name(), QString("DejaVu Sans"));
        EXPECT_EQ(e->Font()->Color(), clBlue);
        EXPECT_EQ(e->Strings(), (QStringList{"R1", "10k"}));
        EXPECT_EQ(e->TextAlign(), taLeftTop);
        EXPECT_EQ(e->FirstTextCell()->CellRect(), (TRect{0, -40, 80, 0}));
        EXPECT_FALSE(e->FirstTextCell()->RotateFont());
        EXPECT_EQ(e->LinkPoints()->Count(), 2);
    };

    {
        // The checks in the lambda report the same place for both uses, so the trace tells which
        // of them failed.
        SCOPED_TRACE("file");
        const QByteArray saved = diagram->SaveToText();
        // A separate form and diagram, so the copy can take its values only from the saved text.
        testsupport::FormAndDiagram second;
        TatDiagram* copy = second.diagram;
        copy->LoadFromText(saved);
        ASSERT_EQ(copy->BlockCount(), 1);
        check(copy->Blocks(0));
        // Saving the copy must give the same bytes again, which also catches differences that the
        // checks above do not look at.
        EXPECT_EQ(copy->SaveToText(), saved);
    }
    {
        SCOPED_TRACE("undo and redo");
        diagram->Undo();
        ASSERT_EQ(diagram->BlockCount(), 1);
        // The block is fetched from the diagram again after each step instead of through r, as the
        // test does not rely on the same object surviving an undo.
        EXPECT_DOUBLE_EQ(diagram->Blocks(0)->Angle(), 0);
        EXPECT_TRUE(diagram->Blocks(0)->Strings().isEmpty());
        diagram->Redo();
        ASSERT_EQ(diagram->BlockCount(), 1);
        check(diagram->Blocks(0));
    }
}

TEST_F(Electric, TheShortFormOfAFileReadsAsNewBlocks)
{
    // Written by a program that keeps only bounds, TextAlign and the common properties.
    const QByteArray text = "object TatDiagram\r\n"
                            "  object NPNTransistorBlock1: TNPNTransistorBlock\r\n"
                            "    Left = 30\r\n    Top = 40\r\n    Width = 40\r\n    Height = 40\r\n"
                            "    TextAlign = taLeftTop\r\n    StringData = 'Q1'\r\n    Visible = True\r\n    Layer = 0\r\n"
                            "  end\r\n"
                            "end\r\n";
    // Properties missing from the text must come out as on a new block: the checks below expect
    // angle 0, a black pen and three link points.
    diagram->LoadFromText(text);
    ASSERT_EQ(diagram->BlockCount(), 1);
    auto* q = dynamic_cast<TNPNTransistorBlock*>(diagram->Blocks(0));
    ASSERT_NE(q, nullptr);
    // The file holds a size, the rectangle holds edges: 30 + 40 = 70 and 40 + 40 = 80.
    EXPECT_EQ(q->BlockRect(), (TRect{30, 40, 70, 80}));
    EXPECT_EQ(q->TextAlign(), taLeftTop);
    // Reading TextAlign must also move the text cell, here one reference height of 80 above the
    // symbol, and not only store the value.
    EXPECT_EQ(q->FirstTextCell()->CellRect(), (TRect{0, -80, 80, 0}));
    EXPECT_EQ(q->StringData(), QString("Q1"));
    EXPECT_DOUBLE_EQ(q->Angle(), 0);
    EXPECT_EQ(q->Pen()->Color(), clBlack);
    // StringData is kept apart from the block's text: 'Q1' must not turn up in Strings.
    EXPECT_TRUE(q->Strings().isEmpty());
    EXPECT_EQ(q->LinkPoints()->Count(), 3);
}
