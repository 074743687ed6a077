// The game's own game calls: the actions level data fires to change level, grant abilities,
// unlock districts, characters, travel points and upgrades, progress achievements, lock inputs and
// open the pause menu. Every call reads the game and the game scene from its argument record; a
// record without either is refused and logged naming the call, so no call acts on an absent context.
#pragma once

#include "entity/EntitySpawnerGo.h"
#include "game/core/TkEnums.h"
#include "game_framework/GameCall.h"
#include "resources/ResourceRef.h"

class qCTkGameScene;

// The game scene of the running call's record, or null (logged with the call's name) when the
// record has no game or no game scene.
qCTkGameScene* GetTkGameCallScene(const qIGameCall& call, const char* name);

class qCTkChangeLevelGameCall : public qIGameCall
{
    Q_META_CLASS(qCTkChangeLevelGameCall, 0x118F2D86u)

public:
    qCTkChangeLevelGameCall() = default;
    // The spawner pointer refuses copying.
    qCTkChangeLevelGameCall(const qCTkChangeLevelGameCall&) = delete;
    qCTkChangeLevelGameCall& operator=(const qCTkChangeLevelGameCall&) = delete;

    // The resource reference, the spawner pointer, then (from 1.1) the level.
    bool Serialize(qISerializer& s) override;
    // The resolved spawner's name, else "<Not set>".
    void GetClassLabel(qCTString<qChar>& out) const override;
    // Nothing while levels load or for the current level; else the level is requested and a save
    // asked for with the reason "Level Changing".
    void Call() override;
    // In the data pass, a spawner path naming the scene context is reported.
    void Check(u32 pass, qCCheckReport& report, qIGameAtom* atom) override;
    void OnEnterScene() override;
    void OnExitScene() override;
    void OnSceneChanged() override;
    virtual void SetLevelResource(qCResourceRef ref) { m_oLevelResource = static_cast<qCResourceRef&&>(ref); }

    qCResourceRef m_oLevelResource;
    qCTGoPtrImpl<qCEntitySpawnerGo> m_oSpawnerGo{this, 3};
    qSTkLevel::EType m_oLevelToMove = qSTkLevel::EType(3);
};

class qCTkAcquireAbilityGameCall : public qIGameCall
{
    Q_META_CLASS(qCTkAcquireAbilityGameCall, 0x14D18C2Eu)

public:
    // Data of class version 1.0 carry a bool after the ability, read and dropped.
    bool Serialize(qISerializer& s) override;
    void Call() override;

    qSTkAbilities::EType m_eAbilityToAcquire = qSTkAbilities::EType(0);
};

class qCTkUnlockVillageDistrictGameCall : public qIGameCall
{
    Q_META_CLASS(qCTkUnlockVillageDistrictGameCall, 0x14FCE276u)

public:
    bool Serialize(qISerializer& s) override;
    void Call() override;

    qSTkVillageDistricts::EType m_eDistrictToUnlock = qSTkVillageDistricts::EType(0);
};

class qCTkUnlockTravelPointGameCall : public qIGameCall
{
    Q_META_CLASS(qCTkUnlockTravelPointGameCall, 0x14FE2D58u)

public:
    bool Serialize(qISerializer& s) override;
    // Only a level above the highest visited one is stored, with a save asked for.
    void Call() override;

    qSTkLevel::EType m_eNewMaxLevelCanTravel = qSTkLevel::EType(0);
};

class qCTkLoseTiklinizerGameCall : public qIGameCall
{
    Q_META_CLASS(qCTkLoseTiklinizerGameCall, 0x1504C635u)

public:
    bool Serialize(qISerializer& s) override;
    void Call() override;

    bool m_bGiveBack = false;
};

class qCTkBlockFastTravelGameCall : public qIGameCall
{
    Q_META_CLASS(qCTkBlockFastTravelGameCall, 0x1504C63Du)

public:
    bool Serialize(qISerializer& s) override;
    void Call() override;

    bool m_bUnblock = false;
};

