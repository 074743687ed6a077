/*
 * Connects a placed object to the helper that runs its lens flare. The component keeps the stored
 * switches, the settings pointer and the source callback, and passes scene events on to the
 * helper. Each component takes its helper at construction, from the installed factory or else from
 * a local fallback that only remembers values. When the helper wants the source, the call comes
 * back through HelperSource to GetSource and on to the owner's callback.
 */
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

// Keeps the switches when no effects are there to draw.
class qCStoredLensFlareHelper : public qILensFlareRuntimeHelper
{
public:
    void SetSource(void*, SourceFunction) override {}
    void Update() override {}
    void SetShown(bool shown) override { m_bShown = shown; }
    bool IsShown() const override { return m_bShown; }
    void SetSettingsObject(qCGameObject*) override {}
    void SetOcclusionQuery(bool on) override { m_bOcclusion = on; }
    bool GetOcclusionQuery() const override { return m_bOcclusion; }
    void SetQueryRadius(f32 radius) override { m_fRadius = radius; }
    f32 GetQueryRadius() const override { return m_fRadius; }
    void SetLayer(qCLensRenderLayer*) override {}
    // Stays false even while IsShown returns true: this helper ignores settings objects and
    // layers, so it has nothing to activate.
    bool IsActive() const override { return false; }
    bool IsAttached() const override { return false; }
    void ReleaseQueries() override {}
    void Reset() override {}

private:
    bool m_bShown = true;
    bool m_bOcclusion = true;
    f32 m_fRadius = 0.1f;
};

qLensFlareRuntimeHelperFactory gpfnHelperFactory = nullptr;
} // namespace

Q_META_CLASS_REGISTER(qCGoCptLensFlareRuntime, qCGoComponent, MetaClassOption_NoCopy, &FillLensFlareRuntime)

void SetLensFlareRuntimeHelperFactory(qLensFlareRuntimeHelperFactory factory)
{
    // Affects only components built afterwards, because an existing one keeps the helper it took
    // in its constructor.
    gpfnHelperFactory = factory;
}

qCGoCptLensFlareRuntime::qCGoCptLensFlareRuntime() : m_oSettings(this, 1)
{
    qILensFlareRuntimeHelper* helper = gpfnHelperFactory ? gpfnHelperFactory() : nullptr;
    // A missing factory and a factory that returns null both end in the fallback, so m_pHelper is
    // never null and the other methods call it unchecked. The component owns the helper and
    // deletes it.
    m_pHelper.reset(helper ? helper : new qCStoredLensFlareHelper);
    m_pHelper->SetSource(this, &qCGoCptLensFlareRuntime::HelperSource);
}

qCGoCptLensFlareRuntime::~qCGoCptLensFlareRuntime()
{
    m_oSettings.Unresolve();
    m_pHelper->Reset();
}

void qCGoCptLensFlareRuntime::HelperSource(void* object, qSLensFlareSource& source, const qCMatrix4&, const qCCamera&)
{
    static_cast<const qCGoCptLensFlareRuntime*>(object)->GetSource(source);
}

bool qCGoCptLensFlareRuntime::Serialize(qISerializer& s)
{
    const bool saving = s.IsSaving();
    if (saving)
    {
        // The helper holds the current switches, so they are copied back before writing; otherwise
        // a change made through the helper would be lost.
        m_bOcclusionQuery = m_pHelper->GetOcclusionQuery();
        m_fQueryRadius = m_pHelper->GetQueryRadius();
    }
    if (!qCGoComponent::Serialize(s) || !m_oSettings.Serialize(s))
        return false;
    const u32 v = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    if ((saving || v >= 1) && !s.SerializeBool(m_bStoredFlag, "m_bStoredFlag"))
        return false;
    // Minors 2 to 4 hold one more bool here. It is read and dropped so that the next fields start
    // at the right place; minor 3, for example, reads it and then the occlusion switch, but no
    // radius.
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
    if (!saving)
    {
        m_pHelper->SetOcclusionQuery(m_bOcclusionQuery);
        if (m_fQueryRadius != m_pHelper->GetQueryRadius())
            m_pHelper->SetQueryRadius(m_fQueryRadius);
    }
    return true;
}

void qCGoCptLensFlareRuntime::OnEnterScene()
{
    qCGoComponent::OnEnterScene();
    m_pHelper->Update();
}

void qCGoCptLensFlareRuntime::OnSceneChanged()
{
    // When nothing resolves, the helper keeps the settings it already has.
    if (qCGameObject* settings = m_oSettings.Get(GoPtrReason_Other))
        m_pHelper->SetSettingsObject(settings);
}

void qCGoCptLensFlareRuntime::OnExitScene()
{
    qCGoComponent::OnExitScene();
    m_pHelper->Reset();
    m_oSettings.Unresolve();
}

void qCGoCptLensFlareRuntime::OnGameStop()
{
    m_pHelper->ReleaseQueries();
    qCGoComponent::OnGameStop();
}

void qCGoCptLensFlareRuntime::Check(u32 pass, qCCheckReport& report)
{
    qCGoComponent::Check(pass, report);
    CheckGoPtrNoSceneContext(report, pass, m_oSettings, this);
}

bool qCGoCptLensFlareRuntime::GetSource(qSLensFlareSource& out) const
{
    // Without a callback, out is left untouched.
    if (!m_pfnSource)
        return false;
    m_pfnSource(m_pSourceUser, out);
    return true;
}
