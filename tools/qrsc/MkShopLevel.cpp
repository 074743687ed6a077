// The shop sample level's objects ("Game\Sample_Shop.level.ot", written by qrsc mklevels, loaded
// with -withlevel=): an entity whose timer, 2 s of game time into play (it stands while no level of
// the game is played: the front door's menus, -skipmenus), offers the sprint (upgrade 9) and upgrade
// 0 for sale and then sends the scene "OPEN_SHOP", once: a player who leaves the shop stays in play.
// The scene opens the shop only in play and when nothing covers the play state. The sample's
// upgrades cost nothing: both can be bought with an empty purse. The keeper, an amber capsule,
// stands far from the root's player sample under the sample's own camera.
#include "SampleEntities.h"
#include "SampleView.h"

#include "entity/EntityCpntNamedEventSender.h"
#include "entity/EntityCpntTester.h"
#include "entity/EntityCpntTests.h"
#include "entity/EntityCpntTimer.h"
#include "entity/EntityEventTarget.h"
#include "game/core/TkGameCalls.h"
#include "game/progression/TkProgressionContexts.h"

void AddShopSampleObjects(qCGameLevel& level);

namespace
{
// A watcher of the world state's level values: true while one of the game's levels is played (a
// new game or a continued one chose it; the menus and -skipmenus choose none).
void AddInPlayTest(qCEntitySettings& entity, const char* name)
{
    auto* tester = AddCpnt<qCEntityCpntTesterSettings>(entity, name, true);
    tester->m_bAutoDeactivate = false;
    for (u32 level = 0; level < qCTkWorldStateSceneContext::kLevelCount; ++level)
    {
        auto* played = new qCEntityCpntSimpleBoolTestSettings();
        played->m_aoValues[0].SetGlobalSource(qCTkWorldStateSceneContext::kLevelValueId + i32(level));
        tester->m_oTest.AddTest(played);
    }
}

// One run of seconds of play (standing while the in-play test reads false), then onEnd.
void AddPlayDelay(qCEntitySettings& entity, const char* name, f32 seconds, const char* onEnd)
{
    auto* timer = AddCpnt<qCEntityCpntTimerSettings>(entity, name, true);
    timer->m_oDuration.m_oDefault.SetFloat(seconds);
    timer->m_oLoopCount.m_oDefault.SetInt(1);
    Pick(timer->m_oOnEnd, onEnd);
    timer->m_oPaused.SetSource("InPlayTest"_qs, i32(qCEntityCpntTester::kInverseValueId));
}
} // namespace

void AddShopSampleObjects(qCGameLevel& level)
{
    const qCVec3 place(0.0f, 0.0f, -700.0f);
    AddSampleView(level, "SampleShop", place + qCVec3(0.0f, 2.5f, 5.0f), place + qCVec3(0.0f, 1.0f, 0.0f));
    AddSampleGround(level, "SampleShop", place, 8.0f);
    qCEntitySettings& entity = AddEntity(level, "SampleShopKeeper", place + qCVec3(0.0f, 0.8f, 0.0f));
    AddSampleBody(entity, "Capsule.ogeo", 0.8f, "SampleAspirableProp.mat.ot");
    AddInPlayTest(entity, "InPlayTest");
    AddPlayDelay(entity, "OfferTimer", 2.0f, "Offer");
    qCEntityCpntGameCallSettings& offer = AddLogCpnt(entity, "Offer", "Sample shop: upgrades 9 and 0 offered");
    for (u32 upgrade : {9u, 0u})
    {
        auto* call = new qCTkUpgradeAvailableGameCall();
        call->m_eUpgrade = upgrade;
        offer.m_oSignal.AddCall(call, true);
    }
    // Half a second later, so that the offer's calls have run when the shop lists its items.
    AddPlayDelay(entity, "ShopTimer", 2.5f, "OpenShop");
    auto* sender = AddCpnt<qCEntityCpntNamedEventSenderSettings>(entity, "OpenShop", false);
    sender->m_sEventName = "OPEN_SHOP"_qs;
    sender->AddTarget(new qCEntityEventTargetSceneSettings());
}
