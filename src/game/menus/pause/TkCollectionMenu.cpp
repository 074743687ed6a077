/*
 * Fills the pause's collection page from the player's progression and keeps its highlights, detail
 * panel and prices in step with the focus. Open copies the held amounts, then Build looks up the
 * windows, hooks the buttons and fills the first panel from those amounts. From then on focus
 * comes from Update or from button hover events, and both routes end in the same focus methods.
 * The focused indices double as the record of which highlight to take down next, with the count
 * itself standing for none. Close or the destructor must take back the hooks, since buttons and
 * input listeners hold pointers to this page.
 */
#include "game/menus/pause/TkCollectionMenu.h"

#include "game/core/TkGameScene.h"
#include "game/core/TkInputSceneContext.h"
#include "game/hud/TkHud.h"
#include "game/core/TkRootSettingsGo.h"
#include "game/menus/TkItemDescs.h"
#include "game/menus/TkMenuSupport.h"
#include "game/menus/TkModalSystemMessageGs.h"
#include "game/menus/TkPlayer2MenuGs.h"
#include "game/menus/pause/TkGamePauseGs.h"
#include "game/progression/TkProgressionContexts.h"
#include "game/screens/TkHudSettings.h"
#include "kernel/system/Log.h"
#include "kernel/text/Format.h"
#include "meta/MetaClass.h"
#include "ui/elements/Navigation.h"
#include "ui/localisation/InputDisplay.h"
#include "ui/toolkit/UILabel.h"

#include <cstring>
#include <string>

Q_META_CLASS_REGISTER(qCTkCollectionMenu, qITkGamePauseMenu, MetaClassOption_None, nullptr)

namespace
{
const qCColor kCollectionPayable = {1.0f, 1.0f, 1.0f, 1.0f};
const qCColor kCollectionUnpayable = {0.97f, 0.17f, 0.17f, 1.0f};
// The position is the ability index that BuildUpgrades hands to IsAbilityAcquired, so the order
// here has to follow the progression's.
const char* const kCollectionGroups[4] = {"SPRAY", "FLY", "SPRINT", "VACUUM"};
// The position is the cost row: row 0 is the soft currency, rows 1 and 2 the two hard currency
// prices that ShowCosts may leave out.
const char* const kCollectionCostRows[qCTkCollectionMenu::kCostRows] = {"SOFT_CURRENCY", "HARD_CURRENCY_1", "HARD_CURRENCY_2"};
// Action ids polled by Update: the first two step the colour focus back and forward, the last one
// presses the focused colour.
constexpr u32 kCollectionTriggerLeft = 32, kCollectionTriggerRight = 33, kCollectionReset = 30;

qCUIWindow* CollectionChild(const qCUIWindow* parent, const char* name)
{
    return qTkMenus::FindNamed(parent, name);
}

void CollectionLabel(qCUIWindow* panel, const char* name, const qCTString<>& text)
{
    if (auto* label = qTkMenuUi::FindOf<qCUILabel>(panel, name))
        label->SetText(text);
}

void CollectionBounce(qCUIWindow* window)
{
    if (window)
        window->PlayAnimByName("Bouncy"_qs, false);
}
} // namespace

// A listener or button hook that outlived the page would call into a destroyed object, so both
// kinds are removed here even if Close has already done it.
qCTkCollectionMenu::~qCTkCollectionMenu()
{
    StopListening();
    Disconnect();
}

// The pause opens all its pages at once and keeps them open behind the tabs, so this page's hooks
// are live while another page is shown. Comparing the owner's index keeps such events from acting
// here.
bool qCTkCollectionMenu::MayAct() const
{
    return m_pOwner && m_pOwner->MayAct() && m_pOwner->GetCurrentIndex() == qSTkGamePauseSubMenus::MenuCollection;
}

void qCTkCollectionMenu::Open(const qSTime&)
{
    // The amounts come before Build, because Build fills the first upgrade's panel and ShowCosts
    // colours its prices by them.
    TakeAmounts();
    Build(m_pOwner ? m_pOwner->GetRootWindow() : nullptr);
    // An earlier registration goes first, so a second Open can't leave this page listed twice or
    // listed with a context it no longer remembers.
    StopListening();
    if ((m_pListenedInput = m_pScene ? m_pScene->GetInputSceneContext() : nullptr))
        m_pListenedInput->GetRebindListeners().ConnectMember<&qCTkCollectionMenu::OnDevicesChanged>(this);
    // Called by hand once, after Build has found the colour zone, so the trigger prompts are right
    // before a device changes.
    OnDevicesChanged(true);
}

