#include "diagram/Diagram.h"

// The diagram's side of anchoring: the acceptance rules and collapsing.
void TatDiagram::ToggleCollapse(TLinkPoint*)
{
}

bool TatDiagram::AcceptLink(TCustomDiagramLine*, TLinkPoint*, TLinkPoint*)
{
    return true;
}

bool TatDiagram::AcceptAnchor(TLinkPoint*, TLinkPoint*)
{
    return true;
}
