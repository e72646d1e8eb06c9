#pragma once
// The plain block: one of the built-in shapes, inserted when no other class is asked for.
#include "blocks/CustomDiagramBlock.h"

class TDiagramBlock : public TCustomDiagramBlock {
    QM_CLASS_INFO
public:
    explicit TDiagramBlock(TComponent* owner = nullptr);
};
