/*
 * Fills a level owned by one game object from a level file, places the objects in it relative to
 * that game object, and saves and restores their states. Load records the objects' transforms as
 * read, and ApplyTransform works from those records on each later change of position or rotation.
 * The level joins the scene through AddToScene and has to leave it before Unload empties it.
 * Loaded, added and listening are separate flags, since a level can be loaded outside the scene
 * and a prefab can listen while unloaded.
 */
#include "game_objects/MultiGameObject.h"

#include "game_framework/GameScene.h"
#include "game_framework/LevelFile.h"
#include "game_objects/GameObjectClasses.h"
#include "game_framework/StateSaveOwnership.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "kernel/system/Progress.h"
#include "meta/CollectionMetaClass.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaMethod.h"
#include "meta/MetaRegistry.h"
#include "resources/ResourceDatabase.h"

#include <limits>
#include <unordered_set>

Q_META_CLASS_REGISTER(qCMultiGameObjectState, qIGoState, MetaClassOption_None,
                      &qCMultiGameObjectState::_RegisterMembers)
Q_META_CLASS_REGISTER(qCMultiGameObject, qCGameObject, MetaClassOption_NoCopy, &qCMultiGameObject::_RegisterMembers)
Q_META_COLLECTION_INSTANCE(qIGoState*)

namespace
{
constexpr u32 kAddedAndNamesMemberId = 137628521;
constexpr u32 kStatesMemberId = 137628045;
constexpr u32 kIgnoreMergeMemberId = 244648643;
constexpr u32 kFindGoMethodId = 0x028935D3;
constexpr u32 kAddToSceneMethodId = 0x06330B3D;
constexpr u32 kRemoveFromSceneMethodId = 0x06330B46;

// The prefab whose contents level is, if any.
const qCMultiGameObject* FindLevelHolder(const qCGameLevel* level)
{
    return level ? dynamic_cast<const qCMultiGameObject*>(level->GetHolder()) : nullptr;
}

// Whether holder, or a prefab state below it, holds target.
bool HoldsState(const qIGoState* holder, const qIGoState* target)
{
    // Prefabs nest, so a prefab state can hold further prefab states; the search goes down through
    // them and compares addresses, not contents. Another kind of state ends the branch.
    const auto* prefab = dynamic_cast<const qCMultiGameObjectState*>(holder);
    if (!prefab)
        return false;
    for (const qIGoState* state : prefab->m_vpStates)
        if (state && (state == target || HoldsState(state, target)))
            return true;
    return false;
}

bool Differs(const qCVec3& a, const qCVec3& b)
{
    // A component that is not a number compares unequal, so it counts as a change.
    return !(a.m_fX == b.m_fX) || !(a.m_fY == b.m_fY) || !(a.m_fZ == b.m_fZ);
}

bool Differs(const qCQuaternion& a, const qCQuaternion& b)
{
    return !(a.m_fX == b.m_fX) || !(a.m_fY == b.m_fY) || !(a.m_fZ == b.m_fZ) || !(a.m_fW == b.m_fW);
}

// The one test SaveState and LoadState share for an object that takes part in saving. A nameless
// object is left out because the name is the key its state is found by. cls is written even when
// the result is false.
bool HasSaveState(const qCGameObject* object, const qIMetaClass*& cls)
{
    cls = object ? object->GetSaveStateClass() : nullptr;
    return cls && cls != GetVoidMetaClass() && !object->GetName().IsEmpty();
}

void SetEmptyBox(qCOBox3& out)
{
    // Minimum and maximum start inverted so that the first corner folded in replaces both: for x =
    // 2, min(big, 2) and max(-big, 2) both give 2. A box left like this counts as empty in
    // IsEmptyBox.
    const f32 big = std::numeric_limits<f32>::max();
    out.m_m4Transform = qCMatrix4::Identity;
    out.m_b3Box.m_v3Min = qCVec3(big, big, big);
    out.m_b3Box.m_v3Max = qCVec3(-big, -big, -big);
}

// One axis without extent is enough: a box flat in y, from 0 to 0, counts as empty. The negated
// comparisons make a box with a component that is not a number empty too.
bool IsEmptyBox(const qCBox3& box)
{
    return !(box.m_v3Max.m_fX > box.m_v3Min.m_fX) || !(box.m_v3Max.m_fY > box.m_v3Min.m_fY) ||
           !(box.m_v3Max.m_fZ > box.m_v3Min.m_fZ);
}
} // namespace

