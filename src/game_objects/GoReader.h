// Game-object readers: a readable member (property, attribute or argument-free method) of a game
// object placed in a level, bound by the object's path and the member's item id, so that level
// data can test values of other objects without code. Holders give the reader its owner, stream
// it, bind it when they enter a scene and read it while playing.
#pragma once

#include "game_objects/GameObject.h"
#include "meta/GoPtrMetaClass.h"
#include "meta/Variant.h"

class qCCheckReport;
class qIMetaMember;
class qIMetaType;

// The start of a binding's description, appended to out: "<not found>" when pointer finds no
// object now, then its path (the name alone for a "level:" path).
void DescribeGoPtrTarget(const qIGoPtr& pointer, qCTString<qChar>& out);

class qCGoReader : public qCGoPtrOwnerRelay
{
    Q_META_VALUE_CLASS(qCGoReader, 0x00002093u)

public:
    static constexpr u32 kStreamVersion = 0;

    qCGoReader() = default;
    qCGoReader(const qCGoReader&) = delete;
    qCGoReader& operator=(const qCGoReader&) = delete;

    // u32 version (0), the value type's key (empty without one; read back as the registered type
    // of that key, or none), the member id, then the target path.
    bool Serialize(qISerializer& s);
    // Pointer look-ups go to owner; valueType is the type the holder reads. The target pointer
    // answers to the reader again, keeping a set path (a held target is dropped first).
    void SetOwner(qIGoPtrOwner* owner, const qIMetaType* valueType);

    // Resolves the target and binds the member on it.
    void OnEnterScene();
    // Binds the member again when the target changed.
    void OnSceneChanged();
    // Drops the target and the member.
    void OnExitScene();
    // Empties the target pointer (path included), the member and the owner.
    void Reset();

    // Target held and member bound.
    bool IsValid() const { return m_pTarget.GetTarget() && m_pMember; }
    // The field's value, or the method's result (called without arguments), into out. False when
    // nothing was read.
    bool Read(qCVariant& out) const;
    // Read when valid; whether it read.
    bool TryRead(qCVariant& out) const { return IsValid() && Read(out); }

    // "<not found>", or the path (the name alone for "level:" paths), "." and the member's name.
    void GetDescription(qCTString<qChar>& out) const;
    // The target's scene-context and pointer checks (labelled "{0} {1} target error"); then, when
    // the target is found or its context is not checkable, "{0} {1} method not set" or
    // "{0} {1} method not found"; {0} is holder, {1} the description. Pass 0 only.
    void Check(qCCheckReport& report, u32 pass, const char* holder, const qIBase* subject) const;

    // A path assigned anew unbinds a member of the target's own class; members every game object
    // has stay bound.
    void OnTargetUnresolved(u32 reason, qIGoPtr& pointer) override;

    const qIMetaMember* GetMember() const { return m_pMember; }
    const qIMetaType* GetValueType() const { return m_pValueType; }
    bool IsResolved() const { return m_bResolved; }

    u32 m_uMemberId = 0;
    qCTGoPtrImpl<qCGameObject> m_pTarget{this, 3};

private:
    void BindMember();

    const qIMetaMember* m_pMember = nullptr;   // not owned
    const qIMetaType* m_pValueType = nullptr;  // not owned
    bool m_bResolved = false;
};
