/*
 * Runs a game object as the holder of its components: it takes them in, passes scene, play, check
 * and debug calls on to them, and lets go of them or deletes them at the end. The component list,
 * the subset the object owns and the chain of components that want updates are kept in step.
 * Entering a scene gives the components their context and builds the chain; leaving undoes both,
 * so an object can enter again. An object can also follow a synchronisation parent, which is
 * looked up by path and attached only while in a scene. Loading reads older versions of the data
 * field by field, and the class upgrade functions rename classes found under earlier names.
 */
#include "game_objects/GameObject.h"

#include "game_framework/CheckReport.h"
#include "game_framework/GameScene.h"
#include "game_objects/BuiltinGameCallsGo.h"
#include "game_objects/EditorControlBehaviour.h"
#include "game_objects/GoComponent.h"
#include "maths/ImRenderer.h"

#include "maths/DebugDrawFlags.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/text/Format.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"
#include "render/Texture.h"

#include <limits>

namespace
{
void FillGameObjectInterface(qIMetaClass* meta)
{
    meta->SetLabel("Game object"_qs);
}

void FillGameObject(qIMetaClass* meta)
{
    // Serialize writes the layout of kVersionMinor and compares the minor found in a file with
    // fixed numbers, so the version registered here must come from the same constants.
    static_cast<qCMetaClass*>(meta)->SetVersion(qCGameObject::kVersionMajor, qCGameObject::kVersionMinor);
    static_cast<qCMetaClass*>(meta)->SetFlags(MetaItem_Trait2, true);
    meta->SetLabel("Game object"_qs);
    qCGameObject::_RegisterScriptMethods(meta);
}

void FillImmaterialGo(qIMetaClass* meta)
{
    meta->SetLabel("Immaterial game object"_qs);
}
} // namespace

Q_META_CLASS_REGISTER(qIGameObject, qIGameComposite, MetaClassOption_Abstract, &FillGameObjectInterface)
Q_META_CLASS_REGISTER(qCGameObject, qIGameObject, MetaClassOption_Abstract, &FillGameObject)
// Abstract: a game object is always of a concrete kind made through that kind's meta class.
Q_META_CLASS_REGISTER(qIImmaterialGo, qCGameObject, MetaClassOption_Abstract, &FillImmaterialGo)

// ---------------------------------------------------------------------------------------------
// qIGameObject

bool qIGameObject::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    // True means that the record was rewritten; false leaves it untouched, so that an overriding
    // function can try its own names next.
    if (!(record.m_sFileName == "qIGameAtom"_qs))
        return false;
    RenameFileClass(record, "qIGameComposite"_qs, 1);
    return true;
}

// ---------------------------------------------------------------------------------------------
// qCGameObject

qCGameObject::~qCGameObject()
{
    // Listeners are told first, while the scene and the component lists have not yet been taken
    // apart below.
    m_oRemovalListeners.Invoke(this);
    m_oRemovalListeners.RemoveAll();
    if (qCGameScene* scene = GetScene())
        scene->DropGameObject(this);
    // Has to come before the component lists are emptied, because detaching walks m_vpComponents
    // to release the embedded ones.
    DetachFromSyncParent();
    ClearUpdateList();
    // Owned components go first; the others are only let go.
    const qCTVector<qCGoComponent*> owned = m_vpOwnedComponents;
    // The member list is emptied first and the loop works on the copy. Each component has lost its
    // owner and holder by the time its destructor runs, so it has no way back to this
    // half-destroyed object through them.
    m_vpOwnedComponents.Clear();
    for (qCGoComponent* component : owned)
    {
        m_vpComponents.Remove(component);
        component->ClearOwner();
        component->_SetHolder(nullptr);
        delete component;
    }
    for (qCGoComponent* component : m_vpComponents)
    {
        // A component can be held here while its owner is already cleared, as after OnExitScene,
        // so the owner is cleared only when it is this object.
        if (component->GetOwnerGo() == this)
            component->ClearOwner();
        component->_SetHolder(nullptr);
    }
    m_vpComponents.Clear();
}

