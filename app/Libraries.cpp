#include "app/Libraries.h"

#include "diagram/Registry.h"

#include "blocks/Arrows.h"
#include "blocks/DiagramBlock.h"
#include "blocks/Electric.h"
#include "blocks/ElectricDevices.h"
#include "blocks/Flowchart.h"
#include "blocks/PolygonBlock.h"
#include "blocks/TextBlock.h"
#include "blocks/WinControlBlock.h"
#include "lines/DiagramArc.h"
#include "lines/DiagramBezier.h"
#include "lines/DiagramLine.h"
#include "lines/DiagramLineJoin.h"
#include "lines/DiagramPolyLine.h"
#include "lines/DiagramSideLine.h"

namespace {

// The engine's own classes: plain blocks, lines and their relatives.
void RegisterEngineControls()
{
    RegisterDControl(&TDiagramBlock::StaticClassInfo());
    // What an insertion of an unknown identifier falls back to.
    SetDefaultDControlClass(&TDiagramBlock::StaticClassInfo());
    RegisterDControl(&TDiagramLineJoin::StaticClassInfo());
    RegisterDControl(&TTextBlock::StaticClassInfo(), {}, "Text");
    RegisterDControl(&TDiagramLine::StaticClassInfo(), {}, "Line", "Lines");
    RegisterDControl(&TDiagramSideLine::StaticClassInfo(), {}, "Side line", "Lines");
    RegisterDControl(&TDiagramPolyLine::StaticClassInfo(), {}, "Poly line", "Lines");
    RegisterDControl(&TPolygonBlock::StaticClassInfo(), {}, "Polygon");
    RegisterDControl(&TDiagramArc::StaticClassInfo(), {}, "Arc", "Lines");
    RegisterDControl(&TDiagramBezier::StaticClassInfo(), {}, "Bezier", "Lines");
}

} // namespace

void RegisterDiagramLibraries()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // The order is the order of the toolbar buttons and of the category tabs.
    RegisterEngineControls();
    RegisterMiscBlocks();
    RegisterElectricBlocks();
    RegisterElectricDeviceBlocks();
    RegisterFlowchartBlocks();
    RegisterArrowBlocks();
}
