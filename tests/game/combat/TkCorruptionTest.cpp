// Corruption: pairing of listeners and controllers in any activation order and by the
// outside-progression flag; cleansing to a cleared zone, the minimum count, the countdown with its
// pulses and spread back; flower spots, small share and village counters; neighbours' spread; the
// stored forms of the settings and of the controller's persistent data.
#include "game/player/TkPlayerTestSupport.h"

#include "game/BoxDrawRecorder.h"
#include "app/SettingsTestSupport.h"
#include "entity/EntityCpntConstantValue.h"
#include "entity/EntityCpntEntitySpawner.h"
#include "entity/EntityCpntState.h"
#include "entity/EntityTestSupport.h"
#include "game/combat/TkCorruption.h"
#include "game/core/TkGameScene.h"
#include "game/hud/TkHud.h"
#include "game/player/TkCharacterController.h"
#include "game/progression/TkProgressionContexts.h"
#include "kernel/system/LogTestSupport.h"
#include "maths/Random.h"
#include "meta/RegisteredClassTestSupport.h"
#include "game_framework/CheckReport.h"
#include "maths/ImRenderer.h"
#include "physics/CollisionVolume.h"
#include "serialisation/ObjectBinary.h"

#include <memory>
#include <string>
#include <vector>

namespace
{
// The settings of one element entity: the element and its three linked components.
struct SElementSettings
{
    SElementSettings()
    {
        TkName(m_oElement, "element");
        TkName(m_oCleansed, "cleansed");
        TkName(m_oCorrupted, "corrupted");
        TkName(m_oPulse, "pulse");
        TkName(m_oCleared, "cleared");
        TkPick(m_oElement.m_oCleansedStateCpnt, "cleansed");
        TkPick(m_oElement.m_oCorruptedStateCpnt, "corrupted");
        TkPick(m_oElement.m_oPulseCpnt, "pulse");
        TkPick(m_oElement.m_oOnClearedCpnt, "cleared");
    }
    qCTkEntityCpntCorruptionElementSettings m_oElement;
    qCEntityCpntStateSettings m_oCleansed, m_oCorrupted;
    CTkMarkCpntSettings m_oPulse, m_oCleared;
};

class TkCorruptionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        qSRand(1);
        m_pContext = m_oScene.CreateContext<qCTkCorruptionSceneContext>();
        m_pProgression = m_oScene.CreateContext<qCTkProgressionSceneContext>();
        TkName(m_oController, "controller");
        m_oController.m_oZone.SetBox(qCVec3(5.0f, 5.0f, 5.0f));
        TkName(m_oOdds, "Flower Odds");
        m_oOdds.m_oValue.SetFloat(1.0f);
        TkName(m_oShare, "Flower Small Share");
        m_oShare.m_oValue.SetFloat(0.5f);
        TkName(m_oFlowerSpawner, "Flower Spawner");
        TkName(m_oSmallSpawner, "Small Flower Spawner");
        TkName(m_oListener, "listener");
        TkPick(m_oListener.m_oOnClearedCpnt, "cleared");
        TkPick(m_oListener.m_oOnCountedCpnt, "counted");
        TkName(m_oOutsideListener, "listener");
        m_oOutsideListener.m_bOutsideProgression = true;
        TkName(m_oListenerCleared, "cleared");
        TkName(m_oListenerCounted, "counted");
    }
    void TearDown() override
    {
        m_vpEntities.clear();
        for (qCEntityCpntPersistentData* data : m_vpData)
            delete data;
    }
    qCEntity* Make(std::initializer_list<qIEntityCpntSettings*> settings, const qCVec3& at,
                   qCEntityPersistentDataList* data = nullptr)
    {
        auto entity = std::make_unique<qCEntity>(&m_oScene);
        entity->SetSceneHost(&m_oHost);
        if (data)
            entity->m_oSpawnData.m_oPersistentDataProvider = MakePersistentDataProvider(data);
        qCTVector<qIEntityCpntSettings*> list;
        for (qIEntityCpntSettings* s : settings)
            list.Append(s);
        entity->Build(list);
        entity->SetPositionRaw(at, "");
        entity->EnterScene();
        m_vpEntities.push_back(std::move(entity));
        return m_vpEntities.back().get();
    }
    // The controller entity at the origin, with its persistent data and flower parts.
    qCTkEntityCpntCorruptionController* Controller(const qCVec3& at = qCVec3(0.0f, 0.0f, 0.0f))
    {
        if (m_vpData.IsEmpty())
        {
            qCEntityCpntPersistentData* data = m_oController.CreatePersistentData();
            m_oController.FillPersistentData(*data);
            m_vpData.Append(data);
        }
        qCEntity* entity = Make({&m_oController, &m_oOdds, &m_oShare, &m_oFlowerSpawner, &m_oSmallSpawner}, at, &m_vpData);
        return static_cast<qCTkEntityCpntCorruptionController*>(
            entity->FindCpnt(qCTkEntityCpntCorruptionController::s_pMetaClass));
    }
    qCTkEntityCpntCorruptionControllerPersistentData* Data() const
    {
        return static_cast<qCTkEntityCpntCorruptionControllerPersistentData*>(m_vpData[0]);
    }
    qCTkEntityCpntCorruptionElement* Element(const qCVec3& at)
    {
        m_vpElementSettings.push_back(std::make_unique<SElementSettings>());
        SElementSettings& s = *m_vpElementSettings.back();
        qCEntity* entity = Make({&s.m_oElement, &s.m_oCleansed, &s.m_oCorrupted, &s.m_oPulse, &s.m_oCleared}, at);
        auto* element = static_cast<qCTkEntityCpntCorruptionElement*>(
            entity->FindCpnt(qCTkEntityCpntCorruptionElement::s_pMetaClass));
        element->Activate();
        return element;
    }
    qCTkEntityCpntCorruptionListener* Listener(const qCVec3& at, bool outside = false)
    {
        qCEntity* entity = Make({outside ? &m_oOutsideListener : &m_oListener, &m_oListenerCleared, &m_oListenerCounted}, at);
        auto* listener = static_cast<qCTkEntityCpntCorruptionListener*>(
            entity->FindCpnt(qCTkEntityCpntCorruptionListener::s_pMetaClass));
        listener->Activate();
        return listener;
    }
    static qIEntityCpnt* Part(qIEntityCpnt* cpnt, const char* name)
    {
        const u32 id = qCHashId(qCTStringRef<qChar>(name)).GetId();
        return cpnt->GetEntity()->FindCpntByName(&id);
    }
    static void Cleanse(qCTkEntityCpntCorruptionElement* element) { element->GetCleansedState()->Activate(); }
    void RunPost(f32 elapsed)
    {
        m_oTime.Advance(elapsed);
        m_oHost.m_fSceneTime = m_oTime.m_fTotal;
        m_oHost.m_aoSchedulers[EntityPhase_PostUpdate].Update(m_oTime);
    }

    qCTkGameScene m_oScene;
    CTkPlayerHost m_oHost;
    qSTime m_oTime;
    qCTkCorruptionSceneContext* m_pContext = nullptr;
    qCTkProgressionSceneContext* m_pProgression = nullptr;
    qCTkEntityCpntCorruptionControllerSettings m_oController;
    qCEntityCpntConstantValueSettings m_oOdds, m_oShare;
    qCEntityCpntEntitySpawnerSettings m_oFlowerSpawner, m_oSmallSpawner;
    qCTkEntityCpntCorruptionListenerSettings m_oListener, m_oOutsideListener;
    CTkMarkCpntSettings m_oListenerCleared, m_oListenerCounted;
    std::vector<std::unique_ptr<SElementSettings>> m_vpElementSettings;
    qCEntityPersistentDataList m_vpData;
    std::vector<std::unique_ptr<qCEntity>> m_vpEntities;
};
} // namespace