// Points the title and description labels of both panels at this page's own modifier and drawer.
// The labels hold plain pointers to these members, so DetachTextModifiers has to run before the
// page goes away. Without a loaded HUD the labels are still attached, but with no colours and no
// input displays.
void qCTkCollectionMenu::AttachTextModifiers()
{
    DetachTextModifiers();
    // Icons are drawn with the HUD's input display, and colour codes take the HUD's colours,
    // while its screen is loaded.
    qCTkHud* hud = m_pScene ? &m_pScene->GetHud() : nullptr;
    const bool loaded = hud && hud->IsUiLoaded();
    const qCTkHudSettingsGo* settings = loaded ? hud->GetSettings() : nullptr;
    m_oTextModifier.SetColours(settings ? settings->m_aHudColors : nullptr);
    m_oTextPostDrawer.SetHasRootState(hud && hud->HasRootState());
    m_oTextPostDrawer.SetDisplays(loaded ? dynamic_cast<qCUIGameInputDisplay*>(hud->FindWindow("DISPLAY_CONTROL")) : nullptr,
                                  loaded ? dynamic_cast<qCUIPicture*>(hud->FindWindow("PC_MOUSE_PICTURE")) : nullptr);
    u32 attached = 0;
    // Two panels with two names each give the four slots of kModifiedLabels: acquired title,
    // acquired description, sale title, sale description. A missing label still uses up its slot
    // as null, so the later ones keep their index.
    for (qCUIWindow* panel : {m_pAcquiredPanel, m_pSalePanel})
        for (const char* name : {"TITLE", "DESCRIPTION"})
        {
            qCUILabel* label = qTkMenuUi::FindOf<qCUILabel>(panel, name);
            m_apModifiedLabels[attached++] = label;
            if (!label)
                continue;
            label->m_pTextFilter = &m_oTextModifier;
            label->m_pOverlay = &m_oTextPostDrawer;
        }
}

void qCTkCollectionMenu::DetachTextModifiers()
{
    for (qCUILabel*& label : m_apModifiedLabels)
    {
        // Only a label that still carries this page's filter is cleared; one that was given
        // another filter since keeps it together with its overlay.
        if (label && label->m_pTextFilter == &m_oTextModifier)
        {
            label->m_pTextFilter = nullptr;
            label->m_pOverlay = nullptr;
        }
        label = nullptr;
    }
    m_oTextPostDrawer.SetDisplays(nullptr, nullptr);
    m_oTextModifier.ClearIcons();
}

// The argument is ignored; the device is read afresh on each call. A missing input context or an
// unknown layout gives null, which hides the prompts just as the keyboard does.
void qCTkCollectionMenu::OnDevicesChanged(bool)
{
    // The input module's pad in player 1's slot names its layout; the keyboard, or a pad of no
    // known layout, counts as "KEYBOARD" and shows no trigger prompts.
    const qCTkInputSceneContext* input = m_pScene ? m_pScene->GetInputSceneContext() : nullptr;
    const char* layout = input ? qCTkPlayer2MenuGs::GetPadLayout(input->GetPlayerDevice(false)) : nullptr;
    const bool pad = layout && std::strcmp(layout, "KEYBOARD") != 0;
    for (const char* name : {"LEFT_INPUT", "RIGHT_INPUT"})
        qTkMenuUi::Show(qTkMenuUi::FindOf<qCUIWindow>(m_pColourZone, name), pad, false);
}

void qCTkCollectionMenu::StopListening()
{
    // The context is the one remembered by Open, not the scene's present one, so the removal
    // reaches the list that was joined. Clearing the pointer makes further calls do nothing.
    if (m_pListenedInput)
        m_pListenedInput->GetRebindListeners().RemoveMember<&qCTkCollectionMenu::OnDevicesChanged>(this);
    m_pListenedInput = nullptr;
}

// Slots 0 to 4 take the collectible counts of the same index and slot 5, kHardKinds, the soft
// currency. It is a copy: the prices on screen are judged against the amounts at opening time.
// Without a collectible context all are zero.
void qCTkCollectionMenu::TakeAmounts()
{
    const qCTkCollectibleSceneContext* collectibles = m_pScene ? m_pScene->GetCollectibleSceneContext() : nullptr;
    for (u32 c = 0; c < kHardKinds; ++c)
        m_aiAmounts[c] = collectibles ? i32(collectibles->GetCollectibleCount(c)) : 0;
    m_aiAmounts[kHardKinds] = collectibles ? i32(collectibles->GetCurrency()) : 0;
}

