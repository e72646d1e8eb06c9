#include "diagram/Registry.h"

#include "blocks/Arrows.h"
#include "blocks/DiagramBlock.h"
#include "blocks/Electric.h"
#include "blocks/ElectricDevices.h"
#include "blocks/Flowchart.h"
#include "lines/DiagramLine.h"

namespace {

// The engine's own classes: plain blocks, lines and their relatives.
void RegisterEngineControls()
{
    RegisterDControl(&TDiagramBlock::StaticClassInfo());
    RegisterDControl(&TDiagramLine::StaticClassInfo(), {}, "Line", "Lines");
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
    RegisterArrowBlocks();
}
