#include "app/Libraries.h"

#include "diagram/Registry.h"

#include "blocks/DiagramBlock.h"
#include "blocks/Electric.h"
#include "blocks/ElectricDevices.h"
#include "blocks/Flowchart.h"
#include "lines/DiagramLine.h"
#include "lines/DiagramSideLine.h"

namespace {

// The engine's own classes: plain blocks, lines and their relatives.
void RegisterEngineControls()
{
    RegisterDControl(&TDiagramBlock::StaticClassInfo());
    // What an insertion of an unknown identifier falls back to.
    SetDefaultDControlClass(&TDiagramBlock::StaticClassInfo());
    RegisterDControl(&TDiagramLine::StaticClassInfo(), {}, "Line", "Lines");
    RegisterDControl(&TDiagramSideLine::StaticClassInfo(), {}, "Side line", "Lines");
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
    // The miscellaneous blocks go here, before the electric symbols.
    RegisterElectricBlocks();
    RegisterElectricDeviceBlocks();
    RegisterFlowchartBlocks();
}
