#pragma once
// The window's alignment margins. The program leaves them at 3, so files
// do not carry them, but a reader accepts them.
#include "diagram/Component.h"

class TMargins : public TPersistent {
    QM_CLASS_INFO
public:
    explicit TMargins(TPersistent* owner) : FOwner(owner) {}
    TPersistent* GetOwner() const override { return FOwner; }

    int Left() const { return FLeft; }
    void SetLeft(int value) { FLeft = value; }
    int Top() const { return FTop; }
    void SetTop(int value) { FTop = value; }
    int Right() const { return FRight; }
    void SetRight(int value) { FRight = value; }
    int Bottom() const { return FBottom; }
    void SetBottom(int value) { FBottom = value; }

    void Assign(const TPersistent& source) override;

private:
    TPersistent* FOwner;
    int FLeft = 3;
    int FTop = 3;
    int FRight = 3;
    int FBottom = 3;
};
