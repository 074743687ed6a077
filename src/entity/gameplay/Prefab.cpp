/*
 * Loads the objects of a level stream, remembers how they were laid out and moves them as one
 * group. Load stores one local matrix per object, in the order of the level's list, and Place
 * multiplies each with the locator's frame whenever the entity moves, turns or is scaled. Two
 * flags carry the state: m_bLoaded guards the level and matrices, m_bInScene the level's
 * membership of the scene. Links must be resolved before activation, since OnActivate follows
 * movement only when loaded, and deactivation must come before the links are dropped, since
 * OnDeactivate uses the same flag to detach.
 */
#include "entity/gameplay/Prefab.h"
#include "entity/gameplay/StoredLayout.h"

#include "entity/Entity.h"
#include "entity/EntitySettings.h"
#include "game_framework/CheckReport.h"
#include "game_framework/GameScene.h"
#include "game_framework/LevelFile.h"
#include "game_objects/GameObject.h"
#include "game_objects/ScaledGo.h"
#include "kernel/containers/DelegateVector.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "kernel/system/Progress.h"
#include "kernel/text/Format.h"
#include "maths/Quaternion.h"
#include "meta/MetaClass.h"

namespace
{
void FillPrefabSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Prefab"_qs);
    metaClass->SetVersion(qCEntityCpntPrefabSettings::kVersionMajor, qCEntityCpntPrefabSettings::kVersionMinor);
}

} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntPrefabSettings, qIEntityCpntSettings, MetaClassOption_NoCopy, &FillPrefabSettings)
Q_META_CLASS_REGISTER(qCEntityCpntPrefab, qIEntityCpnt, MetaClassOption_None, nullptr)

// ---------------------------------------------------------------------------------------------
// Settings

qCEntityCpntPrefabSettings::qCEntityCpntPrefabSettings()
{
    // The typed reference is told which resource class it names. Serialize repeats this after
    // loading, because there the whole reference is replaced.
    m_oPrefabRef.SetResourceClass(qCGameStream::GetStaticMetaClass());
    m_oLocator.SetOwner(this);
}

bool qCEntityCpntPrefabSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    const bool saving = s.IsSaving();
    // The stored minor version chooses the layout. Version 0 holds the old locator and no scale
    // flag, version 1 the new locator and no flag, version 2 both. When the flag is not stored,
    // m_bApplyLocatorScale keeps its value, true on fresh settings.
    const u32 minor = StoredMinor(s, *s_pMetaClass);
    // Read into a plain copy first, so a failed read leaves the member reference untouched.
    qCResourceRef reference(m_oPrefabRef);
    if (!reference.Serialize(s))
        return false;
    if (!saving)
    {
        m_oPrefabRef = reference;
        m_oPrefabRef.SetResourceClass(qCGameStream::GetStaticMetaClass());
    }
    if (minor >= 1)
    {
        if (!s.SerializeObject(m_oLocator, ""))
            return false;
    }
    else
    {
        // Written as a default node locator: the converter's input only.
        qCEntity3dNodeCpntLocatorSettings old;
        if (!s.SerializeObject(old, ""))
            return false;
        if (!saving)
            m_oLocator.SetFromNodeLocatorSettings(old);
    }
    return minor < 2 || s.SerializeBool(m_bApplyLocatorScale, "");
}

bool qCEntityCpntPrefabSettings::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    // The rename is tried only when the base class has not already upgraded the record.
    return qIEntityCpntSettings::UpgradeClassInfo(record) ||
           RenameLoadedClass(record, qCTString<qChar>("qCEntityCpntLevelPrefabSettings"),
                             qCTString<qChar>("qCEntityCpntPrefabSettings"));
}

const qIMetaClass* qCEntityCpntPrefabSettings::GetCpntMetaClass() const
{
    return qCEntityCpntPrefab::s_pMetaClass;
}

void qCEntityCpntPrefabSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    // Load later reads the stream only if it is there and loaded, so the reference has to be
    // resolved here, before the component resolves its links.
    if (!m_oPrefabRef.IsEmpty())
        m_oPrefabRef.Resolve();
    m_oLocator.AcquireValueResources();
}

void qCEntityCpntPrefabSettings::UnloadResources()
{
    m_oLocator.ReleaseValueResources();
    m_oPrefabRef.Release();
    qIEntityCpntSettings::UnloadResources();
}

void qCEntityCpntPrefabSettings::Check(u32 pass, qCCheckReport& report, qCEntitySettings* owner)
{
    qIEntityCpntSettings::Check(pass, report, owner);
    if (pass != 0)
        return;
    qCTString<> error;
    // An error text is filled in only for the failing case below; an existing file ends the check
    // without a message.
    if (m_oPrefabRef.CheckFileExists(error))
        return;
    // The entity's path: its game object, then these settings' name.
    qCTString<qChar> path;
    // Without an owner or its game object the path starts empty, and the message begins with "/"
    // and the settings' name.
    if (const qCGameObject* go = owner ? owner->GetOwnerGo() : nullptr)
        go->GetDebugName(path);
    path.Append("/"_qs);
    path.Append(m_oName.GetNameString());
    qCTString<qChar> message;
    FormatText(message, "{} : {}", path, qCTString<qChar>(error.CStr()));
    report.AddWarning(message, this);
}

