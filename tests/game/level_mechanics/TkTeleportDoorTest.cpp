// The teleport door in a level: its partner found through the partner's spawner at binding or when
// that spawner spawns it, lost when it despawns and found again when it comes back; detections
// handing the door to the detected characters' use-door states, a door without partner switching
// off at its first detection, a door without detector switching off at once and handing itself to
// nobody; world points of a turned door; the oldest stored layout.
#include "game/level_mechanics/TkTeleportDoor.h"

#include "app/SettingsTestSupport.h"
#include "entity/SpawnerSceneTestSupport.h"
#include "game/player/TkPlayerTestSupport.h"
#include "game/player/TkCharacterController.h"
#include "game/player/TkSceneSlots.h"
#include "game/player/states/TkUseDoorState.h"
#include "meta/MetaTestSupport.h"
#include "navigation/gpn/EntityCpntGpn.h"
#include "navigation/gpn/EntityCpntGpnDetector.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using Door = qCTkEntityCpntTeleportDoorController;

class TkTeleportDoorTest : public SpawnerScene
{
protected:
    qCEntitySpawnerGo* AddDoor(const char* name, const char* partner, bool detector)
    {
        auto* spawner = new qCEntitySpawnerGo;
        spawner->SetName(qCTString<qChar>(name));
        auto* door = new qCTkEntityCpntTeleportDoorControllerSettings;
        TkName(*door, "door");
        door->m_v3DoorPoint = qCVec3(0.0f, 0.0f, 1.0f);
        spawner->GetSettings().AddCpntSettings(door);
        if (detector)
        {
            auto* settings = new qCEntityCpntGpnDetectorSettings;
            TkName(*settings, "detector");
            TkPick(door->m_oDetectorPicker, "detector");
            spawner->GetSettings().AddCpntSettings(settings);
        }
        auto* data = new qCTkEntityCpntTeleportDoorControllerPersistentData();
        data->SetName(qCHashId("door"_qs));
        data->m_oPartner.SetPath(qCTString<qChar>(partner));
        spawner->AddOverride(data);
        Add(spawner);
        return spawner;
    }
    // A character with a use-door state, and a point-network node when asked.
    qCEntitySpawnerGo* AddHero(bool node)
    {
        auto* hero = new qCEntitySpawnerGo;
        hero->SetName("Hero"_qs);
        if (node)
        {
            auto* gpn = new qCEntityCpntGpnSettings;
            TkName(*gpn, "gpn");
            hero->GetSettings().AddCpntSettings(gpn);
        }
        auto* state = new qCTkEntityCpntEnhancedStateUseDoorSettings;
        TkName(*state, "use door");
        hero->GetSettings().AddCpntSettings(state);
        Add(hero);
        return hero;
    }
    static Door* DoorOf(const qCEntitySpawnerGo* spawner)
    {
        return spawner->GetEntity() ? static_cast<Door*>(spawner->GetEntity()->FindCpnt(Door::s_pMetaClass)) : nullptr;
    }
};
} // namespace

// B is not there when A binds: A waits on B's spawner. B's despawn loses it for good: B spawned
// again is not A's partner until A binds again.
TEST_F(TkTeleportDoorTest, ThePartnerFollowsItsSpawner)
{
    qCEntitySpawnerGo* a = AddDoor("DoorA", "level:DoorB", false);
    qCEntitySpawnerGo* b = AddDoor("DoorB", "level:DoorA", false);
    b->m_bSpawnAtStart = false;
    Start();
    ASSERT_NE(DoorOf(a), nullptr);
    EXPECT_EQ(DoorOf(a)->GetPartner(), nullptr);
    b->Spawn();
    ASSERT_NE(DoorOf(b), nullptr);
    EXPECT_EQ(DoorOf(a)->GetPartner(), DoorOf(b));
    EXPECT_EQ(DoorOf(b)->GetPartner(), DoorOf(a)) << "A was there when B bound";
    b->Despawn();
    EXPECT_EQ(DoorOf(a)->GetPartner(), nullptr);
    b->Spawn();
    ASSERT_NE(DoorOf(b), nullptr);
    EXPECT_EQ(DoorOf(a)->GetPartner(), nullptr) << "found again only through a new binding";
    a->Despawn();
    a->Spawn();
    EXPECT_EQ(DoorOf(a)->GetPartner(), DoorOf(b));
}