template <>
bool qCTVector<qCTString<qChar>>::Find(const qCTString<qChar>& name, u32* index) const
{
    // The scan ends at the first match, so when two objects share a name, LoadState looks up the
    // lower index for both.
    for (u32 i = 0; i < m_uCount; ++i)
        if (m_pData[i].GetLength() == name.GetLength() && m_pData[i] == name)
        {
            if (index)
                *index = i;
            return true;
        }
    return false;
}

// ---------------------------------------------------------------------------------------------
// qCMultiGameObjectState

void qCMultiGameObjectState::_RegisterMembers(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("Prefab state"_qs);
    Q_META_ATTRIBUTE(meta, qCMultiGameObjectState, m_bAddedToScene, kAddedAndNamesMemberId);
    Q_META_ATTRIBUTE(meta, qCMultiGameObjectState, m_vNames, kAddedAndNamesMemberId);
    Q_META_ATTRIBUTE(meta, qCMultiGameObjectState, m_vpStates, kStatesMemberId);
}

qCMultiGameObjectState::qCMultiGameObjectState(const qCMultiGameObjectState& other)
    : qIGoState(other), m_bAddedToScene(other.m_bAddedToScene), m_vNames(other.m_vNames)
{
    for (const qIGoState* state : other.m_vpStates)
    {
        const qIMetaClass* cls = state ? state->GetMetaClass() : nullptr;
        void* copy = cls ? cls->CloneInstance(static_cast<const qIBase*>(state)) : nullptr;
        // A state that is null or cannot be cloned still takes a place, because m_vNames is copied
        // whole and the two vectors are matched by index.
        m_vpStates.Append(copy ? static_cast<qIGoState*>(static_cast<qIBase*>(copy)) : nullptr);
    }
}

void qCMultiGameObjectState::Clear()
{
    for (qIGoState* state : m_vpStates)
        delete state;
    m_vpStates.Clear();
    m_vpStates.SetCapacity(0);
    m_vNames.Clear();
    m_vNames.SetCapacity(0);
}

bool qCMultiGameObjectState::Serialize(qISerializer& s)
{
    const bool saving = s.IsSaving();
    if (saving || s.GetClassVersion(kTypeId).m_uMinor >= 1)
    {
        if (!s.SerializeBool(m_bAddedToScene, "m_bAddedToScene"))
            return false;
    }
    else if (!s.IsReleasing())
        m_bAddedToScene = false;
    // The result is kept instead of returned at once: a read that fails halfway may already have
    // filled places, and KeepOwnableStates has to go over them before the destructor deletes what
    // the vector lists.
    const bool statesRead = SerializeOwnedVector(s, m_vpStates);
    if (!saving && !s.IsReleasing())
        KeepOwnableStates(s);
    return statesRead && SerializeVector(s, m_vNames);
}

void qCMultiGameObjectState::KeepOwnableStates(qISerializer& s)
{
    // The states the other prefab states and state buffers of this load hold (those read so far: a
    // prefab state read later finds this one's in turn).
    std::unordered_set<const qIGoState*> held;
    auto collect = [this, &held](const qISerializable* object) {
        if (const auto* other = dynamic_cast<const qCMultiGameObjectState*>(object); other && other != this)
            held.insert(other->m_vpStates.begin(), other->m_vpStates.end());
        else if (const auto* buffer = dynamic_cast<const qCGoStateBuffer*>(object))
            held.insert(buffer->m_vpGoStates.begin(), buffer->m_vpGoStates.end());
    };
    for (const qISerializable* object : s.GetObjectTable())
        collect(object);
    collect(s.GetRoot());
    // Every state has one holder and no state holds its holder: anything else is dropped.
    bool dropped = false;
    // Slots are set to null rather than removed, so the later ones keep the index that pairs them
    // with their names. Null is tested first, since null places of other holders can be in held as
    // well.
    for (qIGoState*& state : m_vpStates)
        if (state && (state == this || held.count(state) != 0 || HoldsState(state, this)))
        {
            s._ReleaseReference(state);
            state = nullptr;
            dropped = true;
        }
    if (dropped)
        s.ReportError("a prefab state lists a state that another holds, that holds it or that it is: dropped");
}

