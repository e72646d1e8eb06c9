#pragma once
// A part object stored inside its owner instead of behind a pointer: the
// owner's parts (pens, brushes, fonts, drawer, shadow, gradient, pictures)
// then cost no allocation of their own. It reads like the owning pointer it
// replaces, and like it hands out a changeable part from a const owner.
#include <utility>

template <class T>
class TInPlace {
public:
    template <class... TArgs>
    explicit TInPlace(TArgs&&... args) : FValue(std::forward<TArgs>(args)...) {}
    TInPlace(const TInPlace&) = delete;
    TInPlace& operator=(const TInPlace&) = delete;

    T* get() const { return &FValue; }
    T* operator->() const { return &FValue; }
    T& operator*() const { return FValue; }

private:
    mutable T FValue;
};
