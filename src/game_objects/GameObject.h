// Game objects: what a level places in a game scene. qIGameObject is the interface every game
// object class derives from (a composite atom that knows its game, scene and level, and the face
// the game framework sees); qCGameObject the concrete base with its name, active state, flags,
// transform accessors and notifications; qIImmaterialGo the base of objects without a transform
// (logic objects).
#pragma once

#include "game_framework/GameProbe.h"
#include "game_framework/GameSceneObject.h"
#include "game_framework/GoDebugDrawParams.h"
#include "game_objects/GameAtom.h"
#include "meta/GoPtr.h"
#include "kernel/color/Color.h"
#include "maths/OBox.h"
#include "maths/SmallTypes.h"
#include "maths/Quaternion.h"
#include "maths/Vector.h"

class qCGoComponent;
class qCImRenderer;
class qIGoState;
class qIGoStateStore;

class qIGameObject : public qIGameComposite, public qIGameSceneObject, public qIGameNamedEventReceiver
{
    Q_META_CLASS(qIGameObject, 0x00001791u)

public:
    qIGameObject() = default;

    // Files that recorded "qIGameAtom" here are read as "qIGameComposite"; nothing else.
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;

    // The lifecycle the framework calls is the composite's.
    void OnEnterScene() override { qIGameComposite::OnEnterScene(); }
    void OnSceneChanged() override { qIGameComposite::OnSceneChanged(); }
    void OnExitScene() override { qIGameComposite::OnExitScene(); }
    void Check(u32 pass, qCCheckReport& report) override { qIGameComposite::Check(pass, report); }
    void OnGameStart() override { qIGameComposite::OnGameStart(); }
    void OnGameStop() override { qIGameComposite::OnGameStop(); }
    void OnGameReset() override { qIGameComposite::OnGameReset(); }
    void GameUpdate(const qSTime& time) override { qIGameComposite::GameUpdate(time); }
    bool HasGameUpdate() const override { return qIGameComposite::HasGameUpdate(); }

    virtual void SetActive(bool active) = 0;
    virtual bool IsActive() const = 0;
    virtual void SetShowDebug(bool show) = 0;
    virtual bool GetShowDebug() const = 0;
    virtual void SetAuxFlag(bool flag) = 0;
    virtual bool GetAuxFlag() const = 0;
    virtual bool IsLightSource() const { return false; }
    virtual void SetEditorOnly(bool editorOnly) = 0;
    virtual void DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params) = 0;
    virtual void DrawHighlight(qCImRenderer* renderer, const qSGoDebugDrawParams& params) = 0;
    virtual void GetDebugBox(qCOBox3& out) const = 0;
    // The scene's debug pass draws the object with the default draw parameters.
    void DrawDebug(qCImRenderer& renderer) override { DebugDraw(&renderer, qSGoDebugDrawParams()); }
};

class qCTexture;
template <class T>
class qCTResourceRef;

