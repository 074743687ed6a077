// TkHud.h: the notification banner (one queued item at a time), the chapter, level and village
// titles shown when a level starts, and the two players' tutorial frames.
#include "game/hud/TkHud.h"

#include "game/core/TkEnums.h"
#include "game/core/TkGame.h"
#include "game/core/TkGameScene.h"
#include "game/screens/TkHudSettings.h"
#include "game/screens/TkTutorialController.h"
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

// A missing window counts as hidden, and as not animating above, so the waits in UpdateTitles and
// UpdateTutorials do not hang on a window the screen lacks.
bool IsHidden(const qCUIWindow* window)
{
    return !window || !window->IsVisible();
}

// The window's show/hide fade from now on moves it by that animation of the game's table.
void SlideWith(qCUIWindow* window, u32 animation)
{
    if (window)
        window->SetShowAnim(qCTkGame::FindUiAnimation(animation));
}


} // namespace

// ------------------------------------------------------------------------------------ notifications

void qCTkHud::QueueNotification(const qCTkNotificationItemDesc& item)
{
    if (item.m_bDisabled)
        return;
    // Text and picture are fetched now, not when the banner's turn comes.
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
    // The group is used directly as an index, so the rows must stay in the order of
    // SettingsGroup's values.
    const SGroup groups[] = {{s.m_aCollectibleNotifications, qCTkHudSettingsGo::kCollectibleCount},
                             {s.m_oCleanAllNotification, 1},
                             {s.m_aCounterNotifications, qCTkHudSettingsGo::kCounterCount},
                             {s.m_aLevelCleanNotifications, qCTkHudSettingsGo::kLevelCount},
                             {s.m_aUpgradeNotifications, qCTkHudSettingsGo::kUpgradeCount}};
    const SGroup& chosen = groups[u32(group)];
    // An index beyond the chosen row's count posts nothing.
    if (index < chosen.m_uCount)
        QueueNotification(chosen.m_pItems[index]);
}

void qCTkHud::UpdateNotification(f32 dt)
{
    qCUIWindow* frame = m_apWindows[W_NotificationFrame];
    // The next item waits until the last one's time is spent and the frame has stopped fading, so
    // two never share the banner. Items come in the order they were queued.
    if (!m_vNotifications.empty() && m_fNotificationTime == 0.0f && !IsAnimating(frame))
    {
        // A copy, because the erase below destroys the front element while its text and picture
        // are still needed.
        const qSTkHudNotification shown = m_vNotifications.front();
        m_vNotifications.erase(m_vNotifications.begin());
        ShowFaded(frame, true);
        WriteText(m_apWindows[W_NotificationText], shown.m_sText);
        if (auto* icon = static_cast<qCUIPicture*>(m_apWindows[W_NotificationIcon]))
            icon->SetTexture(shown.m_pPicture);
        m_fNotificationTime = m_pSettings ? m_pSettings->m_fHudDurationH : kDefaultNotificationTime;
        qLogInfo("HUD: notification \"%s\"", shown.m_sText.CStr());
    }
    // The clamp gives exactly 0, the value that both this hide and the next item's start compare
    // with.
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
    // A level without a chapter of its own gets no titles, and those on show are left alone.
    if (chapter >= qSTkChapters::Count)
        return;
    qCUIWindow* zone = m_apWindows[W_ZoneFrame];
    // With the zone still up from an earlier level, the old titles are put away first:
    // UpdateTitles starts a title only when it is hidden. The old time is cleared so that it
    // cannot cut the new first title short.
    if (zone && zone->IsVisible())
    {
        for (EWindow title : {W_ChapterTitle, W_LevelTitle, W_VillageTitle})
            if (m_apWindows[title])
                m_apWindows[title]->Show(false, true);
        m_fChapterTitleTime = 0.0f;
    }
    // This method only prepares the titles; the pending flags make UpdateTitles show them.
    m_bChapterTitlePending = true;
    auto* game = dynamic_cast<qCTkGame*>(m_pGame);
    // Chapters first, then the levels, in the game's name texts.
    static const qCTString<> s_sNone;
    const qCTString<>& levelName = game ? game->GetNameText(qSTkChapters::Count + level) : s_sNone;
    // Level 1 shows the village title alone, any other level a chapter and a level title. The
    // level title's flag must stay false for level 1, or UpdateTitles would show it as well.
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
    // Set again for each level, because UpdateTitles turns the animation round when it hides a
    // title.
    for (EWindow title : {W_ChapterTitle, W_LevelTitle, W_VillageTitle})
        SlideWith(m_apWindows[title], qCTkGame::UiAnim_HorizontalSlideFromLeft);
    m_uTitleLevel = level;
    const qCUIWindow* slid = m_apWindows[W_LevelTitle];
    qLogInfo("HUD: titles of level %u%s", level,
             slid && slid->GetShowAnim() ? ", sliding in with \"HorizontalSlideFromLeft\"" : "");
}

