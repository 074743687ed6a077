/*
 * Filters a bound stick through a dead zone that is tested on each axis separately.
 */
#include "input/VirtualStick.h"

#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

#include <cmath>

namespace
{
void FillVirtualStick(qIMetaClass* meta)
{
    meta->SetLabel("Virtual stick component"_qs);
}
} // namespace

Q_META_CLASS_REGISTER(qCGoCptVirtualStick, qCGoComponent, MetaClassOption_NoCopy, &FillVirtualStick)

qCVec2 qCGoCptVirtualStick::GetValue() const
{
    // The limit is inclusive and the rest is not rescaled: with 0.4, (0.4, 0.9) gives (0, 0.9),
    // and an axis jumps from 0 to just above 0.4.
    qCVec2 value = m_oBinding.GetValue();
    if (std::fabs(value.m_fX) <= m_fDeadZone)
        value.m_fX = 0.0f;
    if (std::fabs(value.m_fY) <= m_fDeadZone)
        value.m_fY = 0.0f;
    return value;
}

bool qCGoCptVirtualStick::Serialize(qISerializer& s)
{
    return qCGoComponent::Serialize(s) && m_oBinding.Serialize(s) && s.SerializeFloat(m_fDeadZone, "m_fDeadZone");
}
