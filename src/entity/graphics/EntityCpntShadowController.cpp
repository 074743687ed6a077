/*
 * Connects a cascaded shadow manager to an entity's directional light and keeps it fed from the
 * component's settings. The settings half is loaded, clamped and checked; the component half finds
 * the light and render context when links are resolved, sizes the manager when persistent data is
 * bound, and joins the context's controller list and the post-update step on activation. Resolving
 * has to come before activation, which uses the context pointer, and binding before the
 * post-update, which loops over the cascade count fixed there.
 */
#include "entity/graphics/EntityCpntShadowController.h"

#include "app/PerformanceProfile.h"
#include "entity/Entity.h"
#include "entity/EntityRenderSceneContext.h"
#include "entity/EntitySettings.h"
#include "entity/graphics/EntityCpntLight.h"
#include "game_framework/Game.h"
#include "game_framework/CheckReport.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

namespace
{
void FillShadowControllerSettings(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetLabel("Shadow Controller"_qs);
    AddCategory(meta, GetEntityCpntCategory("Graphic"));
}

void FillCascadedShadowControllerSettings(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetLabel("Cascaded shadow controller"_qs);
    AddCategory(meta, GetEntityCpntCategory("Graphic"));
}
} // namespace

Q_META_CLASS_REGISTER(qIEntityCpntShadowControllerSettings, qIEntityCpntSettings, MetaClassOption_Abstract,
                      &FillShadowControllerSettings)
Q_META_CLASS_REGISTER(qIEntityCpntShadowController, qIEntityCpnt, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qCEntityCpntCascadedShadowControllerSettings, qIEntityCpntShadowControllerSettings,
                      MetaClassOption_NoCopy, &FillCascadedShadowControllerSettings)
Q_META_CLASS_REGISTER(qCEntityCpntCascadedShadowController, qIEntityCpntShadowController, MetaClassOption_NoCopy,
                      nullptr)

const qIMetaClass* qIEntityCpntShadowControllerSettings::GetCpntMetaClass() const
{
    // The abstract settings name the abstract component class; the cascaded settings override this
    // with the concrete one.
    return qIEntityCpntShadowController::s_pMetaClass;
}

qCEntityCpntCascadedShadowControllerSettings::qCEntityCpntCascadedShadowControllerSettings()
    : m_oLight(this), m_oCascadeCount(0)
{
    // Limits the picker to directional light settings, the counterpart of the component class
    // ResolveLinks asks for.
    m_oLight.m_pRequiredClass = qCEntityCpntDirectionalLightSettings::s_pMetaClass;
}

bool qCEntityCpntCascadedShadowControllerSettings::Serialize(qISerializer& s)
{
    // The order of these calls is the data layout. No version is tested here, so moving or
    // inserting a value would misread data already saved.
    if (!qIEntityCpntSettings::Serialize(s) || !s.SerializeObject(m_oLight, "") ||
        !s.SerializeUInt(m_uShadowMapMultiplier, "") || !s.SerializeObject(m_oCascadeCount, ""))
        return false;
    // The whole array is stored whatever the cascade count says, so the layout stays fixed and
    // unused cascades keep their values.
    for (qCPerformanceCascadeInfo& cascade : m_aCascades)
        if (!s.SerializeObject(cascade, ""))
            return false;
    return true;
}

const qIMetaClass* qCEntityCpntCascadedShadowControllerSettings::GetCpntMetaClass() const
{
    return qCEntityCpntCascadedShadowController::s_pMetaClass;
}

i32 qCEntityCpntCascadedShadowControllerSettings::GetActiveCascadeCount() const
{
    const i32 count = m_oCascadeCount.Get();
    // A count of -1 gives 0 and 6 gives 4. BindPersistentData casts the result to unsigned and
    // PostUpdate indexes m_aCascades with it, so both ends of the clamp matter.
    return count < 0 ? 0 : (count > i32(kCascades) ? i32(kCascades) : count);
}

void qCEntityCpntCascadedShadowControllerSettings::Check(u32 pass, qCCheckReport& report, qCEntitySettings* owner)
{
    qIEntityCpntShadowControllerSettings::Check(pass, report, owner);
    if (pass != 0)
        return;
    // Covers the four cascades even when a profile uses fewer, and reads each profile's own value
    // rather than the running one's.
    for (u32 i = 0; i < kCascades; ++i)
        for (u32 profile = 0; profile < kPerformanceProfileCount; ++profile)
        {
            const i32 interval = m_aCascades[i].m_oUpdateInterval.GetForProfile(profile);
            if (interval >= 1)
                continue;
            qCTString<qChar> message;
            message.AppendFormat("%s: cascade %u updates every %d frames in profile %u; it is drawn every frame",
                                 m_oName.GetNameString().CStr(), i, interval, profile);
            report.AddWarning(message, owner ? owner->GetOwnerGo() : nullptr);
            // One warning per cascade is enough: intervals that begin 1, 0 are reported once, for
            // profile 1, and the outer loop goes on.
            break;
        }
}

