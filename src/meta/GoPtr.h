// Game-object pointers: a reference to a game object by a text path (a context, ":", a name) that
// the pointer's owner resolves on demand. Reflected classes hold them as members, in vectors and in
// variants; level data stores the path. The reflection needs the pointer here, below the game
// objects; the game-object layer implements the owners and completes the resolution rules
// (re-resolution, checks, lists, relays).
//
// Paths: "scene:name" or "name" (the whole scene), "level:name" (the owner's level), "sib:name"
// (the owner's own meaning), "<level name>:name"; a path ending with ":" is unset.
#pragma once

#include "kernel/containers/NodeList.h"
#include "kernel/containers/Vector.h"
#include "kernel/text/String.h"
#include "meta/ClassRegistration.h"

#include <type_traits>

class qCCheckReport;
class qCGameLevel;
class qCGameObject;
class qCGameScene;
class qIBase;
class qIGoPtr;
class qIMetaMember;
class qISerializer;

// The process-wide texts of the pointers: the default context name ("level") and prefix
// ("level:"), and the default path (empty). A stop hook (priority 1750) releases them; all three
// are empty afterwards.
const qCTString<qChar>& GetGoPtrDefaultContextName();
const qCTString<qChar>& GetGoPtrDefaultContextPrefix();
const qCTString<qChar>& GetGoPtrDefaultPath();

// Why an owner hears of a pointer's target being found or lost.
enum EGoPtrReason : u32
{
    GoPtrReason_Assigned = 0,     // the path was changed by assignment
    GoPtrReason_SceneChanged = 1, // re-resolution after the scene's levels changed
    GoPtrReason_Other = 2,
};

// Receives the context names an owner knows.
class qIGoPtrOwnerContextLister
{
public:
    virtual ~qIGoPtrOwnerContextLister() = default;
    virtual void OnContext(const qCTStringRef<qChar>& context) = 0;
};

// What a context name stands for to an owner: a level, the scene, the shared sibling context or
// nothing (the empty context: two zero words).
struct qSGoPtrContext
{
    enum EKind : u32
    {
        Empty = 0,
        Level = 1,
        Scene = 2,
        Sibling = 3,
    };
    u32 m_uKind = Empty;
    void* m_pHolder = nullptr; // the level or the scene

    static qSGoPtrContext OfLevel(qCGameLevel* level) { return level ? qSGoPtrContext{Level, level} : qSGoPtrContext{}; }
    static qSGoPtrContext OfScene(qCGameScene* scene) { return scene ? qSGoPtrContext{Scene, scene} : qSGoPtrContext{}; }
    static qSGoPtrContext OfSiblings() { return qSGoPtrContext{Sibling, nullptr}; }

    bool IsEmpty() const { return m_uKind == Empty; }
    qCGameLevel* GetLevel() const { return m_uKind == Level ? static_cast<qCGameLevel*>(m_pHolder) : nullptr; }
    qCGameScene* GetScene() const { return m_uKind == Scene ? static_cast<qCGameScene*>(m_pHolder) : nullptr; }
    // Appends the level's or the scene's game objects (what tools offer for a path); nothing for
    // the sibling and empty contexts. Defined with the game objects.
    void ListObjects(qCTVector<qCGameObject*>& out) const;

    friend bool operator==(const qSGoPtrContext&, const qSGoPtrContext&) = default;
};

// Resolves the pointers it owns and hears when their targets are found or lost.
class qIGoPtrOwner
{
public:
    virtual ~qIGoPtrOwner() = default;
    // The context a name stands for ("level", "sib", "scene" or a level's name).
    virtual qSGoPtrContext GetContext(const qCTStringRef<qChar>& context) = 0;
    // The object of that name in that context ("scene", "level", "sib" or a level's name), or null.
    virtual qCGameObject* FindGo(const qCTStringRef<qChar>& name, const qCTStringRef<qChar>& context) = 0;
    virtual void EnumerateContexts(qIGoPtrOwnerContextLister& lister) = 0;
    virtual void OnTargetResolved(u32 reason, qIGoPtr& pointer)
    {
        (void)reason;
        (void)pointer;
    }
    virtual void OnTargetUnresolved(u32 reason, qIGoPtr& pointer)
    {
        (void)reason;
        (void)pointer;
    }
};