// Refuses a null component, one that already has a holder, and one owned by another object;
// nothing is changed then, and the caller keeps the component even if it passed owned. With owned
// set, a successful call hands over the lifetime: RemoveComponent or the destructor deletes the
// component. Otherwise the object only refers to it.
bool qCGameObject::AddComponent(qCGoComponent* component, const qCTStringRef<qChar>& name, bool owned)
{
    if (!component || component->GetHolder() || (component->GetOwnerGo() && component->GetOwnerGo() != this))
        return false;
    component->SetName(name);
    component->SetOwner(this);
    component->_SetHolder(this);
    m_vpComponents.Append(component);
    if (owned)
        m_vpOwnedComponents.Append(component);
    // OnEnterScene has already run for the object and will not reach this component, so the entry
    // steps are made up for here.
    if (IsInScene())
    {
        if (component->HasGameUpdate())
            LinkUpdate(component);
        component->OnEnterScene();
    }
    return true;
}

void qCGameObject::RemoveComponent(qCGoComponent* component)
{
    if (!component)
        return;
    if (component->IsInScene())
        component->OnExitScene();
    // The update chain runs through the components themselves, so this one must be out of it
    // before it can be deleted below.
    UnlinkUpdate(component);
    if (!m_vpComponents.Remove(component))
        return;
    if (component->GetOwnerGo() == this)
        component->ClearOwner();
    component->_SetHolder(nullptr);
    // Only a component added as owned is deleted, and the caller's pointer is dead after that; any
    // other component survives without a holder.
    if (m_vpOwnedComponents.Remove(component))
        delete component;
}

// Compares type ids for equality, so a component of a derived class with its own id is not found,
// unlike in FindComponentOfClass. The first match in the order of adding wins; null when there is
// none.
qCGoComponent* qCGameObject::FindGeometryComponent() const
{
    constexpr u32 kGeometryComponentTypeId = 0x003AF12Au;
    for (qCGoComponent* component : m_vpComponents)
        if (component->GetTypeId() == kGeometryComponentTypeId)
            return component;
    return nullptr;
}

// Accepts the class itself or one derived from it and returns the first match in list order. A
// null class finds nothing.
qCGoComponent* qCGameObject::FindComponentOfClass(const qIMetaClass* meta) const
{
    if (!meta)
        return nullptr;
    for (qCGoComponent* component : m_vpComponents)
        if (const qIMetaClass* own = component->GetMetaClass(); own && own->IsKindOf(meta))
            return component;
    return nullptr;
}

void qCGameObject::SetTransformListeners(const TransformListeners::Delegate& local,
                                         const TransformListeners::Delegate& world, bool add)
{
    if (add)
    {
        m_oLocalTransformListeners.Connect(local);
        m_oWorldTransformListeners.Connect(world);
    }
    else
    {
        m_oLocalTransformListeners.Remove(local);
        m_oWorldTransformListeners.Remove(world);
    }
}

// New components go to the head, so updates run in the reverse order of linking: A, B, C linked in
// turn update as C, B, A. The test at the top matters, since linking the head a second time would
// make it its own successor and GameUpdate would never end.
void qCGameObject::LinkUpdate(qCGoComponent* component)
{
    if (component->IsUpdateLinked())
        return;
    component->_LinkUpdate(m_pUpdateHead);
    m_pUpdateHead = component;
}

// The chain has no backward links, so the predecessor is found by walking from the head. Removing
// B from A, B, C gives A the successor C; removing A makes B the head.
void qCGameObject::UnlinkUpdate(qCGoComponent* component)
{
    if (!component->IsUpdateLinked())
        return;
    qCGoComponent* previous = nullptr;
    for (qCGoComponent* c = m_pUpdateHead; c; previous = c, c = c->GetNextUpdate())
    {
        if (c != component)
            continue;
        if (previous)
            previous->_LinkUpdate(c->GetNextUpdate());
        else
            m_pUpdateHead = c->GetNextUpdate();
        break;
    }
    // Dropped last, because the walk above still reads this component's successor to close the
    // gap.
    component->_UnlinkUpdate();
}

void qCGameObject::ClearUpdateList()
{
    for (qCGoComponent* c = m_pUpdateHead; c;)
    {
        // Read before unlinking, which gives up the component's place in the chain.
        qCGoComponent* next = c->GetNextUpdate();
        c->_UnlinkUpdate();
        c = next;
    }
    m_pUpdateHead = nullptr;
}

