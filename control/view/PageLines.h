/*
 * Keeps a visible flag and an owned pen for one diagram, which it also reports as its owner.
 */
#pragma once
// Dotted lines where printed page boundaries fall, drawn on screen frames.
#include <memory>

#include "diagram/Component.h"

class TatDiagram;
class TPen;

class TPageLines : public TPersistent {
    QM_CLASS_INFO
public:
    explicit TPageLines(TatDiagram* diagram);
    // Defined in the .cpp file, because unique_ptr can delete a TPen only where that type is
    // complete.
    ~TPageLines() override;
    TPersistent* GetOwner() const override;

    bool Visible() const { return FVisible; }
    void SetVisible(bool value);
    TPen* Pen() const { return FPen.get(); }

    void Assign(const TPersistent& source) override;

private:
    TatDiagram* FDiagram;
    bool FVisible = false;
    std::unique_ptr<TPen> FPen;
};