// An owner that answers for another: the look-ups go to the relay target, the notifications stop
// here. Without a target nothing is found and no context is listed.
class qIGoPtrOwnerRelay : public qIGoPtrOwner
{
public:
    qSGoPtrContext GetContext(const qCTStringRef<qChar>& context) override
    {
        qIGoPtrOwner* target = GetRelayTarget();
        return target ? target->GetContext(context) : qSGoPtrContext{};
    }
    qCGameObject* FindGo(const qCTStringRef<qChar>& name, const qCTStringRef<qChar>& context) override
    {
        qIGoPtrOwner* target = GetRelayTarget();
        return target ? target->FindGo(name, context) : nullptr;
    }
    void EnumerateContexts(qIGoPtrOwnerContextLister& lister) override
    {
        if (qIGoPtrOwner* target = GetRelayTarget())
            target->EnumerateContexts(lister);
    }
    virtual qIGoPtrOwner* GetRelayTarget() const = 0;
};

// A relay to an owner set by its holder (not owned).
class qCGoPtrOwnerRelay : public qIGoPtrOwnerRelay
{
public:
    qCGoPtrOwnerRelay() = default;
    explicit qCGoPtrOwnerRelay(qIGoPtrOwner* target) : m_pTarget(target) {}
    qCGoPtrOwnerRelay(const qCGoPtrOwnerRelay&) = default;
    qCGoPtrOwnerRelay& operator=(const qCGoPtrOwnerRelay&) = default;

    qIGoPtrOwner* GetRelayTarget() const override { return m_pTarget; }
    void SetRelayTarget(qIGoPtrOwner* target) { m_pTarget = target; }

private:
    qIGoPtrOwner* m_pTarget = nullptr;
};

class qIGoPtr
{
    Q_META_CLASS(qIGoPtr, 0x022E97D6u)

public:
    // Builds a pointer of that kind in storage from source (nothing for null storage).
    using qFnCopyConstruct = void (*)(void* storage, const qIGoPtr& source);
    static constexpr i32 kStreamVersion = 2;

    // Context kind 0 starts the path with "scene:", 1 with "level:", 2 with "sib:"; any other
    // kind leaves it empty. No target; inactive.
    qIGoPtr(const qIMetaClass* targetClass, qIGoPtrOwner* owner, u32 contextKind);
    // A held target is dropped, the owner told (reason Other).
    virtual ~qIGoPtr();
    // The routine that copies a pointer of this kind in place; null for a kind that cannot be.
    virtual qFnCopyConstruct GetPlacementCopy() const { return nullptr; }

    // Assign: the path of other is taken (owner and target class stay).
    qIGoPtr& operator=(const qIGoPtr& other)
    {
        Assign(other);
        return *this;
    }
    // Nothing when the paths are equal; otherwise the path is copied and an active pointer drops
    // its target (reason Assigned) and resolves again.
    void Assign(const qIGoPtr& other);
    // Drops the target (reason Other) and takes the path; nothing is resolved.
    void SetPath(const qCTStringRef<qChar>& path);
    // i32 version (2), then the path. Version 1 read "-- None --" or "" as the empty path. Reading
    // keeps the path text and resolves nothing.
    bool Serialize(qISerializer& s);
    // Marks the pointer active; with a set path and no target, asks the owner for it and tells the
    // owner when found. The target, or null.
    qCGameObject* Get(u32 reason = GoPtrReason_Other);

    // The object the path names now, or null; nothing is stored and nobody told.
    qCGameObject* PeekTarget() const { return _FindTarget(); }
    // After the scene's levels changed: an active pointer whose path does not start with "level:"
    // looks its target up again; a different one replaces it (owner told, reason SceneChanged).
    // Whether the target changed.
    bool _Reresolve();
    // Whether the owner lists the path's context among its contexts (false without an owner).
    bool IsContextLoaded() const;
    // Drops the target (reason Other) and clears the active flag.
    void Unresolve()
    {
        _DropTarget(GoPtrReason_Other);
        m_bActive = false;
    }
    // The path, then the target class's name in parentheses.
    void GetLabel(qCTString<qChar>& out) const;
    // The class of the target when held, else of the object the path names now, else the class a
    // UI extender reports for the context and name, else the declared target class. Defined with
    // the game objects, where their class is known.
    const qIMetaClass* GetTargetMetaClass() const;
    // In GetTargetMetaClass, the first member with that id among the methods (own, then
    // inherited), then the properties, then the attributes; null when none (or no class).
    qIMetaMember* FindTargetMember(u32 id) const;
    // Whether a registered object lister provides the target name (while the listers are on).
    bool IsProvidedByLister() const;
    // Whether a UI extender lists the target name in the path's context (GetContextName); the
    // class it reports goes to outClass (null when it names none).
    bool IsKnownToUiExtender(const qIMetaClass** outClass = nullptr) const;