bool qCGameObject::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    if (qIGameObject::UpgradeClassInfo(record))
        return true;
    if (!(record.m_sFileName == "qISerializable"_qs))
        return false;
    // One old name stood for two classes, so the class the reader expects decides: qIGameAtom when
    // that is asked for, qIGameObject in every other case.
    RenameFileClass(record, record.m_sExpectedName == "qIGameAtom"_qs ? "qIGameAtom"_qs : "qIGameObject"_qs, 2);
    return true;
}

void qCGameObject::GetClassLabel(qCTString<qChar>& out) const
{
    if (!GetName().IsEmpty())
        out = GetName();
    else
        qIGameObject::GetClassLabel(out);
}

// For logs and messages: an unnamed object is shown as its class label followed by " (no name)",
// so the result tells a real name from a substitute.
void qCGameObject::GetDebugName(qCTString<qChar>& out) const
{
    if (!GetName().IsEmpty())
    {
        out = GetName();
        return;
    }
    GetClassLabel(out);
    out.Append(" (no name)"_qs);
}

// Fields have no fallback lookup here: they are read in exactly the order they were written, each
// guarded by the minor version that brought it in. A file of minor 7, for example, gives the name,
// the note, the editor flag and the two enabled flags, leaves m_bShowDebug as it was and ends
// unsynchronised. A new field needs a raised kVersionMinor and its own guard. A failed read
// returns at once and keeps the fields already set.
bool qCGameObject::Serialize(qISerializer& s)
{
    if (!qIGameObject::Serialize(s))
        return false;
    // A serializer that does not want full objects gets the base class data only, which counts as
    // success.
    if (!s.IsFullObjects())
        return true;
    const bool saving = s.IsSaving();
    const u32 minor = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    qCTString<qChar> name(GetName());
    if (minor >= 1)
    {
        if (!s.SerializeString(name, "m_sName"))
            return false;
        if (!saving)
            SetName(name);
    }
    // Files of minor 2 hold one extra flag. Its value is not used, but it must be read to reach
    // the next field.
    if (!saving && minor == 2)
    {
        bool dropped = false;
        if (!s.SerializeBool(dropped, "Dropped"))
            return false;
        m_bShowDebug = true;
    }
    if (minor >= 4 && !s.IsStrip() && !s.SerializeString(m_sNote, "m_sNote"))
        return false;
    if (minor >= 5 && !s.SerializeBool(m_bEditorOnly, "m_bEditorOnly"))
        return false;
    if (minor >= 7 &&
        (!s.SerializeBool(m_bEnabledInPlay, "m_bEnabledInPlay") || !s.SerializeBool(m_bEnabledOutOfPlay, "m_bEnabledOutOfPlay")))
        return false;
    if (minor >= 8 && !s.SerializeBool(m_bShowDebug, "m_bShowDebug"))
        return false;
    // Retired numbers, one in minor 9 and two in minors 10 to 12, are read to keep the position in
    // the data and then forgotten.
    if (!saving && minor >= 9 && minor <= 12)
    {
        u32 dropped = 0;
        const u32 count = minor == 9 ? 1 : 2;
        for (u32 i = 0; i < count; ++i)
            if (!s.SerializeUInt(dropped, "Dropped"))
                return false;
    }
    // Sets the class of the parent pointer before the pointer itself is read just below.
    if (!saving)
        ResetSyncParentClass();
    if (minor >= 11)
    {
        // The flag comes first because it decides whether a parent pointer follows: an
        // unsynchronised object stores none.
        if (!s.SerializeBool(m_bSynchronized, "m_bSynchronized"))
            return false;
        if (m_bSynchronized && !m_pSyncParent.Serialize(s))
            return false;
    }
    else if (!saving)
        m_bSynchronized = false;
    if (minor >= 12)
    {
        // A block older versions used, written with fixed values and dropped when read.
        qCTString<qChar> folder;
        qCTString<qChar> file;
        f32 ones[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        f32 zeros[2] = {0.0f, 0.0f};
        bool flags[2] = {false, false};
        if (!s.SerializeString(folder, "Folder") || !s.SerializeString(file, "File"))
            return false;
        for (f32& value : ones)
            if (!s.SerializeFloat(value, "Value"))
                return false;
        for (f32& value : zeros)
            if (!s.SerializeFloat(value, "Value"))
                return false;
        for (bool& flag : flags)
            if (!s.SerializeBool(flag, "Flag"))
                return false;
    }
    return true;
}

// Also serves an object that enters again: OnExitScene clears the game, scene and owner of each
// component, so all three are set anew before the component's own OnEnterScene.
void qCGameObject::OnEnterScene()
{
    qIGameObject::OnEnterScene();
    // A component may remove itself meanwhile: walk a copy.
    const qCTVector<qCGoComponent*> components = m_vpComponents;
    for (qCGoComponent* component : components)
    {
        component->SetGameAndScene(GetGame(), GetScene());
        component->SetOwner(this);
        component->OnEnterScene();
        // Asked after the component has entered, so its answer can depend on what it set up there.
        // One that is already linked is left where it is.
        if (component->HasGameUpdate())
            LinkUpdate(component);
    }
    // Embedded components follow the object's synchronisation.
    const bool synchronized = qISynchronizable::IsSynchronized();
    // Works in both directions: a component that is not embedded is switched off here, even when
    // the object is synchronised.
    for (qCGoComponent* component : m_vpComponents)
    {
        const bool on = synchronized && IsEmbeddedComponent(component);
        if (component->IsSynchronized() != on)
            component->qISynchronizable::SetSynchronized(on);
    }
    // A pointer still set to the general class is narrowed to the object's own class before the
    // target is asked for.
    if (m_pSyncParent.GetTargetClass() == qCGameObject::GetStaticMetaClass())
        ResetSyncParentClass();
    if (qCGameObject* parent = m_pSyncParent.Get(GoPtrReason_Other))
        AttachToSyncParent(*parent);
}

void qCGameObject::OnSceneChanged()
{
    qIGameObject::OnSceneChanged();
    // The link is rebuilt only when resolving again reports a change. If there is no target any
    // more, the object stays detached.
    if (m_pSyncParent._Reresolve())
    {
        DetachFromSyncParent();
        if (qCGameObject* parent = m_pSyncParent.GetTarget())
            AttachToSyncParent(*parent);
    }
    const qCTVector<qCGoComponent*> components = m_vpComponents;
    for (qCGoComponent* component : components)
        component->OnSceneChanged();
}

// Undoes OnEnterScene. The parent is let go while the components still have their scene, and the
// pointer is unresolved so that the next entry looks the target up again.
void qCGameObject::OnExitScene()
{
    DetachFromSyncParent();
    m_pSyncParent.Unresolve();
    qIGameObject::OnExitScene();
    const qCTVector<qCGoComponent*> components = m_vpComponents;
    // Last added leaves first. The test comes before the decrement takes effect, so with three
    // components the unsigned index runs 2, 1, 0, and an empty list is skipped without wrapping
    // round.
    for (u32 i = components.GetCount(); i-- > 0;)
    {
        qCGoComponent* component = components[i];
        component->OnExitScene();
        component->SetGameAndScene(nullptr, nullptr);
        component->ClearOwner();
    }
    ClearUpdateList();
}

// Components are checked in every pass, while the object's own checks are split: the save class in
// pass 2, the synchronisation parent in pass 0.
void qCGameObject::Check(u32 pass, qCCheckReport& report)
{
    // Child atoms are not asked.
    const qCTVector<qCGoComponent*> components = m_vpComponents;
    for (qCGoComponent* component : components)
        component->Check(pass, report);
    if (pass == 2 && IsAddedForSave())
    {
        const qIMetaClass* saveClass = GetSaveStateClass();
        // The void class counts as none. It is what GetSaveStateClass returns unless overridden,
        // so a kind of object meant to be saved has to override it.
        if (!saveClass || saveClass == GetVoidMetaClass())
        {
            qCTString<qChar> message;
            FormatText(message, "Object {0} added for save, but has no save class", GetName());
            report.AddWarning(message, this);
        }
    }
    if (pass != 0)
        return;
    CheckGoPtrNoSceneContext(report, pass, m_pSyncParent, this);
    // A parent that cannot be found matters only while the object is synchronised, whereas the
    // check above is made regardless.
    if (m_bSynchronized)
        CheckGoPtr(report, "Invalid synchronization parent", m_pSyncParent, this);
}

// ---------------------------------------------------------------------------------------------
// Synchronisation parent

void qCGameObject::ResetSyncParentClass()
{
    // Uses the object's actual class, not qCGameObject, so the parent is looked for among objects
    // of the same kind.
    m_pSyncParent.SetTargetClass(GetMetaClass());
}

// Only stores the path. Attaching is left to OnEnterScene or OnSceneChanged.
void qCGameObject::SetSyncParentPath(const qCTStringRef<qChar>& path)
{
    if (m_pSyncParent.GetTargetClass() != GetMetaClass())
        ResetSyncParentClass();
    m_pSyncParent.SetPath(path);
}

// Tells a component that is a data member of the object from one allocated apart, by its address.
// For an object of 0x200 bytes at 0x1000, a component at 0x1080 is embedded and one at 0x5000 is
// not. The size is that of the object's actual class, so members of derived classes count too.
bool qCGameObject::IsEmbeddedComponent(const qCGoComponent* component) const
{
    const qIMetaClass* meta = GetMetaClass();
    if (!component || !meta)
        return false;
    // Both pointers go to the same base before they become byte addresses; with several bases, a
    // plain cast could give a different address within the object.
    const auto* begin = reinterpret_cast<const u8*>(static_cast<const qIBase*>(this));
    const auto* at = reinterpret_cast<const u8*>(static_cast<const qIBase*>(component));
    return at > begin && at < begin + meta->GetLayout().m_uSize;
}

// An earlier parent is released first, so there is one at most. If AttachToParent refuses,
// m_pAttachedParent stays null and a later detach has nothing to do.
void qCGameObject::AttachToSyncParent(qCGameObject& parent)
{
    DetachFromSyncParent();
    if (!AttachToParent(&parent))
        return;
    m_pAttachedParent = &parent;
    // Embedded components follow the component at the same place in the parent, when the parent is
    // of the same class (same layout).
    if (parent.GetMetaClass() != GetMetaClass())
        return;
    const auto* begin = reinterpret_cast<const u8*>(static_cast<const qIBase*>(this));
    auto* parentBegin = reinterpret_cast<u8*>(static_cast<qIBase*>(&parent));
    for (qCGoComponent* component : m_vpComponents)
    {
        if (!component->IsSynchronized() || !IsEmbeddedComponent(component))
            continue;
        // With this object at 0x1000 and its component at 0x1080 the offset is 0x80, so for a
        // parent at 0x5000 the counterpart is the component at 0x5080. A component without a
        // counterpart is left unattached.
        const auto offset = reinterpret_cast<const u8*>(static_cast<const qIBase*>(component)) - begin;
        for (qCGoComponent* counterpart : parent.m_vpComponents)
            if (reinterpret_cast<u8*>(static_cast<qIBase*>(counterpart)) == parentBegin + offset)
            {
                component->AttachToParent(counterpart);
                break;
            }
    }
}

void qCGameObject::DetachFromSyncParent()
{
    if (!m_pAttachedParent)
        return;
    // Cleared before the calls below, so that a nested call returns at once.
    m_pAttachedParent = nullptr;
    DetachFromParent();
    for (qCGoComponent* component : m_vpComponents)
        if (IsEmbeddedComponent(component))
            component->DetachFromParent();
}

void qCGameObject::SetSynchronized(bool synchronized)
{
    if (synchronized == m_bSynchronized)
        return;
    m_bSynchronized = synchronized;
    // Switching off also forgets the path. Switching on again therefore does not bring the old
    // parent back; a new path has to be set.
    if (!synchronized && m_pSyncParent.IsSet())
    {
        DetachFromSyncParent();
        m_pSyncParent.SetPath(qCTStringRef<qChar>());
    }
    qISynchronizable::SetSynchronized(synchronized);
    // Components that are not embedded keep their own setting. The qualified call runs the base
    // version directly and passes over an override.
    for (qCGoComponent* component : m_vpComponents)
        if (IsEmbeddedComponent(component))
            component->qISynchronizable::SetSynchronized(synchronized);
}

qCTString<qChar> qCGameObject::GetNoteOf(const qCGameObject* object)
{
    return object ? object->GetNote() : qCTString<qChar>();
}

// Gives the level's short id and a colon, so an id of "L2" becomes "L2:". The result is empty,
// never a lone colon, when there is no scene, no level or no id, and can be put before a name as
// it is.
void qCGameObject::GetLevelPrefix(qCTString<qChar>& out) const
{
    out.Clear();
    qCGameScene* scene = GetScene();
    const qCGameLevel* level = GetLevel();
    if (!scene || !level)
        return;
    if (scene->GetLevelSet().GetLevelShortId(level, out))
        out.Append(":"_qs);
    else
        out.Clear();
}

// Asks the scene's stores in turn and returns the first that lists this object; null when none
// does or outside a scene.
qIGoStateStore* qCGameObject::GetStateStore() const
{
    qCGameScene* scene = GetScene();
    if (!scene)
        return nullptr;
    // Stores list objects through pointers that may resolve them; the object itself is unchanged.
    qCGameObject* self = const_cast<qCGameObject*>(this);
    for (qIMonoStateStore* store : scene->GetMonoStateStores())
        if (store->Contains(self))
            return store;
    return nullptr;
}

// A level without a holder, or an object without a level, counts as active, so only an existing
// and inactive holder can keep the object off.
bool qCGameObject::IsLevelHolderActive() const
{
    const qCGameLevel* level = GetLevel();
    const qCGameObject* holder = level ? level->GetHolder() : nullptr;
    return !holder || holder->IsActive();
}

// Passes over SetActive when nothing would change, so that its side effects do not run for
// nothing.
void qCGameObject::ApplyActive(bool active)
{
    if (active != m_bActive)
        SetActive(active);
}

void qCGameObject::OnGameStart()
{
    qIGameObject::OnGameStart();
    // Kept so that OnGameStop can put the flag back, even if it is changed during play.
    m_bSavedEnabledOutOfPlay = m_bEnabledOutOfPlay;
    // Applied before the components start, so they see the state the object has in play. An object
    // enabled in play under an inactive holder starts inactive.
    ApplyActive(m_bEnabledInPlay && IsLevelHolderActive());
    const qCTVector<qCGoComponent*> components = m_vpComponents;
    for (qCGoComponent* component : components)
        component->OnGameStart();
    RefreshEditorControlOf(this);
}

void qCGameObject::OnGameStop()
{
    qIGameObject::OnGameStop();
    const qCTVector<qCGoComponent*> components = m_vpComponents;
    for (qCGoComponent* component : components)
        component->OnGameStop();
    // Components have stopped by now, still with the active state from play. The flag is restored
    // first, then the active state is worked out from the same saved value.
    SetEnabledOutOfPlay(m_bSavedEnabledOutOfPlay);
    ApplyActive(m_bSavedEnabledOutOfPlay && IsLevelHolderActive());
    RefreshEditorControlOf(this);
}

void qCGameObject::OnGameReset()
{
    qIGameObject::OnGameReset();
    const qCTVector<qCGoComponent*> components = m_vpComponents;
    for (qCGoComponent* component : components)
        component->OnGameReset();
}

// Reaches only the linked components. One that is linked during this walk goes to the head, which
// is already behind, and gets its first update in the next call.
void qCGameObject::GameUpdate(const qSTime& time)
{
    for (qCGoComponent* component = m_pUpdateHead; component;)
    {
        // The next one is read first: a component may leave the list in its update.
        qCGoComponent* next = component->GetNextUpdate();
        component->GameUpdate(time);
        component = next;
    }
}

qCColor qSGoDebugDrawParams::GetColor() const
{
    // The colour is packed with alpha in the top byte, then red, green and blue. 0x80FF4000 gives
    // red 1.0, green 64/255 (about 0.25), blue 0 and alpha 128/255 (about 0.5).
    return qCColor(f32((m_uColor >> 16) & 0xFFu) / 255.0f, f32((m_uColor >> 8) & 0xFFu) / 255.0f,
                   f32(m_uColor & 0xFFu) / 255.0f, f32(m_uColor >> 24) / 255.0f);
}

void qCGameObject::DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params)
{
    if (renderer && qIDebugDrawFlags::IsOn(qDebugDrawFlagId::WorldOBox))
    {
        qCOBox3 box;
        GetDebugBox(box);
        qSImDrawParams draw = params.m_oDrawParams;
        draw.m_oColor = params.GetColor();
        // The corners below are in the box's own space, so its transform has to go with them.
        draw.m_m4Transform = box.m_m4Transform;
        qSImBoxDesc desc;
        desc.m_v3Min = box.m_b3Box.m_v3Min;
        desc.m_v3Max = box.m_b3Box.m_v3Max;
        renderer->DrawBox(desc, draw);
    }
    // Components are called whatever the flag says and even with a null renderer, so their
    // DebugDraw has to cope with null.
    for (qCGoComponent* component : m_vpComponents)
        component->DebugDraw(renderer, params);
}

