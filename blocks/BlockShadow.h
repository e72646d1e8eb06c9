#pragma once
// A block's drop shadow: its shape again, offset and filled in one colour,
// painted before the block itself.
#include "blocks/DiagramPersistent.h"
#include "diagram/Colors.h"

class TBlockShadow : public TDiagramPersistent {
    QM_CLASS_INFO
public:
    explicit TBlockShadow(TDiagramControl* owner = nullptr) : TDiagramPersistent(owner) {}

    bool Visible() const { return FVisible; }
    void SetVisible(bool value);
    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    int HOffset() const { return FHOffset; }
    void SetHOffset(int value);
    int VOffset() const { return FVOffset; }
    void SetVOffset(int value);

    void Assign(const TPersistent& source) override;

private:
    bool FVisible = false;
    TColor FColor = clGray;
    int FHOffset = 2;
    int FVOffset = 2;
};
