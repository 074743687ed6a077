/*
 * Feeds placed render settings into the main view's settings stack through users, each pairing an
 * owner that supplies settings with a weight. A qCRenderSettingsGo has a single user of weight 1,
 * registered while the object is applied and the performance profile is selected. A zone has one
 * user per listed target, sized at game start, and each game update turns the camera's distance
 * from the box into one weight shared by them all. The stack keeps the users' addresses, so users
 * have to leave it before they are moved or destroyed.
 */
#include "game_objects/render/RenderSettingsGo.h"

#include "app/PerformanceProfile.h"
#include "game_framework/CheckReport.h"
#include "game_framework/Game.h"
#include "game_framework/GameScene.h"
#include "game_objects/GameObjectClasses.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "maths/ImRenderer.h"
#include "meta/MetaClass.h"
#include "meta/MetaMethod.h"
#include "render/Camera.h"
#include "render/pipeline/RenderPipeline.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <unordered_set>

Q_META_CLASS_REGISTER(qCRenderSettingsGo, qIImmaterialGo, MetaClassOption_NoCopy, &qCRenderSettingsGo::_RegisterMembers)
Q_META_CLASS_REGISTER(qCRenderSettingsZoneGo, qCDynPosRotGo, MetaClassOption_NoCopy,
                      &qCRenderSettingsZoneGo::_RegisterMembers)

// ---------------------------------------------------------------------------------------------
// qCRenderSettingsGo

void qCRenderSettingsGo::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCRenderSettingsGo;
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("Render settings"_qs);
    SetClassCategory(meta, MetaCategoryRender());
    RegisterMetaMethod<C>(meta, 0x0F4DA6E0u, "Sc_EnableAutoApply"_qs, &C::Sc_EnableAutoApply);
    RegisterMetaMethod<C>(meta, 0x0F4DA6E1u, "Sc_DisableAutoApply"_qs, &C::Sc_DisableAutoApply);
}

qCRenderSettingsGo::qCRenderSettingsGo()
{
    m_oUser.m_pOwner = this;
    m_oUser.SetWeight(1.0f);
}

// The listener and the user may still be registered if the object dies without leaving the scene.
// Both hold pointers to this object, so they are removed before the settings are deleted.
qCRenderSettingsGo::~qCRenderSettingsGo()
{
    if (m_bListening)
        RemovePerformanceProfileListener(this, &qCRenderSettingsGo::ProfileChanged);
    // The user leaves its stack before the settings it blends in go.
    if (qCRenderPipeline* pipeline = GetMainViewPipeline(); pipeline && m_oUser.IsRegisteredIn(pipeline->GetSettingsStack()))
        pipeline->GetSettingsStack().RemoveUser(&m_oUser);
    m_oUser.m_pOwner = nullptr;
    DeleteSettings();
}

// The list is moved into a local first, so m_vpSettings no longer refers to the objects while they
// are being deleted.
void qCRenderSettingsGo::DeleteSettings()
{
    qCTVector<qIRenderPipelineSettings*> owned;
    owned.TakeFrom(m_vpSettings);
    for (qIRenderPipelineSettings* settings : owned)
        delete settings;
}

// Null and already listed settings are ignored; a repeated entry would be deleted twice by
// DeleteSettings.
void qCRenderSettingsGo::AddSettings(qIRenderPipelineSettings* settings)
{
    if (settings && !m_vpSettings.Contains(settings))
        m_vpSettings.Append(settings);
}