// ---------------------------------------------------------------------------------------------
// Component

qCEntityCpntPrefab::~qCEntityCpntPrefab()
{
    // The level leaves the scene before its objects are cleared, so the scene is not left holding
    // a level that has been emptied.
    AddScene(false);
    Unload();
}

void qCEntityCpntPrefab::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    // The locator is bound before Load, but nothing is placed yet: Place runs from OnActivate and
    // from the movement listeners.
    if (const qCEntityCpntPrefabSettings* settings = GetPrefabSettings())
        m_oLocator.Bind(m_pEntity, settings->m_oLocator);
    Load();
}

void qCEntityCpntPrefab::UnresolveLinks()
{
    Unload();
    m_oLocator.Unbind();
    qIEntityCpnt::UnresolveLinks();
}

void qCEntityCpntPrefab::Load()
{
    // Drops what an earlier call loaded, so calling Load again replaces the objects instead of
    // adding to them.
    Unload();
    const qCEntityCpntPrefabSettings* settings = GetPrefabSettings();
    if (!settings)
        return;
    // An empty reference or a cancelled progress step skips the read but not the rest: the
    // component then counts as loaded, with no objects.
    if (!settings->m_oPrefabRef.IsEmpty() && StepProgress(1.0f) != qProgressCancel)
    {
        qCGameStream* stream = settings->m_oPrefabRef.Get();
        // A stream that is absent or not loaded leaves the level empty without a message; the
        // error is logged only when a loaded stream fails to read.
        if (stream && stream->IsLoaded() && !ReadLevelFromGameStream(&m_oLevel, *stream, nullptr, nullptr))
        {
            // What a failed read left is not placed.
            m_oLevel.Clear();
            qLogError("Prefab %s: level %s\\%s cannot be read; the prefab stays empty",
                      qCTString<char>(settings->m_oName.GetNameString()).CStr(),
                      settings->m_oPrefabRef.GetFolder().CStr(), settings->m_oPrefabRef.GetName().CStr());
        }
    }
    const qCGameLevel::GameObjects& objects = m_oLevel.GetGameObjects();
    // The objects keep no parents of the stream: they follow the locator alone.
    for (qCGameObject* object : objects)
        if (object && !object->GetSyncParentPath().IsEmpty())
        {
            // Both halves are needed: the live pointer is released, and the path is emptied so
            // that the parent cannot be found again from it.
            object->GetSyncParentPtr().Unresolve();
            object->SetSyncParentPath(qCTStringRef<qChar>());
        }
    const qCGameObject* holder = settings->GetOwner() ? settings->GetOwner()->GetOwnerGo() : nullptr;
    if (holder)
        m_oLevel.SetOwner(holder->GetGame());
    m_bLoaded = true;
    // Null entries get a matrix too, left at identity, so that index i means the same object here
    // and in Place.
    m_vLocalMatrices.Resize(objects.GetCount());
    for (u32 i = 0; i < objects.GetCount(); ++i)
    {
        qCMatrix4& local = m_vLocalMatrices[i];
        local.SetIdentity();
        if (!objects[i])
            continue;
        // An object placed with a scale keeps it in its layout; the others have none.
        auto* scaled = dynamic_cast<qIScaledGo*>(objects[i]);
        // Taken as the stream placed the object, so these matrices are relative to the prefab's
        // own origin.
        local.SetRotationScale(objects[i]->GetRotation(), scaled ? scaled->GetScale() : qCVec3(1.0f, 1.0f, 1.0f));
        local.SetTranslation(objects[i]->GetPosition());
    }
}

void qCEntityCpntPrefab::DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params)
{
    qSGoDebugDrawParams objectParams;
    if (params)
    {
        objectParams.m_abRequests[0] = params->m_abViewFlags[0];
        objectParams.m_abRequests[1] = params->m_abViewFlags[1];
    }
    for (qCGameObject* object : m_oLevel.GetGameObjects())
        if (object)
            object->DebugDraw(renderer, objectParams);
}

void qCEntityCpntPrefab::Unload()
{
    if (!m_bLoaded)
        return;
    m_oLevel.Clear();
    m_vLocalMatrices.Clear();
    // Clear empties the list; setting the capacity to zero gives its memory back as well.
    m_vLocalMatrices.SetCapacity(0);
    m_bLoaded = false;
}

void qCEntityCpntPrefab::AddScene(bool add)
{
    if (add == m_bInScene)
        return;
    // Adding without a game scene does nothing and leaves the flag false, so a later call can try
    // again.
    auto* scene = m_pEntity ? dynamic_cast<qCGameScene*>(m_pEntity->GetScene()) : nullptr;
    if (add && scene)
    {
        scene->AddLevel(&m_oLevel, false);
        m_bInScene = true;
    }
    else if (!add)
    {
        // Removal asks the level which scene it is in rather than the entity, whose scene may be
        // different or gone by now.
        if (qCGameScene* current = m_oLevel.GetScene())
            current->RemoveLevel(&m_oLevel);
        m_bInScene = false;
    }
}