void qCGameObject::DrawHighlight(qCImRenderer* renderer, const qSGoDebugDrawParams& params)
{
    qCOBox3 box;
    GetDebugBox(box);
    const qCVec3& lo = box.m_b3Box.m_v3Min;
    const qCVec3& hi = box.m_b3Box.m_v3Max;
    // A box with both corners at the origin stands for nothing to highlight, and the components
    // are then passed over as well.
    if (lo == qCVec3::Zero && hi == qCVec3::Zero)
        return;
    for (qCGoComponent* component : m_vpComponents)
        component->DebugDraw(renderer, params);
    // The box stands in for objects that have no components to draw, and only when one of the two
    // requests is set. It is widened by 0.02 on each side, so a unit box is drawn 1.04 wide.
    if (!m_vpComponents.IsEmpty() || !renderer || !(params.m_abRequests[0] || params.m_abRequests[1]))
        return;
    const qCVec3 grow(0.02f, 0.02f, 0.02f);
    qSImBoxDesc desc;
    desc.m_v3Min = lo - grow;
    desc.m_v3Max = hi + grow;
    // The highlight style: 0 outlines the box, any other value fills it.
    qSImDrawParams draw = qSImDrawParams::GetDefault();
    draw.m_oColor = params.GetColor();
    draw.m_bWireframe = params.m_uHighlightStyle == 0 ? 1 : 0;
    renderer->DrawBox(desc, draw);
}

