// A sheet of blocks for a person to look at: every shape, plain, with a
// gradient, with a shadow, turned, and all three, each unselected and selected.
#include <QImage>
#include <gtest/gtest.h>

#include "blocks/BlockShadow.h"
#include "blocks/DiagramBlock.h"
#include "blocks/DiagramGradient.h"
#include "diagram/Canvas.h"
#include "control/Diagram.h"
#include "diagram/Graphics.h"
#include "diagram/StretchHandle.h"
#include "support/TestSupport.h"

// Fills a grid of five rows by ten columns with blocks, one shape to a row, and draws them all
// into one picture. The columns run through the five looks twice, first unselected and then
// selected. The blocks are set up and put in the diagram first. The sheet is then painted from the
// diagram's own list of blocks in two passes, bodies before handles. Most of the result is for the
// eye; the test itself checks only that the file is saved, one shadow pixel and the number of
// selected blocks.
TEST(BlockSheet, WritesEveryShapeWithAndWithoutGradientShadowAndRotation)
{
    testsupport::FormAndDiagram fd;
    TComponent& form = *fd.form;
    TatDiagram& diagram = *fd.diagram;
    // The row indexes both this array and the names below, so the two must keep the same order and
    // length.
    const TBlockShape shapes[] = {bsRectangle, bsEllipse, bsRoundRect, bsDiamond, bsNoShape};
    const char* shapeNames[] = {"Rectangle", "Ellipse", "RoundRect", "Diamond", "NoShape"};
    struct Look {
        const char* name;
        bool gradient, shadow;
        double angle;
    };
    // The order matters: the pixel check at the end looks in column 2 and expects the shadow look
    // there.
    const Look looks[] = {{"plain", false, false, 0}, {"gradient", true, false, 0}, {"shadow", false, true, 0},
                          {"turned", false, false, 30}, {"all", true, true, 30}};
    const int cellW = 110, cellH = 90;
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 10; ++col) {
            const Look& look = looks[col % 5];
            const bool selected = col >= 5;
            auto* b = new TDiagramBlock(&form);
            b->SetBounds(col * cellW + 20, row * cellH + 20, 70, 45);
            b->SetShape(shapes[row]);
            b->SetColor(RGB(255, 250, 220));
            b->SetSelColor(RGB(200, 230, 255));
            b->Pen()->SetColor(RGB(40, 40, 120));
            b->SetStrings({shapeNames[row], look.name});
            if (look.gradient) {
                b->Gradient()->SetVisible(true);
                // The remainder keeps the cast within 0 to 13 and varies the direction between
                // rows: row 0, column 1 gives 1, and row 4, column 9 gives 21 % 14 = 7.
                b->Gradient()->SetDirection(TGradientDirection((row * 3 + col) % 14));
                b->Gradient()->SetStartColor(clWhite);
                b->Gradient()->SetEndColor(RGB(90, 160, 230));
            }
            if (look.shadow) {
                b->Shadow()->SetVisible(true);
                // In row 0 this block covers x 240 to 309, so its shadow reaches 5 pixels further,
                // and the later probe at x 313 lands in that strip.
                b->Shadow()->SetHOffset(5);
                b->Shadow()->SetVOffset(4);
            }
            b->SetAngle(look.angle);
            b->SetDiagram(&diagram);
            b->SetSelected(selected);
        }

    QImage sheet(10 * cellW, 5 * cellH, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    {
        TCanvas canvas(&sheet);
        canvas.Font()->SetName("Liberation Sans");
        for (int i = 0; i < diagram.BlockCount(); ++i) {
            TCustomDiagramBlock* b = diagram.Blocks(i);
            b->Draw(&canvas, diagram.DiagramToClient(b->GetBoundsRect()));
        }
        // The handles get their own pass after all the bodies, so that no block drawn later can
        // cover them.
        for (int i = 0; i < diagram.BlockCount(); ++i) {
            TCustomDiagramBlock* b = diagram.Blocks(i);
            if (b->Selected())
                for (int h = 0; h < b->Handles()->Count(); ++h)
                    b->DrawHandle(&canvas, b->Handles()->Items(h));
        }
    }
    const QString file = testsupport::OutputDir() + "/blocks-sheet.png";
    ASSERT_TRUE(sheet.save(file));
    // The shadowed rectangle's shadow shows beyond its right edge (grey), the
    // turned ones reach outside their unturned rectangle.
    EXPECT_EQ(FromQColor(QColor(sheet.pixel(2 * cellW + 20 + 70 + 3, 40))), clGray);
    // Five rows with five selected columns each.
    EXPECT_EQ(diagram.SelectedCount(), 25);
}
