// All nine flowchart symbols with wrapped, aligned and rotated text, painted
// into a picture for a person to look at (test-output/flowchart-symbols.png).
#include <QImage>
#include <gtest/gtest.h>
#include <memory>

#include "blocks/Flowchart.h"
#include "diagram/TextCell.h"
#include "diagram/Canvas.h"
#include "control/Diagram.h"
#include "diagram/Graphics.h"
#include "app/Libraries.h"
#include "diagram/Registry.h"
#include "support/TestSupport.h"

namespace {

// Counts only strongly blue pixels. Pure blue (0, 0, 255) passes and white fails on its red of
// 255. A glyph edge blended half with white, about (128, 128, 255), fails too, so faint
// antialiased edges do not add to the count.
bool IsTextBlue(QRgb p)
{
    return qBlue(p) > 140 && qRed(p) < 110 && qGreen(p) < 110;
}

using FlowchartPicture = testsupport::DiagramTest;

} // namespace

TEST_F(FlowchartPicture, AllNineSymbolsWithTheirText)
{
    diagram->Font()->SetName("DejaVu Sans");
    diagram->Font()->SetSize(9);
    diagram->Font()->SetColor(clBlue);

    struct Symbol {
        const char* id;
        const char* text;
        double angle;
        TAlignment align;
        TVertAlign vert;
        bool rotateFont;
    } symbols[] = {
        {"TFlowDecisionBlock", "Is the input valid?", 0, taCenter, vaCenter, true},
        {"TFlowActionBlock", "Right aligned text at the bottom", 0, taRightJustify, vaBottom, true},
        {"TFlowTerminalBlock", "Start", 0, taCenter, vaCenter, true},
        {"TFlowDataBlock", "Read the record from the file", 30, taCenter, vaCenter, true},
        {"TFlowDocumentBlock", "Report, turned with upright text", 90, taCenter, vaCenter, false},
        {"TFlowInputBlock", "Left aligned manual entry", 0, taLeftJustify, vaTop, true},
        {"TFlowCommentBlock", "A note that wraps over several lines", 0, taCenter, vaCenter, true},
        {"TFlowListBlock", "first item\nsecond item\nthird item", 0, taLeftJustify, vaTop, true},
        {"TDatabaseBlock", "Data base", 0, taCenter, vaCenter, true},
    };
    std::vector<TCustomDiagramBlock*> blocks;
    // The index i ties this loop to the last one: blocks[i] is built from symbols[i], so a new
    // symbol needs a new row in the table and a higher bound here.
    for (int i = 0; i < 9; ++i) {
        const Symbol& s = symbols[i];
        const TRegDControl* entry = FindDControlEntry(s.id);
        ASSERT_NE(entry, nullptr) << s.id;
        auto* b = static_cast<TCustomDiagramBlock*>(diagram->CreateDControl(*entry->DControlClass, s.id));
        int col = i % 3, row = i / 3;
        int height = QString(s.id) == "TFlowListBlock" ? 160 : 100;
        // The grid leaves gaps for turned blocks and must fit the 690 x 620 image. The right
        // column ends at 30 + 440 + 160 = 630, and the tall list in the bottom row at 30 + 400 +
        // 160 = 590.
        b->SetBounds(30 + col * 220, 30 + row * 200, 160, height);
        b->SetAngle(s.angle);
        TTextCell* cell = b->FirstTextCell();
        cell->SetText(s.text);
        cell->SetAlignment(s.align);
        cell->SetVertAlign(s.vert);
        cell->SetRotateFont(s.rotateFont);
        if (auto* list = dynamic_cast<TFlowListBlock*>(b))
            list->SetCaption("List");
        b->SetDiagram(diagram);
        blocks.push_back(b);
    }

    QImage image(690, 620, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner scope ends the canvas before the image is saved and its pixels are read.
        TCanvas canvas(&image);
        diagram->PaintDiagram(&canvas, omExport, {0, 0});
    }
    ASSERT_TRUE(image.save(testsupport::OutputDir() + "/flowchart-symbols.png"));

    // Each symbol shows its text inside its own outline.
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        // Pixels are read in client coordinates, so the diagram rectangle is converted first. The
        // loops clamp it to the image, because QImage::pixel must not be asked for a position
        // outside.
        TRect r = diagram->DiagramToClient(blocks[i]->GetSurroundRect());
        int text = 0;
        for (int y = std::max(0, r.Top); y < std::min(image.height(), r.Bottom); ++y)
            for (int x = std::max(0, r.Left); x < std::min(image.width(), r.Right); ++x)
                text += IsTextBlue(image.pixel(x, y));
        // The threshold asks for more than a few stray pixels but does not check the wording or
        // the wrapping, which are left to the eye.
        EXPECT_GT(text, 40) << symbols[i].id;
    }
}