class qCGameObject : public qIGameObject, public qIGoPtrOwner
{
    Q_META_CLASS(qCGameObject, 0x00001792u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 13;

    // Transform-change masks.
    enum : u32
    {
        kTransformPosition = 7,
        kTransformRotation = 56,
        kTransformAll = 63,
    };
    using TransformListeners = qCDelegateList<void(u32)>;
    using RemovalListeners = qCDelegateList<void(qCGameObject*)>;

    qCGameObject() = default;
    // An object destroyed while in a scene leaves it, so that the scene keeps no dangling entry;
    // the owned components are destroyed, the others only let go; the synchronisation parent is
    // let go (the owner told, reason Other).
    ~qCGameObject() override;

    bool Serialize(qISerializer& s) override;
    // The qIGameObject rule; then a recorded "qISerializable" is read as "qIGameAtom" where that is
    // expected, else as "qIGameObject" (two classes accounted for).
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;
    // The name; without one the class's label, else its name.
    void GetClassLabel(qCTString<qChar>& out) const override;

    // In the scene with the child atoms; then the components (game, scene and owner given, linked
    // for updates when they ask), the embedded components synchronised with the object, and the
    // synchronisation parent resolved and attached.
    void OnEnterScene() override;
    // Child atoms; the synchronisation parent looked up again (re-attached when it changed); then
    // the components.
    void OnSceneChanged() override;
    // Detached from the synchronisation parent (dropped, inactive); child atoms; components in
    // reverse order, their game, scene and owner cleared; the update list emptied.
    void OnExitScene() override;
    // Components; in pass 2 a listed object without save class warns; in pass 0 the
    // synchronisation parent's checks.
    void Check(u32 pass, qCCheckReport& report) override;
    // Playing, child atoms started, then the active state computed from enabled-in-play (the
    // enabled-out-of-play flag is kept aside until the stop).
    void OnGameStart() override;
    // Child atoms stopped, enabled-out-of-play restored, the active state computed from it.
    void OnGameStop() override;
    void OnGameReset() override;
    void GameUpdate(const qSTime& time) override;
    bool HasGameUpdate() const override { return m_bHasGameUpdate; }
    qCVec3 GetWorldPosition() const override { return GetPosition(); }
    // Editor-only objects are left out of cooked levels.
    bool IsExcluded() const override { return m_bEditorOnly; }

    // As the owner of its pointers: "level" stands for the object's level, "scene" for the whole
    // scene, "sib" for the shared sibling context (where nothing is found), any other context for
    // the loaded level of that short id.
    qSGoPtrContext GetContext(const qCTStringRef<qChar>& context) override;
    qCGameObject* FindGo(const qCTStringRef<qChar>& name, const qCTStringRef<qChar>& context) override;
    // The short id of every level of the scene.
    void EnumerateContexts(qIGoPtrOwnerContextLister& lister) override;

    void SetActive(bool active) override { m_bActive = active; }
    bool IsActive() const override { return m_bActive; }
    void SetShowDebug(bool show) override { m_bShowDebug = show; }
    bool GetShowDebug() const override { return m_bShowDebug; }
    void SetAuxFlag(bool flag) override { m_bAuxFlag = flag; }
    bool GetAuxFlag() const override { return m_bAuxFlag; }
    void SetEditorOnly(bool editorOnly) override { m_bEditorOnly = editorOnly; }
    // The debug box in the parameters' colour when the "WorldOBox" flag is on (and a renderer is
    // given); then every component draws, flag or not.
    void DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params) override;
    // Nothing for a debug box of all zeros; the components draw; an object without components
    // draws its box grown by 0.02 in the highlight style when one of the first two requests is set.
    void DrawHighlight(qCImRenderer* renderer, const qSGoDebugDrawParams& params) override;
    // The local position +-0.5 on each axis (identity transform).
    void GetDebugBox(qCOBox3& out) const override;

    // Named events are for the classes that answer them (spawners, effects, cinematics).
    void OnNamedEvent(const qCGameNamedEvent&) override {}

    // Copies name, flags and transform from other.
    virtual void CopyFrom(const qCGameObject& other);
    virtual void SetEnabledInPlay(bool enabled) { m_bEnabledInPlay = enabled; }
    virtual void SetEnabledOutOfPlay(bool enabled) { m_bEnabledOutOfPlay = enabled; }
    virtual const qCTString<qChar>& GetNote() const { return m_sNote; }
    // The name; without one the class label followed by " (no name)".
    virtual void GetDebugName(qCTString<qChar>& out) const;
    // In a scene: the position and rotation set again, then the local listeners told (63).
    virtual void ReapplyTransform();
    virtual void ResetToDefaults() {}
    virtual void OnEditorHook() {}
    virtual void GetMoveAxes(bool out[3]) const;
    virtual void GetRotateAxes(bool out[3]) const;
    virtual void NotifyLocalTransformChanged(u32 mask) { m_oLocalTransformListeners.Invoke(mask); }
    virtual void NotifyWorldTransformChanged(u32 mask) { m_oWorldTransformListeners.Invoke(mask); }
    // World position moved by delta, world listeners told (7).
    virtual void MoveBy(const qCVec3& delta, bool flag);
    // The class of the object's save state: "void" (nothing to save) here.
    virtual qIMetaClass* GetSaveStateClass() const;
    virtual void SaveState(qIGoState*) {}
    virtual void LoadState(qIGoState*) {}
    // Whether a state store of the scene lists this object.
    virtual bool IsAddedForSave() const { return IsInStateStore(); }
    // What tools show for the object: the texture its class's icon record names (the class's own,
    // else a base's; no texture without one), in white.
    virtual void GetEditorIcon(qCTResourceRef<qCTexture>& texture, qCColor& tint) const;
    // The first mono-state store of the scene (most recently entered first) with an entry naming
    // this object whose path finds this very object; null outside a scene or when none lists it.
    qIGoStateStore* GetStateStore() const;
    bool IsInStateStore() const { return GetStateStore() != nullptr; }
    // Sub-objects (components) that delegates may address by id: none here.
    virtual void ListSubObjectIds(qCTVector<u32>& out) const { (void)out; }
    virtual qIBase* GetSubObject(u32 id) const
    {
        (void)id;
        return nullptr;
    }
    virtual void GetSubObjectName(u32 id, qCTString<qChar>& out) const
    {
        (void)id;
        (void)out;
    }
    virtual qCVec3 GetPosition() const { return qCVec3(0.0f, 0.0f, 0.0f); }
    virtual void SetPosition(const qCVec3&) {}
    virtual qCQuaternion GetRotation() const { return qCQuaternion(); }
    virtual void SetRotation(const qCQuaternion&) {}
    virtual void SetWorldPosition(const qCVec3&) {}
    virtual qCQuaternion GetWorldRotation() const { return GetRotation(); }
    virtual void SetWorldRotation(const qCQuaternion&) {}