// Fields are read in a fixed order with gaps that depend on the version. A 1.1 file, for example,
// has no dropped bool, selector or priority, so the last two keep their present values.
bool qCRenderSettingsGo::Serialize(qISerializer& s)
{
    if (!qIImmaterialGo::Serialize(s))
        return false;
    const bool reading = !s.IsSaving() && !s.IsReleasing();
    // The layout of the version the file records (a saver records the class's own).
    qSClassInfo version = s.IsReleasing() ? qSClassInfo{} : s.GetClassVersion(kTypeId);
    // A major of 0 stands for no recorded version, and the current layout is used.
    if (version.m_uMajor == 0)
        version = qSClassInfo{kVersionMajor, kVersionMinor};
    // For a higher major the minor says nothing about these fields, so they are all taken as
    // present.
    const bool newer = version.m_uMajor > 1;
    if (!s.SerializeBool(m_bAutoApply, "m_bAutoApply"))
        return false;
    if (version.m_uMajor == 1 && version.m_uMinor == 0)
    {
        // The value is read only to move past it; nothing uses it afterwards.
        bool dropped = false;
        if (!s.SerializeBool(dropped, "m_bDropped"))
            return false;
    }
    // The settings owned so far are deleted before the list is overwritten, otherwise they would
    // leak.
    if (reading)
        DeleteSettings();
    // A failure is remembered and not returned at once, so that the entries already read still go
    // through the clean-up and ownership steps below.
    const bool listed = SerializeVector(s, m_vpSettings);
    if (reading)
    {
        // Each settings object is owned once: null references and repeats are left out.
        std::unordered_set<const qIRenderPipelineSettings*> seen;
        // Compacts in place and keeps the first occurrence of each pointer: A, null, A, B becomes
        // A, B with kept at 2. Writing is safe during the loop because kept never passes i.
        u32 kept = 0;
        for (u32 i = 0; i < m_vpSettings.GetCount(); ++i)
            if (m_vpSettings[i] && seen.insert(m_vpSettings[i]).second)
                m_vpSettings[kept++] = m_vpSettings[i];
        m_vpSettings.Resize(kept);
    }
    const bool taken = TakeOwnedReferences(s, m_vpSettings, "a render settings object's settings");
    if (!listed || !taken)
        return false;
    if ((newer || version.m_uMinor >= 2) && !s.SerializeObject(m_oProfileSelector, "m_oProfileSelector"))
        return false;
    if ((newer || version.m_uMinor >= 3) && !s.SerializeInt(m_iPriority, "m_iPriority"))
        return false;
    return true;
}

// Plain function for the listener interface; context is the object passed at registration.
void qCRenderSettingsGo::ProfileChanged(void* context, u32 profile)
{
    static_cast<qCRenderSettingsGo*>(context)->OnPerformanceProfileChanged(profile);
}

// Registration needs both the request and a selected profile, so asking for on under an unselected
// profile takes the user out. Without a main view pipeline nothing changes.
void qCRenderSettingsGo::UpdateRegistration(bool on, u32 profile)
{
    qCRenderPipeline* pipeline = GetMainViewPipeline();
    if (!pipeline)
        return;
    m_oUser.SetActive(*pipeline, on && m_oProfileSelector.IsSelected(profile));
}

void qCRenderSettingsGo::OnEnterScene()
{
    qIImmaterialGo::OnEnterScene();
    // Resources are loaded before the user can be registered, and OnExitScene unregisters before
    // unloading, so the stack does not blend settings whose resources are gone.
    for (qIRenderPipelineSettings* settings : m_vpSettings)
        settings->LoadResources();
    // The flag keeps the listener from being added twice and tells the destructor whether one is
    // left to remove.
    if (!m_bListening)
    {
        AddPerformanceProfileListener(this, &qCRenderSettingsGo::ProfileChanged);
        m_bListening = true;
    }
    // The user is given its priority before it may enter the stack.
    m_oUser.SetPriority(m_iPriority);
    UpdateRegistration(m_bAutoApply, GetPerformanceProfile());
}

void qCRenderSettingsGo::OnGameStart()
{
    qIImmaterialGo::OnGameStart();
    // Only the flag is set here; the registration itself was made from the same auto-apply value
    // on scene entry.
    m_bApplied = m_bAutoApply;
}