// Listeners wait free until a claiming controller comes; a controller going hands them back and
// the next claiming one takes them; the flag must match; of two overlapping zones the first active
// one claims.
TEST_F(TkCorruptionTest, PairingInAnyOrderAndByFlag)
{
    qCTkEntityCpntCorruptionListener* early = Listener(qCVec3(1.0f, 0.0f, 0.0f));
    qCTkEntityCpntCorruptionListener* outside = Listener(qCVec3(2.0f, 0.0f, 0.0f), true);
    qCTkEntityCpntCorruptionListener* away = Listener(qCVec3(50.0f, 0.0f, 0.0f));
    EXPECT_EQ(m_pContext->GetFreeListeners().GetCount(), 3u);
    CTkValueLog inCorruption;
    early->m_InCorruptionListeners.Append(qCEntityValueListener::FromMember<&CTkValueLog::OnArg>(&inCorruption));

    qCTkEntityCpntCorruptionController* first = Controller();
    first->Activate();
    EXPECT_EQ(early->GetController(), first);
    EXPECT_EQ(outside->GetController(), nullptr);
    EXPECT_EQ(away->GetController(), nullptr);
    EXPECT_EQ(m_pContext->GetFreeListeners().GetCount(), 2u);
    EXPECT_EQ(inCorruption.Joined(), "1");

    // A second zone over the same ground, activated later, claims nothing already held but takes
    // the listener the first lets go.
    qCTkEntityCpntCorruptionController* second = Controller(qCVec3(1.0f, 0.0f, 0.0f));
    second->Activate();
    qCTkEntityCpntCorruptionListener* late = Listener(qCVec3(0.5f, 0.0f, 0.0f));
    EXPECT_EQ(late->GetController(), first);
    EXPECT_EQ(early->GetController(), first);
    first->Deactivate();
    EXPECT_EQ(early->GetController(), nullptr);
    EXPECT_EQ(inCorruption.Joined(), "1 0");
    EXPECT_EQ(m_pContext->GetFreeListeners().GetCount(), 4u);
    first->Activate(); // the free list is offered to it again
    EXPECT_EQ(early->GetController(), first);
    early->Deactivate();
    EXPECT_EQ(first->GetListeners().GetCount(), 1u);
    EXPECT_FALSE(early->IsLinked());
}

