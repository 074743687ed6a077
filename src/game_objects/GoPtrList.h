// Game-object pointer lists: a stored array of paths whose elements all answer to the list's
// owner and report the list's target class. Holders bind the list (SetOwner), resolve it when
// they enter the scene and unresolve it when they leave.
#pragma once

#include "game_objects/GameObject.h"

class qCCheckReport;
#include "kernel/containers/Vector.h"
#include "meta/GoPtrMetaClass.h"

class qCGoPtrList : public qISerializable
{
    Q_META_CLASS(qCGoPtrList, 0x110D8887u)

public:
    using Element = qCTGoPtrImpl<qCGameObject>;
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    qCGoPtrList() = default;
    // Owner, target class and resolved flag of an empty list. New elements would need the plain
    // typed copy, which pointers do not offer: of a list with elements nothing is copied.
    qCGoPtrList(const qCGoPtrList& other);
    qCGoPtrList& operator=(const qCGoPtrList&) = delete;
    // Every element goes; one holding a target tells its owner.
    ~qCGoPtrList() override;

    // The element paths; after reading, a list with an owner binds the elements to it.
    bool Serialize(qISerializer& s) override;

    // Every element keeps its path, answers to owner, reports targetClass, and is unresolved.
    void SetOwner(qIGoPtrOwner* owner, const qIMetaClass* targetClass);
    // The same with qCGameObject as the target class.
    void SetOwner(qIGoPtrOwner* owner);
    // Every element active and, when set, resolved.
    void ResolveAll();
    // Every element drops its target (owner told) and is inactive.
    void UnresolveAll();
    // After the scene's levels changed: every active element looks its target up again.
    void ReresolveAll();

    // A new element bound to the list's owner, with path.
    Element& Append(const qCTStringRef<qChar>& path);
    // Append, resolved at once when the list is resolved.
    Element& Add(const qCTStringRef<qChar>& path);
    Element& Add(const qIGoPtr& pointer) { return Add(pointer.GetPath()); }
    // Exchanges the paths of two elements (each drops its target); nothing for a bad index.
    void SwapPaths(u32 i, u32 j);
    // Pass 0: every element's pointer check, under label.
    void CheckAll(u32 pass, qCCheckReport& report, const char* label, const qIBase* subject) const;
    void RemoveAt(u32 index);
    u32 GetCount() const { return m_vpElements.GetCount(); }
    Element& operator[](u32 index) const { return *m_vpElements[index]; }
    bool IsResolved() const { return m_bResolved; }
    qIGoPtrOwner* GetOwner() const { return m_pOwner; }
    const qIMetaClass* GetTargetClass() const { return m_pTargetClass; }

private:
    void Bind(Element& element);

    qCTVector<Element*> m_vpElements;
    bool m_bResolved = false;
    const qIMetaClass* m_pTargetClass = nullptr;
    qIGoPtrOwner* m_pOwner = nullptr;
};

template <class T>
class qCTGoPtrList : public qCGoPtrList
{
public:
    void SetOwner(qIGoPtrOwner* owner) { qCGoPtrList::SetOwner(owner, qGoPtrDetail::TargetClassOf<T>()); }
    T* Get(u32 index) const { return static_cast<T*>((*this)[index].Get()); }
};

// A relay to the owner part of a game object (none without one).
class qCGoPtrOwnerGoRelay : public qIGoPtrOwnerRelay
{
public:
    qCGoPtrOwnerGoRelay() = default;
    qCGoPtrOwnerGoRelay(const qCGoPtrOwnerGoRelay&) = default;
    qCGoPtrOwnerGoRelay& operator=(const qCGoPtrOwnerGoRelay&) = default;

    qIGoPtrOwner* GetRelayTarget() const override { return m_pGo; }
    virtual void SetRelayGo(qCGameObject* object) { m_pGo = object; }
    qCGameObject* GetRelayGo() const { return m_pGo; }

private:
    qCGameObject* m_pGo = nullptr; // not owned
};
