/*
 * Stores and loads a path request's search boxes and filter, and publishes the two box extents as
 * meta properties. The properties go through the checked setters, while Serialize writes straight
 * into the members. The order of the calls in Serialize is the order of the stored data.
 */
#include "game_framework/navigation/DetourRequestProfile.h"

#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/maths/MathsReflection.h"

namespace
{
// Zero passes. A NaN component fails its comparison, so it is refused like a negative one.
bool IsNonNegative(const qCVec3& v)
{
    return v[0] >= 0.0f && v[1] >= 0.0f && v[2] >= 0.0f;
}

bool SerializeVector(qISerializer& s, qCVec3& v)
{
    for (u32 i = 0; i < 3; ++i)
        if (!s.SerializeFloat(v[i], nullptr))
            return false;
    return true;
}

bool SerializeFlags(qISerializer& s, u16& flags)
{
    // The flags travel as a u32 through this copy. On failure the caller's flags keep their value;
    // a stored 0x1FFFF comes back as 0xFFFF.
    u32 stored = flags;
    if (!s.SerializeUInt(stored, nullptr))
        return false;
    flags = u16(stored & 0xFFFFu);
    return true;
}

void FillDetourRequestProfile(qIMetaClass* meta)
{
    using C = qCDetourRequestProfile;
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Request Profile"_qs);
    metaClass->SetVersion(C::kVersionMajor, C::kVersionMinor);
    // The label is set only when the registration hands back a field.
    if (qIMetaField* start = RegisterMetaProperty<C>(meta, 0x0E41DA8Au, "Ui_GetExtendMaxStartPoint/Ui_SetExtendMaxStartPoint"_qs,
                                                     &C::Ui_GetExtendMaxStartPoint, &C::Ui_SetExtendMaxStartPoint))
        start->SetLabel("Start distance max"_qs);
    if (qIMetaField* end = RegisterMetaProperty<C>(meta, 0x0E41DA8Bu, "Ui_GetExtendMaxEndPoint/Ui_SetExtendMaxEndPoint"_qs,
                                                   &C::Ui_GetExtendMaxEndPoint, &C::Ui_SetExtendMaxEndPoint))
        end->SetLabel("End distance max"_qs);
}
} // namespace

void qCDetourRequestProfile::Ui_SetExtendMaxStartPoint(const qCVec3& extents)
{
    if (IsNonNegative(extents))
        m_v3ExtendMaxStartPoint = extents;
}

void qCDetourRequestProfile::Ui_SetExtendMaxEndPoint(const qCVec3& extents)
{
    if (IsNonNegative(extents))
        m_v3ExtendMaxEndPoint = extents;
}

bool qCDetourRequestProfile::Serialize(qISerializer& s)
{
    // The short circuit fixes the order and ends at the first failure, after which the later
    // fields are untouched.
    if (!SerializeVector(s, m_v3ExtendMaxStartPoint) || !SerializeVector(s, m_v3ExtendMaxEndPoint) ||
        !SerializeFlags(s, m_oFilter.m_includeFlags) || !SerializeFlags(s, m_oFilter.m_excludeFlags))
        return false;
    for (f32& cost : m_oFilter.m_areaCost)
        if (!s.SerializeFloat(cost, nullptr))
            return false;
    return true;
}

Q_META_CLASS_REGISTER(qCDetourRequestProfile, qISerializable, MetaClassOption_None, &FillDetourRequestProfile)
