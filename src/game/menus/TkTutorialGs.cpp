/*
 * Shows the ability pages of a window loaded on entry, then adds part of the game scene's own
 * code. Enter turns the progression into a bit mask and shows or hides each page window by it,
 * while Leave takes the button handler off before the base class answers the opener. The game
 * scene's functions refresh the HUD from the current level and the collectibles, and react to a
 * finished save operation by dropping the queue, selecting the slot again or applying the
 * settings.
 */
#include "game/menus/TkTutorialGs.h"

#include "game/menus/TkRootGs.h"
#include "game/core/TkEnums.h"
#include "game/core/TkGame.h"
#include "game/core/TkGameScene.h"
#include "game/core/TkInputSceneContext.h"
#include "game/menus/TkMenuElements.h"
#include "game/menus/TkMenuSupport.h"
#include "game/menus/TkUiResources.h"
#include "game/progression/TkProgressionContexts.h"
#include "game/progression/TkSettingsProfile.h"
#include "game_framework/SavesManager.h"
#include "game_framework/SavesSceneContext.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"

#include <cstdio>

Q_META_CLASS_REGISTER(qCTkTutorialGs, qCTkStateMenu, MetaClassOption_NoCopy, nullptr)

using namespace qTkMenuUi;

// The strings are window names looked up under CENTER_FRAME, so their spelling has to match the
// layout's. Their positions are the bit numbers of GetShownPages, so reordering them shows the
// wrong pages.
const char* const qCTkTutorialGs::kPages[kPageCount] = {"SPRAY", "FLY", "SPRINT", "VACCUM", "MEGA_HEAL", "SPLASH_JUMP"};

// A null progression counts as no ability acquired: the mask is then 0x21, bits 0 and 5, which
// shows SPRAY and SPLASH_JUMP. With all four tested abilities acquired, bits 1 to 5 are set and
// bit 0 is clear, giving 0x3E.
u32 qCTkTutorialGs::GetShownPages(const qCTkProgressionSceneContext* progression)
{
    const auto has = [progression](u32 ability) { return progression && progression->IsAbilityAcquired(ability); };
    u32 shown = 1u << 5; // the splash jump, always
    for (u32 ability : {u32(qSTkAbilities::Fly), u32(qSTkAbilities::Sprint), u32(qSTkAbilities::Vacuum),
                        u32(qSTkAbilities::MegaHeal)})
        if (has(ability))
            shown |= 1u << ability;
    // The spray's page stands in the mega heal's place until that is available.
    if (!has(qSTkAbilities::MegaHeal))
        shown |= 1u << 0;
    return shown;
}

void qCTkTutorialGs::Enter(const qSTime& time)
{
    qCTkRootGs* root = qCTkRootGs::GetInstance();
    qCTkGameScene* scene = root ? &root->GetScene() : nullptr;
    if (scene)
        m_oHolder.Load(scene, qSResourcePath("Ui"_qs, "Menus\\TutorialUiDesc.level.ot"_qs),
                       qCTkRootGs::FindLayer(qTkUiResources::kMenuLayer), qCTkRootGs::GetLayerRect());
    qCUIWindow* window = m_oHolder.GetWindow();
    m_pCenterFrame = qTkMenus::FindNamed(window, "CENTER_FRAME");
    m_pBottomFrame = qTkMenus::FindNamed(window, "BOTTOM_FRAME");
    m_pProgression = scene ? scene->GetProgressionSceneContext() : nullptr;
    // The base class makes menu actions that are already down wait for a release, so the press
    // that opened this page is not read by Update as a new one.
    qCTkStateMenu::Enter(time);
    m_bResult = false;
    m_pCloseButton = FindOf<qCUIGameButton>(m_pBottomFrame, "BUTTON");
    if (m_pCloseButton)
        m_pCloseButton->m_dActivated.ConnectMember<&qCTkTutorialGs::OnButtonActive>(this);
    // Every page is set explicitly, hidden ones too, so the visibility saved in the layout does
    // not matter. For 0x21, (0x21 >> 5) & 1 is 1 and page 5 shows, while page 1 gives 0 and hides.
    const u32 shown = GetShownPages(m_pProgression);
    for (u32 i = 0; i < kPageCount; ++i)
        Show(qTkMenus::FindNamed(m_pCenterFrame, kPages[i]), (shown >> i) & 1u, true);
    qLogInfo("Tutorial: shown with pages 0x%02x", shown);
}

void qCTkTutorialGs::Leave(const qSTime& time)
{
    // The handler goes while the button still exists: the base Leave below unloads the window that
    // owns it, which is also why the pointers into that window are cleared first.
    if (m_pCloseButton)
        m_pCloseButton->m_dActivated.RemoveMember<&qCTkTutorialGs::OnButtonActive>(this);
    m_pCloseButton = nullptr;
    m_pCenterFrame = m_pBottomFrame = nullptr;
    qCTkStateMenu::Leave(time);
}

