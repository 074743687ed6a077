// Reading and blending the float fields of the game's settings sections: a stored or blended value
// that is not finite is refused (the field keeps its value) and reported once, naming the class.
#pragma once

#include "kernel/color/Color.h"
#include "kernel/hashing/HashId.h"
#include "kernel/serialize/Serializer.h"
#include "maths/Vector.h"

// False (logged) when the blend factor is not finite.
bool qTkFiniteBlendFactor(f32 t, const char* className);
// own becomes (1 - t) x own + t x other unless that is not finite (logged, own kept).
void qTkBlend(f32& own, f32 other, f32 t, const char* className, const char* field);
void qTkBlend(qCVec2& own, const qCVec2& other, f32 t, const char* className, const char* field);
void qTkBlend(qCColor& own, const qCColor& other, f32 t, const char* className, const char* field);
// A float field through s; a loaded value that is not finite is logged and the field kept. False
// only when the serializer fails.
bool qTkSerializeFloat(qISerializer& s, f32& value, const char* className, const char* field);
bool qTkSerializeVec2(qISerializer& s, qCVec2& value, const char* className, const char* field);
bool qTkSerializeColor(qISerializer& s, qCColor& value, const char* className, const char* field);

inline qCVec4 qTkVec4(const qCColor& c)
{
    return qCVec4(c.m_fR, c.m_fG, c.m_fB, c.m_fA);
}

inline qCHashId qTkNameId(const char* name)
{
    return qCHashId(qCTStringRef<>(name));
}