void qCTkHud::UpdateTitles(f32 dt)
{
    // The village and chapter titles share one timer and one pending flag; m_bVillageTitle tells
    // which window they stand for.
    qCUIWindow* first = m_apWindows[m_bVillageTitle ? W_VillageTitle : W_ChapterTitle];
    qCUIWindow* levelTitle = m_apWindows[W_LevelTitle];
    if (m_fChapterTitleTime > 0.0f)
    {
        m_fChapterTitleTime = std::max(0.0f, m_fChapterTitleTime - dt);
        if (m_fChapterTitleTime == 0.0f)
        {
            // The direction has to change before the hide below, which is the fade meant to use
            // it.
            SlideWith(first, qCTkGame::UiAnim_HorizontalSlideFromRight);
            ShowFaded(first, false);
        }
    }
    // While the zone frame fades or a title is still up, the pending flags stay set and the next
    // call tries again.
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
    // This countdown comes after the start above, the chapter's before it. With durations of 3 and
    // a dt of 0.1, the starting call leaves the chapter at 3 and the level at 2.9.
    if (m_fLevelTitleTime > 0.0f)
    {
        m_fLevelTitleTime = std::max(0.0f, m_fLevelTitleTime - dt);
        if (m_fLevelTitleTime == 0.0f)
        {
            SlideWith(levelTitle, qCTkGame::UiAnim_HorizontalSlideFromRight);
            ShowFaded(levelTitle, false);
        }
    }
    // The zone goes last, once nothing is pending, both times are spent and both titles have
    // stopped moving; earlier, it would take them away in the middle of a slide.
    if (m_fChapterTitleTime <= 0.0f && m_fLevelTitleTime <= 0.0f && !m_bChapterTitlePending &&
        !m_bLevelTitlePending && !IsAnimating(first) && !IsAnimating(levelTitle))
        ShowIfChanged(m_apWindows[W_ZoneFrame], false, false);
}

// ------------------------------------------------------------------------------------ tutorials

void qCTkHud::AddTutorial(u32 slot, qCTkEntityCpntTutorialController* controller)
{
    if (slot >= kTutorialSlotCount || !controller)
        return;
    qSTkHudTutorialSlot& s = m_aTutorialSlots[slot];
    // The controller joins the list even when it is shown right away, so the list holds the
    // current one too.
    s.m_vWaiting.push_back(controller);
    if (!s.m_pCurrent)
        SetTutorial(slot, controller);
}

void qCTkHud::RemoveTutorial(u32 slot, qCTkEntityCpntTutorialController* controller)
{
    if (slot >= kTutorialSlotCount)
        return;
    qSTkHudTutorialSlot& s = m_aTutorialSlots[slot];
    const auto found = std::find(s.m_vWaiting.begin(), s.m_vWaiting.end(), controller);
    // One entry goes per call, so a controller added twice has to be removed twice.
    if (found != s.m_vWaiting.end())
        s.m_vWaiting.erase(found);
    // Withdrawing one that only waits does not disturb the one on show.
    if (s.m_pCurrent != controller)
        return;
    // The longest-waiting controller takes over; with none left, null withdraws the tutorial.
    SetTutorial(slot, s.m_vWaiting.empty() ? nullptr : s.m_vWaiting.front());
}

void qCTkHud::SetTutorial(u32 slot, qCTkEntityCpntTutorialController* controller)
{
    if (slot >= kTutorialSlotCount)
        return;
    qSTkHudTutorialSlot& s = m_aTutorialSlots[slot];
    // Logged before the fields change, while m_pCurrent and the text are still the old ones.
    if (!controller && s.m_pCurrent)
        qLogInfo("HUD: %stutorial withdrawn: %s", slot == 0 ? "" : "second player's ", s.m_sText.CStr());
    s.m_pCurrent = controller;
    // When another controller takes over, the first player's frame stays up and UpdateTutorials
    // writes the new text into it.
    if (!controller && slot == 0)
        if (qCUIWindow* frame = FindWindow("TUTORIAL_FRAME"))
            frame->Show(false);
    if (qCUIWindow* frame = FindWindow("TUTORIAL_P2_FRAME"))
        frame->Show(false);
    s.m_bShowPending = controller != nullptr;
    if (controller)
        s.m_sText = controller->GetTutorialText();
}

