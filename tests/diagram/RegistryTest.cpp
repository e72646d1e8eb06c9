/*
 * Checks the registry of diagram classes: which entries the libraries add and in what order, how
 * lookup works, and what a second registration changes. The registry is shared by the tests of a
 * process and keeps what they register, so no test may rely on running first. Tests that need the
 * library entries call RegisterDiagramLibraries themselves, and repeated calls must leave the list
 * as it is. Changes are tried on a probe class, or undone at the end when a library entry is
 * touched.
 */
#include <gtest/gtest.h>

#include "blocks/DiagramBlock.h"
#include "app/Libraries.h"
#include "diagram/Registry.h"
#include "lines/DiagramLine.h"

namespace {

// A class of its own so these tests do not disturb the libraries' entries.
class TRegistryProbe : public TDiagramBlock {
    QM_CLASS_INFO
public:
    using TDiagramBlock::TDiagramBlock;
};

// The info is a function-local static, so each call returns the same address. That matters because
// the tests and the registry entries identify a class by the pointer to its info, not by comparing
// contents. The probe takes over the Published member of its base class.
const TClassInfo& TRegistryProbe::StaticClassInfo()
{
    static const TClassInfo info{"TRegistryProbe", &TDiagramBlock::StaticClassInfo(),
        [](TComponent* owner) -> TComponent* { return new TRegistryProbe(owner); },
        TDiagramBlock::StaticClassInfo().Published, {}};
    return info;
}

TEST(Registry, EngineEntriesComeFirstInStartOrder)
{
    RegisterDiagramLibraries();
    const TRegDControls& reg = RegisteredDControls();
    // Stops the test before Items is indexed in a list that is too short.
    ASSERT_GE(reg.Count(), 2);
    EXPECT_EQ(reg.Items(0).DControlID, "TDiagramBlock");
    EXPECT_EQ(reg.Items(0).Caption, "TDiagramBlock");
    EXPECT_EQ(reg.Items(0).Category, "");
    const TRegDControl* line = FindDControlEntry("TDiagramLine");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->Caption, "Line");
    EXPECT_EQ(line->Category, "Lines");
    // The first entry has an empty category, yet the first category is Lines: empty categories are
    // left out of the list.
    EXPECT_EQ(reg.Categories().front(), "Lines");
}

// The libraries' entries without the probe class this file registers itself.
std::vector<const TRegDControl*> LibraryEntries()
{
    std::vector<const TRegDControl*> out;
    const TRegDControls& reg = RegisteredDControls();
    // The probe is recognised by its class and not by its identifier, because one test registers
    // it under a lower-case identifier. The result holds pointers into the registry rather than
    // copies, so a later change to an entry shows through them.
    for (int i = 0; i < reg.Count(); ++i)
        if (reg.Items(i).DControlClass != &TRegistryProbe::StaticClassInfo())
            out.push_back(&reg.Items(i));
    return out;
}