// While active, each detection hands the door to the use-door state of every detected character
// (nodes owned by anything but a point-network component are passed over); without a partner the
// next detection switches the door off.
TEST_F(TkTeleportDoorTest, DetectionsOfferTheDoorAndAPartnerlessDoorSwitchesOff)
{
    qCEntitySpawnerGo* a = AddDoor("DoorA", "level:DoorB", true);
    qCEntitySpawnerGo* b = AddDoor("DoorB", "level:DoorA", false);
    qCEntitySpawnerGo* hero = AddHero(true);
    Start();
    Door* door = DoorOf(a);
    ASSERT_NE(door->GetDetector(), nullptr);
    door->Activate();
    ASSERT_TRUE(door->IsActive());
    qCEntity* body = hero->GetEntity();
    qCGpn byGpn, byOther;
    byGpn.m_pOwner = body->FindCpnt(qCEntityCpntGpn::s_pMetaClass);
    byGpn.m_pOwnerMetaClass = qCEntityCpntGpn::s_pMetaClass;
    byOther.m_pOwner = DoorOf(b);
    byOther.m_pOwnerMetaClass = Door::s_pMetaClass;
    qCTVector<qCGpn*> nodes;
    nodes.Append(&byOther);
    nodes.Append(&byGpn);
    door->GetDetector()->m_oOnDetectedList.Invoke(nodes, qSTime{});
    auto* useDoor = static_cast<qCTkEntityCpntEnhancedStateUseDoor*>(
        body->FindCpnt(qCTkEntityCpntEnhancedStateUseDoor::s_pMetaClass));
    EXPECT_EQ(useDoor->GetDoor(), door);

    b->Despawn();
    door->GetDetector()->m_oOnDetectedList.Invoke(nodes, qSTime{});
    EXPECT_FALSE(door->IsActive());
    EXPECT_FALSE(door->GetDetector()->m_oOnDetectedList.Contains(
        qCTDelegate<void(const qCTVector<qCGpn*>&, const qSTime&)>::FromMember<&Door::_OnDetected>(door)))
        << "no longer listening";
}

// Without a detector the door has nothing to listen to: it switches off again at once and hands
// itself to nobody, not even the scene's player standing by with a use-door state.
TEST_F(TkTeleportDoorTest, WithoutADetectorTheDoorSwitchesOffAndOffersItselfToNobody)
{
    qCEntitySpawnerGo* a = AddDoor("DoorA", "level:DoorB", false);
    AddDoor("DoorB", "level:DoorA", false);
    qCEntitySpawnerGo* hero = AddHero(false);
    Start();
    Door* door = DoorOf(a);
    ASSERT_NE(door->GetPartner(), nullptr);
    qCTkEntityCpntCharacterController player;
    player.Init(hero->GetEntity());
    qSTkSceneSlots::SetPlayer(&m_oScene, &player);
    door->Activate();
    EXPECT_FALSE(door->IsActive());
    auto* useDoor = static_cast<qCTkEntityCpntEnhancedStateUseDoor*>(
        hero->GetEntity()->FindCpnt(qCTkEntityCpntEnhancedStateUseDoor::s_pMetaClass));
    EXPECT_EQ(useDoor->GetDoor(), nullptr);
    qSTkSceneSlots::ClearPlayer(&m_oScene, &player);
}

// A door turned a quarter about Y: its world door point is the turned local point plus its place.
TEST_F(TkTeleportDoorTest, ATurnedDoorTurnsItsPoints)
{
    qCEntitySpawnerGo* a = AddDoor("DoorA", "level:DoorB", false);
    a->SetPosition(qCVec3(5.0f, 1.0f, 2.0f));
    a->SetRotation(qCQuaternion(0.0f, std::sin(0.7853982f), 0.0f, std::cos(0.7853982f)));
    Start();
    const qCVec3 point = DoorOf(a)->GetWorldDoorPoint();
    EXPECT_NEAR(point.m_fX, 6.0f, 1e-5f);
    EXPECT_NEAR(point.m_fY, 1.0f, 1e-5f);
    EXPECT_NEAR(point.m_fZ, 2.0f, 1e-5f);
}

// The first layout named the partner in the settings: read and dropped, every later field at its
// default.
TEST(TkTeleportDoorSettings, TheFirstLayoutDropsItsPartnerAndKeepsTheDefaults)
{
    EnsureMetaStarted();
    qCTkEntityCpntTeleportDoorControllerSettings written;
    written.m_fFadeTime = 1.0f;
    written.m_fFadeInDelay = 2.0f;
    written.m_bNoTeleport = true;
    written.m_oExitDirection.m_oDefault.SetVec3(qCVec3(1.0f, 0.0f, 0.0f));
    TkPick(written.m_oArrivalTarget, "arrived");
    TkPick(written.m_oDepartureTarget, "departed");
    written.m_v3ExitPoint = qCVec3(0.0f, 0.0f, 3.0f);
    std::string text;
    {
        const qIMetaClass* classes[] = {qCTkEntityCpntTeleportDoorControllerSettings::s_pMetaClass};
        const CMetaOlderVersions older(classes, 1, 0);
        text = SaveToText(written);
    }
    qCTkEntityCpntTeleportDoorControllerSettings read;
    ASSERT_TRUE(LoadFromText(text, read)) << text;
    EXPECT_EQ(read.m_v3ExitPoint.m_fZ, 3.0f);
    EXPECT_EQ(read.m_fFadeTime, 0.2f);
    EXPECT_EQ(read.m_fFadeInDelay, 0.5f);
    EXPECT_FALSE(read.m_bNoTeleport);
    EXPECT_EQ(read.m_oExitDirection.m_oDefault.GetVec3().m_fZ, -1.0f);
    EXPECT_EQ(read.m_oArrivalTarget.m_oMainId.GetId(), 0u);
    EXPECT_EQ(read.m_oDepartureTarget.m_oMainId.GetId(), 0u);
    EXPECT_EQ(read.GetOrderPriority(), 1000) << "sorted ahead of the entity's other components";
}