// ---------------------------------------------------------------------------------------------
// qCMultiGameObject

void qCMultiGameObject::_RegisterMembers(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("Prefab"_qs);
    meta->SetFlags(MetaClass_Hidden, true);
    SetClassCategory(meta, GetLevelBuildingCategory());
    if (auto* method =
            RegisterMetaMethod<qCMultiGameObject>(meta, kFindGoMethodId, "Sc_FindGo"_qs, &qCMultiGameObject::Sc_FindGo,
                                                  {"Name"_qs}))
    {
        method->GetArgument(0)->SetLabel("If empty, no game-object can be found."_qs);
        method->GetReturnArgument().SetLabel("An instance of qCGameObject."_qs);
    }
    RegisterMetaMethod<qCMultiGameObject>(meta, kAddToSceneMethodId, "Sc_AddToScene"_qs,
                                          &qCMultiGameObject::Sc_AddToScene);
    RegisterMetaMethod<qCMultiGameObject>(meta, kRemoveFromSceneMethodId, "Sc_RemoveFromScene"_qs,
                                          &qCMultiGameObject::Sc_RemoveFromScene);
    MetaMemberGroup().Assign("Cooking"_qs);
    Q_META_ATTRIBUTE(meta, qCMultiGameObject, m_bIgnoreMerge, kIgnoreMergeMemberId);
    MetaMemberGroup().Clear();
}

qCMultiGameObject::qCMultiGameObject()
{
    m_rLevel.SetResourceClass(qCGameStream::GetStaticMetaClass());
}

qCMultiGameObject::~qCMultiGameObject()
{
    // The resource calls back with this object's address, so the listener has to be gone before
    // the object is.
    Unload(true);
}

bool qCMultiGameObject::Serialize(qISerializer& s)
{
    const bool saving = s.IsSaving();
    // Saving writes the layout of kVersionMinor; a read follows the minor version of the file, so
    // each step below must keep its place and its condition. A 1.2 file, for instance, holds a
    // name and seven floats: no base part, no reference, and no flags, which keep the values they
    // had.
    const u32 minor = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    if ((saving || minor >= 4) && !qCGameObject::Serialize(s))
        return false;
    if (!saving && minor <= 2)
    {
        qCTString<qChar> name;
        if (!s.SerializeString(name, "Name"))
            return false;
        qCTString<qChar> file(name);
        file.Append(".level.ot"_qs);
        m_rLevel.Set(qCTStringRef<qChar>(kOldPrefabFolder), file);
    }
    // The values go straight to the fields, without ApplyTransform: the objects are placed when
    // Load forces it.
    if (!s.SerializeFloat(m_v3Position.m_fX, "x") || !s.SerializeFloat(m_v3Position.m_fY, "y") ||
        !s.SerializeFloat(m_v3Position.m_fZ, "z") || !s.SerializeFloat(m_qRotation.m_fX, "x") ||
        !s.SerializeFloat(m_qRotation.m_fY, "y") || !s.SerializeFloat(m_qRotation.m_fZ, "z") ||
        !s.SerializeFloat(m_qRotation.m_fW, "w"))
        return false;
    if (!saving && minor == 1)
    {
        f32 dropped = 0.0f;
        for (u32 i = 0; i < 3; ++i)
            if (!s.SerializeFloat(dropped, "Dropped"))
                return false;
    }
    if (saving || minor >= 3)
    {
        // Read into a copy, so a failed read leaves m_rLevel untouched and a good one goes through
        // SetLevelReference, which sets the resource class.
        qCResourceRef reference(m_rLevel);
        if (!reference.Serialize(s))
            return false;
        if (!saving)
            SetLevelReference(reference);
    }
    if ((saving || minor >= 5) && !s.SerializeBool(m_bLoadOnEnter, "LoadOnEnter"))
        return false;
    if ((saving || minor >= 6) && !s.SerializeBool(m_bAddOnLoad, "AddOnLoad"))
        return false;
    if ((saving || minor >= 7) && !s.SerializeBool(m_bIgnoreMerge, "m_bIgnoreMerge"))
        return false;
    return true;
}

