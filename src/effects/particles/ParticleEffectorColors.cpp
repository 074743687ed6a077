/*
 * Colours particles by writing the four floats of their colour, and loads and saves the settings
 * behind that. The constant colour is applied once, when a particle is emitted; the ramps, the
 * fade, the constant alpha and the parent colour go over the whole tank on every update. Some
 * effectors replace a channel and others multiply it, so the result depends on their order in the
 * effect.
 */
#include "effects/particles/ParticleEffectorColors.h"

#include "app/Scheduler.h"
#include "effects/particles/ParticleEffectorSupport.h"
#include "kernel/serialize/Serializer.h"
#include "meta/BuiltinReflection.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/maths/MathsReflection.h"

Q_PARTICLE_EFFECTOR_REGISTER(qC3dParticleEffectorColorRamp)
Q_PARTICLE_EFFECTOR_REGISTER(qC3dParticleEffectorAlphaRamp)
Q_PARTICLE_EFFECTOR_REGISTER(qC3dParticleEffectorFadeWithLife)
Q_PARTICLE_EFFECTOR_REGISTER(qC3dParticleEffectorApplyParentColor)
Q_PARTICLE_EFFECTOR_REGISTER(qC3dParticleEffectorColorConstant)
Q_PARTICLE_EFFECTOR_REGISTER(qC3dParticleEffectorAlphaConstant)
Q_META_CLASS_REGISTER(qC3dParticleEffectorColorRampOld, qI3dParticleEffector, MetaClassOption_None, nullptr)

namespace
{
// Replaces alpha together with the colour, so an alpha set by an earlier effector is lost; alpha
// effectors have to come after a caller of this.
void SetParticleColor(qSParticle& p, const qCColor& c)
{
    p.m_afColor[0] = c.m_fR;
    p.m_afColor[1] = c.m_fG;
    p.m_afColor[2] = c.m_fB;
    p.m_afColor[3] = c.m_fA;
}
} // namespace

// --- "Color constant" -------------------------------------------------------------------------

void qC3dParticleEffectorColorConstantSettings::_RegisterMembers(qIMetaClass* meta)
{
    using C = qC3dParticleEffectorColorConstantSettings;
    DescribeEffectorClass(meta, "Color constant"_qs, kVersionMajor, kVersionMinor);
    Q_META_ATTRIBUTE(meta, C, m_oColor, 0x081D643Cu);
}

bool qC3dParticleEffectorColorConstantSettings::Serialize(qISerializer& s)
{
    const u32 minor = EffectorMinor(s, kTypeId, kVersionMinor);
    // The four floats are reached through the address of m_fR, so the colour's components must lie
    // next to each other in the order R, G, B, A.
    if (!qI3dParticleEffectorSetting::Serialize(s) || !SerializeFloat4(s, &m_oColor.m_fR))
        return false;
    return minor < 1 || s.SerializeUInt(m_uReserved, nullptr);
}

void qC3dParticleEffectorColorConstant::OnSettingsSet()
{
    qI3dParticleEffector::OnSettingsSet();
    // The runtime keeps its own copy, which lets the traverser below recolour one effect without
    // touching the settings. Setting the settings again overwrites such a colour.
    m_oColor = static_cast<const qC3dParticleEffectorColorConstantSettings*>(m_pSettings)->m_oColor;
}

void qC3dParticleEffectorColorConstant::InitParticle(qSParticle& particle)
{
    SetParticleColor(particle, m_oColor);
}

// The exact type id check comes before the cast, since the visitor meets runtimes of every kind. A
// new colour reaches only particles emitted afterwards, because InitParticle is what reads it.
// Returning true keeps the traversal going, so every constant colour effector is reached.
bool qC3dParticleEffectorConstantColorTraverser::Visit(qIRsRuntime* runtime)
{
    if (runtime && runtime->GetTypeId() == qC3dParticleEffectorColorConstant::kTypeId)
        static_cast<qC3dParticleEffectorColorConstant*>(runtime)->m_oColor = m_oColor;
    return true;
}

// --- "Color ramp" -----------------------------------------------------------------------------

qC3dParticleEffectorColorRampSettings::qC3dParticleEffectorColorRampSettings()
{
    m_oColorOverTime.SetRange(0.0f, 1.0f);
    m_oColorOverTime.SetKey(0.0f, qCColor(1.0f, 0.0f, 0.0f, 1.0f));
    m_oColorOverTime.SetKey(1.0f, qCColor(0.0f, 0.0f, 0.0f, 0.0f));
    // Called once the range and keys are in place; loading does the same after reading the curve.
    m_oColorOverTime._SelectEvaluator();
}