// The default is a unit box around the position: (2, 0, 5) gives (1.5, -0.5, 4.5) to (2.5, 0.5,
// 5.5). Only the corners are written; the transform in out stays as the caller passed it.
void qCGameObject::GetDebugBox(qCOBox3& out) const
{
    const qCVec3 position = GetPosition();
    const qCVec3 half(0.5f, 0.5f, 0.5f);
    out.m_b3Box.m_v3Min = position - half;
    out.m_b3Box.m_v3Max = position + half;
}

// Copies the name, the flags and the local transform, but not the note, the components or the
// synchronisation parent. Listeners are told after each step, so those called for the position
// still find the old rotation.
void qCGameObject::CopyFrom(const qCGameObject& other)
{
    SetName(other.GetName());
    SetShowDebug(other.GetShowDebug());
    SetEditorOnly(other.m_bEditorOnly);
    m_bEnabledOutOfPlay = other.m_bEnabledOutOfPlay;
    SetEnabledInPlay(other.m_bEnabledInPlay);
    SetPosition(other.GetPosition());
    NotifyLocalTransformChanged(kTransformPosition);
    SetRotation(other.GetRotation());
    NotifyLocalTransformChanged(kTransformRotation);
}

// Sets the position and rotation to their present values to run the setters again, then notifies
// once for both. Outside a scene nothing happens.
void qCGameObject::ReapplyTransform()
{
    if (!GetScene())
        return;
    SetPosition(GetPosition());
    SetRotation(GetRotation());
    NotifyLocalTransformChanged(kTransformAll);
}