void qCRenderSettingsGo::Check(u32 pass, qCCheckReport& report)
{
    qIImmaterialGo::Check(pass, report);
    // Warnings are collected from all settings first, then reported with this object as their
    // source.
    qCTVector<qCTString<>> warnings;
    for (const qIRenderPipelineSettings* settings : m_vpSettings)
        if (settings)
            settings->Check(pass, GetName(), warnings);
    for (const qCTString<>& warning : warnings)
        report.AddWarning(warning, this);
}

void qCRenderSettingsGo::OnExitScene()
{
    UpdateRegistration(false, GetPerformanceProfile());
    if (m_bListening)
    {
        RemovePerformanceProfileListener(this, &qCRenderSettingsGo::ProfileChanged);
        m_bListening = false;
    }
    for (qIRenderPipelineSettings* settings : m_vpSettings)
        settings->UnloadResources();
    qIImmaterialGo::OnExitScene();
}

// Changes the applied state for the running game and leaves the persisted m_bAutoApply alone. A
// call that would not change the state returns early.
void qCRenderSettingsGo::Sc_EnableAutoApply()
{
    if (m_bApplied)
        return;
    m_bApplied = true;
    UpdateRegistration(true, GetPerformanceProfile());
}

void qCRenderSettingsGo::Sc_DisableAutoApply()
{
    if (!m_bApplied)
        return;
    m_bApplied = false;
    UpdateRegistration(false, GetPerformanceProfile());
}

void qCRenderSettingsGo::SetApplied(bool on)
{
    if (on == m_bApplied)
        return;
    m_bApplied = on;
    UpdateRegistration(on, GetPerformanceProfile());
}

void qCRenderSettingsGo::OnPerformanceProfileChanged(u32 profile)
{
    UpdateRegistration(m_bAutoApply, profile);
}

// ---------------------------------------------------------------------------------------------
// qCRenderSettingsZoneGo

