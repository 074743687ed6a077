/*
 * Blends and serialises float settings fields, letting only finite results reach the field. The
 * vector and colour versions hand each component to the scalar ones, so a refusal keeps that one
 * component while the others still change. Class and field names serve the log messages alone.
 */
#include "game/core/TkSettingsValues.h"

#include "kernel/system/Log.h"

#include <cmath>

bool qTkFiniteBlendFactor(f32 t, const char* className)
{
    if (std::isfinite(t))
        return true;
    qLogWarn("%s: blend factor is not finite, blend refused", className);
    return false;
}

void qTkBlend(f32& own, f32 other, f32 t, const char* className, const char* field)
{
    // t is not clamped: own 2 and other 6 give 3 at t = 0.25, and 10 at t = 2. An infinite other
    // is refused even at t = 0, since 0 times infinity is not a number.
    const f32 value = (1.0f - t) * own + t * other;
    if (!std::isfinite(value))
    {
        qLogWarn("%s: blended %s is not finite, kept %g", className, field, f64(own));
        return;
    }
    own = value;
}

void qTkBlend(qCVec2& own, const qCVec2& other, f32 t, const char* className, const char* field)
{
    qTkBlend(own.m_fX, other.m_fX, t, className, field);
    qTkBlend(own.m_fY, other.m_fY, t, className, field);
}

void qTkBlend(qCColor& own, const qCColor& other, f32 t, const char* className, const char* field)
{
    qTkBlend(own.m_fR, other.m_fR, t, className, field);
    qTkBlend(own.m_fG, other.m_fG, t, className, field);
    qTkBlend(own.m_fB, other.m_fB, t, className, field);
    qTkBlend(own.m_fA, other.m_fA, t, className, field);
}

bool qTkSerializeFloat(qISerializer& s, f32& value, const char* className, const char* field)
{
    // The serializer works on a copy, so a failed or refused read leaves the field as it was.
    f32 read = value;
    if (!s.SerializeFloat(read, nullptr))
        return false;
    if (!std::isfinite(read))
    {
        qLogWarn("%s: stored %s is not finite, kept %g", className, field, f64(value));
        // Still a success: the value was read, so the caller goes on with the next field.
        return true;
    }
    value = read;
    return true;
}

bool qTkSerializeVec2(qISerializer& s, qCVec2& value, const char* className, const char* field)
{
    return qTkSerializeFloat(s, value.m_fX, className, field) && qTkSerializeFloat(s, value.m_fY, className, field);
}

bool qTkSerializeColor(qISerializer& s, qCColor& value, const char* className, const char* field)
{
    return qTkSerializeFloat(s, value.m_fR, className, field) && qTkSerializeFloat(s, value.m_fG, className, field) &&
           qTkSerializeFloat(s, value.m_fB, className, field) && qTkSerializeFloat(s, value.m_fA, className, field);
}