void qCGameObject::GetMoveAxes(bool out[3]) const
{
    out[0] = out[1] = out[2] = true;
}

void qCGameObject::GetRotateAxes(bool out[3]) const
{
    out[0] = out[1] = out[2] = true;
}

// The delta is in world space. Components hear of the move after the object is in its new place,
// and a copy of the list is walked because they may change it.
void qCGameObject::MoveBy(const qCVec3& delta, bool)
{
    SetWorldPosition(GetWorldPosition() + delta);
    NotifyWorldTransformChanged(kTransformPosition);
    const qCTVector<qCGoComponent*> components = m_vpComponents;
    for (qCGoComponent* component : components)
        component->OnOwnerMoved(delta);
}

qIMetaClass* qCGameObject::GetSaveStateClass() const
{
    return GetVoidMetaClass();
}

void qCGameObject::GetEditorIcon(qCTextureRef& texture, qCColor& tint) const
{
    tint = qCColor(1.0f, 1.0f, 1.0f, 1.0f);
    // Both outputs are set before the lookup, so a class without an icon leaves an empty texture
    // reference and a white tint instead of the caller's old values.
    texture.Clear();
    const qIMetaClass* meta = GetMetaClass();
    const auto* icon = meta ? dynamic_cast<const qCIconMetaItemUserDataBase*>(meta->FindIconUserData()) : nullptr;
    if (icon && !icon->GetIconPath().IsEmpty())
        texture.SetFromPath(icon->GetIconPath());
}

