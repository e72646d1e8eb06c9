#pragma once
// Settings objects owned by a diagram object (gradient, shadow): a change asks
// the owner to repaint.
#include "diagram/Component.h"

class TDiagramControl;

class TDiagramPersistent : public TPersistent {
public:
    explicit TDiagramPersistent(TDiagramControl* owner = nullptr) : FOwner(owner) {}
    TDiagramControl* Owner() const { return FOwner; }
    TPersistent* GetOwner() const override;
    // Asks the owner, if any, to repaint.
    virtual void Changed();

private:
    TDiagramControl* FOwner;
};
