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
    ASSERT_GE(reg.Count(), 2);
    EXPECT_EQ(reg.Items(0).DControlID, "TDiagramBlock");
    EXPECT_EQ(reg.Items(0).Caption, "TDiagramBlock");
    EXPECT_EQ(reg.Items(0).Category, "");
    const TRegDControl* line = FindDControlEntry("TDiagramLine");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->Caption, "Line");
    EXPECT_EQ(line->Category, "Lines");
    EXPECT_EQ(reg.Categories().front(), "Lines");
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
    RegisterDControl(&TRegistryProbe::StaticClassInfo(), {}, "Probe", "Tests");
    const TRegDControls& reg = RegisteredDControls();
    int count = reg.Count();
    int position = -1;
    for (int i = 0; i < count; ++i)
        if (reg.Items(i).DControlID == "TRegistryProbe")
            position = i;
    ASSERT_GE(position, 0);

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
    RegisterDControl(nullptr, "Nothing", "Nothing", "Nothing");
    EXPECT_EQ(RegisteredDControls().Count(), count);
    RegisterDControl(&TRegistryProbe::StaticClassInfo());
    EXPECT_EQ(FindClass(u"tregistryprobe"), &TRegistryProbe::StaticClassInfo());
}

} // namespace