void qCTkHud::SetTutorialText(u32 slot, const qCTString<>& text)
{
    // The first player's text reaches its frame at the next UpdateTutorials, the second player's
    // only when its frame is next shown.
    if (slot < kTutorialSlotCount)
        m_aTutorialSlots[slot].m_sText = text;
}

void qCTkHud::SetTutorialPending(u32 slot, bool pending)
{
    if (slot >= kTutorialSlotCount)
        return;
    if (slot == 0 && !pending)
        if (qCUIWindow* frame = FindWindow("TUTORIAL_FRAME"))
            frame->Show(false);
    if (qCUIWindow* frame = FindWindow("TUTORIAL_P2_FRAME"))
        frame->Show(false);
    m_aTutorialSlots[slot].m_bShowPending = pending;
}

void qCTkHud::AddDelayedWindowAnim(qCUIWindow* window, const qCTString<>& name, f32 time)
{
    if (!window)
        return;
    // The three vectors run in parallel, one index per entry, so they must grow and be emptied
    // together.
    m_vpDelayedAnimWindows.push_back(window);
    m_vDelayedAnimNames.push_back(name);
    m_vDelayedAnimTimes.push_back(time);
}

void qCTkHud::UpdateDelayedWindowAnims(f32 dt)
{
    for (size_t i = 0; i < m_vpDelayedAnimWindows.size(); ++i)
    {
        qCUIWindow*& window = m_vpDelayedAnimWindows[i];
        f32& time = m_vDelayedAnimTimes[i];
        // Finished entries keep their place with a null window and a time of 0, until
        // ClearDelayedWindowAnims drops them.
        if (time <= 0.0f || !window)
            continue;
        // A busy window is tried again in later calls, but its time runs on, so an entry can end
        // without having played. One whose animation ends early plays it again with the time left.
        if (!window->IsFading() && !window->GetAnim())
        {
            window->SetFadeTime(time);
            window->PlayAnimByName(m_vDelayedAnimNames[i], false);
        }
        time -= dt;
        if (time <= 0.0f)
        {
            // window and time are references, so these assignments clear the entry itself.
            window = nullptr;
            m_vDelayedAnimNames[i].Clear();
            time = 0.0f;
        }
    }
}

void qCTkHud::ClearDelayedWindowAnims()
{
    // Swapping with an empty temporary also gives back the storage, which clear() would keep.
    std::vector<qCUIWindow*>().swap(m_vpDelayedAnimWindows);
    std::vector<qCTString<>>().swap(m_vDelayedAnimNames);
    std::vector<f32>().swap(m_vDelayedAnimTimes);
}

void qCTkHud::UpdateTutorials()
{
    qCUIWindow* first = FindWindow("TUTORIAL_FRAME");
    qSTkHudTutorialSlot& p1 = m_aTutorialSlots[0];
    if (first)
        if (auto* text = first->FindDescendantOf<qCUILabel>("TUTO_TEXTS"_qs))
            text->SetText(p1.m_sText);
    // The first player's frame waits for an idle quest panel, or shows beside an objective on show.
    const qSTkHudMessage& message = m_oCurrentMessage;
    const qCUIWindow* objective = m_apWindows[W_ObjectifFrame];
    // A quest message or a completed one does not qualify; the tutorial then waits for the message
    // queue to empty and the message time to reach 0.
    const bool besideObjective = message.m_bValid && !message.m_bQuest && !message.m_bCompleted && objective &&
                                 objective->IsVisible() && !IsAnimating(objective) && IsHidden(first) &&
                                 !IsAnimating(first);
    if (p1.m_bShowPending && (besideObjective || (m_vMessageQueue.empty() && m_fMessageTime == 0.0f)))
    {
        if (first)
            first->Show(true);
        // Cleared even when the frame is missing, so the request does not come up again in each
        // call.
        p1.m_bShowPending = false;
        qLogInfo("HUD: tutorial shown: %s", p1.m_sText.CStr());
    }
    qSTkHudTutorialSlot& p2 = m_aTutorialSlots[1];
    qCUIWindow* second = FindWindow("TUTORIAL_P2_FRAME");
    // The second player's frame does not wait for the messages, only for itself to be hidden and
    // still, as its text is written just before it shows.
    if (p2.m_bShowPending && IsHidden(second) && !IsAnimating(second))
    {
        if (second)
        {
            if (auto* text = second->FindDescendantOf<qCUILabel>("TUTO_TEXTS"_qs))
                text->SetText(p2.m_sText);
            second->Show(true);
        }
        p2.m_bShowPending = false;
        qLogInfo("HUD: second player's tutorial shown: %s", p2.m_sText.CStr());
    }
}
