#include "diagram/Diagram.h"

// The snap grid. Without a grid that forces positions, joining blocks stay where they are.
void TatDiagram::ForceToGrid(TCustomDiagramBlock*)
{
}
