// A game object placed with a scale beside its position and rotation (the static meshes). Plain
// positioned objects have none; what places whole layouts (a prefab) reads and writes the scale
// of the objects that have one through this.
#pragma once

#include "maths/Vector.h"

class qIScaledGo
{
public:
    virtual ~qIScaledGo() = default;

    virtual qCVec3 GetScale() = 0;
    // An object that keeps a uniform scale takes x for all three axes.
    virtual void SetScale(const qCVec3& scale) = 0;
};
