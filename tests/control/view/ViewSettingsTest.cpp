// The diagram's published settings: their stream order, declared defaults and
// stored-conditions, which the file writer follows without code of its own.
#include <gtest/gtest.h>

#include <memory>

#include "control/Diagram.h"
#include "diagram/Graphics.h"
#include "control/view/DiagramBackground.h"
#include "control/view/DiagramRuler.h"
#include "control/view/DiagramScrollBar.h"
#include "control/view/SnapGrid.h"
#include "support/TestSupport.h"

namespace {

// Keeps the names in the order of Published, so a comparison with an expected list checks position
// as well as presence.
QStringList Names(const TClassInfo& info)
{
    QStringList names;
    for (const TPropInfo* p : info.Published)
        names << p->Name;
    return names;
}

// Finds one property for the tests that look at a single entry. A name that is not published
// throws with that name as the message, so a typing error in a test ends as a readable failure and
// not as a null pointer being dereferenced.
const TPropInfo& Prop(const TClassInfo& info, const char* name)
{
    const TPropInfo* p = info.FindProperty(QString::fromLatin1(name));
    if (!p)
        throw std::runtime_error(name);
    return *p;
}

TEST(ViewSettings, DiagramPublishesItsSettingsInStreamOrder)
{
    // The whole list is compared at once, so adding, dropping or moving a property fails here. The
    // expected text is split at single spaces: each piece of the literal but the last has to end
    // with a space, or the names on either side of the break would run together into one.
    EXPECT_EQ(Names(TatDiagram::StaticClassInfo()),
              QString("Name Tag AlignWithMargins Cursor Hint HelpType HelpKeyword HelpContext Margins PaintLinesFirst "
                      "NettoExportOffset AutomaticNodes AutoScroll AutoPage Background SnapGrid ShowLinkPoints "
                      "LeftRuler TopRuler Zoom BorderColor VertScrollBar HorzScrollBar MouseWheelMode ActiveLayers "
                      "LinkCursor PanCursor ZoomCursor IgnoreScreenDPI ShowCrossIndicators PageLines KeyActions "
                      "BevelInner BevelOuter BorderStyle Color Font ParentColor ParentCtl3D ParentFont")
                  .split(' '));
    EXPECT_EQ(Names(TDiagramScrollBar::StaticClassInfo()),
              QString("Color Increment Margin ParentColor Position Range Smooth Size Style ThumbSize Tracking Visible").split(' '));
    EXPECT_EQ(Names(TDiagramRuler::StaticClassInfo()),
              QString("Visible Divisions Font Units MinorTickLength MajorTickLength Color TickColor Size AutoFactor").split(' '));
    EXPECT_EQ(Names(TDiagramBackground::StaticClassInfo()),
              QString("Bitmap Scroll Style Visible Gradient PrintGradient").split(' '));
    EXPECT_EQ(Names(TSnapGrid::StaticClassInfo()),
              QString("Active Force Visible SizeX SizeY Style Pen SnapToRuler").split(' '));
}

TEST(ViewSettings, DeclaredDefaults)
{
    const TClassInfo& d = TatDiagram::StaticClassInfo();
    // An empty def means that the property declares no default. That is different from 0, which is
    // a declared default in its own right, as for Tag.
    struct Case { const char* name; std::optional<std::int64_t> def; };
    const Case cases[] = {
        {"Tag", 0}, {"AlignWithMargins", 0}, {"Cursor", crDefault}, {"HelpType", htContext}, {"HelpContext", 0},
        {"PaintLinesFirst", 0}, {"BevelInner", bvRaised}, {"BevelOuter", bvLowered}, {"ParentColor", 1},
        {"ParentCtl3D", 0}, {"ParentFont", 1},
        // Without a declared default these are always written.
        {"NettoExportOffset", std::nullopt}, {"AutomaticNodes", std::nullopt}, {"AutoScroll", std::nullopt},
        {"Zoom", std::nullopt}, {"BorderColor", std::nullopt}, {"MouseWheelMode", std::nullopt},
        {"LinkCursor", std::nullopt}, {"IgnoreScreenDPI", std::nullopt}, {"BorderStyle", std::nullopt},
    };
    // The property name is added to the failure text because the two compared values alone would
    // not tell which case went wrong.
    for (const Case& c : cases)
        EXPECT_EQ(Prop(d, c.name).Default, c.def) << c.name;
    const TClassInfo& s = TDiagramScrollBar::StaticClassInfo();
    EXPECT_EQ(Prop(s, "Color").Default, std::int64_t(clBtnHighlight));
    EXPECT_EQ(Prop(s, "Increment").Default, 8);
    EXPECT_EQ(Prop(s, "Visible").Default, 1);
}

TEST(ViewSettings, StoredConditions)
{
    testsupport::FormAndDiagram fd;
    TatDiagram* diagram = fd.diagram;
    const TClassInfo& d = TatDiagram::StaticClassInfo();
    EXPECT_FALSE(Prop(d, "Color").IsStored(*diagram));
    EXPECT_FALSE(Prop(d, "Font").IsStored(*diagram));
    // Giving the diagram its own colour or font name also switches ParentColor or ParentFont off.
    // The next checks rely on that side effect, and with it both properties become stored.
    diagram->SetColor(clWhite);
    diagram->Font()->SetName("Arial");
    EXPECT_FALSE(diagram->ParentColor());
    EXPECT_FALSE(diagram->ParentFont());
    EXPECT_TRUE(Prop(d, "Color").IsStored(*diagram));
    EXPECT_TRUE(Prop(d, "Font").IsStored(*diagram));
    // Following the parent again replaces the white set above with clBtnFace, so the diagram's own
    // colour is not kept aside.
    diagram->SetParentColor(true);
    EXPECT_EQ(diagram->Color(), clBtnFace);

    const TClassInfo& s = TDiagramScrollBar::StaticClassInfo();
    TDiagramScrollBar* bar = diagram->HorzScrollBar();
    EXPECT_FALSE(Prop(s, "Range").IsStored(*bar));  // AutoScroll on
    // Range is stored once AutoScroll is off, and turning AutoPage on ends that again. The two
    // switches are therefore tried in this order, with a check after each.
    diagram->SetAutoScroll(false);
    EXPECT_TRUE(Prop(s, "Range").IsStored(*bar));
    diagram->SetAutoPage(true);
    EXPECT_FALSE(Prop(s, "Range").IsStored(*bar));
    EXPECT_TRUE(Prop(s, "Increment").IsStored(*bar));
    // Smooth acts on Increment only after the check above has seen it stored, so the change of
    // answer comes from this call.
    bar->SetSmooth(true);
    EXPECT_FALSE(Prop(s, "Increment").IsStored(*bar));
}

TEST(ViewSettings, ValuesAtCreation)
{
    testsupport::FormAndDiagram fd;
    TatDiagram* diagram = fd.diagram;
    // Zoom, BorderColor, MouseWheelMode and several others below declare no default, so their
    // starting values are pinned only here and not by the test of declared defaults.
    EXPECT_EQ(diagram->Zoom(), 100);
    EXPECT_TRUE(diagram->AutoScroll());
    EXPECT_FALSE(diagram->AutoPage());
    EXPECT_EQ(diagram->BorderColor(), clGray);
    EXPECT_EQ(diagram->MouseWheelMode(), mwOff);
    EXPECT_EQ(diagram->LinkCursor(), crHandPoint);
    EXPECT_EQ(diagram->PanCursor(), crHandPoint);
    EXPECT_EQ(diagram->ZoomCursor(), crDefault);
    EXPECT_EQ(diagram->BorderStyle(), bsSingle);
    EXPECT_EQ(diagram->NettoExportOffset(), 3);
    EXPECT_EQ(diagram->PageMargins(), Rect(50, 50, 50, 50));
    TDiagramRuler* r = diagram->TopRuler();
    EXPECT_FALSE(r->Visible());
    EXPECT_EQ(r->Divisions(), 5);
    EXPECT_EQ(r->Units(), unCenti);
    EXPECT_EQ(r->Font()->Name(), "Arial");
    EXPECT_EQ(r->Font()->Height(), -9);
    EXPECT_EQ(r->Color(), clWhite);
    EXPECT_TRUE(r->AutoFactor());
    TSnapGrid* g = diagram->SnapGrid();
    EXPECT_EQ(g->SizeX(), 8);
    EXPECT_EQ(g->Style(), gsDots);
    EXPECT_EQ(g->Pen()->Color(), clBlack);
    EXPECT_EQ(diagram->VertScrollBar()->PageIncrement(), 80);
}

TEST(ViewSettings, ScrollBarColourAndParentColour)
{
    testsupport::FormAndDiagram fd;
    TatDiagram* diagram = fd.diagram;
    TDiagramScrollBar* bar = diagram->VertScrollBar();
    bar->SetColor(clRed);
    EXPECT_FALSE(bar->ParentColor());
    // The bar goes back to clBtnHighlight, which is also its declared default, and not to the
    // clBtnFace that the diagram takes when it follows its parent.
    bar->SetParentColor(true);
    EXPECT_EQ(bar->Color(), clBtnHighlight);
}

} // namespace