TEST(Registry, TheLibrariesRegisterTheWholeListInStartOrder)
{
    RegisterDiagramLibraries();
    struct Entry {
        const char* id;
        const char* caption;
        const char* category;
    };
    // The order is part of the expectation: entry i of the registry is compared with row i. A
    // newly registered library class needs a row at the position where it is registered.
    const Entry expected[] = {
        {"TDiagramBlock", "TDiagramBlock", ""},
        {"TDiagramLineJoin", "TDiagramLineJoin", ""},
        {"TTextBlock", "Text", ""},
        {"TDiagramLine", "Line", "Lines"},
        {"TDiagramSideLine", "Side line", "Lines"},
        {"TDiagramPolyLine", "Poly line", "Lines"},
        {"TPolygonBlock", "Polygon", ""},
        {"TDiagramArc", "Arc", "Lines"},
        {"TDiagramBezier", "Bezier", "Lines"},
        {"TWinControlBlock", "WinControl", "Misc"},
        {"TResistorBlock", "Resistor", "Electric"},
        {"TCapacitorBlock", "Capacitor", "Electric"},
        {"TDiodeBlock", "Diode", "Electric"},
        {"TLampBlock", "Lamp", "Electric"},
        {"TZenerDiodeBlock", "Zener Diode", "Electric"},
        {"TComparatorBlock", "Comparator", "Electric"},
        {"TInductorBlock", "Inductor", "Electric"},
        {"TNonLinearInductorBlock", "Non-linear Inductor", "Electric"},
        {"TGroundBlock", "Ground", "Electric"},
        {"TNPNTransistorBlock", "NPN Transistor", "Electric"},
        {"TPNPTransistorBlock", "PNP Transistor", "Electric"},
        {"TPTIGBTBlock", "PTIGBT", "Electric"},
        {"TNPTIGBTBlock", "NPTIGBT", "Electric"},
        {"TPinBlock", "PIN", "Electric"},
        {"TThyristorBlock", "Thyristor", "Electric"},
        {"TMosfetBlock", "Mosfet", "Electric"},
        {"TSwitchBlock", "Switch", "Electric"},
        {"TDuoCoilXFormBlock", "DuoCoilXForm", "Electric"},
        {"TTriCoilXFormBlock", "TriCoilXForm", "Electric"},
        {"TDCVoltageSourceBlock", "DC Voltage Source", "Electric"},
        {"TDCCurrentSourceBlock", "DC Current Source", "Electric"},
        {"TFlowDecisionBlock", "Decision", "Flowchart"},
        {"TFlowActionBlock", "Action", "Flowchart"},
        {"TFlowTerminalBlock", "Terminal", "Flowchart"},
        {"TFlowDataBlock", "Data", "Flowchart"},
        {"TFlowDocumentBlock", "Document", "Flowchart"},
        {"TFlowInputBlock", "Input", "Flowchart"},
        {"TFlowCommentBlock", "Comment", "Flowchart"},
        {"TFlowListBlock", "List", "Flowchart"},
        {"TDatabaseBlock", "Database", "Flowchart"},
        {"TStandardArrowBlock", "Standard Arrow", "Arrows"},
        {"TDoubleArrowBlock", "Double Arrow", "Arrows"},
        {"TQuadArrowBlock", "Quad Arrow", "Arrows"},
        {"TTripleArrowBlock", "Triple Arrow", "Arrows"},
        {"TChevronArrowBlock", "Chevron Arrow", "Arrows"},
        {"TBlockSingleArrowBlock", "BlockSingle Arrow", "Arrows"},
        {"TBlockDoubleArrowBlock", "BlockDouble Arrow", "Arrows"},
        {"TCornerSingleArrowBlock", "CornerSingle Arrow", "Arrows"},
        {"TCornerDoubleArrowBlock", "CornerDouble Arrow", "Arrows"},
    };
    const std::vector<const TRegDControl*> entries = LibraryEntries();
    // Must be fatal, since the loop indexes the expected rows by the position in entries and would
    // run past their end if the registry held more.
    ASSERT_EQ(entries.size(), std::size(expected));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(expected[i].id);
        EXPECT_EQ(entries[i]->DControlID, expected[i].id) << "at " << i;
        EXPECT_EQ(entries[i]->Caption, expected[i].caption);
        EXPECT_EQ(entries[i]->Category, expected[i].category);
        // Identifiers are the class names, so files name the class they read.
        ASSERT_NE(entries[i]->DControlClass, nullptr);
        EXPECT_EQ(entries[i]->DControlClass->Name, expected[i].id);
        // Looking the class up by name must give back the very same info object, not just one with
        // an equal name.
        EXPECT_EQ(FindClass(entries[i]->DControlClass->Name), entries[i]->DControlClass);
    }
    std::vector<QString> categories;
    // Tests and Other are the categories the probe is given by another test. Skipping them keeps
    // the result independent of the order in which the tests run.
    for (const QString& c : RegisteredDControls().Categories())
        if (c != "Tests" && c != "Other")
            categories.push_back(c);
    // Categories are listed once, in order of first appearance: Lines comes from the fourth entry
    // and is not repeated for the arc in the eighth, and Misc follows from the tenth.
    EXPECT_EQ(categories, (std::vector<QString>{"Lines", "Misc", "Electric", "Flowchart", "Arrows"}));
}

