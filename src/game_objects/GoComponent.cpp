/*
 * Implements what components share: reading older files, passing pointer lookups on to the owner,
 * and hearing about the owner's transform. Lookups go through the owner pointer, while destruction
 * uses the separate holder pointer to leave the component list. Transform listeners join on scene
 * entry or when notifications are switched on, and leave on scene exit or destruction. The
 * remembered owner shows whether they are registered and where.
 */
#include "game_objects/GoComponent.h"

#include "game_framework/GameLevel.h"
#include "game_objects/GameObject.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

namespace
{
void FillGoComponent(qIMetaClass* meta)
{
    // Loading chooses fields by the version recorded for the class, so a change to what Serialize
    // writes needs a new version number.
    static_cast<qCMetaClass*>(meta)->SetVersion(qCGoComponent::kVersionMajor, qCGoComponent::kVersionMinor);
    meta->SetLabel("Component"_qs);
}

void FillTransformedGoCpt(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(qITransformedGoCpt::kVersionMajor,
                                                qITransformedGoCpt::kVersionMinor);
    meta->SetLabel("Transformed component"_qs);
}
} // namespace

// Components are created through their meta classes but never copied.
Q_META_CLASS_REGISTER(qCGoComponent, qIGameAtom, MetaClassOption_NoCopy, &FillGoComponent)
Q_META_CLASS_REGISTER(qITransformedGoCpt, qCGoComponent, MetaClassOption_NoCopy, &FillTransformedGoCpt)

// ---------------------------------------------------------------------------------------------
// qCGoComponent

qCGoComponent::~qCGoComponent()
{
    // A component destroyed while an object still lists it leaves that list first.
    if (m_pHolder)
        m_pHolder->RemoveComponent(this);
}

bool qCGoComponent::Serialize(qISerializer& s)
{
    if (!qIGameAtom::Serialize(s))
        return false;
    // The legacy reference is never written; saved data ends with the atom part.
    if (s.IsSaving())
        return true;
    const u32 minor = s.GetClassVersion(kTypeId).m_uMinor;
    // Only minors 1 and 2 carry the reference. It has to be read even though it is dropped, or
    // whatever follows would be read from the wrong place; the local object takes it and
    // disappears on return.
    if ((minor == 1 || minor == 2) && s.IsFullObjects())
    {
        qCGoSettingsRef legacy(this);
        return s.SerializeObject(legacy, "m_oSettingsRef");
    }
    return true;
}

bool qCGoComponent::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    // The atom's rule comes first, and once it has handled the record the rename below must not
    // run as well.
    if (qIGameAtom::UpgradeClassInfo(record))
        return true;
    if (!(record.m_sFileName == "qISerializable"_qs))
        return false;
    RenameFileClass(record, "qIGameAtom"_qs, 1);
    return true;
}

void qCGoComponent::GetClassLabel(qCTString<qChar>& out) const
{
    if (!m_sName.IsEmpty())
        out = m_sName;
    else
        qIGameAtom::GetClassLabel(out);
}

void qCGoComponent::DebugDraw(qCImRenderer*, const qSGoDebugDrawParams&)
{
}

void qCGoComponent::OnOwnerMoved(const qCVec3&)
{
}

qCGameObject* qCGoComponent::FindGo(const qCTStringRef<qChar>& name, const qCTStringRef<qChar>& context)
{
    return m_pOwnerGo ? m_pOwnerGo->FindGo(name, context) : nullptr;
}

void qCGoComponent::EnumerateContexts(qIGoPtrOwnerContextLister& lister)
{
    if (m_pOwnerGo)
        m_pOwnerGo->EnumerateContexts(lister);
}

qSGoPtrContext qCGoComponent::GetContext(const qCTStringRef<qChar>& context)
{
    return m_pOwnerGo ? m_pOwnerGo->GetContext(context) : qSGoPtrContext{};
}

void qCGoComponent::ReenterOwner()
{
    qCGameObject* owner = m_pOwnerGo;
    // Without a level there is nothing to leave or enter.
    if (!owner || !owner->GetLevel())
        return;
    // The owner passes these calls on to its components, so this component receives its own
    // OnExitScene and OnEnterScene during the call. The level is notified last, when the object is
    // back in the scene.
    owner->OnExitScene();
    owner->OnEnterScene();
    owner->GetLevel()->NotifyEvent(qCGameLevel::kEventObjectAdded);
}

// ---------------------------------------------------------------------------------------------
// qITransformedGoCpt

qITransformedGoCpt::~qITransformedGoCpt()
{
    // The callbacks are bound to this component; left on the owner, they would call into a
    // destroyed object.
    if (m_pListenedOwner)
        RegisterTransformListeners(false);
}

bool qITransformedGoCpt::Serialize(qISerializer& s)
{
    if (!qCGoComponent::Serialize(s))
        return false;
    // A 1.0 file has no flag, so m_bTransformed keeps its current value.
    if (s.IsSaving() || s.GetClassVersion(kTypeId).m_uMinor >= 1)
        return s.SerializeBool(m_bTransformed, "m_bTransformed");
    return true;
}

void qITransformedGoCpt::OnEnterScene()
{
    qCGoComponent::OnEnterScene();
    if (m_bTransformed)
        RegisterTransformListeners(true);
}

void qITransformedGoCpt::OnExitScene()
{
    // Mirrors OnEnterScene: the listeners leave before the base class takes the component out of
    // the scene.
    if (m_bTransformed)
        RegisterTransformListeners(false);
    qCGoComponent::OnExitScene();
}

void qITransformedGoCpt::OnOwnerTransformChanged(u32, bool)
{
}

void qITransformedGoCpt::RegisterTransformListeners(bool add)
{
    RegisterTransformListeners(TransformCallback::FromMember<&qITransformedGoCpt::OnOwnerLocalTransform>(this),
                               TransformCallback::FromMember<&qITransformedGoCpt::OnOwnerWorldTransform>(this), add);
}

void qITransformedGoCpt::RegisterTransformListeners(const TransformCallback& local, const TransformCallback& world,
                                                    bool add)
{
    if (add)
    {
        // Never twice on the same owner: a second pair would report every change twice.
        qCGameObject* owner = GetOwnerGo();
        if (!owner || m_pListenedOwner)
            return;
        owner->SetTransformListeners(local, world, true);
        m_pListenedOwner = owner;
        m_oLocalCallback = local;
        m_oWorldCallback = world;
    }
    else if (m_pListenedOwner)
    {
        // Uses the stored owner and the stored pair, not the arguments or GetOwnerGo. Removal
        // therefore reaches the object that holds the listeners even if the component's owner has
        // since been cleared or changed.
        m_pListenedOwner->SetTransformListeners(m_oLocalCallback, m_oWorldCallback, false);
        m_pListenedOwner = nullptr;
    }
}

void qITransformedGoCpt::EnableTransformNotifications()
{
    // Set first and kept, so a component outside a scene registers on its next OnEnterScene.
    // Inside one, a repeated call adds nothing because an owner is already remembered.
    m_bTransformed = true;
    if (IsInScene())
        RegisterTransformListeners(true);
}

// ---------------------------------------------------------------------------------------------
// qCGoSettingsRef

bool qCGoSettingsRef::Serialize(qISerializer& s)
{
    if (!s.IsFullObjects())
        return true;
    if (s.IsSaving())
        return s.SerializeString(m_sFolder, "Folder") && s.SerializeString(m_sFile, "File");
    // Both strings are read to move past them in the stream; they go into locals, so the members
    // keep their values.
    qCTString<qChar> folder, file;
    return s.SerializeString(folder, "Folder") && s.SerializeString(file, "File");
}