// Three elements cleansed one by one clear the zone at the last: the listeners react, the flowers
// grow on every element (odds 1), the village counter takes them once. A minimum above the count
// keeps the zone uncleared.
TEST_F(TkCorruptionTest, CleansingClearsTheZoneOnce)
{
    m_oController.m_uMinElementCount = 3;
    qCTkEntityCpntCorruptionController* controller = Controller();
    controller->Activate();
    qCTkEntityCpntCorruptionElement* elements[] = {Element(qCVec3(1.0f, 0.0f, 0.0f)),
                                                   Element(qCVec3(-1.0f, 0.0f, 1.0f)),
                                                   Element(qCVec3(0.0f, 0.0f, -2.0f))};
    qCTkEntityCpntCorruptionListener* listener = Listener(qCVec3(0.0f, 0.0f, 0.0f));
    CTkValueLog village;
    listener->m_VillageListeners.Append(qCEntityValueListener::FromMember<&CTkValueLog::OnArg>(&village));
    ASSERT_EQ(controller->GetElements().GetCount(), 3u);
    m_pProgression->SetCurrentVillage(2);
    // The flowers the two spawners would make: one element entity each.
    auto* flowerSpawner = static_cast<qCEntityCpntEntitySpawner*>(Part(controller, "Flower Spawner"));
    auto* smallSpawner = static_cast<qCEntityCpntEntitySpawner*>(Part(controller, "Small Flower Spawner"));
    for (int i = 0; i < 3; ++i)
    {
        qCTkEntityCpntCorruptionElement* flower = Element(qCVec3(30.0f + f32(i), 0.0f, 0.0f));
        (i == 0 ? smallSpawner : flowerSpawner)->m_vpSpawnedEntities.Append(flower->GetEntity());
    }

    // The scene's player, far from the zone: asked for its reaction when the zone clears.
    qCTkEntityCpntCharacterControllerSettings playerSettings;
    TkName(playerSettings, "player");
    auto* player = static_cast<qCTkEntityCpntCharacterController*>(
        Make({&playerSettings}, qCVec3(40.0f, 0.0f, 0.0f))->FindCpnt(qCTkEntityCpntCharacterController::s_pMetaClass));
    ASSERT_NE(player, nullptr);
    m_oScene.RegisterPlayer(player);
    m_oHost.m_fSceneTime = 12.5f;

    Cleanse(elements[0]);
    Cleanse(elements[1]);
    EXPECT_FALSE(controller->IsCleared());
    EXPECT_EQ(controller->CountCleansed(), 2u);
    EXPECT_FALSE(player->IsReactionRequested());
    Cleanse(elements[2]);
    EXPECT_TRUE(controller->IsCleared());
    EXPECT_TRUE(player->IsReactionRequested());
    EXPECT_EQ(player->GetReactionRequestTime(), 12.5f);
    m_oScene.UnregisterPlayer(player);
    EXPECT_TRUE(Data()->m_bCleared);
    EXPECT_TRUE(Part(listener, "cleared")->IsActive());
    EXPECT_TRUE(Part(listener, "counted")->IsActive());
    for (qCTkEntityCpntCorruptionElement* element : elements)
        EXPECT_TRUE(Part(element, "cleared")->IsActive());
    EXPECT_EQ(Data()->m_vFlowerTransforms.GetCount(), 3u);
    EXPECT_EQ(controller->GetFlowers().GetCount(), 3u);
    EXPECT_EQ(Data()->m_uVillage, 2u);
    EXPECT_EQ(m_pProgression->GetVillageFlowers(2), 3u);
    EXPECT_EQ(village.m_vValues.back(), "2");
    // A flower stands on its element's spot.
    const qCVec3 spot = Data()->m_vFlowerTransforms[0].GetTranslation();
    EXPECT_EQ(spot.m_fX, 1.0f);
    // Counting again for the same village adds nothing; for another, the flowers move.
    controller->CommitFlowers();
    EXPECT_EQ(m_pProgression->GetVillageFlowers(2), 3u);
    m_pProgression->SetCurrentVillage(4);
    controller->CommitFlowers();
    EXPECT_EQ(m_pProgression->GetVillageFlowers(2), 0u);
    EXPECT_EQ(m_pProgression->GetVillageFlowers(4), 3u);

    // A listener arriving in the cleared zone: true, then false, its reactions, the village.
    CTkValueLog log;
    qCEntity* entity = Make({&m_oListener, &m_oListenerCleared, &m_oListenerCounted}, qCVec3(1.0f, 0.0f, 1.0f));
    auto* lateListener = static_cast<qCTkEntityCpntCorruptionListener*>(
        entity->FindCpnt(qCTkEntityCpntCorruptionListener::s_pMetaClass));
    lateListener->m_InCorruptionListeners.Append(qCEntityValueListener::FromMember<&CTkValueLog::OnArg>(&log));
    lateListener->Activate();
    EXPECT_EQ(log.Joined(), "0 1 0");
    EXPECT_TRUE(Part(lateListener, "counted")->IsActive());
    // The entities go while the logs they publish to still exist.
    m_vpEntities.clear();
}