class qCTkDisableAllInputsExceptCameraGameCall : public qIGameCall
{
    Q_META_CLASS(qCTkDisableAllInputsExceptCameraGameCall, 0x1556930Eu)

public:
    bool Serialize(qISerializer& s) override;
    void Call() override;

    bool m_bDisable = true;
};

// One character-type member stored as a u32 and checked against the enumeration.
class qCTkCharacterGameCall : public qIGameCall
{
public:
    bool Serialize(qISerializer& s) override;
    u32 m_eCharacter;

protected:
    explicit qCTkCharacterGameCall(u32 character) : m_eCharacter(character) {}
    qCTkCharacterGameCall(const qCTkCharacterGameCall&) = default;
};

class qCTkUnlockPlayableCharacterGameCall : public qCTkCharacterGameCall
{
    Q_META_CLASS(qCTkUnlockPlayableCharacterGameCall, 0x150612B1u)

public:
    qCTkUnlockPlayableCharacterGameCall() : qCTkCharacterGameCall(0) {}
    qCTkUnlockPlayableCharacterGameCall(const qCTkUnlockPlayableCharacterGameCall&) = default;
    void Call() override;
};

class qCTkChangePlayerCharacterGameCall : public qCTkCharacterGameCall
{
    Q_META_CLASS(qCTkChangePlayerCharacterGameCall, 0x15109A82u)

public:
    qCTkChangePlayerCharacterGameCall() : qCTkCharacterGameCall(1) {}
    qCTkChangePlayerCharacterGameCall(const qCTkChangePlayerCharacterGameCall&) = default;
    void Call() override;
};

class qCTkEncounterFirstFerrinGameCall : public qIGameCall
{
    Q_META_CLASS(qCTkEncounterFirstFerrinGameCall, 0x150E5FB4u)

public:
    void Call() override;
};

class qCTkChangeTinkwellPNJGameCall : public qIGameCall
{
    Q_META_CLASS(qCTkChangeTinkwellPNJGameCall, 0x151F2E97u)

public:
    // The cutscene flag, then (from 1.1) the present flag.
    bool Serialize(qISerializer& s) override;
    void Call() override;

    bool m_bCutscene = false;
    bool m_bPresent = true;
};

class qCTkUnlockPNJGameCall : public qIGameCall
{
    Q_META_CLASS(qCTkUnlockPNJGameCall, 0x15172028u)

public:
    // The character as an i32, then (from 1.1) the unlock flag.
    bool Serialize(qISerializer& s) override;
    void Call() override;

    i32 m_eCharacter = 14;
    bool m_bUnlock = true;
};

class qCTkProgressAchievementGameCall : public qIGameCall
{
    Q_META_CLASS(qCTkProgressAchievementGameCall, 0x11F4B510u)

public:
    // An i32; a value outside 0 to 27 fails the read and leaves the member.
    bool Serialize(qISerializer& s) override;
    // Leaves the text as it is.
    void GetClassLabel(qCTString<qChar>& out) const override { (void)out; }
    // Unlock, add 1 or count one, by the achievement's kind.
    void Call() override;

    i32 m_eAchievement = 4;
};

class qCTkUpgradeAvailableGameCall : public qIGameCall
{
    Q_META_CLASS(qCTkUpgradeAvailableGameCall, 0x150DED82u)

public:
    bool Serialize(qISerializer& s) override;
    void Call() override;

    u32 m_eUpgrade = 0;
};

class qCTkOpenPauseMenuGameCall : public qIGameCall
{
    Q_META_CLASS(qCTkOpenPauseMenuGameCall, 0x14FCD5A0u)

public:
    bool Serialize(qISerializer& s) override;
    // Opens the pause on the chosen page over the play state; nothing while a level request is
    // pending, while the level forbids pausing, or while a state already covers the play state.
    void Call() override;

    qSTkGamePauseSubMenus::EType m_ePauseMenuToOpen = qSTkGamePauseSubMenus::EType(0);
};
