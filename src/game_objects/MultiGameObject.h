// Prefabs: one game object that places a whole level file into the scene. The prefab loads the
// referenced level into a level of its own, places its objects by the prefab's position and
// rotation and adds that level to the scene; moving or turning the prefab moves and turns them
// all. Its save state keeps whether the level is in the scene and the states of its named objects.
#pragma once

#include "game_framework/GameLevel.h"
#include "game_objects/GameObject.h"
#include "game_objects/GoState.h"
#include "resources/GameStream.h"
#include "resources/ResourceRef.h"

class qIResource;

// The first index at which the vector holds name (compared by length, then bytes); false when
// none. index is written only on a match and may be null.
template <>
bool qCTVector<qCTString<qChar>>::Find(const qCTString<qChar>& name, u32* index) const;

// What a prefab saves: whether its objects were in the scene, and one state per named object that
// has a save state, names and states index-aligned. The states are owned.
class qCMultiGameObjectState : public qIGoState
{
    Q_META_CLASS(qCMultiGameObjectState, 0x08340929u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    qCMultiGameObjectState() = default;
    // The copy owns copies of the states (each made through its own class).
    qCMultiGameObjectState(const qCMultiGameObjectState& other);
    qCMultiGameObjectState& operator=(const qCMultiGameObjectState&) = delete;
    ~qCMultiGameObjectState() override { Clear(); }

    // The added flag (absent from files of version 1.0, read as false), the states as owned object
    // references, then the names. The base part is not streamed.
    bool Serialize(qISerializer& s) override;
    // Deletes every state and empties both vectors.
    void Clear();

    bool m_bAddedToScene = false;
    qCTVector<qCTString<qChar>> m_vNames;
    qCTVector<qIGoState*> m_vpStates;

    static void _RegisterMembers(qIMetaClass* meta);

private:
    // After a read: a state that this one is, that another prefab state of the load holds, or that
    // holds this one is handed back to the load and its place set to null, so that every state is
    // deleted once.
    void KeepOwnableStates(qISerializer& s);
};

class qCMultiGameObject : public qCGameObject
{
    Q_META_CLASS(qCMultiGameObject, 0x00001658u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 7;
    // The folder of the prefabs that files of version 1.2 and older name by their name alone.
    static constexpr const char* kOldPrefabFolder = "dungeon_prefab";

    qCMultiGameObject();
    // Unloads (out of the scene, off the resource's listeners) before the level and reference go.
    ~qCMultiGameObject() override;
    qCMultiGameObject(const qCMultiGameObject&) = delete;
    qCMultiGameObject& operator=(const qCMultiGameObject&) = delete;

    bool Serialize(qISerializer& s) override;
    // The level file's name when a level is referenced; else the game object's label.
    void GetClassLabel(qCTString<qChar>& out) const override;

    // The applied transform is reset, the level reference resolved and, with the load-on-enter
    // flag, the prefab loaded.
    void OnEnterScene() override;
    // When loaded: unloaded, and the prefab stops listening to its level resource.
    void OnExitScene() override;

    qCVec3 GetPosition() const override { return m_v3Position; }
    qCQuaternion GetRotation() const override { return m_qRotation; }
    // Store the value and place the objects when it changed.
    void SetPosition(const qCVec3& position) override;
    void SetRotation(const qCQuaternion& rotation) override;
    // With flag set, every object of the prefab moves by delta; the prefab itself stays.
    void MoveBy(const qCVec3& delta, bool flag) override;
    // Stored; while the level is in the scene every object of the prefab gets the same value.
    void SetActive(bool active) override;
    // One counted object: its box; several: the box around theirs in the prefab's frame; none: empty.
    void GetDebugBox(qCOBox3& out) const override;

    qIMetaClass* GetSaveStateClass() const override;
    void SaveState(qIGoState* state) override;
    void LoadState(qIGoState* state) override;

    // Reads the referenced level into the prefab's level and places its objects; then listens to
    // the resource and, with the add-on-load flag, adds the level to the scene. A level that holds
    // this prefab's own level, directly or through other prefabs, is refused with an error.
    void Load();
    // Out of the scene and emptied; with stopListening, off the resource's listeners too.
    void Unload(bool stopListening);
    // The prefab's level joins the scene; an inactive prefab deactivates its objects.
    void AddToScene();
    // Places every object that is not editor-only by its source transform and the prefab's
    // transform, when that changed since it was last applied (or always when forced).
    void ApplyTransform(bool forced);

    // The object of the prefab's level with that name; none for an empty name.
    qCGameObject* Sc_FindGo(const char* name) const;
    // Adds the level and tells the scene's objects, when it is not in the scene.
    void Sc_AddToScene();
    // Takes the level out of the scene when it is in it.
    void Sc_RemoveFromScene();

    void SetLevelReference(const qCResourceRef& reference);
    // Looks the level resource up unless the reference already holds it (a prefab outside any
    // scene has not resolved it yet).
    void ResolveLevelReference()
    {
        if (!m_rLevel.IsEmpty() && !m_rLevel.Get())
            m_rLevel.Resolve();
    }
    const qCTResourceRef<qCGameStream>& GetLevelReference() const { return m_rLevel; }
    qCGameLevel& GetPrefabLevel() { return m_oLevel; }
    const qCGameLevel& GetPrefabLevel() const { return m_oLevel; }
    bool IsLoaded() const { return m_bLoaded; }
    bool IsAddedToScene() const { return m_bAdded; }
    bool IsListening() const { return m_bListening; }
    bool GetLoadOnEnter() const { return m_bLoadOnEnter; }
    void SetLoadOnEnter(bool load) { m_bLoadOnEnter = load; }
    bool GetAddOnLoad() const { return m_bAddOnLoad; }
    void SetAddOnLoad(bool add) { m_bAddOnLoad = add; }

    // Leaves the prefab out of mesh merging.
    bool m_bIgnoreMerge = false;

    static void _RegisterMembers(qIMetaClass* meta);

private:
    struct SSourceTransform
    {
        qCQuaternion m_qRotation;
        qCVec3 m_v3Position{0.0f, 0.0f, 0.0f};
    };

    static void OnResourceEvent(void* object, qIResource* resource, u32 event);
    // Whether the referenced level is this prefab's own level or that of a prefab holding it.
    bool IsIncludedInItself() const;
    // Whether level is the referenced file as the scene's level set loaded it.
    bool IsLoadedLevelFile(const qCGameLevel* level) const;
    // Whether this prefab and other reference the same level.
    bool ReferencesSameLevel(const qCMultiGameObject& other) const;
    void StopListening();

    bool m_bLoadOnEnter = true;
    bool m_bAddOnLoad = true;
    qCVec3 m_v3Position{0.0f, 0.0f, 0.0f};
    qCQuaternion m_qRotation;
    qCVec3 m_v3AppliedPosition{0.0f, 0.0f, 0.0f};
    qCQuaternion m_qAppliedRotation;
    qCTVector<SSourceTransform> m_vSourceTransforms;
    qCTResourceRef<qCGameStream> m_rLevel;
    qCGameLevel m_oLevel;
    bool m_bLoaded = false;
    bool m_bAdded = false;
    bool m_bListening = false;
    // The resource the prefab listens to (held while listening).
    qCTResourcePtr<qIResource> m_pListened;
};