TEST_F(TkCorruptionTest, MinimumCountAndMissingCleansedState)
{
    m_oController.m_uMinElementCount = 4;
    qCTkEntityCpntCorruptionController* controller = Controller();
    controller->Activate();
    qCTkEntityCpntCorruptionElement* a = Element(qCVec3(1.0f, 0.0f, 0.0f));
    qCTkEntityCpntCorruptionElement* b = Element(qCVec3(2.0f, 0.0f, 0.0f));
    Cleanse(a);
    Cleanse(b);
    EXPECT_FALSE(controller->IsCleared());
    EXPECT_EQ(controller->GetDisplayedTotal(), 4u);
    EXPECT_EQ(controller->CountCleansed(), 2u);

    // An element whose cleansed state resolves nothing is never cleansed: no minimum, no clear.
    m_oController.m_uMinElementCount = 0;
    auto settings = std::make_unique<SElementSettings>();
    TkPick(settings->m_oElement.m_oCleansedStateCpnt, "missing");
    qCEntity* entity = Make({&settings->m_oElement, &settings->m_oCleansed}, qCVec3(3.0f, 0.0f, 0.0f));
    entity->FindCpnt(qCTkEntityCpntCorruptionElement::s_pMetaClass)->Activate();
    controller->CheckCompletion();
    EXPECT_FALSE(controller->IsCleared());
    m_vpElementSettings.push_back(std::move(settings));
}

// A timed zone: the first cleansing starts the countdown, pulses come at the early interval, then
// the late one; reaching exactly 0 sends every element back to its corrupted state.
TEST_F(TkCorruptionTest, CountdownPulsesAndSpreadsBack)
{
    m_oController.m_bTimed = true;
    m_oController.m_fCountdownDuration = 2.0f;
    m_oController.m_fPulseInterval = 0.5f;
    m_oController.m_fFirstPulsePhase = 1.0f;
    m_oController.m_fLatePulseInterval = 0.25f;
    qCTkEntityCpntCorruptionController* controller = Controller();
    controller->Activate();
    qCTkEntityCpntCorruptionElement* a = Element(qCVec3(1.0f, 0.0f, 0.0f));
    qCTkEntityCpntCorruptionElement* b = Element(qCVec3(2.0f, 0.0f, 0.0f));
    u32 pulses = 0;
    auto* pulse = Part(a, "pulse");
    Cleanse(a);
    ASSERT_TRUE(controller->IsCountdownRunning());
    EXPECT_FLOAT_EQ(controller->GetGauge(), 1.0f);
    // The HUD counts this zone down while it runs.
    EXPECT_EQ(m_oScene.GetHud().GetTrackedController(), controller);
    // Pulses: at 0.25 (first post-update), 0.75 (early), then 1.25, 1.5, 1.75 (late).
    for (int frame = 0; frame < 7; ++frame)
    {
        pulse->Deactivate();
        RunPost(0.25f);
        pulses += pulse->IsActive() ? 1u : 0u;
    }
    EXPECT_EQ(pulses, 5u);
    EXPECT_TRUE(controller->IsCountdownRunning());
    EXPECT_FALSE(b->GetCorruptedState()->IsActive());
    RunPost(0.25f); // exactly 0 left
    EXPECT_FALSE(controller->IsCountdownRunning());
    EXPECT_EQ(m_oScene.GetHud().GetTrackedController(), nullptr);
    EXPECT_TRUE(a->GetCorruptedState()->IsActive());
    EXPECT_TRUE(b->GetCorruptedState()->IsActive());
    EXPECT_FALSE(controller->IsCleared());
}