namespace
{
// Distance from p to the box [min, max] (0 inside).
f32 DistanceToBox(const qCVec3& p, const qCVec3& min, const qCVec3& max)
{
    // On each axis at most one of the outer terms is positive, and the 0 wins between the faces. A
    // point 3 beyond in x and 4 beyond in y is 5 away, so distances round off at edges and
    // corners.
    const f32 dx = std::max({min.m_fX - p.m_fX, 0.0f, p.m_fX - max.m_fX});
    const f32 dy = std::max({min.m_fY - p.m_fY, 0.0f, p.m_fY - max.m_fY});
    const f32 dz = std::max({min.m_fZ - p.m_fZ, 0.0f, p.m_fZ - max.m_fZ});
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Turns distance over fade range into a weight: 0 gives 1, 0.25 gives 0.75, and 1 or more gives 0.
f32 FadeWeight(f32 ratio)
{
    return ratio <= 0.0f ? 1.0f : 1.0f - std::min(1.0f, ratio);
}
} // namespace

// The sign of the fade distance picks the rule. For a box from -5 to 5 in x and a point at x = 6
// level with it on the other axes, a fade of 2 gives 1 - 1/2 = 0.5, while a fade of 0 gives 0.
f32 qComputeZoneWeight(const qCVec3& point, const qCVec3& min, const qCVec3& max, f32 fadeDistance)
{
    if (fadeDistance > 0.0f)
        return FadeWeight(DistanceToBox(point, min, max) / fadeDistance);
    // No fade range means a hard edge, with points exactly on a face counted as inside. It is
    // handled apart because the ratio would divide by zero.
    if (fadeDistance == 0.0f)
    {
        const bool inside = point.m_fX >= min.m_fX && point.m_fX <= max.m_fX && point.m_fY >= min.m_fY &&
                            point.m_fY <= max.m_fY && point.m_fZ >= min.m_fZ && point.m_fZ <= max.m_fZ;
        return inside ? 1.0f : 0.0f;
    }
    // Negative (or NaN): the weight reaches 1 only |d| inside every face.
    const f32 inset = std::fabs(fadeDistance);
    // Written as a negated comparison so that NaN, which fails every ordered comparison, also ends
    // here with weight 0.
    if (!(inset > 0.0f))
        return 0.0f;
    // The box is shrunk by the inset and the fade runs outwards from it, reaching 0 at the
    // original faces. With x from -5 to 5 and a fade of -1 the inner face is at 4, so x = 4.5
    // gives 0.5.
    const qCVec3 innerMin(min.m_fX + inset, min.m_fY + inset, min.m_fZ + inset);
    const qCVec3 innerMax(max.m_fX - inset, max.m_fY - inset, max.m_fZ - inset);
    // An inset larger than half the box on some axis leaves no inner box. The default height of 3
    // with a fade of -2 gives 0.5 to -0.5 in y, so the weight is 0 everywhere.
    if (innerMin.m_fX > innerMax.m_fX || innerMin.m_fY > innerMax.m_fY || innerMin.m_fZ > innerMax.m_fZ)
        return 0.0f;
    return FadeWeight(DistanceToBox(point, innerMin, innerMax) / inset);
}

void qCRenderSettingsZoneGo::_RegisterMembers(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("Render Settings Zone"_qs);
}

qCRenderSettingsZoneGo::qCRenderSettingsZoneGo()
{
    m_oRenderSettings.SetOwner(this);
    // The weights are recomputed in GameUpdate, so the zone asks to be updated.
    SetHasGameUpdate(true);
    RebuildBox();
}

qCRenderSettingsZoneGo::~qCRenderSettingsZoneGo()
{
    ReleaseUsers();
}

bool qCRenderSettingsZoneGo::Serialize(qISerializer& s)
{
    if (!qCDynPosRotGo::Serialize(s))
        return false;
    if (!s.SerializeFloat(m_v3Size.m_fX, "m_fSizeX") || !s.SerializeFloat(m_v3Size.m_fY, "m_fSizeY") ||
        !s.SerializeFloat(m_v3Size.m_fZ, "m_fSizeZ") || !s.SerializeFloat(m_fFadeDistance, "m_fFadeDistance") ||
        !s.SerializeObject(m_oRenderSettings, "m_oRenderSettings"))
        return false;
    // After a read the list is tied to this zone again and the box is derived from the loaded size
    // and placement.
    if (!s.IsSaving() && !s.IsReleasing())
    {
        m_oRenderSettings.SetOwner(this);
        RebuildBox();
    }
    return true;
}

// Caches the placement and a box centred on it, half the size each way: 10, 3, 10 gives -5 to 5,
// -1.5 to 1.5 and -5 to 5. GetWeight and the debug drawing use these copies, so every change of
// size or placement has to end here.
void qCRenderSettingsZoneGo::RebuildBox()
{
    m_qZoneRotation = GetWorldRotation();
    m_v3ZonePosition = GetWorldPosition();
    qCVec3 x, y, z;
    m_qZoneRotation.GetAxes(x, y, z);
    m_mZone.SetAxesAndTranslation(x, y, z, m_v3ZonePosition);
    m_v3BoxMax = qCVec3(m_v3Size.m_fX * 0.5f, m_v3Size.m_fY * 0.5f, m_v3Size.m_fZ * 0.5f);
    m_v3BoxMin = qCVec3(-m_v3BoxMax.m_fX, -m_v3BoxMax.m_fY, -m_v3BoxMax.m_fZ);
}

f32 qCRenderSettingsZoneGo::GetWeight(const qCVec3& point) const
{
    qCVec3 local;
    // Moving the point into the zone's own axes lets a rotated zone use the axis-aligned box rule.
    m_qZoneRotation.InverseRotateOffset(local, point, m_v3ZonePosition);
    return qComputeZoneWeight(local, m_v3BoxMin, m_v3BoxMax, m_fFadeDistance);
}

f32 qCRenderSettingsZoneGo::GetRenderCameraWeight() const
{
    const qCGameScene* scene = GetScene();
    qIGame* game = scene ? scene->GetGame() : nullptr;
    if (!game)
        return 0.0f;
    // The eye comes from whichever camera gives the first view, so the weight follows the free
    // camera while that one is in use.
    const qCCamera& camera = game->IsFreeCameraFirstView() ? game->GetFreeCamera() : game->GetGameCamera();
    return GetWeight(camera.m_v3Eye);
}

void qCRenderSettingsZoneGo::SetPosition(const qCVec3& position)
{
    qCDynPosRotGo::SetPosition(position);
    RebuildBox();
}

void qCRenderSettingsZoneGo::SetRotation(const qCQuaternion& rotation)
{
    qCDynPosRotGo::SetRotation(rotation);
    RebuildBox();
}

// A height of 3 scaled by 0.1 would be 0.3 and becomes 0.5. The limit applies here only; SetSize
// takes its value as given.
void qCRenderSettingsZoneGo::ScaleBy(const qCVec3& factors)
{
    SetSize(qCVec3(std::max(0.5f, m_v3Size.m_fX * factors.m_fX), std::max(0.5f, m_v3Size.m_fY * factors.m_fY),
                   std::max(0.5f, m_v3Size.m_fZ * factors.m_fZ)));
}

void qCRenderSettingsZoneGo::SetSize(const qCVec3& size)
{
    m_v3Size = size;
    RebuildBox();
}

void qCRenderSettingsZoneGo::GetDebugBox(qCOBox3& out) const
{
    out.m_m4Transform = m_mZone;
    out.m_b3Box.m_v3Min = m_v3BoxMin;
    out.m_b3Box.m_v3Max = m_v3BoxMax;
}

// Tries the zone's own name, then the first listed target, then the class label.
void qCRenderSettingsZoneGo::GetDebugName(qCTString<qChar>& out) const
{
    if (!GetName().IsEmpty())
    {
        out = GetName();
        return;
    }
    if (m_oRenderSettings.GetCount() > 0)
    {
        // The target's name: the part of the path after its first ":".
        const qCTString<qChar>& path = m_oRenderSettings[0].GetPath();
        // Only the first colon splits the path: "a:b:c" gives "b:c", and a path without a colon is
        // used whole.
        const i32 colon = path.IndexOf(qChar(':'));
        out = colon < 0 ? qCTString<qChar>(path) : qCTString<qChar>(path.Mid(u32(colon + 1)));
        return;
    }
    GetClassLabel(out);
}

void qCRenderSettingsZoneGo::DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params)
{
    qCDynPosRotGo::DebugDraw(renderer, params);
    if (!renderer)
        return;
    // The box in the caller's style: its colour, outlined for highlight style 0, else filled.
    qSImDrawParams draw = qSImDrawParams::GetDefault();
    draw.m_oColor = params.GetColor();
    draw.m_bWireframe = params.m_uHighlightStyle == 0 ? 1 : 0;
    renderer->DrawBoxMinMax(m_v3BoxMin, m_v3BoxMax, m_mZone, draw);
    if (m_fFadeDistance != 0.0f)
    {
        // The fade range: outwards by the distance, inwards when it is negative.
        const f32 d = m_fFadeDistance;
        // Subtracting d from the minimum and adding it to the maximum covers both signs: for an x
        // range of -5 to 5, d = 2 draws -7 to 7 and d = -1 draws -4 to 4.
        draw.m_oColor = qCColor(0.5f, 0.5f, 0.5f, 1.0f);
        renderer->DrawBoxMinMax(qCVec3(m_v3BoxMin.m_fX - d, m_v3BoxMin.m_fY - d, m_v3BoxMin.m_fZ - d),
                                qCVec3(m_v3BoxMax.m_fX + d, m_v3BoxMax.m_fY + d, m_v3BoxMax.m_fZ + d), m_mZone, draw);
    }
}