    const qCTString<qChar>& GetPath() const { return m_sPath; }
    // The part after the first ":" (the whole path without one; empty for a bare context).
    qCTStringRef<qChar> GetTargetName() const;
    // "scene", "level", "sib" or the text before the first ":"; "level" for a path without one or
    // starting with it.
    qCTStringRef<qChar> GetContextName() const;
    qIGoPtrOwner* GetOwner() const { return m_pOwner; }
    // Points the pointer at owner without re-initialising it: target class, path and any target
    // stay, and nobody is told. For holders binding pointers they built without one.
    void SetOwner(qIGoPtrOwner* owner) { m_pOwner = owner; }
    const qIMetaClass* GetTargetClass() const { return m_pTargetClass; }
    // Stores the class, drops the target (reason Other) and empties the path.
    void SetTargetClass(const qIMetaClass* targetClass)
    {
        m_pTargetClass = targetClass;
        _DropTarget(GoPtrReason_Other);
        m_sPath.Clear();
    }
    // Drops the target (reason Other), then names object: "<level name>:<name>" when the scene
    // knows its level under a name, else "level:<name>". Defined with the game objects.
    void SetTargetObject(const qCGameObject& object);
    qCGameObject* GetTarget() const { return m_pTarget; }
    bool IsActive() const { return m_bActive; }
    // A path that is not empty and does not end with ":".
    bool IsSet() const;
    bool IsUnset() const { return !IsSet(); }

    // Check-report entries under the holder's label, for subject; defined with the game objects
    // (CheckGoPtr, CheckGoPtrNoSceneContext). Check: an unset path is reported
    // empty, a set one goes through _CheckTarget (a target not found; a "scene:" path the level
    // would also find). CheckNoSceneContext: in pass 0, a "scene:" path (no holder named).
    void Check(qCCheckReport& report, const char* holder, const qIBase* subject) const;
    void _CheckTarget(qCCheckReport& report, const char* holder, const qIBase* subject) const;
    void CheckNoSceneContext(qCCheckReport& report, u32 pass, const qIBase* subject) const;

protected:
    // Target class, owner and path copied; no target; inactive.
    qIGoPtr(const qIGoPtr& other);
    // Forgets target, owner and class without telling anyone, empties the path, then takes the
    // new settings (in-place re-initialisation).
    void _Reinit(const qIMetaClass* targetClass, qIGoPtrOwner* owner, u32 contextKind);
    // Drops the target, telling the owner with reason.
    void _DropTarget(u32 reason);
    // The owner's object for the path, or null (no owner, unset path).
    qCGameObject* _FindTarget() const;

    const qIMetaClass* m_pTargetClass = nullptr;
    qCGameObject* m_pTarget = nullptr;
    qIGoPtrOwner* m_pOwner = nullptr;
    qCTString<qChar> m_sPath;
    bool m_bActive = false;
};

// Provides objects from outside the levels (tools, generated content); a pointer naming one needs
// no state store of its own.
class qIGoPtrObjectLister
{
public:
    virtual ~qIGoPtrObjectLister() = default;
    virtual bool ProvidesObject(const qCTStringRef<qChar>& name) const = 0;
};

// Listers are not owned; a lister unregisters itself before it goes. Registering twice is a no-op.
void RegisterGoPtrObjectLister(qIGoPtrObjectLister* lister);
void UnregisterGoPtrObjectLister(qIGoPtrObjectLister* lister);
// The global switch (on by default): off, no lister is asked.
void SetGoPtrObjectListersEnabled(bool enabled);
bool AreGoPtrObjectListersEnabled();

// One object a UI extender offers for a context.
struct qSGoPtrUiExtenderEntry
{
    qCTString<qChar> m_sName;
    const qIMetaClass* m_pMetaClass = nullptr;
};

template <>
struct qSIsRelocatable<qSGoPtrUiExtenderEntry> : std::true_type
{
};

// Tools that edit pointer fields offer objects that are not in the loaded levels (yet). Every
// extender is in one global list from construction to destruction, the newest first; the list
// exists only while it holds an extender. The program registers none.
class qIGoPtrUiExtender : public qCTGlobalListNode<qIGoPtrUiExtender>
{
public:
    qIGoPtrUiExtender() = default;
    qIGoPtrUiExtender(const qIGoPtrUiExtender&) = default;
    qIGoPtrUiExtender& operator=(const qIGoPtrUiExtender&) = default;
    virtual ~qIGoPtrUiExtender() = default;
    // Appends the objects it offers in context ("scene", "level", "sib" or a level's name).
    virtual void ListObjects(const qCTStringRef<qChar>& context, qCTVector<qSGoPtrUiExtenderEntry>& out)
    {
        (void)context;
        (void)out;
    }
};

