// TkHud.h: the quest-hint markers, which point from the screen's edge at the hints the quest
// scene context makes visible.
#include "game/hud/TkHud.h"

#include "game/core/TkGameScene.h"
#include "game/quests/TkQuestHint.h"
#include "game/quests/TkQuestSceneContext.h"
#include "game/screens/TkHudSettings.h"
#include "ui/elements/ElementDesc.h"
#include "ui/entity_ui/EntityCpntGameUi.h"
#include "ui/toolkit/UILabel.h"

#include <algorithm>

namespace
{
// The arrow and the icon: direct children first, then the whole tree.
qCUIWindow* FindMarkerPart(const qCUIWindow* marker, const char* name)
{
    if (!marker)
        return nullptr;
    const qCTString<> key(name);
    for (qCUIWindow* child = marker->GetFirstChild(); child; child = child->GetNext())
        if (child->GetName() == key)
            return child;
    return marker->FindDescendant(key);
}
} // namespace

void qCTkHud::AddQuestHint(qCTkEntityCpntQuestHint* hint)
{
    if (!hint)
        return;
    qSTkHudQuestHint record;
    record.m_pHint = hint;
    qCUIWindow* frame = FindIn(nullptr, "QUEST_HINT_FRAME");
    qC2dElementDesc* root = m_oWindowDesc.GetRootElement();
    qC2dElementDesc* marker = root ? qC2dWindowDescGo::FindDescendantOf(*root, qCTString<>("QUEST_HINT_TEMPLATE")) : nullptr;
    if (frame && marker)
    {
        record.m_pWindow = marker->BuildWindows(frame, qSUIRect{m_iParentX, m_iParentY, m_iParentWidth, m_iParentHeight});
        // The built tree belongs to the frame: the template's description keeps no window.
        marker->ForgetWindows();
    }
    if (record.m_pWindow)
    {
        const qCTkEntityCpntQuestHintSettings* settings = hint->GetHintSettings();
        const u32 type = settings ? settings->m_eType : 0;
        auto* picture = static_cast<qCUIPicture*>(
            record.m_pWindow->FindDescendantOfKind(qCTString<>("QUEST_HINT_ICON"), qCUIPicture::GetStaticMetaClass()));
        const qCTexturePtr* texture = m_pSettings ? m_pSettings->GetHudPicture(type) : nullptr;
        if (picture && texture)
            picture->SetTexture(*texture);
        record.m_pArrow = FindMarkerPart(record.m_pWindow, "HINT_ARROW");
        record.m_pIcon = FindMarkerPart(record.m_pWindow, "HINT_ICON");
        // An enemy is shown by its arrow alone.
        if (type == 4 && record.m_pIcon)
            record.m_pIcon->Show(false, true);
        record.m_pWindow->Show(false, true);
        qLogInfo("HUD: quest-hint marker added, type %u", type);
    }
    m_vQuestHints.push_back(record);
}

u32 qCTkHud::SetQuestHintEnabled(qCTkEntityCpntQuestHint* hint, bool enabled)
{
    for (u32 i = 0; i < m_vQuestHints.size(); ++i)
        if (m_vQuestHints[i].m_pHint == hint)
        {
            m_vQuestHints[i].m_bEnabled = enabled;
            return i;
        }
    return u32(m_vQuestHints.size());
}

void qCTkHud::RemoveQuestHint(qCTkEntityCpntQuestHint* hint)
{
    auto it = std::find_if(m_vQuestHints.begin(), m_vQuestHints.end(),
                           [hint](const qSTkHudQuestHint& record) { return record.m_pHint == hint; });
    if (it == m_vQuestHints.end())
        return;
    if (it->m_pWindow)
        it->m_pWindow->CloseAndDelete();
    m_vQuestHints.erase(it);
}

qCUIWindow* qCTkHud::GetQuestHintWindow(u32 index) const
{
    return index < m_vQuestHints.size() ? m_vQuestHints[index].m_pWindow : nullptr;
}

void qCTkHud::UpdateQuestHints()
{
    qCUIWindow* frame = FindIn(nullptr, "QUEST_HINT_FRAME");
    auto* scene = dynamic_cast<qCTkGameScene*>(m_pScene);
    const qCTkQuestSceneContext* quests = scene ? scene->GetQuestSceneContext() : nullptr;
    const bool panel = IsQuestPanelVisible();
    for (qSTkHudQuestHint& record : m_vQuestHints)
    {
        if (!record.m_pHint)
            continue;
        // Without a marker (no template in the HUD's screen) nothing tells that the hint is on
        // screen: it counts as off screen.
        bool onScreen = false;
        if (record.m_bEnabled)
        {
            qCVec3 at = record.m_pHint->GetPosition();
            onScreen = PlaceOnScreen(record.m_pArrow, frame, at, 0.0f, true, true);
            at = record.m_pHint->GetPosition();
            PlaceOnScreen(record.m_pIcon, frame, at, 0.0f, true, false);
        }
        const qCTkEntityCpntQuestHintSettings* settings = record.m_pHint->GetHintSettings();
        // The HUD flag keeps a hint to the times the quest panel shows, unless the player asked for
        // the hints.
        const bool mayShow = panel || (quests && quests->AreHintsShown()) || !settings || !settings->m_bHudFlag;
        ShowIfChanged(record.m_pWindow, mayShow && record.m_bEnabled && !onScreen && m_bVisible, false);
        // The in-world UI stands for the marker while the hint is on screen: it is never shown from
        // here, only kept to those times.
        if (qCEntityCpntGameUi* ui = record.m_pHint->GetGameUi(); ui && ui->GetRootWindow())
        {
            qCUIWindow* window = ui->GetRootWindow();
            if (window->IsVisible() && !(mayShow && record.m_bEnabled && onScreen && m_bVisible))
                window->Show(false);
            if (window->IsVisible())
                ui->FollowLocator();
        }
    }
}

void qCTkHud::RefreshQuestHintIcons()
{
    for (const qSTkHudQuestHint& hint : m_vQuestHints)
        if (hint.m_pHint)
            hint.m_pHint->ShowTypeIcon();
}
