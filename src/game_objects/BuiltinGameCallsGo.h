// The built-in game calls that act on game objects (teleport), and the check-report entries of
// game-object pointers that calls, components and objects share.
#pragma once

#include "game_framework/GameCall.h"
#include "game_objects/GameObject.h"
#include "meta/GoPtrMetaClass.h"

class qCCheckReport;

// An empty or unset path warns "<holder>: Pointer (<class>): '<path>' is empty"; otherwise the
// target check (qIGoPtr::_CheckTarget).
void CheckGoPtr(qCCheckReport& report, const char* holder, const qIGoPtr& pointer, const qIBase* subject);
// Whether a missing target of pointer is an error: its context is "level" or a loaded level.
bool IsGoPtrContextCheckable(const qIGoPtr& pointer);
// In pass 0, a "scene:" path warns ": Pointer (<class>): <path> is defined in the Scene context"; the
// warning names no holder.
void CheckGoPtrNoSceneContext(qCCheckReport& report, u32 pass, const qIGoPtr& pointer, const qIBase* subject);

class qCBasicTeleportCall : public qIGameCall
{
    Q_META_CLASS(qCBasicTeleportCall, 0x06EAFF7Fu)

public:
    qCBasicTeleportCall() = default;
    qCBasicTeleportCall(const qCBasicTeleportCall&) = delete;
    qCBasicTeleportCall& operator=(const qCBasicTeleportCall&) = delete;

    bool Serialize(qISerializer& s) override;
    // "Teleport {0} to {1}" with the two paths.
    void GetClassLabel(qCTString<qChar>& out) const override;
    // Moves the object onto the destination (and turns it like it); nothing when either is missing.
    void Call() override;
    void Check(u32 pass, qCCheckReport& report, qIGameAtom* atom) override;

    qCTGoPtrImpl<qCGameObject> m_pObject{this, 3};
    qCTGoPtrImpl<qCGameObject> m_pDestination{this, 3};
    bool m_bApplyRotation = true;
};