// The first entry named name that an extender lists for context, newest extender first; false
// when none does (always false while no extender exists).
bool FindGoPtrUiExtenderEntry(const qCTStringRef<qChar>& context, const qCTStringRef<qChar>& name,
                              const qIMetaClass** outClass);

// Fixed arrays and other generic containers stream their pointer elements through this.
inline bool Serialize(qISerializer& s, qIGoPtr& pointer)
{
    return pointer.Serialize(s);
}

namespace qGoPtrDetail
{
template <class T>
const qIMetaClass* TargetClassOf()
{
    return IsMetaClassReady(T::s_pMetaClass) ? T::s_pMetaClass : nullptr;
}
} // namespace qGoPtrDetail

// The game-object class (type id 0x00001792), the target class of a plain typed pointer whatever
// its T; null until the class is registered.
const qIMetaClass* GetGoPtrDefaultTargetClass();
// The owner a pointer made without one starts with: none. Render windows keep it with their UI.
inline qIGoPtrOwner* GetGoPtrDefaultOwner()
{
    return nullptr;
}

// The declared type of a pointer to a T (T has a type id, kTypeId).
template <class T>
class qCTGoPtr : public qIGoPtr
{
public:
    // Without an owner, a plain pointer aims at any game object; the owner-bound form (the
    // constructor with an owner, qCTGoPtrImpl) aims at T.
    qCTGoPtr() : qIGoPtr(GetGoPtrDefaultTargetClass(), GetGoPtrDefaultOwner(), 3) {}
    // Built with an owner (even a null one), the pointer is the owner-bound form, with
    // qCTGoPtrImpl's in-place copy, though its holder declares it plain. Only a pointer to any game
    // object starts its path by the context kind; the other instances always start empty.
    qCTGoPtr(qIGoPtrOwner* owner, u32 contextKind)
        : qIGoPtr(qGoPtrDetail::TargetClassOf<T>(), owner, std::is_same_v<T, qCGameObject> ? contextKind : 3u),
          m_bOwnerBound(true)
    {
    }
    // A plain pointer is not copied: a copy would answer to an owner that never bound it. Holders
    // that copy use qCTGoPtrImpl, or bind a pointer of their own and assign the path.
    qCTGoPtr(const qCTGoPtr& other) = delete;
    qCTGoPtr& operator=(const qCTGoPtr& other)
    {
        Assign(other);
        return *this;
    }

    // The in-place copy of the owner-bound form; null for a plain pointer.
    qIGoPtr::qFnCopyConstruct GetPlacementCopy() const override;

protected:
    // A copy of a pointer of any target class (owner-bound).
    explicit qCTGoPtr(const qIGoPtr& other) : qIGoPtr(other), m_bOwnerBound(true) {}

private:
    // A member cannot change its dynamic type in place, so the form it was built as is recorded
    // (in the base's tail padding: the storage stays that of qIGoPtr).
    bool m_bOwnerBound = false;
};

// The copyable pointer that reflection makes and copies.
template <class T>
class qCTGoPtrImpl : public qCTGoPtr<T>
{
public:
    qCTGoPtrImpl() : qCTGoPtr<T>(nullptr, 3) {}
    qCTGoPtrImpl(qIGoPtrOwner* owner, u32 contextKind) : qCTGoPtr<T>(owner, contextKind) {}
    explicit qCTGoPtrImpl(const qIGoPtr& other) : qCTGoPtr<T>(other) {}
    qCTGoPtrImpl(const qCTGoPtrImpl& other) : qCTGoPtr<T>(static_cast<const qIGoPtr&>(other)) {}
    qCTGoPtrImpl& operator=(const qCTGoPtrImpl& other)
    {
        this->Assign(other);
        return *this;
    }

    // Rebinds the pointer to owner with an empty path (kind 3), forgetting any target silently.
    void Reinit(qIGoPtrOwner* owner) { this->_Reinit(qGoPtrDetail::TargetClassOf<T>(), owner, 3); }

    static void CopyInPlace(void* storage, const qIGoPtr& source)
    {
        if (storage)
            ::new (storage) qCTGoPtrImpl(source);
    }
};

template <class T>
qIGoPtr::qFnCopyConstruct qCTGoPtr<T>::GetPlacementCopy() const
{
    return m_bOwnerBound ? &qCTGoPtrImpl<T>::CopyInPlace : nullptr;
}