void qCTkCollectionMenu::Build(qCUIWindow* root)
{
    // The old hooks are removed while the button arrays still name the old buttons; the build
    // below overwrites those arrays.
    Disconnect();
    m_pPageWindow = CollectionChild(root, "SUBMENU_COLLECTION");
    m_pUpgradeZone = qTkMenuUi::FindOf<qCUINavigableZone>(m_pPageWindow, "UPGRADES");
    m_pColourZone = qTkMenuUi::FindOf<qCUINavigableZone>(m_pPageWindow, "COLOR");
    m_pAcquiredPanel = CollectionChild(m_pPageWindow, "SELECTED_UPGRADE");
    m_pSalePanel = CollectionChild(m_pPageWindow, "SELECTED_UNDISCOVERED_UPGRADE");
    for (u32 i = 0; i < kCostRows; ++i)
    {
        SCostRow& row = m_aCostRows[i];
        row.m_pBanner = qTkMenuUi::FindOf<qCUIPicture>(m_pSalePanel, Numbered("BANNER_{}", i).c_str());
        row.m_pCost = m_pSalePanel ? m_pSalePanel->FindChild(qCTString<>(kCollectionCostRows[i])) : nullptr;
        if (!row.m_pCost)
            row.m_pCost = CollectionChild(m_pSalePanel, kCollectionCostRows[i]);
        row.m_pLabel = qTkMenuUi::FindOf<qCUILabel>(row.m_pCost, "LABEL");
        row.m_pIcon = qTkMenuUi::FindOf<qCUIPicture>(row.m_pCost, "ICON");
    }
    m_pPreviews = m_pPageWindow ? m_pPageWindow->FindChild("TIKLINIZERS"_qs) : nullptr;
    if (!m_pPreviews)
        m_pPreviews = CollectionChild(m_pPageWindow, "TIKLINIZERS");
    // Progression, current colour and root settings must be set before the two build steps, which
    // read them for the icons, the marks and the first panel. Without progression the current
    // colour falls back to index 1, the window COLOR_2.
    m_pProgression = m_pScene ? m_pScene->GetProgressionSceneContext() : nullptr;
    m_iCurrentColour = m_pProgression ? i32(m_pProgression->GetCurrentColour()) : 1;
    m_pRootSettings = m_pScene ? m_pScene->GetRootSettings() : nullptr;
    BuildUpgrades();
    BuildColours();
    AttachTextModifiers();
    u32 upgrades = 0, colours = 0;
    for (const qCUINavigable* upgrade : m_apUpgradeContainers)
        upgrades += upgrade ? 1 : 0;
    for (const qCUINavigable* colour : m_apColourContainers)
        colours += colour ? 1 : 0;
    if (m_pPageWindow)
        qLogInfo("Collection: %u upgrades and %u colours, upgrade %u focused", upgrades, colours, m_uFocusedUpgrade);
    Hide(true);
    Show(false);
}

