/*
 * Passes a settings object's change to its owner, if any.
 */
#include "blocks/DiagramPersistent.h"

#include "diagram/DiagramControl.h"

TPersistent* TDiagramPersistent::GetOwner() const
{
    return FOwner;
}

void TDiagramPersistent::Changed()
{
    if (FOwner)
        FOwner->Changed();
}
