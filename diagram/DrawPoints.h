#pragma once
// Integer points kept in a collection: the vertices of polygon blocks and the
// bends of routed lines. The stream writes them as <item X = .. Y = .. end>.
#include "diagram/Collection.h"

class TDrawPoint : public TCollectionItem {
    QM_CLASS_INFO
public:
    int X() const { return FX; }
    // Plain stores: a point is changed by its owner, which tells whom it must.
    void SetX(int value) { FX = value; }
    int Y() const { return FY; }
    void SetY(int value) { FY = value; }
    void Assign(const TPersistent& source) override;

private:
    int FX = 0;
    int FY = 0;
};

class TDrawPoints : public TOwnedCollection<TDrawPoint> {
public:
    explicit TDrawPoints(TPersistent* owner) : TOwnedCollection<TDrawPoint>(owner) {}
    TDrawPoints(TPersistent* owner, TItemFactory factory) : TOwnedCollection<TDrawPoint>(owner, std::move(factory)) {}
    TDrawPoint* AddPoint(int x, int y);
};
