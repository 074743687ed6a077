/*
 * Computes the 2D transform of an animated element for one moment and keeps a registry that finds
 * animations by name. Scale, rotation and offset each come from either a ramp or an ease curve,
 * chosen by a flag per channel. Evaluate combines them in that fixed order around the element's
 * centre, and ApplyToWindow feeds it a window's rectangle in root coordinates.
 */
#include "ui/elements/ElementAnim.h"

#include "kernel/serialize/Serializer.h"
#include "maths/Scalar.h"
#include "meta/MetaClass.h"
#include "ui/toolkit/UIWindow.h"

#include <cfloat>
#include <cmath>
#include <numbers>

namespace
{
void FillElementAnim(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("2d Element Anim"_qs);
    metaClass->SetVersion(qC2dElementAnim::kVersionMajor, qC2dElementAnim::kVersionMinor);
}

// Kind, start, end. A kind no curve has reads as linear.
bool SerializeEase(qISerializer& s, qCFloatEaseCurve& curve)
{
    u32 kind = u32(curve.m_eKind);
    if (!s.SerializeUInt(kind, "") || !s.SerializeFloat(curve.m_fStart, "") || !s.SerializeFloat(curve.m_fEnd, ""))
        return false;
    // The number is checked before it becomes an enum value, so a curve never holds a kind outside
    // the enum.
    curve.m_eKind = kind < u32(qSEase::Count) ? qSEase::EType(kind) : qSEase::Linear;
    return true;
}

bool SerializeEase(qISerializer& s, qCVec2EaseCurve& curve)
{
    return SerializeEase(s, curve.m_oX) && SerializeEase(s, curve.m_oY);
}

template <class TRamp, class V>
void StartRamp(TRamp& ramp, const V& value)
{
    ramp.SetRange(-FLT_MAX, FLT_MAX);
    ramp.SetKey(0.0f, value);
}
} // namespace

qC2dElementAnim::qC2dElementAnim()
{
    // Offset 0, scale 1 and rotation 0 are the neutral values, so a new animation leaves its
    // element unchanged until keys are set.
    StartRamp(m_oOffsetRamp, qCVec2(0.0f, 0.0f));
    StartRamp(m_oScaleRamp, qCVec2(1.0f, 1.0f));
    StartRamp(m_oRotationRamp, 0.0f);
}

bool qC2dElementAnim::Serialize(qISerializer& s)
{
    if (!s.SerializeFloat(m_fDuration, "") || !m_oOffsetRamp.Serialize(s) || !m_oScaleRamp.Serialize(s) ||
        !m_oRotationRamp.Serialize(s))
        return false;
    // Minor 0 ends after the ramps. The flags keep their default of true, so such an animation
    // plays from its ramps.
    if (!s.IsSaving() && s.GetClassVersion(kTypeId).m_uMinor < 1)
        return true;
    // The order here is scale, offset, rotation, unlike the ramps above, and it is part of the
    // stored format.
    return s.SerializeBool(m_bScaleUsesRamp, "") && s.SerializeBool(m_bOffsetUsesRamp, "") &&
           s.SerializeBool(m_bRotationUsesRamp, "") && SerializeEase(s, m_oScaleEase) &&
           SerializeEase(s, m_oOffsetEase) && SerializeEase(s, m_oRotationEase);
}

void qC2dElementAnim::Evaluate(f32 x, f32 y, f32 width, f32 height, f32 t, qS2dAffine& out) const
{
    // Slow at both ends: t 0 gives 0, 0.25 gives about 0.15, 0.5 gives 0.5 and 1 gives 1. The
    // clamp removes rounding error only; past 1 the cosine runs back, so t must stay in its range.
    f32 eased = (1.0f + std::cos((t - 1.0f) * std::numbers::pi_v<f32>)) * 0.5f;
    eased = eased < 0.0f ? 0.0f : (eased > 1.0f ? 1.0f : eased);
    out = qS2dAffine();
    const f32 cx = x + width * 0.5f, cy = y + height * 0.5f;
    // A channel set to its ramp is skipped when the ramp has no keys, which leaves that part of
    // the transform neutral.
    if (!m_bScaleUsesRamp || m_oScaleRamp.GetKeyCount() > 0)
    {
        const qCVec2 scale = m_bScaleUsesRamp ? m_oScaleRamp.Evaluate(eased) : m_oScaleEase.Evaluate(t);
        out.m_fA = scale.m_fX;
        out.m_fD = scale.m_fY;
        // Keeps the centre fixed: with x 100, width 200 and scale 0.5 the translation is 100, so
        // the edges 100 and 300 move to 150 and 250.
        out.m_fTx = cx - cx * scale.m_fX;
        out.m_fTy = cy - cy * scale.m_fY;
    }
    if (!m_bRotationUsesRamp || m_oRotationRamp.GetKeyCount() > 0)
    {
        const f32 angle = m_bRotationUsesRamp ? m_oRotationRamp.Evaluate(eased) : m_oRotationEase.Evaluate(t);
        const f32 sn = std::sin(angle), cs = std::cos(angle);
        // The old matrix is copied because each new entry needs old ones that are being
        // overwritten. The product turns a point about the centre first and scales it afterwards.
        const qS2dAffine m = out;
        const f32 mx = cx - cx * cs + cy * sn;
        const f32 ny = cy - cx * sn - cy * cs;
        out.m_fA = m.m_fA * cs + m.m_fC * sn;
        out.m_fB = m.m_fB * cs + m.m_fD * sn;
        out.m_fC = m.m_fC * cs - m.m_fA * sn;
        out.m_fD = m.m_fD * cs - m.m_fB * sn;
        out.m_fTx = m.m_fTx + m.m_fA * mx + m.m_fC * ny;
        out.m_fTy = m.m_fTy + m.m_fB * mx + m.m_fD * ny;
    }
    if (!m_bOffsetUsesRamp || m_oOffsetRamp.GetKeyCount() > 0)
    {
        const qCVec2 offset = m_bOffsetUsesRamp ? m_oOffsetRamp.Evaluate(eased) : m_oOffsetEase.Evaluate(t);
        // Added last, so the offset is neither scaled nor turned: 0.5 on a width of 200 moves the
        // element by 100.
        out.m_fTx += offset.m_fX * width;
        out.m_fTy += offset.m_fY * height;
    }
}

void qC2dElementAnim::ApplyToWindow(const qCUIWindow& window, f32 t, qS2dAffine& out) const
{
    const qSUIPoint at = window.GetPositionInRoot();
    Evaluate(f32(at.m_iX), f32(at.m_iY), f32(window.m_iWidth), f32(window.m_iHeight), t, out);
}

// ------------------------------------------------------------------------------------- manager

qC2dElementAnimMgr& qC2dElementAnimMgr::Get()
{
    static qC2dElementAnimMgr s_oManager;
    return s_oManager;
}

qC2dElementAnim* qC2dElementAnimMgr::FindAnim(const qCTString<>& name) const
{
    // The predicate accepts every entry, so the name alone decides.
    return m_oAnims.Find(name, [](const qC2dElementAnim&) { return true; });
}

Q_META_CLASS_REGISTER(qC2dElementAnim, qISerializable, MetaClassOption_NoCopy, &FillElementAnim)