void qCEntityCpntPrefab::OnActivate()
{
    if (!m_pEntity)
        return;
    if (m_bLoaded)
    {
        m_pEntity->m_vPositionListeners.Append(qCEntity::Vec3Listener::FromMember<&qCEntityCpntPrefab::_OnMoved>(this));
        m_pEntity->m_vRotationListeners.Append(
            qCEntity::RotationListener::FromMember<&qCEntityCpntPrefab::_OnRotated>(this));
        m_pEntity->m_vScaleListeners.Append(qCEntity::Vec3Listener::FromMember<&qCEntityCpntPrefab::_OnMoved>(this));
        // The level joins the scene first, so Place moves objects that are already part of it.
        AddScene(true);
        Place();
    }
    // Attached whether or not anything is loaded, which is why OnDeactivate removes it before its
    // own test of m_bLoaded.
    m_pEntity->m_vEnabledListeners.Append(qCEntity::BoolListener::FromMember<&qCEntityCpntPrefab::_OnEnabled>(this));
}

void qCEntityCpntPrefab::OnDeactivate()
{
    if (!m_pEntity)
        return;
    // Takes out one matching entry, the counterpart of the single Append in OnActivate.
    RemoveFirstDelegate(m_pEntity->m_vEnabledListeners, qCEntity::BoolListener::FromMember<&qCEntityCpntPrefab::_OnEnabled>(this));
    if (!m_bLoaded)
        return;
    AddScene(false);
    RemoveFirstDelegate(m_pEntity->m_vPositionListeners, qCEntity::Vec3Listener::FromMember<&qCEntityCpntPrefab::_OnMoved>(this));
    RemoveFirstDelegate(m_pEntity->m_vRotationListeners,
                   qCEntity::RotationListener::FromMember<&qCEntityCpntPrefab::_OnRotated>(this));
    RemoveFirstDelegate(m_pEntity->m_vScaleListeners, qCEntity::Vec3Listener::FromMember<&qCEntityCpntPrefab::_OnMoved>(this));
}

void qCEntityCpntPrefab::_OnMoved(const qCVec3& value)
{
    (void)value;
    Place();
}

void qCEntityCpntPrefab::_OnRotated(const qCQuaternion& value)
{
    (void)value;
    Place();
}

void qCEntityCpntPrefab::_OnEnabled(bool enabled)
{
    // A copy of the list, so the loop stays valid if switching an object on or off changes the
    // level's own list.
    const qCGameLevel::GameObjects objects = m_oLevel.GetGameObjects();
    for (qCGameObject* object : objects)
        if (object)
            object->SetActive(enabled);
}

void qCEntityCpntPrefab::Place()
{
    const qCEntityCpntPrefabSettings* settings = GetPrefabSettings();
    if (!settings || !m_oLocator.IsBound())
        return;
    qCMatrix4 frame;
    m_oLocator.ComputeMatrix(frame, true);
    // Without the locator's scale the distances between the objects stay as authored too, not just
    // their sizes.
    if (!settings->m_bApplyLocatorScale)
        frame.NormalizeAxes2();
    const qCGameLevel::GameObjects& objects = m_oLevel.GetGameObjects();
    // Bounded by both counts, because GetLevel hands out the level for changes and its list may no
    // longer match the stored matrices.
    for (u32 i = 0; i < objects.GetCount() && i < m_vLocalMatrices.GetCount(); ++i)
    {
        qCGameObject* object = objects[i];
        if (!object)
            continue;
        // The local layout first, then the frame.
        qCMatrix4 world;
        // With a frame at x = 10 scaled by 2, an object stored at x = 1 lands at x = 12 with scale
        // 2. With the locator scale off it lands at x = 11 with scale 1.
        world.SetProduct(frame, m_vLocalMatrices[i]);
        qCVec3 scale(1.0f, 1.0f, 1.0f);
        qCQuaternion rotation(0.0f, 0.0f, 0.0f, 1.0f);
        // Splits the scale from the axes, since a rotation can only be taken from unit axes. If
        // that fails, the rotation stays identity.
        if (world.NormalizeAxes(scale))
            rotation.SetFromRotationRows(world.GetRow(0), world.GetRow(1), world.GetRow(2));
        object->SetWorldPosition(world.GetTranslation());
        // Position and rotation are each announced right after being set, so whoever reacts to the
        // first still sees the old rotation.
        object->NotifyWorldTransformChanged(qCGameObject::kTransformPosition);
        object->SetWorldRotation(rotation);
        object->NotifyWorldTransformChanged(qCGameObject::kTransformRotation);
        if (auto* scaled = dynamic_cast<qIScaledGo*>(object))
            scaled->SetScale(scale);
    }
}