// Users still registered are released first, and that case is logged in debug builds. One hit is
// enough to stop the search, since ReleaseUsers handles the whole vector.
void qCRenderSettingsZoneGo::ResizeUsers(u32 count)
{
    // The stack keeps the addresses of registered users: a vector that grows would move them.
    for (const qCRenderPipelineSettingsUser& user : m_vUsers)
    {
        if (user.m_pStack && user.m_pStack->HasUser(&user))
        {
#ifndef NDEBUG
            qLogError("Render Settings Zone %s: its users were resized while registered", GetName().CStr());
#endif
            ReleaseUsers();
            break;
        }
    }
    m_vUsers.Resize(count);
}

// Each user is removed from the stack it recorded itself, which works even without a main view
// pipeline; the pipeline's own release follows when there is one.
void qCRenderSettingsZoneGo::ReleaseUsers()
{
    for (qCRenderPipelineSettingsUser& user : m_vUsers)
        if (user.m_pStack && user.m_pStack->HasUser(&user))
            user.m_pStack->RemoveUser(&user);
    if (qCRenderPipeline* pipeline = GetMainViewPipeline())
        pipeline->ReleaseUsers(m_vUsers);
}

void qCRenderSettingsZoneGo::AssignOwners()
{
    for (u32 i = 0; i < m_vUsers.GetCount(); ++i)
    {
        // Users beyond the end of the list get no owner, as the two counts can differ when the
        // list changes after the users were sized.
        qCRenderSettingsGo* target = i < m_oRenderSettings.GetCount() ? m_oRenderSettings.Get(i) : nullptr;
        m_vUsers[i].m_pOwner = target;
    }
}