// Two timed zones: the HUD counts the one cleansed last; the first one's end leaves it, a clear ends it.
TEST_F(TkCorruptionTest, TheHudCountsTheZoneCleansedLast)
{
    m_oController.m_bTimed = true;
    m_oController.m_fCountdownDuration = 2.0f;
    qCTkEntityCpntCorruptionController* first = Controller();
    first->Activate();
    qCTkEntityCpntCorruptionElement* a = Element(qCVec3(1.0f, 0.0f, 0.0f));
    Element(qCVec3(2.0f, 0.0f, 0.0f));
    Cleanse(a);
    RunPost(1.0f);
    qCTkEntityCpntCorruptionController* second = Controller(qCVec3(100.0f, 0.0f, 0.0f));
    second->Activate();
    qCTkEntityCpntCorruptionElement* c = Element(qCVec3(101.0f, 0.0f, 0.0f));
    qCTkEntityCpntCorruptionElement* d = Element(qCVec3(102.0f, 0.0f, 0.0f));
    Cleanse(c);
    EXPECT_EQ(m_oScene.GetHud().GetTrackedController(), second);
    RunPost(1.0f);
    EXPECT_FALSE(first->IsCountdownRunning());
    EXPECT_TRUE(second->IsCountdownRunning());
    EXPECT_EQ(m_oScene.GetHud().GetTrackedController(), second) << "the first zone's end is not the second's";
    Cleanse(d);
    EXPECT_TRUE(second->IsCleared());
    EXPECT_EQ(m_oScene.GetHud().GetTrackedController(), nullptr);
}

// Linked neighbours: within the radius only; a cleansed element next to an inactive neighbour
// starts its spread timer (exactly the check time without randomness) once, and asks for its
// corrupted state once the timer ran out and the delay passed.
TEST_F(TkCorruptionTest, NeighboursSpreadBack)
{
    m_oController.m_bLinkNearbyElements = true;
    m_oController.m_fLinkRadius = 1.5f;
    m_oController.m_fSpreadRandomRange = 0.0f;
    m_oController.m_fSpreadCheckTime = 0.5f;
    m_oController.m_fSpreadDelay = 1.0f;
    qCTkEntityCpntCorruptionController* controller = Controller();
    controller->Activate();
    qCTkEntityCpntCorruptionElement* a = Element(qCVec3(0.0f, 0.0f, 0.0f));
    qCTkEntityCpntCorruptionElement* b = Element(qCVec3(1.0f, 4.0f, 0.0f)); // height does not count
    qCTkEntityCpntCorruptionElement* far = Element(qCVec3(3.0f, 0.0f, 0.0f));
    ASSERT_EQ(a->m_vpNeighbours.GetCount(), 1u);
    EXPECT_EQ(far->m_vpNeighbours.GetCount(), 0u);
    Cleanse(far);
    EXPECT_FALSE(far->IsSpreadRunning()); // no neighbours, no timer
    b->Deactivate();
    EXPECT_EQ(a->m_vpNeighbours.GetCount(), 0u); // unlinked with its element
    b->Activate();
    ASSERT_EQ(a->m_vpNeighbours.GetCount(), 1u);
    // A neighbour whose element is inactive: deactivating unlinks, so the link is made by hand.
    b->Deactivate();
    a->m_vpNeighbours.Append(b);
    Cleanse(a);
    EXPECT_TRUE(a->IsSpreadRunning());
    EXPECT_FLOAT_EQ(a->GetSpreadTimer(), 0.5f);
    a->GetCleansedState()->Deactivate();
    Cleanse(a); // again: the timer restarts, one registration
    EXPECT_FLOAT_EQ(a->GetSpreadTimer(), 0.5f);
    RunPost(0.6f); // timer out, delay not passed
    EXPECT_FALSE(a->GetCorruptedState()->IsActive());
    RunPost(0.6f);
    EXPECT_TRUE(a->GetCorruptedState()->IsActive());
    a->m_vpNeighbours.Clear();
}

