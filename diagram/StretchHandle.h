#pragma once
// Drag handles of blocks (size and rotation) and lines (their points).
#include "diagram/Collection.h"
#include "diagram/Colors.h"

class TDiagramControl;

enum THandleStyle { hsSize, hsRotate, hsCustom };
const TEnumInfo& HandleStyleInfo();

class TStretchHandle : public TCollectionItem {
    QM_CLASS_INFO
public:
    double OrX() const { return FOrX; }
    void SetOrX(double value);
    double OrY() const { return FOrY; }
    void SetOrY(double value);
    THandleStyle Style() const { return FStyle; }
    void SetStyle(THandleStyle value);

    // Run-time only: the cursor shown over the handle, a tag for the shape
    // class, and whether the handle is drawn and hit at all.
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor value) { FCursor = value; }
    int Data() const { return FData; }
    void SetData(int value) { FData = value; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool value) { FVisible = value; }

    TDiagramControl* Owner() const;
    // Copies the position, cursor and data (not the style).
    void Assign(const TPersistent& source) override;

private:
    double FOrX = 0;
    double FOrY = 0;
    THandleStyle FStyle = hsSize;
    TCursor FCursor = crSizeNWSE;
    int FData = 0;
    bool FVisible = true;
};

class TStretchHandles : public TOwnedCollection<TStretchHandle> {
public:
    // Without an owner the collection is a scratch copy (a line's drag buffer).
    explicit TStretchHandles(TDiagramControl* owner);
    TDiagramControl* OwnerControl() const { return FOwnerControl; }
    TStretchHandle* AddHandle(double x, double y, THandleStyle style = hsSize, TCursor cursor = crSizeNWSE, int data = 0);
    // Replaces the items with copies of another collection's, with one change report.
    void Assign(const TPersistent& source) override;

private:
    TDiagramControl* FOwnerControl;
};
