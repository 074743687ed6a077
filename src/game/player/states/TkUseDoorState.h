// The player walking through a teleport door: a door hands itself to this state, which walks the
// player to the door's point, teleports it to the partner door under the scene's screen fade (the
// camera turned along the partner's exit direction), waits for the world there, walks it out to the
// partner's exit point and ends, calling the doors back on the way.
#pragma once

#include "entity/EntityCpntEnhancedState.h"

class qCTkEntityCpntCharacterController;
class qCTkEntityCpntTeleportDoorController;
class qCTkGameScene;
class qCVec3;

class qCTkEntityCpntEnhancedStateUseDoorSettings : public qCEntityCpntEnhancedStateSettings
{
    Q_META_CLASS(qCTkEntityCpntEnhancedStateUseDoorSettings, 0x14570896u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    f32 m_fSpeed = 4.0f;
};

class qCTkEntityCpntEnhancedStateUseDoor : public qCEntityCpntEnhancedState
{
    Q_META_CLASS(qCTkEntityCpntEnhancedStateUseDoor, 0x14570897u)

public:
    // The wait behind the fade never lasts longer than this after the teleport.
    static constexpr f32 kMaxWorldWait = 5.0f;

    qCTkEntityCpntEnhancedStateUseDoor() = default;
    qCTkEntityCpntEnhancedStateUseDoor(const qCTkEntityCpntEnhancedStateUseDoor& other)
        : qCEntityCpntEnhancedState(other)
    {
    }
    ~qCTkEntityCpntEnhancedStateUseDoor() override;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void BindPersistentData() override;
    void UnbindPersistentData() override;
    void OnActivate() override;
    void OnDeactivate() override;
    i32 UpdateState(const qSTime& time) override;
    // The entry condition, a door held and walkable ground; a door that cannot be entered at once
    // is dropped.
    bool CanEnter() const override;
    // Ignored while a door is held.
    virtual void SetDoor(qCTkEntityCpntTeleportDoorController* door);

    qCTkEntityCpntTeleportDoorController* GetDoor() const { return m_pDoor; }
    bool IsTeleported() const { return m_bTeleported; }
    bool IsFadeShown() const { return m_bFadeShown; }
    f32 GetTeleportTime() const { return m_fTeleportTime; }

private:
    const qCTkEntityCpntEnhancedStateUseDoorSettings* GetUseDoorSettings() const
    {
        return static_cast<const qCTkEntityCpntEnhancedStateUseDoorSettings*>(m_pSettings);
    }
    qCTkGameScene* GetTkScene() const;
    // The door entity left the scene while held: the player is placed at its exit point.
    void OnDoorGone(qCEntity* entity);
    // Stops watching the door's entity and forgets the door.
    void DropDoor();
    // The player at the door's exit point, the door told the user left, the door dropped.
    void LeaveDoor();
    // The use ends with the player at `at`: the door is told, dropped, and the fade taken down.
    void EndUseAt(const qCVec3& at, f32 fadeTime);
    void ShowFade(f32 fadeTime);
    void HideFade(f32 fadeTime, f32 hold);
    void SetCompanionForcedAttach(bool on);

    qCTkEntityCpntTeleportDoorController* m_pDoor = nullptr;
    bool m_bTeleported = false;
    bool m_bFadeShown = false;
    f32 m_fTeleportTime = 0.0f;
    qCTkEntityCpntCharacterController* m_pController = nullptr;
};
