// The collectible context's currencies (TkProgressionContexts.h).
#include "game/progression/TkProgressionContexts.h"

#include "game/core/TkGameScene.h"

#include <algorithm>

void qCTkCollectibleSceneContext::AddHardCurrencyPiece(u32 kind, u32 level)
{
    if (kind < kHardKinds)
        m_avPieces[kind].Append(level);
}

void qCTkCollectibleSceneContext::AddCurrency(u32 amount)
{
    m_uCurrency += std::min(amount, ~u32(0) - m_uCurrency);
}

u32 qCTkCollectibleSceneContext::GetCollectibleCount(u32 kind) const
{
    if (kind >= kHardKinds)
        return 0;
    if (m_bDeveloperOverride)
        return kOverrideAmount;
    const u32 collected = m_avPieces[kind].GetCount();
    return collected > m_auSpent[kind] ? collected - m_auSpent[kind] : 0;
}

void qCTkCollectibleSceneContext::SpendCurrency(u32 amount)
{
    if (m_bDeveloperOverride)
        return;
    m_uCurrency -= std::min(amount, m_uCurrency);
    if (auto* scene = dynamic_cast<qCTkGameScene*>(GetScene()))
        scene->GetHud().SetSoftCurrency(m_uCurrency);
}

void qCTkCollectibleSceneContext::SpendCollectibles(u32 kind, u32 amount)
{
    if (m_bDeveloperOverride || kind >= kHardKinds)
        return;
    m_auSpent[kind] += std::min(amount, GetCollectibleCount(kind));
}