void qC3dParticleEffectorColorRampSettings::_RegisterMembers(qIMetaClass* meta)
{
    using C = qC3dParticleEffectorColorRampSettings;
    DescribeEffectorClass(meta, "Color ramp"_qs, kVersionMajor, kVersionMinor);
    RegisterMetaAttribute<C, &C::m_oColorOverTime>(meta, 0x04BF3CE0u, "m_oColorOverTime"_qs, "Color over time"_qs);
}

bool qC3dParticleEffectorColorRampSettings::Serialize(qISerializer& s)
{
    const u32 minor = EffectorMinor(s, kTypeId, kVersionMinor);
    if (!qI3dParticleEffectorSetting::Serialize(s) || !m_oColorOverTime.Serialize(s))
        return false;
    // The range is forced back to 0 to 1 after loading, because Update looks the curve up by age
    // ratio, not by seconds.
    m_oColorOverTime.SetRange(0.0f, 1.0f);
    m_oColorOverTime._SelectEvaluator();
    return minor < 1 || s.SerializeUInt(m_uReserved, nullptr);
}

void qC3dParticleEffectorColorRamp::Update(const qSParticleUpdateContext& context, const qSTime&)
{
    const auto* settings = static_cast<const qC3dParticleEffectorColorRampSettings*>(m_pSettings);
    if (!settings || !context.m_pTank)
        return;
    qSParticle* p = FirstParticle(*context.m_pTank);
    for (u32 i = 0, n = ParticleCount(*context.m_pTank); i < n; ++i)
        SetParticleColor(p[i], settings->m_oColorOverTime.Evaluate(ParticleAgeRatio(p[i])));
}

// --- "Alpha constant" -------------------------------------------------------------------------

void qC3dParticleEffectorAlphaConstantSettings::_RegisterMembers(qIMetaClass* meta)
{
    DescribeEffectorClass(meta, "Alpha constant"_qs, kVersionMajor, kVersionMinor);
}

bool qC3dParticleEffectorAlphaConstantSettings::Serialize(qISerializer& s)
{
    const u32 minor = EffectorMinor(s, kTypeId, kVersionMinor);
    if (!qI3dParticleEffectorSetting::Serialize(s) || !s.SerializeFloat(m_fAlpha, nullptr))
        return false;
    // Files of minor 0 and 1 end before the switch, so m_bMultiply keeps the value it had.
    return minor < 2 || s.SerializeBool(m_bMultiply, nullptr);
}

void qC3dParticleEffectorAlphaConstant::OnSettingsSet()
{
    qI3dParticleEffector::OnSettingsSet();
    const auto* settings = static_cast<const qC3dParticleEffectorAlphaConstantSettings*>(m_pSettings);
    m_bMultiply = settings->m_bMultiply;
    m_fAlpha = settings->m_fAlpha;
}

void qC3dParticleEffectorAlphaConstant::Update(const qSParticleUpdateContext& context, const qSTime&)
{
    if (!context.m_pTank)
        return;
    qSParticle* p = FirstParticle(*context.m_pTank);
    // Multiplying scales the alpha the particle has at this point: after a ramp that gave 0.8, an
    // m_fAlpha of 0.5 leaves 0.4. Otherwise the earlier alpha is replaced by 0.5.
    for (u32 i = 0, n = ParticleCount(*context.m_pTank); i < n; ++i)
        p[i].m_afColor[3] = m_bMultiply ? p[i].m_afColor[3] * m_fAlpha : m_fAlpha;
}

// --- "Alpha ramp" -----------------------------------------------------------------------------

qC3dParticleEffectorAlphaRampSettings::qC3dParticleEffectorAlphaRampSettings()
{
    m_oAlphaOverTime.ResetToOne();
}

void qC3dParticleEffectorAlphaRampSettings::_RegisterMembers(qIMetaClass* meta)
{
    DescribeEffectorClass(meta, "Alpha ramp"_qs, kVersionMajor, kVersionMinor);
}

bool qC3dParticleEffectorAlphaRampSettings::Serialize(qISerializer& s)
{
    // Minors up to 2 pass true for the last argument when reading the curve. The random fields
    // exist from minor 1 and the reserved number from minor 4, so a minor 3 file ends after the
    // second copy of the switch.
    const u32 minor = EffectorMinor(s, kTypeId, kVersionMinor);
    if (!qI3dParticleEffectorSetting::Serialize(s) || !SerializeLifeCurve(s, m_oAlphaOverTime, minor <= 2))
        return false;
    // The switch is stored twice; the second copy is the one kept.
    if (minor >= 1 && (!s.SerializeBool(m_bRandomize, nullptr) || !s.SerializeUInt(m_uRandomCount, nullptr) ||
                       !s.SerializeUInt(m_uRandomPeriod, nullptr) || !s.SerializeBool(m_bRandomize, nullptr)))
        return false;
    return minor < 4 || s.SerializeUInt(m_uReserved, nullptr);
}