TEST(TkCorruptionSettingsTest, StoredFormsPerMinorVersion)
{
    EnsureMetaStarted();
    const qSExpectedClass rows[] = {
        {"qCTkCorruptionSceneContext", 0x13CF2684u, "qIGameSceneContext", {}, nullptr},
        {"qCTkEntityCpntCorruptionControllerSettings", 0x13CEE91Cu, "qIEntityCpntSettings", {1, 15},
         "Tiklins Corruption Controller"},
        {"qCTkEntityCpntCorruptionController", 0x13CEE91Du, "qIEntityCpnt", {}, nullptr},
        {"qCTkEntityCpntCorruptionControllerPersistentData", 0x146A801Au, "qCEntityCpntPersistentData", {1, 3},
         "Tiklins Corruption Controller Persistent Data"},
        {"qCTkEntityCpntCorruptionListenerSettings", 0x13CEEA8Fu, "qIEntityCpntSettings", {1, 3},
         "Tiklins Corruption Listener"},
        {"qCTkEntityCpntCorruptionListener", 0x13CEEA8Eu, "qIEntityCpnt", {}, nullptr},
        {"qCTkEntityCpntCorruptionElementSettings", 0x13CEE91Eu, "qCTkEntityCpntCorruptionListenerSettings", {1, 3},
         "Tiklins Corruption Element"},
        {"qCTkEntityCpntCorruptionElement", 0x13CEE91Fu, "qCTkEntityCpntCorruptionListener", {}, nullptr},
    };
    for (const qSExpectedClass& row : rows)
        ExpectRegisteredClass(FindMetaClassById(row.m_uTypeId, false), row);

    auto* meta = static_cast<qCMetaClass*>(
        const_cast<qIMetaClass*>(qCTkEntityCpntCorruptionControllerSettings::s_pMetaClass));
    for (u16 minor = 0; minor <= qCTkEntityCpntCorruptionControllerSettings::kVersionMinor; ++minor)
    {
        qCTkEntityCpntCorruptionControllerSettings written;
        written.m_oZone.SetSphere(4.0f);
        written.m_fLinkRadius = 2.0f;
        written.m_fSpreadCheckTime = 0.75f;
        written.m_fSpreadRandomRange = 0.5f;
        written.m_bTimed = true;
        written.m_fLatePulseInterval = 0.125f;
        written.m_uPickupCount = 3;
        written.m_bOutsideProgression = true;
        written.m_uMinElementCount = 7;
        written.m_bKeepsPersistentData = false;
        written.m_bInitiallyActive = false;
        meta->SetVersion(1, minor);
        const std::string text = SaveToText(written);
        meta->SetVersion(1, qCTkEntityCpntCorruptionControllerSettings::kVersionMinor);
        qCTkEntityCpntCorruptionControllerSettings read;
        ASSERT_TRUE(LoadFromText(text, read)) << minor << text;
        EXPECT_EQ(read.m_oZone.m_uKind == written.m_oZone.m_uKind, minor >= 1) << minor;
        EXPECT_EQ(read.m_fLinkRadius, minor >= 2 ? 2.0f : 0.5f) << minor;
        EXPECT_EQ(read.m_fSpreadCheckTime, minor >= 3 ? 0.75f : 0.5f) << minor;
        EXPECT_EQ(read.m_fSpreadRandomRange, minor >= 4 ? 0.5f : 0.1f) << minor;
        EXPECT_EQ(read.m_bTimed, minor >= 6) << minor;
        EXPECT_EQ(read.m_fLatePulseInterval, minor >= 7 ? 0.125f : 0.25f) << minor;
        EXPECT_EQ(read.m_uPickupCount, minor >= 11 ? 3u : 10u) << minor;
        EXPECT_EQ(read.m_bOutsideProgression, minor >= 12) << minor;
        EXPECT_EQ(read.m_uMinElementCount, minor >= 13 ? 7u : 0u) << minor;
        EXPECT_EQ(read.m_bKeepsPersistentData, minor <= 7) << minor;
        EXPECT_EQ(read.m_bInitiallyActive, minor <= 8) << minor;
    }

    auto* element = static_cast<qCMetaClass*>(
        const_cast<qIMetaClass*>(qCTkEntityCpntCorruptionElementSettings::s_pMetaClass));
    for (u16 minor = 0; minor <= 3; ++minor)
    {
        qCTkEntityCpntCorruptionElementSettings written;
        TkPick(written.m_oCorruptedStateCpnt, "corrupted");
        TkPick(written.m_oPulseCpnt, "pulse");
        TkPick(written.m_oCleansedStateCpnt, "cleansed");
        written.m_bOutsideProgression = true;
        element->SetVersion(1, minor);
        const std::string text = SaveToText(written);
        element->SetVersion(1, 3);
        qCTkEntityCpntCorruptionElementSettings read;
        ASSERT_TRUE(LoadFromText(text, read)) << minor << text;
        EXPECT_EQ(read.m_oCorruptedStateCpnt.m_oMainId.GetId() != 0, minor >= 1) << minor;
        EXPECT_EQ(read.m_oPulseCpnt.m_oMainId.GetId() != 0, minor >= 2) << minor;
        EXPECT_EQ(read.m_oCleansedStateCpnt.m_oMainId.GetId() != 0, minor >= 3) << minor;
        EXPECT_TRUE(read.m_bOutsideProgression) << minor; // the listener's own version is current
    }
}

