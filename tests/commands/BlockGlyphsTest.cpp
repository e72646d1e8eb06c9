// Every class a user can insert gets a glyph drawn from its own painting.
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "app/Libraries.h"
#include "blocks/DiagramBlock.h"
#include "commands/BlockGlyphs.h"
#include "diagram/Registry.h"
#include "diagram/TypeInfo.h"
#include "support/TestSupport.h"

namespace {

// Counts pixels with an alpha above zero, so a faint edge pixel weighs as much as a solid one. A
// null image has no rows and gives 0.
int OpaquePixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                ++count;
    return count;
}

// Drawn at twice the size for sharp buttons on high-density screens, with
// enough of the shape showing to tell it by.
void ExpectGlyph(const QImage& glyph, int logicalWidth, const std::string& name)
{
    // A failed ASSERT returns from this helper alone, so the calling loop still goes on to its
    // next glyph.
    ASSERT_FALSE(glyph.isNull()) << name;
    EXPECT_EQ(glyph.devicePixelRatio(), 2) << name;
    // The height is fixed at 24 logical units, hence 48 pixels; a width of 24 gives 48 by 48 and a
    // width of 48 gives 96 by 48.
    EXPECT_EQ(glyph.size(), QSize(2 * logicalWidth, 48)) << name;
    const int opaque = OpaquePixels(glyph);
    EXPECT_GE(opaque, 40) << name << " is blank";
    EXPECT_LT(opaque, glyph.width() * glyph.height()) << name << " has no transparent ground";
}

TEST(BlockGlyphs, EveryRegisteredClassHasAGlyphThatIsNotBlank)
{
    RegisterDiagramLibraries();
    const TRegDControls& registry = RegisteredDControls();
    ASSERT_GT(registry.Count(), 0);
    // One cell of 52 pixels per class: glyph i is drawn at x = i * 52 + 2, so the third one starts
    // at 106.
    QImage sheet(registry.Count() * 52, 52, QImage::Format_ARGB32);
    sheet.fill(Qt::lightGray);
    QPainter painter(&sheet);
    for (int i = 0; i < registry.Count(); ++i) {
        const TClassInfo& cls = *registry.Items(i).DControlClass;
        const QImage glyph = BlockGlyphs::RenderClassGlyph(cls);
        ExpectGlyph(glyph, 24, cls.Name.toStdString());
        painter.drawImage(i * 52 + 2, 2, glyph);
    }
    painter.end();
    sheet.save(testsupport::OutputDir() + "/block-glyphs.png");
}

TEST(BlockGlyphs, LookupNamesFollowTheClassNames)
{
    RegisterDiagramLibraries();
    // logicalWidth is read just for names that must exist; the 0 in the other rows is a filler.
    struct Case {
        const char* name;
        bool exists;
        int logicalWidth;
    } cases[] = {
        {"BLK_TFLOWDECISIONBLOCK", true, 24},
        {"blk_tflowdecisionblock", true, 24},
        {"BLK_TDIAGRAMLINE", true, 24},
        {"BLK_TCUSTOMDIAGRAMBLOCK", true, 24},
        {"BLK_CANCELINSERT", true, 24},
        {"BLK_DELETE", true, 48},
        // The plain block shows the fall-back rather than a glyph of its own.
        {"BLK_TDIAGRAMBLOCK", false, 0},
        {"BLK_NOSUCHCLASS", false, 0},
        {"TFLOWDECISIONBLOCK", false, 0},
    };
    for (const Case& c : cases) {
        const QImage glyph = BlockGlyphs::Find(c.name);
        if (c.exists)
            ExpectGlyph(glyph, c.logicalWidth, c.name);
        else
            EXPECT_TRUE(glyph.isNull()) << c.name;
    }
}

TEST(BlockGlyphs, DisabledHalfOfTheDeleteGlyphDiffersFromTheNormalOne)
{
    const QImage glyph = BlockGlyphs::Find("BLK_DELETE");
    ASSERT_FALSE(glyph.isNull());
    // The glyph is 96 pixels wide and copy counts in pixels, so these are its left half, 0 to 47,
    // and its right half, 48 to 95.
    EXPECT_NE(glyph.copy(0, 0, 48, 48), glyph.copy(48, 0, 48, 48));
}

} // namespace