TEST(Registry, RegisteringALibraryClassAgainKeepsTheListAndChangesTheCaption)
{
    RegisterDiagramLibraries();
    const std::vector<const TRegDControl*> before = LibraryEntries();
    const TRegDControl* action = FindDControlEntry("TFlowActionBlock");
    ASSERT_NE(action, nullptr);
    const TClassInfo* cls = action->DControlClass;
    // Copied before the entry is overwritten, so that the original caption can be put back at the
    // end.
    const QString caption = action->Caption;
    // The empty identifier stands for the class name, so this call meets the existing entry
    // instead of adding one.
    RegisterDControl(cls, {}, "Another caption", "Flowchart");
    const std::vector<const TRegDControl*> after = LibraryEntries();
    EXPECT_EQ(after.size(), before.size());
    // The same address is expected: the entry is updated in place, and pointers obtained earlier
    // stay usable.
    EXPECT_EQ(FindDControlEntry("TFlowActionBlock"), action);
    EXPECT_EQ(action->Caption, "Another caption");
    // Restores the caption that the test of the whole list expects. The checks since the change
    // are EXPECT and not ASSERT, so a failed one does not leave the test before this line.
    RegisterDControl(cls, {}, caption, "Flowchart");
}

TEST(Registry, LookupIgnoresCase)
{
    RegisterDiagramLibraries();
    const TRegDControl* e = FindDControlEntry("tdiagramline");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->DControlClass, &TDiagramLine::StaticClassInfo());
    EXPECT_EQ(FindDControlEntry("TNoSuchBlock"), nullptr);
}

TEST(Registry, ReRegisteringKeepsThePositionAndReplacesTheRest)
{
    RegisterDiagramLibraries();
    // Registering with an empty identifier first makes sure the probe is listed under its exact
    // class name, which the case-sensitive search below relies on, even if an earlier test left it
    // under another spelling.
    RegisterDControl(&TRegistryProbe::StaticClassInfo(), {}, "Probe", "Tests");
    const TRegDControls& reg = RegisteredDControls();
    int count = reg.Count();
    int position = -1;
    for (int i = 0; i < count; ++i)
        if (reg.Items(i).DControlID == "TRegistryProbe")
            position = i;
    ASSERT_GE(position, 0);

    // The identifier differs from the present one only in case, so it is the same entry: count and
    // position stay, while caption, category and the spelling of the identifier are replaced.
    RegisterDControl(&TRegistryProbe::StaticClassInfo(), "tregistryprobe", "Other caption", "Other");
    EXPECT_EQ(reg.Count(), count);
    EXPECT_EQ(reg.Items(position).Caption, "Other caption");
    EXPECT_EQ(reg.Items(position).Category, "Other");
    EXPECT_EQ(reg.Items(position).DControlID, "tregistryprobe");
}

TEST(Registry, EmptyIdentifierAndCaptionFallBackToTheClassName)
{
    RegisterDControl(&TRegistryProbe::StaticClassInfo());
    const TRegDControl* e = FindDControlEntry("TRegistryProbe");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Caption, "TRegistryProbe");
}

TEST(Registry, NoClassIsIgnoredAndRegisteringMakesTheClassReadable)
{
    int count = RegisteredDControls().Count();
    // Without a class the other arguments do not matter, and the list must not grow.
    RegisterDControl(nullptr, "Nothing", "Nothing", "Nothing");
    EXPECT_EQ(RegisteredDControls().Count(), count);
    RegisterDControl(&TRegistryProbe::StaticClassInfo());
    // Registration also enters the class for lookup by name, and that lookup ignores case too.
    EXPECT_EQ(FindClass(u"tregistryprobe"), &TRegistryProbe::StaticClassInfo());
}

} // namespace
