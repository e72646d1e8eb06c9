#pragma once
// The factory a class's information hands the stream reader and the registry:
// a new instance of T owned by the given component.
#include "diagram/Component.h"

template <class T>
TComponent* CreateComponent(TComponent* owner)
{
    return new T(owner);
}