void qCTkTutorialGs::OnButtonActive(const qCUIGameButton::SEvent&)
{
    // Close leaves m_bResult false, so the opener's callback hears false from the base Leave.
    Close();
    qTkMenus::PlayUiEffect(2);
}

void qCTkTutorialGs::OnUncovered(const qSTime&)
{
    Close();
}

void qCTkTutorialGs::Update(const qSTime&)
{
    if (!IsActive())
        return;
    // The scene is reached through the progression kept by Enter; without one the cast yields null
    // and Action gets a null scene.
    if (Take(Action(dynamic_cast<qCTkGameScene*>(m_pProgression ? m_pProgression->GetScene() : nullptr), kCancel)))
    {
        Close();
        qTkMenus::PlayUiEffect(2);
    }
}

// ---------------------------------------------------------------- the game scene's screen updates

u32 qCTkGameScene::GetLevelCollectibleKind(u32 level)
{
    // Three levels a kind for the five chapters; the cutscene levels after them count none.
    return level < 15 ? level / 3 : 5;
}

void qCTkGameScene::RefreshHud()
{
    m_oHud.RefreshHardCurrencyForLevel();
    const u32 level = HasCurrentLevel() ? GetCurrentLevel() : 0;
    const u32 kind = GetLevelCollectibleKind(level);
    qCTkCollectibleSceneContext* collectibles = GetCollectibleSceneContext();
    // Level 7 is kind 7 / 3 = 2, and levels from 15 up are kind 5, which reads 0 here. Without a
    // current level, level is 0 merely as a filler, so HasCurrentLevel is tested again to keep
    // level 0's count off the HUD.
    const u32 hard = collectibles && HasCurrentLevel() && kind < 5 ? collectibles->CountHardCurrency(kind, level) : 0;
    // The developer override reads 1000 of everything.
    const u32 soft = collectibles ? collectibles->GetMoney() : 0;
    m_oHud.SetHardCurrency(hard);
    m_oHud.SetSoftCurrency(soft);
    const qCTkProgressionSceneContext* progression = GetProgressionSceneContext();
    m_oHud.SetPlayerCharacterIcon(progression ? progression->GetCurrentCharacter() : 0);
    char name[16];
    // The "no level" format ignores the extra argument, which the C standard allows. At most 15
    // characters are kept.
    std::snprintf(name, sizeof(name), HasCurrentLevel() ? "level %u" : "no level", level);
    const qCTString<>& icon = m_oHud.GetPlayerIconKey();
    qLogInfo("Game: HUD refreshed for %s: hard currency %u of %u, soft currency %u, player icon %s", name, hard,
             m_oHud.GetHardCurrencyMax(), soft, icon.IsEmpty() ? "(none)" : icon.CStr());
}

void qCTkGameScene::OnSavesOperationDone(qSSaveRequest* request)
{
    if (!request || !m_pSavesContext)
        return;
    if (!request->m_bSuccess && request->m_eResult == SaveResult_WriteSessionFailed)
    {
        // One failed write session discards every request still queued. The count is read before
        // ClearRequests because the log needs it.
        const u32 dropped = m_pSavesContext->GetQueuedCount();
        m_pSavesContext->ClearRequests();
        m_bSavesAborted = true;
        qLogWarn("Game: the saves could not open a write session: %u queued save operations dropped", dropped);
        return;
    }
    if (request->m_eOperation == SaveOperation_Load && request->m_eTarget == SaveTarget_Profile && request->m_bSuccess)
    {
        // The profile names the current slot: it is selected again. Not the player's choice, so
        // a new game started without one still takes its own slot.
        const bool chosen = m_bSlotSelected;
        SelectSaveSlot(m_pSavesContext->GetCurrentSlot());
        m_bSlotSelected = chosen;
        return;
    }
    if (request->m_eOperation != SaveOperation_Load || request->m_eTarget != SaveTarget_Settings)
        return;
    // The flag is cleared before success is checked, so a failed first read also ends the start
    // phase, and a later successful read takes the narrower path below instead of ApplyAll.
    const bool atStart = m_bSettingsStartRead;
    m_bSettingsStartRead = false;
    if (!request->m_bSuccess)
        return;
    m_bSettingsRead = true;
    const qCTkSettingsProfile& profile = m_pSavesContext->GetSettingsProfile();
    // Read as the game starts: in effect whole.
    if (atStart)
    {
        profile.ApplyAll();
        qLogInfo("Game: the settings profile read at the start is applied");
        return;
    }
    // The settings record read again: options, sound, language and keys follow it (the window and
    // the quality wait for the next start, as the settings menu's restart notice says).
    if (auto* game = dynamic_cast<qCTkGame*>(GetGame()))
        profile.Apply(*game);
    profile.ApplyVolumes();
    profile.ApplyTextLanguage();
    profile.ApplyVibration();
    if (m_pInputContext)
        m_pInputContext->Rebind();
    qLogInfo("Game: the settings read again are applied");
}