void qCTkCollectionMenu::BuildUpgrades()
{
    for (u32 a = 0; a < 4; ++a)
        if (qCUIWindow* group = CollectionChild(m_pUpgradeZone, kCollectionGroups[a]))
            qTkMenuUi::Show(CollectionChild(group, "TITLE"), m_pProgression && m_pProgression->IsAbilityAcquired(a), true);
    for (u32 u = 0; u < kUpgradeCount; ++u)
    {
        auto* container = qTkMenuUi::FindOf<qCUINavigable>(m_pUpgradeZone, Numbered("UPGRADE_{}", u).c_str());
        m_apUpgradeContainers[u] = container;
        if (!container)
            continue;
        // Acquired wins over on sale, so just one of the three icons is shown: with both true it
        // is the discovered one, with neither the lock. Without progression every upgrade looks
        // locked.
        const bool acquired = m_pProgression && m_pProgression->IsUpgradeAcquired(u);
        const bool onSale = m_pProgression && m_pProgression->IsUpgradeAvailable(u);
        qTkMenuUi::Show(CollectionChild(container, "ICON_DISCOVERED"), acquired, true);
        qTkMenuUi::Show(CollectionChild(container, "ICON_UNDISCOVERED"), !acquired && onSale, true);
        qTkMenuUi::Show(CollectionChild(container, "ICON_LOCK"), !acquired && !onSale, true);
        qTkMenuUi::Show(CollectionChild(container, "SELECTED"), false, true);
        if (auto* button = qTkMenuUi::FindOf<qCUIGameButton>(container, "BUTTON"))
        {
            HookButton<&qCTkCollectionMenu::OnUpgradePressed, &qCTkCollectionMenu::OnUpgradeHovered>(button, u, this);
            m_apUpgradeButtons[u] = button;
        }
    }
    if (m_pUpgradeZone)
        m_pUpgradeZone->ResolveLinks();
    // Upgrade 16 starts focused. Its mark, index and panel are set here directly and not through
    // FocusUpgrade, so opening the page plays neither the bounce nor the focus sound.
    qCUINavigable* first = m_apUpgradeContainers[kFirstFocus];
    if (!first)
        return;
    if (m_pUpgradeZone && !m_pUpgradeZone->GetNavigables().IsEmpty())
        m_pUpgradeZone->FocusFirst(first);
    qTkMenuUi::Show(CollectionChild(first, "SELECTED"), true, false);
    m_uFocusedUpgrade = kFirstFocus;
    FillPanel(kFirstFocus);
}

void qCTkCollectionMenu::BuildColours()
{
    for (u32 c = 0; c < kColourCount; ++c)
    {
        // Window names count from 1 while the colour index counts from 0: index 0 is COLOR_1 and
        // index 4 is COLOR_5.
        auto* container = qTkMenuUi::FindOf<qCUINavigable>(m_pColourZone, Numbered("COLOR_{}", c + 1).c_str());
        m_apColourContainers[c] = container;
        if (!container)
            continue;
        // The current colour also takes the starting focus, so at first the SELECTED and ACTIVATED
        // marks sit on the same entry. FocusColour later moves the first, OnColourAnswer the
        // second.
        const bool current = i32(c) == m_iCurrentColour;
        qTkMenuUi::Show(CollectionChild(container, "SELECTED"), current, true);
        qTkMenuUi::Show(CollectionChild(container, "ACTIVATED"), current, true);
        if (current)
        {
            if (!m_pColourZone->GetNavigables().IsEmpty())
                m_pColourZone->FocusFirst(container);
            m_uFocusedColour = c;
        }
        const bool unlocked = m_pProgression && m_pProgression->IsSprayColourUnlocked(c);
        qTkMenuUi::Show(CollectionChild(container, "ICON_UNDISCOVERED"), !unlocked, true);
        qTkMenuUi::Show(CollectionChild(container, "ICON_DISCOVERED"), unlocked, true);
        if (auto* button = qTkMenuUi::FindOf<qCUIGameButton>(container, "BUTTON"))
        {
            HookButton<&qCTkCollectionMenu::OnColourPressed, &qCTkCollectionMenu::OnColourHovered>(button, c, this);
            m_apColourButtons[c] = button;
        }
    }
    if (m_pColourZone)
        m_pColourZone->ResolveLinks();
}

// Chooses between the two panels: the sale panel only for an upgrade that is on sale and not yet
// acquired, the other one for both acquired and blocked upgrades. The hidden panel keeps its old
// texts, as only the shown one is written.
void qCTkCollectionMenu::FillPanel(u32 upgrade)
{
    if (upgrade >= kUpgradeCount)
        return;
    const bool acquired = m_pProgression && m_pProgression->IsUpgradeAcquired(upgrade);
    const bool onSale = !acquired && m_pProgression && m_pProgression->IsUpgradeAvailable(upgrade);
    qCTString<> title, description;
    // An acquired or purchasable upgrade without root settings falls through both branches and
    // gets empty texts; the blocked texts are kept for upgrades that really are blocked.
    if ((acquired || onSale) && m_pRootSettings)
    {
        const qCTkUpgradeItemDesc& desc = m_pRootSettings->m_aUpgrades[upgrade];
        title = desc.m_lsUpgradeTextA.GetText();
        description = desc.m_lsUpgradeTextB.GetText();
        if (onSale)
            ShowCosts(desc);
    }
    else if (!acquired && !onSale)
    {
        qIGame* game = m_pOwner ? m_pOwner->GetGame() : nullptr;
        title = qTkMenuUi::UiText(game, 134, "MenuText_UpgradeBlocked");
        description = qTkMenuUi::UiText(game, 135, "MenuText_UpgradeBlockedDesc");
    }
    qTkMenuUi::Show(m_pSalePanel, onSale, false);
    qTkMenuUi::Show(m_pAcquiredPanel, !onSale, false);
    qCUIWindow* panel = onSale ? m_pSalePanel : m_pAcquiredPanel;
    CollectionLabel(panel, "TITLE", title);
    CollectionLabel(panel, "DESCRIPTION", description);
}