void qCMultiGameObject::SetLevelReference(const qCResourceRef& reference)
{
    if (reference == static_cast<const qCResourceRef&>(m_rLevel))
        return;
    m_rLevel = reference;
    m_rLevel.SetResourceClass(qCGameStream::GetStaticMetaClass());
}

void qCMultiGameObject::GetClassLabel(qCTString<qChar>& out) const
{
    if (!m_rLevel.IsEmpty())
    {
        qCTStringRef<qChar> file;
        m_rLevel.GetFileName(file);
        out.Assign(file.IsEmpty() ? qCTStringRef<qChar>(m_rLevel.GetName()) : file);
        return;
    }
    qCGameObject::GetClassLabel(out);
}

void qCMultiGameObject::OnEnterScene()
{
    qCGameObject::OnEnterScene();
    m_v3AppliedPosition = qCVec3(0.0f, 0.0f, 0.0f);
    m_qAppliedRotation = qCQuaternion();
    // Resolved first, since Load only asks the reference for the resource it already holds and
    // would otherwise take the level for missing.
    if (!m_rLevel.IsEmpty())
        m_rLevel.Resolve();
    if (m_bLoadOnEnter)
        Load();
}

void qCMultiGameObject::OnExitScene()
{
    if (m_bLoaded)
        Unload(true);
    qCGameObject::OnExitScene();
}

void qCMultiGameObject::SetPosition(const qCVec3& position)
{
    m_v3Position = position;
    ApplyTransform(false);
}

void qCMultiGameObject::SetRotation(const qCQuaternion& rotation)
{
    m_qRotation = rotation;
    ApplyTransform(false);
}

void qCMultiGameObject::MoveBy(const qCVec3& delta, bool flag)
{
    // The prefab itself never moves: with the flag its objects do, without it nothing does.
    if (!flag)
        return;
    // The loop runs over a copy of the list, so a call that changes the level's own list cannot
    // disturb it. The source transforms are not moved along: the next placement by ApplyTransform
    // starts from them again and the delta is gone.
    const qCGameLevel::GameObjects objects = m_oLevel.GetGameObjects();
    for (qCGameObject* object : objects)
        if (object)
            object->MoveBy(delta, false);
}

void qCMultiGameObject::SetActive(bool active)
{
    qCGameObject::SetActive(active);
    // Outside the scene only the prefab's own flag changes; AddToScene passes an inactive state on
    // when the level joins.
    if (!m_bAdded)
        return;
    const qCGameLevel::GameObjects objects = m_oLevel.GetGameObjects();
    for (qCGameObject* object : objects)
        if (object)
            object->SetActive(active);
}

void qCMultiGameObject::GetDebugBox(qCOBox3& out) const
{
    // The first pass only counts, because a single object gives its own box, in its own
    // orientation, instead of one rebuilt in the prefab's frame.
    const qCGameObject* single = nullptr;
    u32 counted = 0;
    for (const qCGameObject* object : m_oLevel.GetGameObjects())
        if (object && object->IsEnabledOutOfPlay() && !object->IsEditorOnly())
        {
            single = object;
            ++counted;
        }
    if (counted == 0)
    {
        SetEmptyBox(out);
        return;
    }
    if (counted == 1)
    {
        single->GetDebugBox(out);
        return;
    }
    SetEmptyBox(out);
    qCVec3 x, y, z;
    m_qRotation.GetAxes(x, y, z);
    out.m_m4Transform.SetAxesAndTranslation(x, y, z, m_v3Position);
    for (const qCGameObject* object : m_oLevel.GetGameObjects())
    {
        if (!object || !object->IsEnabledOutOfPlay() || object->IsEditorOnly())
            continue;
        qCOBox3 box;
        object->GetDebugBox(box);
        if (IsEmptyBox(box.m_b3Box))
            continue;
        qCVec3 corners[8];
        box.GetCorners(corners);
        for (const qCVec3& corner : corners)
        {
            qCVec3 local;
            // Corners are taken into the prefab's frame, in which the result is axis-aligned: with
            // the prefab unturned at (10, 0, 0), a corner at (12, 1, 0) becomes (2, 1, 0). All
            // eight are needed, as a turned object can have any of them outermost.
            m_qRotation.InverseRotateOffset(local, corner, m_v3Position);
            out.m_b3Box.m_v3Min = qCVec3(std::min(out.m_b3Box.m_v3Min.m_fX, local.m_fX),
                                         std::min(out.m_b3Box.m_v3Min.m_fY, local.m_fY),
                                         std::min(out.m_b3Box.m_v3Min.m_fZ, local.m_fZ));
            out.m_b3Box.m_v3Max = qCVec3(std::max(out.m_b3Box.m_v3Max.m_fX, local.m_fX),
                                         std::max(out.m_b3Box.m_v3Max.m_fY, local.m_fY),
                                         std::max(out.m_b3Box.m_v3Max.m_fZ, local.m_fZ));
        }
    }
}