// The controller's record round-trips in every version (older ones ask for regenerated flowers);
// a damaged one (village above 4, cut short) reads as an uncleared zone with nothing counted, with
// a message; only the out-of-range village lets the read go on.
TEST(TkCorruptionDataTest, RecordVersionsAndDamage)
{
    EnsureMetaStarted();
    auto* meta = static_cast<qCMetaClass*>(
        const_cast<qIMetaClass*>(qCTkEntityCpntCorruptionControllerPersistentData::s_pMetaClass));
    qCMatrix4 spot = qCMatrix4::Identity;
    spot.SetTranslation(qCVec3(1.0f, 2.0f, 3.0f));
    for (u16 minor = 0; minor <= 3; ++minor)
    {
        qCTkEntityCpntCorruptionControllerPersistentData written;
        written.m_bCleared = true;
        written.m_uVillage = 3;
        written.m_vFlowerTransforms.Append(spot);
        meta->SetVersion(1, minor);
        const std::string text = SaveToText(written);
        meta->SetVersion(1, 3);
        qCTkEntityCpntCorruptionControllerPersistentData read;
        ASSERT_TRUE(LoadFromText(text, read)) << minor << text;
        EXPECT_TRUE(read.m_bCleared) << minor;
        EXPECT_EQ(read.m_uVillage, minor >= 1 ? 3u : 0u) << minor;
        EXPECT_EQ(read.m_vFlowerTransforms.GetCount(), minor >= 2 ? 1u : 0u) << minor;
        EXPECT_EQ(read.m_bRegenerateFlowers, minor <= 2) << minor;
        qCTkEntityCpntCorruptionControllerPersistentData copy(read);
        EXPECT_EQ(copy.m_vFlowerTransforms.GetCount(), read.m_vFlowerTransforms.GetCount());
    }

    qCTkEntityCpntCorruptionControllerPersistentData good;
    good.m_bCleared = true;
    good.m_uVillage = 4;
    good.m_vFlowerTransforms.Append(spot);
    const std::string text = SaveToText(good);
    good.m_uVillage = 5; // the writer does not check
    const std::string badVillage = SaveToText(good);
    const std::string cut = text.substr(0, text.size() * 2 / 3);
    for (const std::string* damaged : {&badVillage, &cut})
    {
        CLogCapture capture;
        qCTkEntityCpntCorruptionControllerPersistentData read;
        // The out-of-range village alone keeps the stream in step: that read goes on.
        EXPECT_EQ(LoadFromText(*damaged, read), damaged == &badVillage);
        EXPECT_FALSE(read.m_bCleared);
        EXPECT_EQ(read.m_vFlowerTransforms.GetCount(), 0u);
        EXPECT_EQ(read.m_uVillage, 0u);
        EXPECT_FALSE(capture.Lines().empty());
        if (damaged == &badVillage)
        {
            EXPECT_TRUE(capture.Contains({"village 5", "loads uncleansed"}));
        }
    }
    qCTkEntityCpntCorruptionControllerPersistentData read;
    ASSERT_TRUE(LoadFromText(text, read));
    EXPECT_EQ(read.m_uVillage, 4u);
}

// A binary image whose end marker after the record is damaged (a fuzzing find): the load fails and
// says so, the record having been read whole.
TEST(TkCorruptionDataTest, DamagedEndMarkerFailsTheLoad)
{
    EnsureMetaStarted();
    qCTkEntityCpntCorruptionControllerPersistentData written;
    written.m_bCleared = true;
    qCTVector<u8> image;
    ASSERT_TRUE(SaveObjectToBinaryBuffer(&written, image));
    ASSERT_GE(image.GetCount(), 4u);
    image[image.GetCount() - 4] ^= 0x55;
    CLogCapture capture;
    qCTkEntityCpntCorruptionControllerPersistentData read;
    EXPECT_FALSE(LoadObjectFromBinaryBuffer(image, &read));
    EXPECT_FALSE(capture.Lines().empty());
}


// With details on, the zone is drawn in the view's style, then filled see-through in red, or
// magenta for a zone outside the progression.
TEST_F(TkCorruptionTest, DebugDrawShowsTheZoneInTheViewsStyleThenFilled)
{
    const struct
    {
        bool m_bOutside;
        qCColor m_oFill;
    } cases[] = {{false, qCColor(1.0f, 0.0f, 0.0f, 0.3f)}, {true, qCColor(1.0f, 0.0f, 1.0f, 0.3f)}};
    for (const auto& c : cases)
    {
        m_oController.m_bOutsideProgression = c.m_bOutside;
        m_oController.m_bDebugDraw = true;
        qCTkEntityCpntCorruptionController* controller = Controller();
        ASSERT_NE(controller, nullptr);
        qSEntityDebugDrawParams view;
        view.m_cColor = qCColor(0.25f, 0.75f, 1.0f, 1.0f);
        CBoxDrawRecorder recorder;
        controller->DebugDraw(&recorder, &view);
        ASSERT_EQ(recorder.m_vBoxColours.size(), 2u) << c.m_bOutside;
        EXPECT_EQ(recorder.m_vBoxColours[0], qCColor(0.25f, 0.75f, 1.0f, 1.0f));
        EXPECT_EQ(recorder.m_vBoxWire[0], 1u);
        EXPECT_EQ(recorder.m_vBoxColours[1], c.m_oFill);
        EXPECT_EQ(recorder.m_vBoxWire[1], 0u) << "filled";
    }
}

namespace
{
// The lines and axis frames a drawing asks for.
class CLineRecorder : public qCImRenderer
{
public:
    struct SLine
    {
        qCVec3 m_v3From, m_v3To;
        qCColor m_oColour;
    };
    void DrawLine(const qCVec3& a, const qCVec3& b, const qSImDrawParams& params) override
    {
        m_vLines.push_back({a, b, params.m_oColor});
    }
    void DrawAxes(const qCMatrix4& m, f32, f32, const qSImDrawParams&) override { m_vAxes.push_back(m.GetTranslation()); }
    std::vector<SLine> m_vLines;
    std::vector<qCVec3> m_vAxes;
};
} // namespace