// Fills the price rows of an upgrade on sale. Row 0 is always used, while rows 1 and 2 depend on
// the description's flags, each with its own amount and chapter.
void qCTkCollectionMenu::ShowCosts(const qCTkUpgradeItemDesc& desc)
{
    const bool used[kCostRows] = {true, desc.m_bUpgradeFlagA, desc.m_bUpgradeFlagB};
    const u32 amounts[kCostRows] = {desc.m_uUpgradeValueA, desc.m_uUpgradeValueB, desc.m_uUpgradeValueC};
    const u32 chapters[kCostRows] = {kHardKinds, desc.m_uUpgradeValueD, desc.m_uUpgradeValueE};
    bool bannerShown = false;
    // Running from the last row down leaves just the banner of the highest used row. With flag A
    // set and flag B clear, row 2 is skipped, banner 1 is shown, and banner 0 stays hidden because
    // one is already up.
    for (u32 r = kCostRows; r-- > 0;)
    {
        SCostRow& row = m_aCostRows[r];
        qTkMenuUi::Show(row.m_pBanner, used[r] && !bannerShown, true);
        bannerShown = bannerShown || used[r];
        qTkMenuUi::Show(row.m_pCost, used[r], true);
        if (!used[r])
            continue;
        // A chapter outside 0-4 holds nothing to pay with.
        const i32 held = r == 0 ? m_aiAmounts[kHardKinds] : chapters[r] < kHardKinds ? m_aiAmounts[chapters[r]] : 0;
        if (row.m_pLabel)
        {
            qCTString<> text;
            FormatText(text, "{}", i64(amounts[r]));
            row.m_pLabel->SetText(text);
            // Both sides are widened to 64 bits so that a negative amount stays negative: -1
            // against a price of 5 is unpayable, while as u32 it would be 4294967295 and pass.
            // Holding exactly the price counts as payable.
            row.m_pLabel->SetTextColor(i64(held) >= i64(amounts[r]) ? kCollectionPayable : kCollectionUnpayable);
        }
        if (r > 0 && row.m_pIcon && m_pRootSettings)
        {
            // The picture of the chapter's last level.
            for (u32 level = qCTkRootSettingsGo::kLevelCount; level-- > 0;)
                if (qCTkPauseMenu::GetChapterOfLevel(level) == chapters[r])
                {
                    row.m_pIcon->SetTexture(m_pRootSettings->GetLevel(level).m_pHardCurrencyPicture);
                    break;
                }
        }
    }
}

qCTString<> qCTkCollectionMenu::GroupOf(u32 upgrade) const
{
    const qCUIWindow* w = GetUpgrade(upgrade);
    // Climbs until the parent is the upgrade zone, so an upgrade nested several windows deep still
    // gives its group. A chain that ends without meeting the zone gives an empty name, as does an
    // index out of range.
    while (w && w->GetParent() && w->GetParent() != m_pUpgradeZone)
        w = w->GetParent();
    return w && w->GetParent() == m_pUpgradeZone ? w->GetName() : qCTString<>();
}

void qCTkCollectionMenu::ShowPreview(u32 upgrade, bool visible)
{
    const qCTString<> group = GroupOf(upgrade);
    // The HEALTH group has no preview to switch. For the others the group's name completes the
    // window's name, so SPRAY leads to TIKLINIZERS_SPRAY.
    if (group.IsEmpty() || group == "HEALTH"_qs)
        return;
    const std::string name = std::string("TIKLINIZERS_") + group.CStr();
    qTkMenuUi::Show(CollectionChild(m_pPreviews, name.c_str()), visible, true);
}

