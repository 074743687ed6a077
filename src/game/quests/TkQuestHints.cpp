// The quest context's hint services (TkQuestSceneContext.h).
#include "game/core/TkGameScene.h"
#include "game/core/TkRootSettingsGo.h"
#include "game/quests/TkQuestHint.h"
#include "game/quests/TkQuestSceneContext.h"
#include "game_framework/GameScene.h"

// An empty reference matches even without a scene. Otherwise folder and name must both equal a
// loaded key, and a null scene or one of another type counts as not loaded.
bool qCTkQuestSceneContext::IsLevelLoaded(const qIGameScene* scene, const qCResourceRef& level)
{
    if (level.IsEmpty())
        return true;
    const auto* game = dynamic_cast<const qCGameScene*>(scene);
    if (!game)
        return false;
    for (const qSLevelKey& key : game->GetLoadedLevelKeys())
        if (key.m_sFirst == level.GetFolder() && key.m_sSecond == level.GetName())
            return true;
    return false;
}

// Wider than IsLevelLoaded: a level listed in the root settings counts too, loaded or not. Without
// root settings only the loaded levels decide.
bool qCTkQuestSceneContext::IsLevelKnown(const qCTkGameScene* scene, const qCResourceRef& level)
{
    if (IsLevelLoaded(scene, level))
        return true;
    const qCTkRootSettingsGo* root = scene ? scene->GetRootSettings() : nullptr;
    for (u32 i = 0; root && i < qCTkRootSettingsGo::kLevelCount; ++i)
        if (root->GetLevel(i).m_oLevelRef == level)
            return true;
    return false;
}

// The context keeps a bare pointer and does not look for duplicates, so each registration needs
// one UnregisterHint. Visibility is settled before the signal, so its receivers see the new state.
void qCTkQuestSceneContext::RegisterHint(qCTkEntityCpntQuestHint& hint)
{
    m_vpHints.Append(&hint);
    UpdateHintVisibility();
    m_oHintsChanged.Invoke(this);
}

void qCTkQuestSceneContext::UnregisterHint(qCTkEntityCpntQuestHint& hint)
{
    // Removal comes before the update, so the leaving hint cannot win again and the next best
    // exclusive hint takes its place.
    for (u32 i = 0; i < m_vpHints.GetCount(); ++i)
        if (m_vpHints[i] == &hint)
        {
            m_vpHints.RemoveAt(i);
            break;
        }
    UpdateHintVisibility();
    m_oHintsChanged.Invoke(this);
}

void qCTkQuestSceneContext::SetHintsShown(bool shown)
{
    m_bHintsShown = shown;
    UpdateHintVisibility();
}

// Non-exclusive hints of loaded levels all show; of the exclusive ones a single winner does. With
// priorities 5, 3, 3 the first 3 replaces 5, and the second 3 loses because a tie keeps the
// earlier hint.
void qCTkQuestSceneContext::UpdateHintVisibility()
{
    qCTkEntityCpntQuestHint* winner = nullptr;
    for (qCTkEntityCpntQuestHint* hint : m_vpHints)
    {
        const qCTkEntityCpntQuestHintSettings* settings = hint->GetHintSettings();
        if (!settings || !IsLevelLoaded(GetScene(), settings->m_oLevel))
            hint->SetVisible(false);
        else if (!settings->m_bExclusive)
            hint->SetVisible(true);
        else if (!winner)
            winner = hint;
        else if (winner->GetHintSettings()->m_uPriority > settings->m_uPriority)
        {
            winner->SetVisible(false);
            winner = hint;
        }
        else
            hint->SetVisible(false);
    }
    if (winner)
        winner->SetVisible(true);
}

// Applies the same rules as UpdateHintVisibility without changing any hint, so the two loops must
// stay in step. The exclusive winner comes last in the list.
void qCTkQuestSceneContext::CollectVisibleHints(Hints& out) const
{
    out.Clear();
    const qCTkEntityCpntQuestHint* winner = nullptr;
    for (qCTkEntityCpntQuestHint* hint : m_vpHints)
    {
        const qCTkEntityCpntQuestHintSettings* settings = hint->GetHintSettings();
        if (!settings || !IsLevelLoaded(GetScene(), settings->m_oLevel))
            continue;
        if (!settings->m_bExclusive)
            out.Append(hint);
        else if (!winner || winner->GetHintSettings()->m_uPriority > settings->m_uPriority)
            winner = hint;
    }
    if (winner)
        out.Append(const_cast<qCTkEntityCpntQuestHint*>(winner));
}