// Anything not known to derive from qIImmaterialGo is material, including when that class is not
// ready yet or the object has no class.
bool qCGameObject::IsMaterial() const
{
    const qIMetaClass* immaterial = qIImmaterialGo::GetStaticMetaClass();
    const qIMetaClass* meta = GetMetaClass();
    return !(IsMetaClassReady(immaterial) && meta && meta->IsKindOf(immaterial));
}

// As in the three setters that follow, the value is stored before listeners are told, so they read
// the new one. The local pair reports a local change, the world pair a world change.
void qCGameObject::SetPositionAndNotify(const qCVec3& position)
{
    SetPosition(position);
    NotifyLocalTransformChanged(kTransformPosition);
}

void qCGameObject::SetRotationAndNotify(const qCQuaternion& rotation)
{
    SetRotation(rotation);
    NotifyLocalTransformChanged(kTransformRotation);
}

void qCGameObject::SetWorldPositionAndNotify(const qCVec3& position)
{
    SetWorldPosition(position);
    NotifyWorldTransformChanged(kTransformPosition);
}

void qCGameObject::SetWorldRotationAndNotify(const qCQuaternion& rotation)
{
    SetWorldRotation(rotation);
    NotifyWorldTransformChanged(kTransformRotation);
}

// Rotates first, then moves; scale plays no part. With a half turn about z and the object at (10,
// 0, 0), the point (1, 0, 0) becomes (-1, 0, 0) and then (9, 0, 0).
qCVec3 qCGameObject::LocalToWorldPoint(const qCVec3& point) const
{
    return GetWorldRotation().Rotate(point) + GetWorldPosition();
}