// The corrupted value is published when the data is bound, not again when the zone clears.
TEST_F(TkCorruptionTest, TheCorruptedValueIsPublishedAtBindingOnly)
{
    qCTkEntityCpntCorruptionController* controller = Controller();
    controller->Activate();
    qCTkEntityCpntCorruptionElement* element = Element(qCVec3(1.0f, 0.0f, 0.0f));
    CTkValueLog corrupted;
    controller->GetValueListeners(0x10D8D49Cu)->Append(qCEntityValueListener::FromMember<&CTkValueLog::OnArg>(&corrupted));
    Cleanse(element);
    ASSERT_TRUE(controller->IsCleared());
    EXPECT_TRUE(corrupted.m_vValues.empty());
}

// Corruption settings report nothing, disabled or not.
TEST(TkCorruptionSettingsTest, ChecksReportNothing)
{
    EnsureMetaStarted();
    qCTkEntityCpntCorruptionControllerSettings controller;
    qCTkEntityCpntCorruptionListenerSettings listener;
    qCTkEntityCpntCorruptionElementSettings element;
    for (qIEntityCpntSettings* settings : std::initializer_list<qIEntityCpntSettings*>{&controller, &listener, &element})
    {
        settings->m_oName.Assign("Zone"_qs, 0);
        settings->m_bEnabled = false;
        qCCheckReport report;
        settings->Check(0, report, nullptr);
        EXPECT_EQ(report.GetEntryCount(), 0u) << settings->GetMetaClass()->GetName().CStr();
    }
}

// An element on its debug switch draws a line to each neighbour, green when active and red when
// not, then a cyan line 50 up; a listener draws its entity's collision volume when the view asks.
TEST_F(TkCorruptionTest, ElementsDrawTheirNeighboursAndListenersTheirVolume)
{
    qCTkEntityCpntCorruptionController* controller = Controller();
    controller->Activate();
    qCTkEntityCpntCorruptionElement* a = Element(qCVec3(1.0f, 2.0f, 3.0f));
    qCTkEntityCpntCorruptionElement* on = Element(qCVec3(4.0f, 0.0f, 0.0f));
    qCTkEntityCpntCorruptionElement* off = Element(qCVec3(0.0f, 0.0f, 4.0f));
    off->Deactivate();
    a->m_vpNeighbours.Append(on);
    a->m_vpNeighbours.Append(off);
    CLineRecorder lines;
    a->DebugDraw(&lines, nullptr);
    EXPECT_TRUE(lines.m_vLines.empty()) << "without the switch";
    m_vpElementSettings[0]->m_oElement.m_bDebugDraw = true;
    a->DebugDraw(&lines, nullptr);
    ASSERT_EQ(lines.m_vLines.size(), 3u);
    EXPECT_EQ(lines.m_vLines[0].m_v3To, qCVec3(4.0f, 0.0f, 0.0f));
    EXPECT_EQ(lines.m_vLines[0].m_oColour, qCColor(0.0f, 1.0f, 0.0f, 1.0f));
    EXPECT_EQ(lines.m_vLines[1].m_v3To, qCVec3(0.0f, 0.0f, 4.0f));
    EXPECT_EQ(lines.m_vLines[1].m_oColour, qCColor(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(lines.m_vLines[2].m_v3From, qCVec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(lines.m_vLines[2].m_v3To, qCVec3(1.0f, 52.0f, 3.0f));
    EXPECT_EQ(lines.m_vLines[2].m_oColour, qCColor(0.0f, 1.0f, 1.0f, 1.0f));
    a->m_vpNeighbours.Clear();
    m_vpElementSettings[0]->m_oElement.m_bDebugDraw = false;

    qCEntityCpntCollisionVolumeSettings volume;
    TkName(volume, "volume");
    qCEntity* entity = Make({&m_oListener, &volume}, qCVec3(2.0f, 0.0f, 2.0f));
    auto* listener = static_cast<qCTkEntityCpntCorruptionListener*>(
        entity->FindCpnt(qCTkEntityCpntCorruptionListener::s_pMetaClass));
    CLineRecorder axes;
    qSEntityDebugDrawParams view;
    listener->DebugDraw(&axes, &view);
    EXPECT_TRUE(axes.m_vAxes.empty()) << "without the view's request";
    view.m_abViewFlags[0] = true;
    listener->DebugDraw(&axes, &view);
    ASSERT_EQ(axes.m_vAxes.size(), 1u);
    EXPECT_EQ(axes.m_vAxes[0], qCVec3(2.0f, 0.0f, 2.0f));
}