qIMetaClass* qCMultiGameObject::GetSaveStateClass() const
{
    return qCMultiGameObjectState::GetStaticMetaClass();
}

void qCMultiGameObject::SaveState(qIGoState* state)
{
    auto* prefabState = dynamic_cast<qCMultiGameObjectState*>(state);
    if (!prefabState)
        return;
    prefabState->Clear();
    prefabState->m_bAddedToScene = m_bAdded;
    if (!m_bAdded)
        return;
    for (qCGameObject* object : m_oLevel.GetGameObjects())
    {
        const qIMetaClass* cls = nullptr;
        if (!HasSaveState(object, cls))
            continue;
        qIGoState* objectState = nullptr;
        // An object whose state cannot be filled adds neither a state nor a name, which keeps the
        // two vectors aligned.
        if (!FillObjectState(*object, objectState))
            continue;
        prefabState->m_vpStates.Append(objectState);
        prefabState->m_vNames.Append(object->GetName());
    }
}

void qCMultiGameObject::LoadState(qIGoState* state)
{
    auto* prefabState = dynamic_cast<qCMultiGameObjectState*>(state);
    if (!prefabState)
        return;
    // Scene membership is settled first, because states are loaded only into objects that are in
    // the scene. m_bAdded is tested again below: without a scene AddToScene returns early and
    // leaves it false.
    if (prefabState->m_bAddedToScene != m_bAdded)
    {
        if (prefabState->m_bAddedToScene)
            Sc_AddToScene();
        else
            Sc_RemoveFromScene();
    }
    if (!m_bAdded)
        return;
    const qCGameLevel::GameObjects objects = m_oLevel.GetGameObjects();
    for (qCGameObject* object : objects)
    {
        const qIMetaClass* cls = nullptr;
        u32 index = 0;
        if (!HasSaveState(object, cls) || !prefabState->m_vNames.Find(object->GetName(), &index))
            continue;
        // Names and states are matched by index; a name without a state of the object's class
        // leaves the object as it is.
        qIGoState* objectState = index < prefabState->m_vpStates.GetCount() ? prefabState->m_vpStates[index] : nullptr;
        if (objectState && objectState->GetTypeId() == cls->GetTypeId())
            object->LoadState(objectState);
    }
}

bool qCMultiGameObject::ReferencesSameLevel(const qCMultiGameObject& other) const
{
    if (m_rLevel.IsEmpty() || other.m_rLevel.IsEmpty())
        return false;
    if (m_rLevel.Get() && other.m_rLevel.Get())
        return m_rLevel.Get() == other.m_rLevel.Get();
    return static_cast<const qCResourceRef&>(m_rLevel) == static_cast<const qCResourceRef&>(other.m_rLevel);
}

bool qCMultiGameObject::IsLoadedLevelFile(const qCGameLevel* level) const
{
    // The outermost level may be the referenced file itself, loaded by the level set.
    qCGameScene* scene = GetScene();
    if (!scene)
        return false;
    for (const qCLevelRecord* record : scene->GetLevelSet().GetRecords())
        if (&record->m_oLevel == level)
            return EqualsIgnoringCase(record->m_oPath.GetFolder(), m_rLevel.GetFolder()) &&
                   EqualsIgnoringCase(record->m_oPath.GetName(), m_rLevel.GetName());
    return false;
}