    // Names the component, becomes its owner and appends it (owned: destroyed with the object). In
    // a scene the component is linked for updates when it asks for them and enters the scene. False
    // (nothing done) for a null component or one that has an owner already.
    bool AddComponent(qCGoComponent* component, const qCTStringRef<qChar>& name, bool owned = false);
    // A component in the scene leaves it and its update link; it leaves the lists and, when owned,
    // is destroyed.
    void RemoveComponent(qCGoComponent* component);
    u32 GetComponentCount() const { return m_vpComponents.GetCount(); }
    qCGoComponent* GetComponent(u32 index) const { return m_vpComponents[index]; }
    // The first component whose type id is the geometry component's; null when none.
    qCGoComponent* FindGeometryComponent() const;
    // The first component of that class or a derived one; null when none.
    qCGoComponent* FindComponentOfClass(const qIMetaClass* meta) const;
    // The head of the update list (the components that asked for updates while in the scene).
    qCGoComponent* GetFirstUpdatedComponent() const { return m_pUpdateHead; }
    // Adds (add true) the listeners to the local and world transform lists, or removes them.
    void SetTransformListeners(const TransformListeners::Delegate& local, const TransformListeners::Delegate& world,
                               bool add);

    void SetHasGameUpdate(bool hasUpdate) { m_bHasGameUpdate = hasUpdate; }
    bool IsEditorOnly() const { return m_bEditorOnly; }
    bool IsEnabledInPlay() const { return m_bEnabledInPlay; }
    bool IsEnabledOutOfPlay() const { return m_bEnabledOutOfPlay; }
    void SetNote(const qCTStringRef<qChar>& note) { m_sNote = note; }
    // The folder the object is filed under: its second name string, the note (the folder of the
    // legacy resource block is not kept). Navigation builders pick collision by it.
    const qCTString<qChar>& GetFolder() const { return m_sNote; }
    // The note of object (empty for none).
    static qCTString<qChar> GetNoteOf(const qCGameObject* object);
    // The name under which the scene knows the object's level, then ":"; empty without scene or
    // level.
    void GetLevelPrefix(qCTString<qChar>& out) const;
    bool IsSynchronizedToParent() const { return m_bSynchronized; }
    // On a change: switching off with a set parent path detaches and clears the path (owner told);
    // the synchronisable flag follows, the sync-field lists of the object and its embedded
    // components are built (on) or cleared (off).
    void SetSynchronized(bool synchronized);
    // The synchronisation parent (a pointer to an object of this object's own class once read or
    // given a path).
    qCTGoPtrImpl<qCGameObject>& GetSyncParentPtr() { return m_pSyncParent; }
    const qCTString<qChar>& GetSyncParentPath() const { return m_pSyncParent.GetPath(); }
    // Makes the synchronisation parent a pointer to this object's class with that path.
    void SetSyncParentPath(const qCTStringRef<qChar>& path);
    // Whether component lies inside this object's own storage (a member of its class).
    bool IsEmbeddedComponent(const qCGoComponent* component) const;
    // True unless the class derives from qIImmaterialGo.
    bool IsMaterial() const;

    void SetPositionAndNotify(const qCVec3& position);
    void SetRotationAndNotify(const qCQuaternion& rotation);
    void SetWorldPositionAndNotify(const qCVec3& position);
    void SetWorldRotationAndNotify(const qCQuaternion& rotation);
    // point rotated by the world rotation plus the world position.
    qCVec3 LocalToWorldPoint(const qCVec3& point) const;
    // point minus the local position, rotated by the inverse of the local rotation.
    qCVec3 ParentToLocalPoint(const qCVec3& point) const;

