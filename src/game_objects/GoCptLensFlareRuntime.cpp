#include "game_objects/GoCptLensFlareRuntime.h"

#include "game_objects/BuiltinGameCallsGo.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

namespace
{
void FillLensFlareRuntime(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(qCGoCptLensFlareRuntime::kVersionMajor,
                                                 qCGoCptLensFlareRuntime::kVersionMinor);
    meta->SetLabel("Lens flare runtime"_qs);
}
} // namespace

Q_META_CLASS_REGISTER(qCGoCptLensFlareRuntime, qCGoComponent, MetaClassOption_NoCopy, &FillLensFlareRuntime)

bool qCGoCptLensFlareRuntime::Serialize(qISerializer& s)
{
    if (!qCGoComponent::Serialize(s) || !m_oSettings.Serialize(s))
        return false;
    const bool saving = s.IsSaving();
    const u32 v = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    if ((saving || v >= 1) && !s.SerializeBool(m_bStoredFlag, "m_bStoredFlag"))
        return false;
    if (!saving && v >= 2 && v <= 4)
    {
        bool legacy = false;
        if (!s.SerializeBool(legacy, "m_bLegacy"))
            return false;
    }
    if ((saving || v >= 3) && !s.SerializeBool(m_bOcclusionQuery, "m_bOcclusionQuery"))
        return false;
    if ((saving || v >= 4) && !s.SerializeFloat(m_fQueryRadius, "m_fQueryRadius"))
        return false;
    return true;
}

void qCGoCptLensFlareRuntime::OnSceneChanged()
{
    m_oSettings.Get(GoPtrReason_Other);
}

void qCGoCptLensFlareRuntime::OnExitScene()
{
    m_bRunning = false;
    m_oSettings.Unresolve();
    qCGoComponent::OnExitScene();
}

void qCGoCptLensFlareRuntime::Check(u32 pass, qCCheckReport& report)
{
    qCGoComponent::Check(pass, report);
    CheckGoPtrNoSceneContext(report, pass, "", m_oSettings, this);
}

bool qCGoCptLensFlareRuntime::GetSource(qSLensFlareLightSource& out) const
{
    if (!m_pfnSource)
        return false;
    m_pfnSource(m_pSourceUser, out);
    return true;
}