// Moves the highlight, the preview and the panel to another upgrade. The old mark is taken down
// through m_uFocusedUpgrade, so that index must change only after this is done. An index out of
// range changes nothing.
void qCTkCollectionMenu::FocusUpgrade(u32 upgrade)
{
    if (upgrade >= kUpgradeCount)
        return;
    // A press keeps the button it was made on quiet while it keeps the focus.
    if (upgrade != m_uFocusedUpgrade)
        m_bSilentFocus = false;
    if (m_uFocusedUpgrade < kUpgradeCount)
    {
        qTkMenuUi::Show(CollectionChild(GetUpgrade(m_uFocusedUpgrade), "SELECTED"), false, false);
        ShowPreview(m_uFocusedUpgrade, false);
    }
    qCUIWindow* container = GetUpgrade(upgrade);
    qTkMenuUi::Show(CollectionChild(container, "SELECTED"), true, false);
    CollectionBounce(container);
    m_uFocusedUpgrade = upgrade;
    FillPanel(upgrade);
    // Only upgrades 0 to 15 bring up a preview; from 16 on, the old one is hidden and none
    // replaces it.
    if (upgrade < kFirstFocus)
        ShowPreview(upgrade, true);
    if (!m_bSilentFocus)
        qTkMenus::PlayUiEffect(0);
}

void qCTkCollectionMenu::PressUpgrade()
{
    qTkMenus::PlayUiEffect(21);
    m_bSilentFocus = true;
}

void qCTkCollectionMenu::FocusColour(u32 colour)
{
    if (colour >= kColourCount)
        return;
    if (m_uFocusedColour < kColourCount)
    {
        qTkMenuUi::Show(CollectionChild(GetColour(m_uFocusedColour), "SELECTED"), false, false);
        qTkMenuUi::Show(CollectionChild(GetColour(m_uFocusedColour), "COLOR_INPUT"), false, false);
    }
    qCUIWindow* container = GetColour(colour);
    CollectionBounce(container);
    m_uFocusedColour = colour;
    qTkMenuUi::Show(CollectionChild(container, "SELECTED"), true, false);
    // COLOR_INPUT appears only on a colour that a press could change to; PressColour refuses the
    // current one by the same comparison.
    if (i32(colour) != m_iCurrentColour)
        qTkMenuUi::Show(CollectionChild(container, "COLOR_INPUT"), true, false);
    qTkMenus::PlayUiEffect(0);
}

// Asks before changing the colour. An unlocked colour gets a question whose answer goes to
// OnColourAnswer; a locked one gets a plain notice with no result delegate, so nothing can change
// from it.
void qCTkCollectionMenu::PressColour()
{
    if (!MayAct() || m_uFocusedColour >= kColourCount || i32(m_uFocusedColour) == m_iCurrentColour)
        return;
    // MayAct has already made sure that there is an owner, so it is used here without a test of
    // its own.
    qIGame* game = m_pOwner->GetGame();
    auto* message = new qCTkModalSystemMessageGs();
    if (m_pProgression && m_pProgression->IsSprayColourUnlocked(m_uFocusedColour))
    {
        message->SetTexts(qTkMenuUi::UiText(game, 25, "Popup_Color"), qTkMenuUi::UiText(game, 26, "Popup_ColorDesc"),
                          qCModalSystemMessageGs::Kind_Navigable);
        message->m_dResult = qCModalSystemMessageGs::ResultDelegate::FromMember<&qCTkCollectionMenu::OnColourAnswer>(this);
    }
    else
        message->SetTexts(qTkMenuUi::UiText(game, 25, "Popup_Color"), qTkMenuUi::UiText(game, 27, "Popup_ColorDescUnknown"),
                          qCModalSystemMessageGs::Kind_OkOnly);
    message->m_bMainBackground = false;
    m_pOwner->PushChild(message);
}

// The colour is taken from the focus at the time of the answer, not stored with the question. The
// old ACTIVATED mark is hidden before m_iCurrentColour is overwritten, as that index is the only
// record of where the mark is.
void qCTkCollectionMenu::OnColourAnswer(qCModalSystemMessageGs*, bool yes)
{
    if (!yes || m_uFocusedColour >= kColourCount)
        return;
    // The signed index is tested for being negative before the cast, as the progression may hand
    // over a value that fits no container.
    if (m_iCurrentColour >= 0 && u32(m_iCurrentColour) < kColourCount)
        qTkMenuUi::Show(CollectionChild(GetColour(u32(m_iCurrentColour)), "ACTIVATED"), false, true);
    qTkMenuUi::Show(CollectionChild(GetColour(m_uFocusedColour), "ACTIVATED"), true, true);
    m_iCurrentColour = i32(m_uFocusedColour);
    if (m_pProgression)
        m_pProgression->SetSprayColour(i32(m_uFocusedColour));
}

