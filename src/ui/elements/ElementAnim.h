// Element animations: how a 2D element moves, scales and turns as a normalised time goes from 0
// to 1, each channel from a ramp or an ease curve. Shared by name: animation game objects add
// theirs to the animation manager while they are in a scene.
#pragma once

#include "kernel/containers/Vector.h"
#include "kernel/text/String.h"
#include "maths/Ease.h"
#include "maths/Ramp.h"
#include "meta/Serializable.h"
#include "ui/elements/NamedRegistry.h"

class qCUIWindow;

// x' = a·x + c·y + tx, y' = b·x + d·y + ty.
struct qS2dAffine
{
    f32 m_fA = 1.0f;
    f32 m_fB = 0.0f;
    f32 m_fC = 0.0f;
    f32 m_fD = 1.0f;
    f32 m_fTx = 0.0f;
    f32 m_fTy = 0.0f;
};

class qC2dElementAnim : public qISerializable
{
    Q_META_CLASS(qC2dElementAnim, 0x0FB735BBu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    qC2dElementAnim();

    bool Serialize(qISerializer& s) override;
    // The transform of an element at (x, y) of width x height at raw time t in [0, 1]: the ramps
    // are sampled at a cosine-eased time, the ease curves at t.
    void Evaluate(f32 x, f32 y, f32 width, f32 height, f32 t, qS2dAffine& out) const;
    // The same for a window, placed in its root.
    void ApplyToWindow(const qCUIWindow& window, f32 t, qS2dAffine& out) const;

    bool m_bOffsetUsesRamp = true;
    // In element sizes.
    qCVec2Ramp m_oOffsetRamp;
    qCVec2EaseCurve m_oOffsetEase;
    bool m_bScaleUsesRamp = true;
    qCVec2Ramp m_oScaleRamp;
    qCVec2EaseCurve m_oScaleEase;
    bool m_bRotationUsesRamp = true;
    // Radians.
    qCFloatRamp m_oRotationRamp;
    qCFloatEaseCurve m_oRotationEase;
    // Seconds, when played.
    f32 m_fDuration = 1.0f;
    // Not stored: the carrying game object gives its own name.
    qCTString<> m_sName;
};

// The registered animations in registration order; it owns none.
class qC2dElementAnimMgr
{
public:
    static qC2dElementAnimMgr& Get();

    // The first with exactly this name; null for none.
    qC2dElementAnim* FindAnim(const qCTString<>& name) const;
    void AddAnim(qC2dElementAnim* anim) { m_oAnims.Add(anim); }
    // The first occurrence.
    void RemoveAnim(qC2dElementAnim* anim) { m_oAnims.Remove(anim); }
    u32 GetCount() const { return m_oAnims.GetCount(); }

private:
    qCTNamedRegistry<qC2dElementAnim> m_oAnims;
};