bool qCMultiGameObject::IsIncludedInItself() const
{
    // Each step goes one prefab out; a level met twice is a loop.
    std::unordered_set<const qCGameLevel*> seen;
    // Walks outward from the level this prefab lies in. Say level A, loaded by the level set, has
    // a prefab of B, and B has a prefab of A. When the inner one loads, its level is held by the
    // prefab of B, which is no match; the next level, A, has no holder, so IsLoadedLevelFile
    // decides, finds A's path equal to the reference, and the load is refused.
    for (const qCGameLevel* level = GetLevel(); level; )
    {
        if (!seen.insert(level).second)
            return true;
        const qCMultiGameObject* holder = FindLevelHolder(level);
        if (!holder)
            return IsLoadedLevelFile(level);
        if (holder == this || ReferencesSameLevel(*holder))
            return true;
        level = holder->GetLevel();
    }
    return false;
}

void qCMultiGameObject::Load()
{
    // Reading over loaded objects would destroy them while they may be in the scene.
    if (m_bLoaded)
        Unload(false);
    qCGameStream* stream = m_rLevel.Get();
    if (!m_rLevel.IsEmpty())
    {
        qCTString<qChar> label;
        GetDebugName(label);
        // Whichever branch is taken, the code after this block still runs: a cancelled, refused or
        // unreadable level leaves an empty prefab that counts as loaded. Inclusion is tested
        // before reading, since a level that holds itself would keep loading further copies.
        if (StepProgress(1.0f) == qProgressCancel)
        {
            // A cancelled load leaves the prefab empty: the user asked for it.
        }
        else if (IsIncludedInItself())
            qLogError("Prefab %s: level %s\\%s includes itself; it is not loaded", label.CStr(),
                      m_rLevel.GetFolder().CStr(), m_rLevel.GetName().CStr());
        else if (!stream || !stream->IsLoaded() || stream->IsMissing())
        {
            if (!stream || !stream->IsLoadCancelled())
                qLogWarn("Prefab %s: level %s\\%s is missing; the prefab stays empty", label.CStr(),
                         m_rLevel.GetFolder().CStr(), m_rLevel.GetName().CStr());
        }
        else if (!ReadLevelFromGameStream(&m_oLevel, *stream, nullptr, nullptr))
        {
            // What a failed read left is not placed.
            m_oLevel.Clear();
            qLogError("Prefab %s: level %s\\%s cannot be read; the prefab stays empty", label.CStr(),
                      m_rLevel.GetFolder().CStr(), m_rLevel.GetName().CStr());
        }
        else
        {
            const qCGameLevel::GameObjects& objects = m_oLevel.GetGameObjects();
            // One record per slot, null objects included, so that an index means the same object
            // in both lists. The records have to be taken before ApplyTransform overwrites the
            // transforms that were read.
            m_vSourceTransforms.Resize(objects.GetCount());
            for (u32 i = 0; i < objects.GetCount(); ++i)
                if (objects[i])
                {
                    m_vSourceTransforms[i].m_qRotation = objects[i]->GetRotation();
                    m_vSourceTransforms[i].m_v3Position = objects[i]->GetPosition();
                }
            // Forced, because freshly read objects stand where the file puts them even when the
            // prefab's transform equals the last one applied.
            ApplyTransform(true);
        }
    }
    // A reload comes here with the listener still in place, and the flag keeps it from being added
    // twice. A stream marked missing is listened to as well, so a later event can fill the prefab.
    if (stream && !m_bListening)
    {
        stream->AddListener(this, &qCMultiGameObject::OnResourceEvent);
        m_pListened = stream;
        m_bListening = true;
    }
    // Owner and holder are set before the level joins the scene: a nested prefab that loads on
    // entering walks out through the holder in IsIncludedInItself.
    m_oLevel.SetOwner(GetGame());
    // The objects follow this prefab's active flag at game start and stop.
    m_oLevel.SetHolder(this);
    m_bLoaded = true;
    if (m_bAddOnLoad)
        AddToScene();
}

void qCMultiGameObject::StopListening()
{
    // The listener is removed from the resource it was added to, kept in m_pListened, since
    // m_rLevel may refer to another one by now.
    if (qIResource* resource = m_pListened.Get())
        resource->RemoveListener(this, &qCMultiGameObject::OnResourceEvent);
    m_pListened = nullptr;
    m_bListening = false;
}

