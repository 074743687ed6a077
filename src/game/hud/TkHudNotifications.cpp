// TkHud.h: the notification banner (one queued item at a time) and the chapter, level and
// village titles shown when a level starts.
#include "game/hud/TkHud.h"

#include "game/core/TkEnums.h"
#include "game/core/TkGame.h"
#include "game/core/TkGameScene.h"
#include "game/screens/TkHudSettings.h"
#include "ui/toolkit/UILabel.h"

#include <algorithm>

namespace
{
// Without the level's settings the banner stays its default time.
constexpr f32 kDefaultNotificationTime = 3.0f;
constexpr f32 kDefaultTitleTime = 3.0f;

bool IsAnimating(const qCUIWindow* window)
{
    return window && window->IsFading();
}

bool IsHidden(const qCUIWindow* window)
{
    return !window || !window->IsVisible();
}


} // namespace

// ------------------------------------------------------------------------------------ notifications

void qCTkHud::QueueNotification(const qCTkNotificationItemDesc& item)
{
    if (item.m_bDisabled)
        return;
    m_vNotifications.push_back({item.GetText(), item.GetPicture()});
}

void qCTkHud::PostNotification(SettingsGroup group, u32 index)
{
    if (!m_pSettings)
        return;
    struct SGroup
    {
        qCTkNotificationItemDesc* m_pItems;
        u32 m_uCount;
    };
    qCTkHudSettingsGo& s = *m_pSettings;
    const SGroup groups[] = {{s.m_aCollectibleNotifications, qCTkHudSettingsGo::kCollectibleCount},
                             {s.m_oCleanAllNotification, 1},
                             {s.m_aCounterNotifications, qCTkHudSettingsGo::kCounterCount},
                             {s.m_aLevelCleanNotifications, qCTkHudSettingsGo::kLevelCount},
                             {s.m_aUpgradeNotifications, qCTkHudSettingsGo::kUpgradeCount}};
    const SGroup& chosen = groups[u32(group)];
    if (index < chosen.m_uCount)
        QueueNotification(chosen.m_pItems[index]);
}

void qCTkHud::UpdateNotification(f32 dt)
{
    qCUIWindow* frame = m_apWindows[W_NotificationFrame];
    if (!m_vNotifications.empty() && m_fNotificationTime == 0.0f && !IsAnimating(frame))
    {
        const SNotification shown = m_vNotifications.front();
        m_vNotifications.erase(m_vNotifications.begin());
        ShowFaded(frame, true);
        WriteText(m_apWindows[W_NotificationText], shown.m_sText);
        if (auto* icon = static_cast<qCUIPicture*>(m_apWindows[W_NotificationIcon]))
            icon->SetTexture(shown.m_pPicture);
        m_fNotificationTime = m_pSettings ? m_pSettings->m_fHudDurationH : kDefaultNotificationTime;
        qLogInfo("HUD: notification \"%s\"", shown.m_sText.CStr());
    }
    m_fNotificationTime = std::max(0.0f, m_fNotificationTime - dt);
    if (m_fNotificationTime == 0.0f && frame && frame->IsVisible())
        frame->Show(false);
}

// ------------------------------------------------------------------------------------ titles

void qCTkHud::OnLevelChanged(const qSResourcePath*)
{
    if (auto* scene = dynamic_cast<qCTkGameScene*>(m_pScene))
        ShowLevelTitle(scene->GetCurrentLevel());
}

void qCTkHud::ShowLevelTitle(u32 level)
{
    const u32 chapter = qSTkEnumTables::GetLevelChapter(level);
    if (chapter >= qSTkChapters::Count)
        return;
    qCUIWindow* zone = m_apWindows[W_ZoneFrame];
    if (zone && zone->IsVisible())
    {
        for (EWindow title : {W_ChapterTitle, W_LevelTitle, W_VillageTitle})
            if (m_apWindows[title])
                m_apWindows[title]->Show(false, true);
        m_fChapterTitleTime = 0.0f;
    }
    m_bChapterTitlePending = true;
    auto* game = dynamic_cast<qCTkGame*>(m_pGame);
    // Chapters first, then the levels, in the game's name texts.
    static const qCTString<> s_sNone;
    const qCTString<>& levelName = game ? game->GetNameText(qSTkChapters::Count + level) : s_sNone;
    m_bVillageTitle = level == 1;
    m_bLevelTitlePending = !m_bVillageTitle;
    if (m_bVillageTitle)
        WriteText(m_apWindows[W_VillageTitle], levelName);
    else
    {
        WriteText(m_apWindows[W_ChapterTitle], game ? game->GetNameText(chapter) : s_sNone);
        WriteText(m_apWindows[W_LevelTitle], levelName);
    }
    ShowFaded(zone, true);
    m_uTitleLevel = level;
    qLogInfo("HUD: titles of level %u", level);
}

void qCTkHud::UpdateTitles(f32 dt)
{
    qCUIWindow* first = m_apWindows[m_bVillageTitle ? W_VillageTitle : W_ChapterTitle];
    qCUIWindow* levelTitle = m_apWindows[W_LevelTitle];
    if (m_fChapterTitleTime > 0.0f)
    {
        m_fChapterTitleTime = std::max(0.0f, m_fChapterTitleTime - dt);
        if (m_fChapterTitleTime == 0.0f)
            ShowFaded(first, false);
    }
    if (!IsAnimating(m_apWindows[W_ZoneFrame]))
    {
        if (m_bChapterTitlePending && IsHidden(first))
        {
            m_bChapterTitlePending = false;
            ShowFaded(first, true);
            m_fChapterTitleTime = m_pSettings ? m_pSettings->m_fHudDurationE : kDefaultTitleTime;
        }
        if (m_bLevelTitlePending && IsHidden(levelTitle))
        {
            m_bLevelTitlePending = false;
            ShowFaded(levelTitle, true);
            m_fLevelTitleTime = m_pSettings ? m_pSettings->m_fHudDurationF : kDefaultTitleTime;
        }
    }
    if (m_fLevelTitleTime > 0.0f)
    {
        m_fLevelTitleTime = std::max(0.0f, m_fLevelTitleTime - dt);
        if (m_fLevelTitleTime == 0.0f)
            ShowFaded(levelTitle, false);
    }
    if (m_fChapterTitleTime <= 0.0f && m_fLevelTitleTime <= 0.0f && !m_bChapterTitlePending &&
        !m_bLevelTitlePending && !IsAnimating(first) && !IsAnimating(levelTitle))
        ShowIfChanged(m_apWindows[W_ZoneFrame], false, false);
}
