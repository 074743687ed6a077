/*
 * Reads and writes the render section with fields gated by minor version, and offers its
 * per-profile values to the engine through a table of function pointers. Serialize serves both
 * directions: a write uses the current minor version, a read the one recorded for the class. One
 * start hook adds the section to the application settings; another puts the two Read functions
 * into the engine service calls at start and takes them out at stop. Those functions look the
 * section up on each call and keep no pointer to it.
 */
#include "render/RenderSettings.h"

#include "app/Engine.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/StartHook.h"
#include "meta/MetaClass.h"

qCRenderApplicationSettingsSection::qCRenderApplicationSettingsSection()
    : m_oShadowMapSize(1024), m_oResolutionFactor(1.0f), m_oSsaoDistanceCap(1000.0f), m_oSsaoSampleCap(32),
      m_oBloomTapCap(32), m_oVSync(qSVSync::None), m_oFlagA(false), m_oMeshParticles(false), m_oInstancingThreshold(1u)
{
}

// A read of minor 5 ends after m_oResolutionFactor, and later fields such as m_fFarDistance keep
// what the object held before. A failure returns at once, so fields read before it stay changed.
bool qCRenderApplicationSettingsSection::Serialize(qISerializer& s)
{
    if (!qIApplicationSettingsSection::Serialize(s))
        return false;
    const bool saving = s.IsSaving();
    const u32 minor = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    if (!s.SerializeObject(m_oSsaoDistanceCap, "m_oSsaoDistanceCap"))
        return false;
    if (minor >= 1 && !s.SerializeObject(m_oSsaoSampleCap, "m_oSsaoSampleCap"))
        return false;
    if (minor >= 2 && !s.SerializeObject(m_oBloomTapCap, "m_oBloomTapCap"))
        return false;
    if (minor >= 3 &&
        !(s.SerializeUInt(m_uCameraAngle, "m_uCameraAngle") && s.SerializeFloat(m_fNearDistance, "m_fNearDistance")))
        return false;
    if (minor >= 4 && !s.SerializeObject(m_oShadowMapSize, "m_oShadowMapSize"))
        return false;
    if (minor >= 5 && !s.SerializeObject(m_oResolutionFactor, "m_oResolutionFactor"))
        return false;
    if (minor >= 6 && !s.SerializeFloat(m_fFarDistance, "m_fFarDistance"))
        return false;
    // The single integer is range-checked before the cast to the enumeration, so a bad value fails
    // the read with no profile's choice changed.
    if (!saving && minor == 7)
    {
        i32 old = 0;
        if (!s.SerializeInt(old, "m_oVSync") || old < 0 || old > i32(qSVSync::Fps20))
            return false;
        for (u32 profile : kOldVSyncProfiles)
            m_oVSync.GetForProfile(profile) = qSVSync::EType(old);
    }
    if (minor >= 8 && !s.SerializeObject(m_oVSync, "m_oVSync"))
        return false;
    // Minor 8 alone has one more boolean profile value ahead of m_oFlagA. It is read into a local
    // and dropped, which keeps the fields after it in step.
    if (!saving && minor == 8)
    {
        qCBoolPerformanceProfileValue discarded;
        if (!s.SerializeObject(discarded, "m_oDiscarded"))
            return false;
    }
    if (minor >= 8 && !s.SerializeObject(m_oFlagA, "m_oFlagA"))
        return false;
    if (minor >= 10 && !(s.SerializeObject(m_oMeshParticles, "m_oMeshParticles") &&
                         s.SerializeObject(m_oInstancingThreshold, "m_oInstancingThreshold")))
        return false;
    return true;
}

bool ReadRenderProfileValues(u32 profile, u8& outByte, i32& outValue)
{
    const auto* section = qGlApplicationSettings.FindSection<qCRenderApplicationSettingsSection>();
    // The profile is checked before it is used as an index, and on false the outputs are left
    // untouched.
    if (!section || profile >= kPerformanceProfileCount)
        return false;
    outByte = section->m_oMeshParticles.GetForProfile(profile) ? 1 : 0;
    outValue = i32(section->m_oInstancingThreshold.GetForProfile(profile));
    return true;
}

bool ReadRenderVSyncChoice(u32 profile, u32& outChoice)
{
    const auto* section = qGlApplicationSettings.FindSection<qCRenderApplicationSettingsSection>();
    if (!section || profile >= kPerformanceProfileCount)
        return false;
    outChoice = u32(section->m_oVSync.GetForProfile(profile));
    return true;
}

void CreateRenderSectionHook(bool start)
{
    if (start)
        qGlApplicationSettings.AddDefaultSection(qCRenderApplicationSettingsSection::kTypeId, "Render");
}

namespace
{
qSInitHook gCreateRenderSectionHook(&CreateRenderSectionHook, 3200);

void RenderProfileValuesHook(bool start)
{
    // Works on a copy of the whole set, so the entries of other services go back unchanged.
    qSEngineServiceCalls calls = GetEngineServiceCalls();
    if (start)
    {
        calls.m_pReadRenderProfileValues = &ReadRenderProfileValues;
        calls.m_pReadRenderVSyncChoice = &ReadRenderVSyncChoice;
    }
    else
    {
        // Clears an entry only while it still points at this file's function; one set by someone
        // else stays.
        if (calls.m_pReadRenderProfileValues == &ReadRenderProfileValues)
            calls.m_pReadRenderProfileValues = nullptr;
        if (calls.m_pReadRenderVSyncChoice == &ReadRenderVSyncChoice)
            calls.m_pReadRenderVSyncChoice = nullptr;
    }
    SetEngineServiceCalls(&calls);
}

qSInitHook gRenderProfileValuesHook(&RenderProfileValuesHook, 3000);

void FillRenderSection(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Render"_qs);
    metaClass->SetVersion(qCRenderApplicationSettingsSection::kVersionMajor,
                          qCRenderApplicationSettingsSection::kVersionMinor);
}
} // namespace

Q_META_CLASS_REGISTER(qCRenderApplicationSettingsSection, qIApplicationSettingsSection, MetaClassOption_None,
                      &FillRenderSection)
