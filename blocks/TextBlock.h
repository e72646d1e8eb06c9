#pragma once
// A block that shows only its text: no outline, no fill, and it does not turn.
#include "blocks/CustomDiagramBlock.h"

class TTextBlock : public TCustomDiagramBlock {
    QM_CLASS_INFO
public:
    explicit TTextBlock(TComponent* owner = nullptr);
};