// Uses the local position and rotation, where LocalToWorldPoint uses the world ones, so the two do
// not undo each other unless both transforms agree.
qCVec3 qCGameObject::ParentToLocalPoint(const qCVec3& point) const
{
    qCVec3 out;
    GetRotation().InverseRotateOffset(out, point, GetPosition());
    return out;
}

// ---------------------------------------------------------------------------------------------
// qIImmaterialGo

bool qIImmaterialGo::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    if (qCGameObject::UpgradeClassInfo(record))
        return true;
    if (record.m_sFileName == "qCGameObject"_qs)
    {
        RenameFileClass(record, "qIImmaterialGo"_qs, 0);
        const qIMetaClass* meta = GetStaticMetaClass();
        // Data stored under the base class name has no version of this class, so the current minor
        // is filled in, or 0 while the class is not ready.
        record.m_uFileMinor = IsMetaClassReady(meta) ? meta->GetClassVersion().m_u16Minor : 0;
        return true;
    }
    if (record.m_sFileName == "qIImmaterialGO"_qs)
    {
        RenameFileClass(record, "qIImmaterialGo"_qs, 0);
        return true;
    }
    return false;
}

// The corners are inside out, with the minimum above the maximum on each axis. Merging a point
// into such a box by minimum and maximum gives exactly that point, which a box of zeros would not.
void qIImmaterialGo::EmptyDebugBox(qCOBox3& out)
{
    const f32 big = std::numeric_limits<f32>::max();
    out.m_b3Box.m_v3Min = qCVec3(big, big, big);
    out.m_b3Box.m_v3Max = qCVec3(-big, -big, -big);
}

void qIImmaterialGo::NoAxes(bool out[3])
{
    out[0] = out[1] = out[2] = false;
}
