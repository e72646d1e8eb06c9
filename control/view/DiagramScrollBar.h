#pragma once
// One of the diagram's two scroll bars. The diagram owns both, keeps their
// ranges and positions and tells its window what to show.
#include "diagram/Colors.h"
#include "diagram/Component.h"

class TatDiagram;

enum TScrollBarKind { sbHorizontal, sbVertical };
enum TScrollBarStyle { ssRegular, ssFlat, ssHotTrack };
const TEnumInfo& ScrollBarStyleInfo();

class TDiagramScrollBar : public TPersistent {
    QM_CLASS_INFO
public:
    TDiagramScrollBar(TatDiagram* diagram, TScrollBarKind kind);

    TPersistent* GetOwner() const override;
    TScrollBarKind Kind() const { return FKind; }

    // ---- published
    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    int Increment() const { return FIncrement; }
    void SetIncrement(int value);
    int Margin() const { return FMargin; }
    void SetMargin(int value) { FMargin = value; }
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool value);
    int Position() const { return FPosition; }
    void SetPosition(int value);
    int Range() const { return FRange; }
    void SetRange(int value);
    bool Smooth() const { return FSmooth; }
    void SetSmooth(bool value);
    int Size() const { return FSize; }
    void SetSize(int value);
    TScrollBarStyle Style() const { return FStyle; }
    void SetStyle(TScrollBarStyle value);
    int ThumbSize() const { return FThumbSize; }
    void SetThumbSize(int value);
    bool Tracking() const { return FTracking; }
    void SetTracking(bool value) { FTracking = value; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool value);

    // ---- run time
    // The largest position the bar allows (0 when it cannot scroll).
    int ScrollRange() const { return FCalcRange; }
    // Whether the window shows the bar (it can scroll).
    bool IsShown() const { return FCalcRange >= 1; }
    // The view extent along the bar's axis, as last computed.
    int ViewSize() const { return FViewSize; }
    int PageIncrement() const { return FPageIncrement; }
    int Delay() const { return FDelay; }
    int LineDiv() const { return FLineDiv; }
    int PageDiv() const { return FPageDiv; }

    // Computes range and page sizes for the given view size and pushes them
    // to the window (UpdateScrollBars calls this).
    void Update(int viewSize);

    // Scrolling as the window's bar asks for it; each moves and repaints.
    void LineBy(int direction);   // -1 up/left, +1 down/right
    void PageBy(int direction);
    void ScrollTo(int position);  // thumb, top, bottom

    void Assign(const TPersistent& source) override;

    bool IsIncrementStored() const { return !FSmooth; }
    bool IsRangeStored() const;

private:
    void Changed();
    // Moves by Amount, in Steps equal parts (smooth scrolling) and the rest.
    void StepBy(int amount, int steps);
    void ApplyPosition(int value, bool repaint);

    TatDiagram* FDiagram;
    TScrollBarKind FKind;
    TColor FColor = clBtnHighlight;
    int FIncrement = 8;
    int FMargin = 0;
    bool FParentColor = true;
    int FPosition = 0;
    int FRange = 0;
    bool FSmooth = false;
    int FSize = 0;
    TScrollBarStyle FStyle = ssRegular;
    int FThumbSize = 0;
    bool FTracking = false;
    bool FVisible = true;

    int FCalcRange = 0;
    int FViewSize = 0;
    int FPageIncrement = 80;
    int FDelay = 10;
    int FLineDiv = 4;
    int FPageDiv = 12;
};
