#pragma once
// The snap grid: drawn behind the objects and used to round positions.
#include <memory>

#include "diagram/Component.h"
#include "diagram/Types.h"

class TatDiagram;
class TCanvas;
class TPen;

enum TGridStyle { gsDots, gsLines };
const TEnumInfo& GridStyleInfo();

class TSnapGrid : public TPersistent {
    QM_CLASS_INFO
public:
    explicit TSnapGrid(TatDiagram* diagram);
    ~TSnapGrid() override;
    TPersistent* GetOwner() const override;

    bool Active() const { return FActive; }
    void SetActive(bool value) { FActive = value; }
    bool Force() const { return FForce; }
    void SetForce(bool value) { FForce = value; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool value);
    double SizeX() const { return FSizeX; }
    void SetSizeX(double value);
    double SizeY() const { return FSizeY; }
    void SetSizeY(double value);
    TGridStyle Style() const { return FStyle; }
    void SetStyle(TGridStyle value);
    TPen* Pen() const { return FPen.get(); }
    bool SnapToRuler() const { return FSnapToRuler; }
    void SetSnapToRuler(bool value);

    // Rounds a point in diagram units to the grid while Active.
    TPoint SnapPoint(TPoint p) const;
    // Rounds to the grid whether or not Active (blocks that join a forcing grid).
    TPoint RoundToGrid(TPoint p) const;
    // Takes the grid size from the rulers' minor ticks (SnapToRuler).
    void UpdateFromRulers();
    // Draws the grid over the clip rectangle (screen frames only).
    void DrawGrid(TCanvas* canvas);

    void Assign(const TPersistent& source) override;

private:
    void Changed();

    TatDiagram* FDiagram;
    bool FActive = false;
    bool FForce = false;
    bool FVisible = false;
    double FSizeX = 8;
    double FSizeY = 8;
    TGridStyle FStyle = gsDots;
    std::unique_ptr<TPen> FPen;
    bool FSnapToRuler = false;
};