void qCTkCollectionMenu::OnUpgradePressed(const qCUIGameButton::SEvent&)
{
    if (MayAct())
        PressUpgrade();
}

void qCTkCollectionMenu::OnUpgradeHovered(const qCUIGameButton::SEvent& event)
{
    // The button's user value is the upgrade's index; FocusUpgrade itself turns away values
    // outside the range.
    if (MayAct() && event.m_pButton)
        FocusUpgrade(u32(event.m_pButton->GetUserValue()));
}

void qCTkCollectionMenu::OnColourPressed(const qCUIGameButton::SEvent&)
{
    PressColour();
}

void qCTkCollectionMenu::OnColourHovered(const qCUIGameButton::SEvent& event)
{
    if (MayAct() && event.m_pButton)
        FocusColour(u32(event.m_pButton->GetUserValue()));
}

void qCTkCollectionMenu::Disconnect()
{
    UnhookButtons<&qCTkCollectionMenu::OnUpgradePressed, &qCTkCollectionMenu::OnUpgradeHovered>(m_apUpgradeButtons,
                                                                                              m_apUpgradeContainers, this);
    UnhookButtons<&qCTkCollectionMenu::OnColourPressed, &qCTkCollectionMenu::OnColourHovered>(m_apColourButtons,
                                                                                            m_apColourContainers, this);
}

void qCTkCollectionMenu::Close(const qSTime&)
{
    StopListening();
    // The text modifiers and hooks are released before the window pointers are dropped, so each
    // step still has its labels, buttons and containers at hand.
    DetachTextModifiers();
    if (m_pScene)
        m_pScene->GetHud().RecallQuestPanel();
    Disconnect();
    m_pPageWindow = m_pAcquiredPanel = m_pSalePanel = m_pPreviews = nullptr;
    m_pUpgradeZone = m_pColourZone = nullptr;
    for (SCostRow& row : m_aCostRows)
        row = SCostRow();
    // The counts serve as "nothing focused": the next focus call skips taking down a highlight,
    // and GetUpgrade or GetColour gives null for them.
    m_uFocusedUpgrade = kUpgradeCount;
    m_uFocusedColour = kColourCount;
}

void qCTkCollectionMenu::Update(const qSTime&)
{
    if (!MayAct())
        return;
    if (m_pUpgradeZone)
    {
        // Directions only: nothing is pressed from the grid.
        NavigateZone(m_pUpgradeZone);
        qCUINavigable* focus = m_pUpgradeZone->GetFocus();
        // The zone's focus is turned back into an upgrade index by comparing containers.
        // FocusUpgrade runs only when that index differs, so holding the focus doesn't repeat the
        // bounce and sound every frame.
        for (u32 u = 0; u < kUpgradeCount; ++u)
            if (focus && m_apUpgradeContainers[u] == focus && u != m_uFocusedUpgrade)
                FocusUpgrade(u);
    }
    if (m_pColourZone)
    {
        const auto& colours = m_pColourZone->GetNavigables();
        // Moves the zone's focus by one without wrapping: with five colours, a step of +1 from
        // position 4 gives 5 and is dropped, as is -1 from position 0. If no entry has the focus,
        // the step counts from position 0.
        auto step = [&](i32 delta) {
            const i32 n = i32(colours.GetCount());
            i32 at = 0;
            for (i32 i = 0; i < n; ++i)
                if (colours[u32(i)] == m_pColourZone->GetFocus())
                    at = i;
            const i32 next = at + delta;
            if (next >= 0 && next < n && m_pColourZone->SetFocus(colours[u32(next)], true))
                for (u32 c = 0; c < kColourCount; ++c)
                    if (m_apColourContainers[c] == colours[u32(next)])
                        FocusColour(c);
        };
        if (qTkMenuUi::Take(qTkMenuUi::Action(m_pScene, kCollectionTriggerLeft)))
            step(-1);
        if (qTkMenuUi::Take(qTkMenuUi::Action(m_pScene, kCollectionTriggerRight)))
            step(+1);
    }
    if (qTkMenuUi::Take(qTkMenuUi::Action(m_pScene, kCollectionReset)))
        PressColour();
}
