/*
 * Holds the drag handles of a control: where each one sits, how it acts and how it is shown.
 * TStretchHandles collects the handles and remembers the control they belong to.
 */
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
    // Position and style have setters defined outside the class body, unlike the run-time values
    // below, whose setters just store.
    void SetOrX(double value);
    double OrY() const { return FOrY; }
    void SetOrY(double value);
    THandleStyle Style() const { return FStyle; }
    void SetStyle(THandleStyle value);

    // Run-time only.
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor value) { FCursor = value; }
    int IndexNumber() const { return FIndexNumber; }
    void SetIndexNumber(int value) { FIndexNumber = value; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool value) { FVisible = value; }

    TDiagramControl* Owner() const;
    void Assign(const TPersistent& source) override;

private:
    double FOrX = 0;
    double FOrY = 0;
    THandleStyle FStyle = hsSize;
    TCursor FCursor = crDefault;
    int FIndexNumber = 0;
    bool FVisible = true;
};

class TStretchHandles : public TOwnedCollection<TStretchHandle> {
public:
    explicit TStretchHandles(TDiagramControl* owner);
    TDiagramControl* OwnerControl() const { return FOwnerControl; }
    // The defaults for style, cursor and index number match the initial values of a new handle's
    // fields.
    TStretchHandle* AddHandle(double x, double y, THandleStyle style = hsSize, TCursor cursor = crDefault, int indexNumber = 0);

private:
    // Not deleted by this class.
    TDiagramControl* FOwnerControl;
};