    // Script methods (level data and game calls). A target is a qCVec3 position or a game object
    // (its world position); an unusable one gives -1, false or nothing.
    const char* Sc_GetGoName() const;
    qCVec3 GetPos() const { return GetWorldPosition(); }
    f32 Sc_GetDistanceTo(qCTypedPtr target) const;
    // Within distance on each axis, then within distance.
    bool Sc_GetProximity(qCTypedPtr target, f32 distance) const;
    void Sc_LookTowards(qCTypedPtr target);
    // Towards the target by speed times the scene's frame time, landing on it when that is enough.
    void Sc_MoveTowards(qCTypedPtr target, f32 speed);
    void Sc_ForcePosition(qCTypedPtr target);
    void Sc_TranslatePosition(qCTypedPtr direction, f32 speed);
    // Looks along direction, up (0, 1, 0); nothing for a direction of almost no length.
    void Sc_SetOrientation(const qCVec3& direction);
    // The object's level with its class; null when it has none.
    qCTypedPtr Sc_GetLevel() const;
    // Registered by the classes that show or hide themselves through the active flag.
    bool Sc_IsVisible() const { return IsActive(); }
    void Sc_SetVisible(bool visible) { SetActive(visible); }
    void Sc_ToggleVisibility() { SetActive(!IsActive()); }
    void Sc_Hide() { SetActive(false); }
    void Sc_Show() { SetActive(true); }
    static void _RegisterScriptMethods(qIMetaClass* meta);

    TransformListeners& GetLocalTransformListeners() { return m_oLocalTransformListeners; }
    TransformListeners& GetWorldTransformListeners() { return m_oWorldTransformListeners; }
    // Told with the object when its level lets it go and when it is destroyed.
    RemovalListeners& GetRemovalListeners() { return m_oRemovalListeners; }
    void OnLeftLevel() override { m_oRemovalListeners.Invoke(this); }

protected:
    // The objects an immaterial object starts as (inactive, no debug, no auxiliary flag).
    struct SImmaterialDefaults
    {
    };
    explicit qCGameObject(SImmaterialDefaults) : m_bActive(false), m_bShowDebug(false), m_bAuxFlag(false) {}

private:
    // Whether the object that holds the object's level is active; true when nothing holds it.
    bool IsLevelHolderActive() const;
    void ApplyActive(bool active);
    // Attaches the object, and its embedded synchronised components to their counterparts, to the
    // parent; detaching undoes both.
    void AttachToSyncParent(qCGameObject& parent);
    void DetachFromSyncParent();
    // The target class becomes the object's own class; the path is emptied.
    void ResetSyncParentClass();
    void LinkUpdate(qCGoComponent* component);
    void UnlinkUpdate(qCGoComponent* component);
    void ClearUpdateList();

    qCTVector<qCGoComponent*> m_vpComponents;      // not owned
    qCTVector<qCGoComponent*> m_vpOwnedComponents; // destroyed with the object
    qCGoComponent* m_pUpdateHead = nullptr;

    qCTString<qChar> m_sNote;
    bool m_bHasGameUpdate = false;
    bool m_bEditorOnly = false;
    bool m_bActive = true;
    bool m_bEnabledInPlay = true;
    bool m_bEnabledOutOfPlay = true;
    bool m_bSavedEnabledOutOfPlay = true;
    bool m_bShowDebug = true;
    bool m_bAuxFlag = true;
    bool m_bSynchronized = false;
    // Resolved through this object (kind 3: empty path).
    qCTGoPtrImpl<qCGameObject> m_pSyncParent{this, 3};
    // The parent the object is attached to, when it is.
    qCGameObject* m_pAttachedParent = nullptr;
    TransformListeners m_oLocalTransformListeners;
    TransformListeners m_oWorldTransformListeners;
    RemovalListeners m_oRemovalListeners;
};

class qIImmaterialGo : public qCGameObject
{
    Q_META_CLASS(qIImmaterialGo, 0x0053BFEFu)

public:
    // Inactive, no debug display, no auxiliary flag.
    qIImmaterialGo() : qCGameObject(SImmaterialDefaults()) {}

    // The qCGameObject rule; then a recorded "qCGameObject" is read as this class at its current
    // version, and the old spelling "qIImmaterialGO" as this class.
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;
    // An empty box.
    void GetDebugBox(qCOBox3& out) const override { EmptyDebugBox(out); }
    void GetMoveAxes(bool out[3]) const override { NoAxes(out); }
    void GetRotateAxes(bool out[3]) const override { NoAxes(out); }

    // The editor's box and axes of an object without a transform, for classes that report them
    // without deriving from this one.
    static void EmptyDebugBox(qCOBox3& out);
    static void NoAxes(bool out[3]);
};
