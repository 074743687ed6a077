// The shop sample level's objects ("Game\Sample_Shop.level.ot", written by qrsc mklevels, loaded
// with -withlevel=): an entity whose two timers, every 2 s of game time, offer the sprint (upgrade
// 9) and upgrade 0 for sale and then send the scene "OPEN_SHOP" (the first timer runs first). The
// scene opens the shop only in play and when nothing covers the play state; the paused scene stops
// the timers while the shop is open. The sample's upgrades cost nothing: both can be bought with
// an empty purse. The keeper, an amber capsule, stands far from the root's player sample under the
// sample's own camera.
#include "SampleEntities.h"
#include "SampleView.h"

#include "entity/EntityCpntNamedEventSender.h"
#include "entity/EntityCpntTimer.h"
#include "entity/EntityEventTarget.h"
#include "game/core/TkGameCalls.h"

void AddShopSampleObjects(qCGameLevel& level);

namespace
{
// Loops for ever (a loop count of 0).
void AddTimer(qCEntitySettings& entity, const char* name, const char* onLoop)
{
    auto* timer = AddCpnt<qCEntityCpntTimerSettings>(entity, name, true);
    timer->m_oDuration.m_oDefault.SetFloat(2.0f);
    timer->m_oLoopCount.m_oDefault.SetInt(0);
    Pick(timer->m_oOnLoop, onLoop);
}
} // namespace

void AddShopSampleObjects(qCGameLevel& level)
{
    const qCVec3 place(0.0f, 0.0f, -700.0f);
    AddSampleView(level, "SampleShop", place + qCVec3(0.0f, 2.5f, 5.0f), place + qCVec3(0.0f, 1.0f, 0.0f));
    AddSampleGround(level, "SampleShop", place, 8.0f);
    qCEntitySettings& entity = AddEntity(level, "SampleShopKeeper", place + qCVec3(0.0f, 0.8f, 0.0f));
    AddSampleBody(entity, "Capsule.ogeo", 0.8f, "SampleAspirableProp.mat.ot");
    AddTimer(entity, "OfferTimer", "Offer");
    qCEntityCpntGameCallSettings& offer = AddLogCpnt(entity, "Offer", "Sample shop: upgrades 9 and 0 offered");
    for (u32 upgrade : {9u, 0u})
    {
        auto* call = new qCTkUpgradeAvailableGameCall();
        call->m_eUpgrade = upgrade;
        offer.m_oSignal.AddCall(call, true);
    }
    AddTimer(entity, "ShopTimer", "OpenShop");
    auto* sender = AddCpnt<qCEntityCpntNamedEventSenderSettings>(entity, "OpenShop", false);
    sender->m_sEventName = "OPEN_SHOP"_qs;
    sender->AddTarget(new qCEntityEventTargetSceneSettings());
}