// ---------------------------------------------------------------------------------------------
// Cascaded controller

qCEntityCpntCascadedShadowController::~qCEntityCpntCascadedShadowController()
{
    m_oManager.Release();
}

const qCEntityCpntCascadedShadowControllerSettings* qCEntityCpntCascadedShadowController::GetCascadedSettings() const
{
    // The cast is unchecked and relies on the component being built from cascaded settings. A null
    // pointer stays null, which the callers test for.
    return static_cast<const qCEntityCpntCascadedShadowControllerSettings*>(m_pSettings);
}

void qCEntityCpntCascadedShadowController::ResolveLinks()
{
    qIEntityCpntShadowController::ResolveLinks();
    // Cleared first, so resolving again without finding a light does not keep the earlier pointer.
    m_pLight = nullptr;
    if (const qCEntityCpntCascadedShadowControllerSettings* settings = GetCascadedSettings())
        if (auto* light = static_cast<qCEntityCpntDirectionalLight*>(
                settings->m_oLight.PickOfType(m_pEntity, qCEntityCpntDirectionalLight::s_pMetaClass)))
            m_pLight = light->GetLight();
    m_pRenderContext = m_pEntity ? ::GetRenderContext(m_pEntity->GetScene()) : nullptr;
}

void qCEntityCpntCascadedShadowController::UnresolveLinks()
{
    // Once this is null OnDeactivate can no longer take the controller off the context's list, so
    // deactivation has to come before unresolving.
    m_pRenderContext = nullptr;
    m_pLight = nullptr;
    qIEntityCpntShadowController::UnresolveLinks();
}

void qCEntityCpntCascadedShadowController::BindPersistentData()
{
    qIEntityCpntShadowController::BindPersistentData();
    const qCEntityCpntCascadedShadowControllerSettings* settings = GetCascadedSettings();
    // The cascades' values follow with each post-update; only their count is fixed here.
    m_uCascadeCount = settings ? u32(settings->GetActiveCascadeCount()) : 0u;
    // Without settings the manager is set up with multiplier 1 and no cascades.
    const u32 factor = settings ? settings->m_uShadowMapMultiplier : 1u;
    m_oManager.Setup(qSShadowLayerKey{factor, m_uCascadeCount, TextureFormat_Depth});
}

void qCEntityCpntCascadedShadowController::UnbindPersistentData()
{
    m_oManager.Release();
    qIEntityCpntShadowController::UnbindPersistentData();
}

void qCEntityCpntCascadedShadowController::OnActivate()
{
    qIEntityCpntShadowController::OnActivate();
    if (m_pRenderContext)
        m_pRenderContext->m_vpShadowControllers.Append(this);
    m_oManager.m_bEnabled = true;
    // The flag pairs the two registration calls: a repeated activation does not register the step
    // twice, and OnDeactivate unregisters only what was registered.
    if (!m_bStepRegistered)
    {
        m_bStepRegistered = true;
        RegisterPostUpdate(kPostUpdatePriority);
    }
}

void qCEntityCpntCascadedShadowController::OnDeactivate()
{
    // Undoes OnActivate with the step removed first, so no cascade values are written after the
    // manager is deactivated.
    if (m_bStepRegistered)
    {
        m_bStepRegistered = false;
        UnregisterPostUpdate(kPostUpdatePriority);
    }
    m_oManager.Deactivate();
    if (m_pRenderContext)
        m_pRenderContext->m_vpShadowControllers.Remove(this);
    qIEntityCpntShadowController::OnDeactivate();
}

void qCEntityCpntCascadedShadowController::PostUpdate(const qSTime&)
{
    if (qIGame* game = qIGame::GetInstance())
        m_oManager.m_pCamera = &game->GetSecondViewCamera(); // the camera the pipeline culls with
    const qCEntityCpntCascadedShadowControllerSettings* settings = GetCascadedSettings();
    if (!settings)
        return;
    // Values are read for the running profile each time, so a profile change reaches the distances
    // and periods here, while the count waits for the next bind.
    for (u32 i = 0; i < m_uCascadeCount; ++i)
    {
        m_oManager.m_aCascades[i].m_fFarDistance = settings->m_aCascades[i].m_oEndDistance.Get();
        // The interval is at least 1 before the cast; a stored -5 arrives as 1 instead of wrapping
        // to a huge period.
        m_oManager.m_aCascades[i].m_uUpdatePeriod = u32(settings->m_aCascades[i].GetUpdateInterval());
    }
}
