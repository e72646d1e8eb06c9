// All 21 electric symbols with their captions as text, upright and turned a
// quarter, painted into a picture for a person to look at
// (test-output/electric-symbols.png).
#include <QImage>
#include <gtest/gtest.h>
#include <memory>

#include "diagram/BlockDrawer.h"
#include "blocks/Electric.h"
#include "diagram/Canvas.h"
#include "control/Diagram.h"
#include "diagram/Graphics.h"
#include "app/Libraries.h"
#include "diagram/Registry.h"
#include "support/TestSupport.h"

namespace {
using ElectricPicture = testsupport::DiagramTest;
} // namespace

TEST_F(ElectricPicture, AllSymbolsUprightAndTurned)
{
    diagram->Font()->SetName("DejaVu Sans");
    diagram->Font()->SetSize(7);

    const TRegDControls& reg = RegisteredDControls();
    int n = 0;
    for (int i = 0; i < reg.Count(); ++i) {
        const TRegDControl& entry = reg.Items(i);
        if (entry.Category != "Electric")
            continue;
        for (int turned = 0; turned < 2; ++turned) {
            auto* b = static_cast<TCustomDiagramBlock*>(diagram->CreateDControl(*entry.DControlClass, entry.DControlID));
            const TRect ref = b->Drawer()->ReferenceRect;
            const int col = n % 7, row = n / 7 + turned * 3;
            // Drawn at the size of the reference rectangle, centred in its cell.
            b->SetBounds(20 + col * 130 + (80 - ref.Width()) / 2, 20 + row * 150 + (80 - ref.Height()) / 2, ref.Width(),
                         ref.Height());
            b->SetAngle(turned ? 90 : 0);
            b->SetStrings({entry.Caption});
            b->SetDiagram(diagram);
        }
        ++n;
    }
    ASSERT_EQ(n, 21);

    QImage image(930, 920, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        TCanvas canvas(&image);
        diagram->PaintDiagram(&canvas, omExport, {0, 0});
    }
    ASSERT_TRUE(image.save(testsupport::OutputDir() + "/electric-symbols.png"));
}