void qC3dParticleEffectorAlphaRamp::Update(const qSParticleUpdateContext& context, const qSTime&)
{
    const auto* settings = static_cast<const qC3dParticleEffectorAlphaRampSettings*>(m_pSettings);
    if (!settings || !context.m_pTank)
        return;
    const bool dim = settings->m_bRandomize && settings->m_uRandomCount != 0;
    // A period of 0 dims as a period of 1 would: every particle.
    const u32 period = settings->m_uRandomPeriod ? settings->m_uRandomPeriod : 1u;
    qSParticle* p = FirstParticle(*context.m_pTank);
    for (u32 i = 0, n = ParticleCount(*context.m_pTank); i < n; ++i)
    {
        f32 g = 1.0f;
        // Picks by id, so a particle's slot in the tank does not matter. With a period of 4 and a
        // count of 1, ids 0, 4 and 8 are dimmed; a count equal to or above the period dims all.
        if (dim && p[i].m_uId % period < settings->m_uRandomCount)
        {
            const f32 r = p[i].m_fRandom;
            const f32 lo = settings->m_fRandomMin, hi = settings->m_fRandomMax;
            // Limits the particle's random number to the range from lo to hi: with 0.3 and 0.7, a
            // value of 0.1 gives 0.3, 0.5 stays and 0.9 gives 0.7.
            g = r <= lo ? lo : (r > hi ? hi : r);
        }
        p[i].m_afColor[3] = g * CurveAt(settings->m_oAlphaOverTime, ParticleAgeRatio(p[i]));
    }
}

// --- "Fade with life", "Apply parent color" ---------------------------------------------------

void qC3dParticleEffectorFadeWithLifeSettings::_RegisterMembers(qIMetaClass* meta)
{
    DescribeEffectorClass(meta, "Fade with life"_qs, kVersionMajor, kVersionMinor);
}

void qC3dParticleEffectorFadeWithLife::Update(const qSParticleUpdateContext& context, const qSTime&)
{
    if (!context.m_pTank)
        return;
    qSParticle* p = FirstParticle(*context.m_pTank);
    // Replaces the alpha: a life of 0.5 out of a total of 2 gives 0.25. The floor of 1e-7 avoids
    // dividing by zero when the total life is 0.
    for (u32 i = 0, n = ParticleCount(*context.m_pTank); i < n; ++i)
        p[i].m_afColor[3] = p[i].m_fLife / (p[i].m_fTotalLife > 1e-7f ? p[i].m_fTotalLife : 1e-7f);
}

void qC3dParticleEffectorApplyParentColorSettings::_RegisterMembers(qIMetaClass* meta)
{
    DescribeEffectorClass(meta, "Apply parent color"_qs, kVersionMajor, kVersionMinor);
}

void qC3dParticleEffectorApplyParentColor::Update(const qSParticleUpdateContext& context, const qSTime&)
{
    if (!context.m_pTank)
        return;
    // Comes from the effect's m_oParentColor through the update context. The effect's default of
    // all ones leaves particles unchanged.
    const qCColor& c = context.m_oParentColor;
    qSParticle* p = FirstParticle(*context.m_pTank);
    for (u32 i = 0, n = ParticleCount(*context.m_pTank); i < n; ++i)
    {
        p[i].m_afColor[0] *= c.m_fR;
        p[i].m_afColor[1] *= c.m_fG;
        p[i].m_afColor[2] *= c.m_fB;
        p[i].m_afColor[3] *= c.m_fA;
    }
}

// --- legacy ramp ------------------------------------------------------------------------------

void qC3dParticleEffectorColorRampOld::Update(const qSParticleUpdateContext& context, const qSTime&)
{
    // Ramp, life rate and alpha switch are this runtime's own members, not read from settings.
    // Without a ramp the particles keep their colour.
    if (!m_pColorRamp || !context.m_pTank)
        return;
    qSParticle* p = FirstParticle(*context.m_pTank);
    for (u32 i = 0, n = ParticleCount(*context.m_pTank); i < n; ++i)
    {
        // The ramp runs from birth to death while the helper returns the share of life left, so
        // 0.25 left is looked up at 0.75.
        const qCColor c = m_pColorRamp->Evaluate(1.0f - LegacyLifeLeft(p[i], m_fLifeRate));
        p[i].m_afColor[0] = c.m_fR;
        p[i].m_afColor[1] = c.m_fG;
        p[i].m_afColor[2] = c.m_fB;
        if (m_bWithAlpha)
            p[i].m_afColor[3] = c.m_fA;
    }
}