void qCRenderSettingsZoneGo::OnEnterScene()
{
    qCDynPosRotGo::OnEnterScene();
    RebuildBox();
    m_oRenderSettings.ResolveAll();
    AssignOwners();
}

void qCRenderSettingsZoneGo::OnSceneChanged()
{
    qCDynPosRotGo::OnSceneChanged();
    // Resolving again may yield different targets, so the owners are assigned anew from the
    // result.
    m_oRenderSettings.ReresolveAll();
    AssignOwners();
}

void qCRenderSettingsZoneGo::OnExitScene()
{
    // Users leave the stack while their owners are still set; only then are the targets unresolved
    // and the owner pointers refreshed.
    ReleaseUsers();
    m_oRenderSettings.UnresolveAll();
    AssignOwners();
    qCDynPosRotGo::OnExitScene();
    RebuildBox();
}

void qCRenderSettingsZoneGo::OnGameStart()
{
    qCDynPosRotGo::OnGameStart();
    // The users have to exist before AssignOwners can fill them in. They start at weight 0 until
    // the first GameUpdate measures the camera.
    ResizeUsers(m_oRenderSettings.GetCount());
    // The targets are known already when the scene resolved the list before the start.
    AssignOwners();
    m_bInside = false;
    for (qCRenderPipelineSettingsUser& user : m_vUsers)
        user.SetWeight(0.0f);
    RebuildBox();
}

void qCRenderSettingsZoneGo::OnGameStop()
{
    // Released before Clear, because the stack would otherwise keep addresses of destroyed users.
    ReleaseUsers();
    m_bInside = false;
    m_vUsers.Clear();
    qCDynPosRotGo::OnGameStop();
    RebuildBox();
}

void qCRenderSettingsZoneGo::GameUpdate(const qSTime& time)
{
    qCDynPosRotGo::GameUpdate(time);
    const f32 weight = GetRenderCameraWeight();
    m_bInside = weight > 0.0f;
    // At weight 0 the users are switched off altogether instead of staying active without effect.
    if (qCRenderPipeline* pipeline = GetMainViewPipeline())
        pipeline->SetUsersActive(m_vUsers, weight > 0.0f, weight);
}