void qCMultiGameObject::Unload(bool stopListening)
{
    // Comes before the loaded test: a prefab emptied by a resource event is no longer loaded but
    // still listens.
    if (m_bListening && stopListening)
        StopListening();
    if (!m_bLoaded)
        return;
    if (m_bAdded)
    {
        // The scene has to let go of the level before Clear destroys its objects.
        if (qCGameScene* scene = m_oLevel.GetScene())
            scene->RemoveLevel(&m_oLevel);
        m_bAdded = false;
    }
    m_oLevel.Clear();
    m_oLevel.SetHolder(nullptr);
    m_vSourceTransforms.Clear();
    m_vSourceTransforms.SetCapacity(0);
    m_bLoaded = false;
}

void qCMultiGameObject::AddToScene()
{
    qCGameScene* scene = GetScene();
    if (!scene || m_oLevel.GetScene())
        return;
    scene->AddLevel(&m_oLevel, false);
    // Only the inactive case is passed on; under an active prefab the objects keep the active flag
    // they have.
    if (!IsActive())
    {
        const qCGameLevel::GameObjects objects = m_oLevel.GetGameObjects();
        for (qCGameObject* object : objects)
            if (object)
                object->SetActive(false);
    }
    m_bAdded = true;
}

void qCMultiGameObject::ApplyTransform(bool forced)
{
    const bool positionChanged = forced || Differs(m_v3Position, m_v3AppliedPosition);
    const bool rotationChanged = forced || Differs(m_qRotation, m_qAppliedRotation);
    if (!positionChanged && !rotationChanged)
        return;
    m_v3AppliedPosition = m_v3Position;
    m_qAppliedRotation = m_qRotation;
    const qCGameLevel::GameObjects& objects = m_oLevel.GetGameObjects();
    // Stops at the shorter list: an object beyond the recorded ones has no source transform to be
    // placed by.
    for (u32 i = 0; i < objects.GetCount() && i < m_vSourceTransforms.GetCount(); ++i)
    {
        qCGameObject* object = objects[i];
        if (!object || object->IsEditorOnly())
            continue;
        const SSourceTransform& source = m_vSourceTransforms[i];
        // Computed from the source transform each time, so repeated moves pile up no rounding
        // error. With source position (1, 0, 0), the prefab at (10, 0, 0) and a half turn about y,
        // Rotate gives (-1, 0, 0) and the object lands at (9, 0, 0). A mere turn changes positions
        // too, as the objects swing round the prefab's origin.
        object->SetPosition(m_qRotation.Rotate(source.m_v3Position) + m_v3Position);
        object->NotifyLocalTransformChanged(kTransformPosition);
        if (rotationChanged)
        {
            qCQuaternion rotation;
            // Quaternion products do not commute: the object's own rotation goes first and the
            // prefab's second, and swapping them would give another orientation.
            rotation.SetProduct(source.m_qRotation, m_qRotation);
            object->SetRotation(rotation);
            object->NotifyLocalTransformChanged(kTransformRotation);
        }
    }
}

qCGameObject* qCMultiGameObject::Sc_FindGo(const char* name) const
{
    return m_oLevel.FindGo(qCTStringRef<qChar>(name ? name : ""));
}

void qCMultiGameObject::Sc_AddToScene()
{
    if (m_bAdded)
        return;
    AddToScene();
    if (qCGameScene* scene = GetScene())
        scene->NotifySceneChanged();
}

void qCMultiGameObject::Sc_RemoveFromScene()
{
    if (!m_bAdded)
        return;
    // The objects stay loaded, unlike in Unload, so Sc_AddToScene can bring them back without
    // reading the file again.
    if (qCGameScene* scene = m_oLevel.GetScene())
        scene->RemoveLevel(&m_oLevel);
    m_bAdded = false;
}

void qCMultiGameObject::OnResourceEvent(void* object, qIResource*, u32 event)
{
    auto* prefab = static_cast<qCMultiGameObject*>(object);
    // Resource events are ignored while the game plays, so the objects in use stay as they are.
    if (prefab->IsPlaying())
        return;
    switch (event)
    {
    case 1:
    case 2:
        // The prefab keeps listening before a reload: the event after it loads the objects again.
        prefab->Unload(false);
        break;
    case 3:
        // Load empties a prefab that is still loaded, so this event does not depend on an earlier
        // 1 or 2.
        prefab->Load();
        if (qCGameScene* scene = prefab->GetScene())
            scene->NotifySceneChanged();
        break;
    default:
        break;
    }
}
