/*
 * Loads the HUD's screen into the game's UI desktop, caches pointers to its named windows and
 * drives them while a scene runs. Start clears the old state, loads the screen, fills m_apWindows
 * from kElements and leaves the HUD hidden until SetVisible opens it. Update then advances the
 * panels while the HUD is visible and the scene unpaused, and the fades at all times. The cached
 * windows belong to the loaded screen, so Stop forgets them together with it. Settings arrive
 * separately through SetSettings, and fallback values serve where they are missing.
 */
#include "game/hud/TkHud.h"

#include "game/menus/TkRootGs.h"
#include "app/Engine.h"
#include "game/core/TkGame.h"
#include "game/core/TkGameScene.h"
#include "game/progression/TkProgressionContexts.h"
#include "game/quests/TkQuestController.h"
#include "game/screens/TkHudSettings.h"
#include "entity/GlobalEntityValueSceneContext.h"
#include "game_framework/InputKeyAction.h"
#include "ui/entity_ui/VfxWindow.h"
#include "ui/game_states/GameUiDesktop.h"
#include "ui/localisation/InputDisplay.h"
#include "ui/toolkit/UILabel.h"

#include "meta/MetaClass.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>

// The HUD owns its screen's windows: its meta class refuses copies rather than share them.
Q_META_CLASS_REGISTER(qCTkHud, qCNullClass, MetaClassOption_NoCopy, nullptr)

namespace
{
// Kinds of the elements the HUD looks up.
enum EKind : u8
{
    // Has no class in ClassOf, so Find matches by name alone.
    KindAny,
    KindPicture,
    KindLabel,
    KindInput
};

struct SElement
{
    const char* m_pName;
    // Index of the window to search below; -1 for the screen's root.
    i32 m_iParent;
    // The class a match must have. Later static_casts of m_apWindows entries to pictures, labels
    // and input displays rely on it.
    EKind m_eKind;
};

// In the order of qCTkHud's window enumeration; each parent comes before its children.
const SElement kElements[] = {
    {"DEBUG_TO_HIDE", -1, KindAny},
    {"HUD_ROOT", -1, KindAny},
    {"FULL_SCREEN", 1, KindAny},
    {"TOP", 1, KindAny},
    {"BOTTOM", 1, KindAny},
    {"LEFT", 1, KindAny},
    {"RIGHT", 1, KindAny},
    {"BLACK_SCREEN", 2, KindPicture},
    {"PLAYER_FRAME", 3, KindAny},
    {"LIFE_FRAME", 3, KindAny},
    {"COLLECTIBLE_FRAME", 3, KindAny},
    {"SOFT_CURRENCY_FRAME", 10, KindAny},
    {"HARD_CURRENCY_FRAME", 10, KindAny},
    {"QUEST_TOGGLE_INPUT", 6, KindInput},
    {"QUEST_META_FRAME", 6, KindAny},
    {"OBJECTIF_FRAME", 6, KindAny},
    {"TUTORIAL_FRAME", 6, KindAny},
    {"TUTORIAL_P2_FRAME", 6, KindAny},
    {"2P_TIKLINIZER_FRAME", 4, KindAny},
    {"XONE_2P_JOIN", 4, KindAny},
    {"P2_INDICATOR_FRAME", 2, KindAny},
    {"DISPLAY_CONTROL", 1, KindInput},
    {"PC_MOUSE_PICTURE", 1, KindPicture},
    {"ZONE_FRAME", 2, KindAny},
    {"CHAPTER_TITLE", 2, KindLabel},
    {"LEVEL_TITLE", 2, KindLabel},
    {"VILLAGE_TITLE", 2, KindLabel},
    {"NOTIFICATION_FRAME", 2, KindAny},
    {"NOTIFICATION_TEXT", 27, KindLabel},
    {"NOTIFICATION_ICON", 27, KindPicture},
    {"DEATH_SCREEN_FRAME", 1, KindAny},
    {"GAME_OVER_CIRCLE", 1, KindAny},
    {"GAME_OVER_MORVASK", 1, KindAny},
    {"LABEL", 30, KindLabel},
    {"QUEST_META_TITLE", 14, KindLabel},
    {"QUEST_META_DESCRIPTION", 14, KindLabel},
    {"QUEST_META_TITLE_BG", 14, KindPicture},
    {"QUEST_META_DESCRIPTION_BG", 14, KindPicture},
    {"QUEST_META_CHECK_BOX_VALIDATE", 14, KindAny},
    {"QUEST_META_INDICATOR", 14, KindAny},
    {"OBJECTIVE_DESCRIPTION", 15, KindLabel},
    {"OBJECTIVE_DESCRIPTION_BG", 15, KindPicture},
    {"OBJECTIVE_CHECK_BOX_VALIDATE", 15, KindAny},
    {"OBJECTIVE_INDICATOR", 15, KindAny},
    {"COUNTER", 6, KindLabel},
    {"SOFT_CURRENCY_LABEL", 11, KindLabel},
    {"HARD_CURRENCY_LABEL", 12, KindLabel},
};

// The menus' feedback windows, by number.
const char* const kEffectWindows[qCTkHud::kUiEffectCount] = {
    "BUTTON_CLICKED",         "BUTTON_SELECTED",    "BUTTON_UNVALID",       "FX_BUY_SHOP_ITEM",
    "FX_CANNOT_BUY",          "VFX_CHALLENGE_SUCCESS", "FX_VOLUME_SOUND",   "FX_GAME_MENU",
    "FX_QUEST_VALIDATE",      "FX_SECONDARY_QUEST_UNLOCK", "FX_SHOP_OPEN",  "MUSIC_VOLUME_SOUND",
    "VOICE_VOLUME_SOUND",     "OPTION_TOGGLE_PRESS", "OPTION_LIST_CHANGED", "OPTION_RATIO_CHANGED",
    "OPTION_KEYBINDING_CHANGED", "TUTO_SHOW",       "BUTTON_BACK",          "BUTTON_CHOICE",
    "ALERT",                  "POPUP",              "CANT_CLICK",           "DIFFICULTY",
    "CATEG"};

// The labels that draw input icons and colour codes, each below its frame.
const std::pair<const char*, const char*> kModifiedLabels[] = {
    {"QUEST_META_FRAME", "QUEST_META_DESCRIPTION"},
    {"OBJECTIF_FRAME", "OBJECTIVE_DESCRIPTION"},
    {"TUTORIAL_FRAME", "TUTO_TEXTS"},
    {"TUTORIAL_P2_FRAME", "TUTO_TEXTS"},
    {"CUTSCENE_FRAME", "SUBTITLES_TEXT"},
    {"TALKIE_WALKIE_FRAME", "DIALOGUE_TEXTS"},
    {"GRIMOIRE_FRAME", "DIALOGUE_TEXTS"},
    {"NOTIFICATION_FRAME", "NOTIFICATION_TEXT"},
};

const qIMetaClass* ClassOf(EKind kind)
{
    switch (kind)
    {
    case KindPicture:
        return qCUIPicture::GetStaticMetaClass();
    case KindLabel:
        return qCUILabel::GetStaticMetaClass();
    case KindInput:
        return qCUIGameInputDisplay::GetStaticMetaClass();
    default:
        return nullptr;
    }
}

// A null starting window gives null, so nested lookups such as a label below a frame need no test
// in between.
qCUIWindow* Find(const qCUIWindow* below, const char* name, EKind kind = KindAny)
{
    if (!below)
        return nullptr;
    const qCTString<> key(name);
    const qIMetaClass* cls = ClassOf(kind);
    return cls ? below->FindDescendantOfKind(key, cls) : below->FindDescendant(key);
}

void ShowAtOnce(qCUIWindow* window, bool visible)
{
    if (window)
        window->Show(visible, true);
}
} // namespace

// ------------------------------------------------------------------------------------ lifecycle

void qCTkHud::Start(qIGame* game, qCGameScene* scene)
{
    Reset();
    // Detached first and attached again only once the screen is loaded: the early returns below
    // leave the HUD started but without subscriptions.
    SubscribeQuests(nullptr);
    SubscribeWorldState(nullptr);
    m_pGame = game;
    m_pScene = scene;
    m_bStarted = true;
    m_bHasRootState = qCTkRootGs::GetInstance() != nullptr;
    m_pTrackedController = nullptr;
    auto* tkGame = dynamic_cast<qCTkGame*>(game);
    qCGameUiDesktop* desktop = tkGame ? tkGame->GetGameUiDesktop() : nullptr;
    // Without a UI desktop there is nowhere to show the screen.
    if (!desktop)
        return;
    const qSUIRect rect = desktop->GetMainRect();
    // Kept because BuildHearts lays the hearts out later against the same rectangle.
    m_iParentX = rect.m_iX;
    m_iParentY = rect.m_iY;
    m_iParentWidth = rect.m_iWidth;
    m_iParentHeight = rect.m_iHeight;
    // The main window serves as parent when the desktop has no layer of this id.
    qCUIWindow* parent = desktop->GetLayer(kHudLayerId);
    if (!parent)
        parent = desktop->GetMainWindow();
    if (!m_oWindowDesc.Load(scene, qCTString<>(kScreenLevel), parent, rect))
        return;
    // Connected only after a successful load; Stop removes it under its own IsUiLoaded test, so
    // the two must stay paired.
    scene->GetMasterLevelChangedListeners().ConnectMember<&qCTkHud::OnLevelChanged>(this);
    // Laid out again whenever the desktop takes a new size.
    m_pDesktop = desktop;
    desktop->m_vDesktopResizeListeners.ConnectMember<&qCTkHud::OnDesktopResize>(this);
    desktop->m_vGoingListeners.ConnectMember<&qCTkHud::OnDesktopGoing>(this);
    // Searching by kind is what makes the cast valid. A name the screen lacks leaves a null entry,
    // which PlayUiEffectWindow and StopUiEffectWindow accept.
    for (u32 i = 0; i < kUiEffectCount; ++i)
        m_apEffects[i] = static_cast<qCUIVfxWindow*>(m_oWindowDesc.GetWindow()->FindDescendantOfKind(
            qCTString<>(kEffectWindows[i]), qCUIVfxWindow::GetStaticMetaClass()));
    FindElements(m_oWindowDesc.GetWindow());
    // Searched in the descriptions rather than among the built windows, because BuildHearts makes
    // a new window tree from this template for each heart.
    if (qC2dElementDesc* root = m_oWindowDesc.GetRootElement())
        if (qC2dElementDesc* hudRoot = qC2dWindowDescGo::FindDescendantOf(*root, qCTString<>("HUD_ROOT")))
            m_pLifeTemplate = qC2dWindowDescGo::FindDescendantOf(*hudRoot, qCTString<>("LIFE_TEMPLATE"));
    if (m_apWindows[W_DebugToHide])
        m_apWindows[W_DebugToHide]->Show(false);
    // The panel's look, restored after a completed message.
    if (const auto* bg = static_cast<const qCUIPicture*>(m_apWindows[W_ObjectiveDescriptionBg]))
        m_cObjectiveBgColour = bg->m_cColor;
    if (const auto* bg = static_cast<const qCUIPicture*>(m_apWindows[W_QuestMetaTitleBg]))
        m_cQuestTitleBgColour = bg->m_cColor;
    ShowAtOnce(m_apWindows[W_QuestToggleInput], false);
    for (EWindow hidden : {W_QuestMetaFrame, W_ObjectifFrame, W_TutorialFrame, W_TutorialP2Frame, W_HardCurrencyFrame,
                           W_SoftCurrencyFrame, W_Tiklinizer2PFrame, W_Xone2PJoin, W_P2IndicatorFrame})
        ShowAtOnce(m_apWindows[hidden], false);
    ShowAtOnce(m_apWindows[W_CollectibleFrame], true);
    if (const qCUIWindow* frame = FindWindow("PERFECT_JUMP_FRAME"))
        if (const qCUIWindow* counter = frame->FindDescendant("COUNTER"_qs))
        {
            m_iPerfectJumpX = counter->GetX();
            m_iPerfectJumpY = counter->GetPosition().m_iY;
        }
    // The life template stands hidden in the screen; hearts are built from its description.
    ShowAtOnce(Find(m_oWindowDesc.GetWindow(), "LIFE_TEMPLATE"), false);
    InstallTextModifiers();
    // Heard only while the screen is loaded.
    auto* tkScene = dynamic_cast<qCTkGameScene*>(scene);
    SubscribeWorldState(tkScene ? tkScene->GetWorldStateSceneContext() : nullptr);
    ShowAtOnce(m_apWindows[W_HudRoot], true);
    if (m_apWindows[W_Top])
        for (EWindow frame : {W_Top, W_Left, W_Bottom, W_Right})
            ShowAtOnce(m_apWindows[frame], true);
    if (m_apWindows[W_PlayerFrame] && !m_apWindows[W_PlayerFrame]->IsVisible())
        ShowAtOnce(m_apWindows[W_PlayerFrame], true);
    if (const qCUIWindow* iris = m_apWindows[W_GameOverCircle])
    {
        // Measured before DeathScreenUpdate runs for the first time below, while the window still
        // has its laid-out size.
        m_iIrisWidth = iris->m_iWidth;
        m_iIrisHeight = iris->m_iHeight;
    }
    m_oScreenFade.SetWindow(m_apWindows[W_BlackScreen]);
    ShowAtOnce(m_apWindows[W_BlackScreen], false);
    // Start hidden, silently.
    m_bVisible = false;
    // Done step by step rather than through SetVisible, which logs whenever the flag changes. The
    // four frames shown a little earlier are hidden again here at once.
    PublishVisible(false);
    ShowHudFrames(false, true);
    ShowIfChanged(m_apWindows[W_FullScreen], false, true);
    DeathScreenUpdate(0.0f, false, false);
    SubscribeQuests(GetQuestSceneContextOf(scene));
    ResetCutsceneFrames();
}

void qCTkHud::OnDesktopGoing(qCGameUiDesktop*)
{
    // The desktop is going away, so its listener lists are left alone; with the pointer cleared,
    // the later Disconnect does nothing.
    m_pDesktop = nullptr;
}

void qCTkHud::Disconnect()
{
    if (!m_pDesktop)
        return;
    // The delegates are built again from the same member and object, so that they compare equal to
    // the ones Start connected.
    m_pDesktop->m_vDesktopResizeListeners.Remove(
        qCTDelegate<void(qCGameUiDesktop*)>::FromMember<&qCTkHud::OnDesktopResize>(this));
    m_pDesktop->m_vGoingListeners.Remove(qCTDelegate<void(qCGameUiDesktop*)>::FromMember<&qCTkHud::OnDesktopGoing>(this));
    m_pDesktop = nullptr;
}

void qCTkHud::OnDesktopResize(qCGameUiDesktop* desktop)
{
    qC2dElementDesc* root = m_oWindowDesc.GetRootElement();
    if (!root || !desktop)
        return;
    const qSUIRect rect = desktop->GetMainRect();
    // Stored before anything is laid out, as BuildHearts reads these four values further down.
    m_iParentX = rect.m_iX;
    m_iParentY = rect.m_iY;
    m_iParentWidth = rect.m_iWidth;
    m_iParentHeight = rect.m_iHeight;
    // The descriptions hold no windows between layouts (hearts are built from one of them).
    root->BindWindows(m_oWindowDesc.GetWindow());
    root->UpdateLayout(rect);
    root->ForgetWindows();
    // The hearts are the HUD's own: built again in the new size.
    if (m_bHeartsBuilt)
    {
        // New hearts start with 0 points, so the shown life has to be painted again. UpdateLife
        // would not do it, since it returns early while shown and target life are equal.
        BuildHearts(m_uHeartCount);
        ShowLife(m_uShownLife);
    }
}

void qCTkHud::Stop()
{
    // This and the two unsubscriptions run even if the screen never loaded; everything tied to
    // windows waits for the test below.
    Disconnect();
    SubscribeQuests(nullptr);
    SubscribeWorldState(nullptr);
    m_pTrackedController = nullptr;
    if (IsUiLoaded())
    {
        if (m_pScene)
            m_pScene->GetMasterLevelChangedListeners().RemoveMember<&qCTkHud::OnLevelChanged>(this);
        // The fade and the text drawer let go of their windows before Unload takes the windows
        // away; the cached pointers are cleared right after it.
        m_oScreenFade.SetWindow(nullptr);
        m_oTextPostDrawer.SetDisplays(nullptr, nullptr);
        // Their windows go with the screen.
        ClearDelayedWindowAnims();
        m_oWindowDesc.Unload();
        for (qCUIWindow*& window : m_apWindows)
            window = nullptr;
        for (qCUIVfxWindow*& window : m_apEffects)
            window = nullptr;
        m_pLifeTemplate = nullptr;
        // The next screen's own icon is the default then.
        m_bP2DefaultIconKept = false;
        m_oP2DefaultIcon = qCTexturePtr();
        m_bP2IndicatorShown = false;
        // Comes after Unload because the colours handed over depend on IsUiLoaded.
        RefreshTextColours();
        Reset();
    }
    m_pGame = nullptr;
    m_pScene = nullptr;
    m_bStarted = false;
}

// Shared by Start and Stop. Clearing m_bHeartsBuilt makes the next SetLife build hearts even for
// an unchanged count, and clearing m_bLifeStarted lets UpdateLife run once even when shown and
// target life are both 0.
void qCTkHud::Reset()
{
    m_bHeartsBuilt = false;
    m_bLifeStarted = false;
    m_uHeartCount = 0;
    m_uTargetLife = 0;
    m_uShownLife = 0;
    m_fDisplayedLife = 0.0f;
    m_fLifeTimer = 0.0f;
    m_oScreenFade.Reset();
    m_vNotifications.clear();
    m_fNotificationTime = 0.0f;
    m_bDeathFrameShown = false;
    ResetDeathScreen();
    m_oCurrentMessage = qSTkHudMessage();
    m_vMessageQueue.clear();
    m_fAmmoShowTimer = m_fAmmoOpacity = m_fAmmoChangeTimer = m_fAmmoChangeOpacity = 0.0f;
    m_bAmmoAutoHide = true;
    m_uHardCurrency = m_uHardCurrencyMax = 0;
    m_fMessageTime = m_fMessageHideDelay = m_fPanelLinger = m_fRecallTime = m_fIndicatorDelay = 0.0f;
    // The marker windows belong to the screen, which takes them along when it goes.
    m_vQuestHints.clear();
}

void qCTkHud::FindElements(qCUIWindow* root)
{
    // Catches an entry added to the table or the enumeration alone. A swapped order passes
    // unnoticed, and would then pair windows with the wrong names and break the m_iParent indices.
    static_assert(sizeof(kElements) / sizeof(kElements[0]) == W_Count);
    for (u32 i = 0; i < W_Count; ++i)
    {
        const SElement& element = kElements[i];
        // Parents are taken from the slots filled earlier in this pass: QUEST_META_TITLE names 14,
        // so it is searched below QUEST_META_FRAME. If a parent is missing, its children come out
        // null as well.
        const qCUIWindow* below = element.m_iParent < 0 ? root : m_apWindows[element.m_iParent];
        m_apWindows[i] = Find(below, element.m_pName, element.m_eKind);
    }
}

void qCTkHud::InstallTextModifiers()
{
    m_oTextPostDrawer.SetHasRootState(m_bHasRootState);
    m_oTextPostDrawer.SetDisplays(static_cast<qCUIGameInputDisplay*>(m_apWindows[W_DisplayControl]),
                                  static_cast<qCUIPicture*>(m_apWindows[W_PcMousePicture]));
    RefreshTextColours();
    for (const auto& [frameName, labelName] : kModifiedLabels)
    {
        // The frame is searched first because TUTO_TEXTS and DIALOGUE_TEXTS each occur below two
        // different frames.
        auto* label = static_cast<qCUILabel*>(Find(Find(m_oWindowDesc.GetWindow(), frameName), labelName, KindLabel));
        if (!label)
            continue;
        // The label borrows pointers to members of this HUD, so the HUD has to outlive the
        // screen's labels.
        label->m_pTextFilter = &m_oTextModifier;
        label->m_pOverlay = &m_oTextPostDrawer;
    }
}

// Sets up a caller's modifier and drawer with the HUD's colours and displays. They are not
// remembered here, so the caller has to ask again after the screen or the settings change; without
// a loaded screen they receive nulls.
void qCTkHud::LendTextDrawing(qCTkTextDrawRectModifier& modifier, qCTkTextPostDrawer& drawer) const
{
    const bool loaded = IsUiLoaded();
    modifier.SetColours(loaded && m_pSettings ? m_pSettings->m_aHudColors : nullptr);
    drawer.SetHasRootState(m_bHasRootState);
    drawer.SetDisplays(loaded ? dynamic_cast<qCUIGameInputDisplay*>(m_apWindows[W_DisplayControl]) : nullptr,
                       loaded ? dynamic_cast<qCUIPicture*>(m_apWindows[W_PcMousePicture]) : nullptr);
}

void qCTkHud::RefreshTextColours()
{
    m_oTextModifier.SetColours(IsUiLoaded() && m_pSettings ? m_pSettings->m_aHudColors : nullptr);
}

// Null is accepted and takes the colours away; the quest hint icons are refreshed only when there
// are settings.
void qCTkHud::SetSettings(qCTkHudSettingsGo* settings)
{
    m_pSettings = settings;
    RefreshTextColours();
    if (settings)
        RefreshQuestHintIcons();
}

qCUIWindow* qCTkHud::FindWindow(const char* name) const
{
    return IsUiLoaded() ? Find(m_oWindowDesc.GetWindow(), name) : nullptr;
}

// ------------------------------------------------------------------------------------ visibility

void qCTkHud::PublishVisible(bool visible)
{
    // A scene of another type, or one without a global value context, simply receives no value.
    auto* scene = dynamic_cast<qCTkGameScene*>(m_pScene);
    if (qCGlobalEntityValueSceneContext* values = scene ? scene->GetGlobalValueSceneContext() : nullptr)
        values->SetValue(i32(kIsHudVisibleValue), qCEntityValueUnion(visible));
}

void qCTkHud::SetVisible(bool visible, bool immediate)
{
    // Only the log line depends on a change. A repeated call still publishes the value and shows
    // or hides the frames again.
    if (visible != m_bVisible)
        qLogInfo("HUD %s", visible ? "shown" : "hidden");
    m_bVisible = visible;
    PublishVisible(visible);
    ShowHudFrames(visible, immediate);
    ShowIfChanged(m_apWindows[W_FullScreen], visible, immediate);
}

void qCTkHud::ShowHudFrames(bool visible, bool immediate)
{
    // W_Top stands for the whole set: if the screen lacks it, the other three frames are left
    // alone too.
    if (!m_apWindows[W_Top])
        return;
    for (EWindow frame : {W_Top, W_Left, W_Bottom, W_Right})
        if (m_apWindows[frame])
            m_apWindows[frame]->Show(visible, immediate);
}

void qCTkHud::PlayUiEffectWindow(qCUIVfxWindow* window, bool restart)
{
    if (!window)
        return;
    // Stopping first makes an effect that is still running begin again from its start.
    if (restart)
        window->StopVfx();
    window->Show(true, true);
    window->PlayVfx();
}

void qCTkHud::StopUiEffectWindow(qCUIVfxWindow* window)
{
    if (!window)
        return;
    window->StopVfx();
    window->Show(false, true);
    // Focus is given up last, so that a hidden effect window does not hold on to it.
    if (window->HasFocus())
        window->KillFocus();
}

void qCTkHud::PlayUiEffect(u32 index)
{
    if (IsUiLoaded())
        RestartUiEffectWindow(GetUiEffectWindow(index));
}

void qCTkHud::ShowFaded(qCUIWindow* window, bool visible)
{
    if (window)
        window->Show(visible);
}

void qCTkHud::WriteText(qCUIWindow* window, const qCTString<>& text)
{
    if (window)
        window->SetText(text);
}

void qCTkHud::ShowIfChanged(qCUIWindow* window, bool visible, bool immediate)
{
    // Skipping a request that matches the present state lets callers repeat it without starting
    // the same transition again.
    if (window && window->IsVisible() != visible)
        window->Show(visible, immediate);
}

// ------------------------------------------------------------------------------------ update

void qCTkHud::Update(f32 dt)
{
    // A negative, infinite or NaN step counts as 0: timers must not run backwards, and a NaN would
    // stick in every sum it enters.
    if (!std::isfinite(dt) || dt < 0.0f)
        dt = 0.0f;
    // Stands before the visibility test because the toggle key has to work while the HUD is
    // hidden.
    UpdateDeveloperKeys();
    if (m_bVisible && !(m_pScene && m_pScene->IsPaused()))
    {
        UpdateCurrencies(dt);
        UpdateLife(dt);
        UpdateQuestPanel(dt);
        UpdateQuestHints();
        UpdateTutorials();
        UpdateNotification(dt);
        UpdateTitles(dt);
        UpdatePerfectJump(dt);
    }
    // These three go on while the HUD is hidden or the scene paused, so that a black screen, for
    // example, can finish its fade.
    UpdateAmmoOpacity(dt);
    UpdateCompanionGaugeOpacity(dt);
    m_oScreenFade.Update(dt);
}

void qCTkHud::UpdateDeveloperKeys()
{
    // Both keys need the developer flag and the modifier held down; JustStroke then makes them act
    // once per press.
    if (!qIRenderWindowMgr::IsDeveloperFlagSet() || !GetInputKeyState(kDeveloperModifierKey).IsDown())
        return;
    if (GetInputKeyState(kToggleHudKey).Test(qSInputKeyEventKind::JustStroke))
        SetVisible(!m_bVisible, false);
    if (GetInputKeyState(kSecondCameraKey).Test(qSInputKeyEventKind::JustStroke) && m_pGame)
    {
        // The second camera starts where the game camera is, so the view does not jump.
        const bool second = !m_pGame->IsFreeCameraFirstView();
        m_pGame->SetFreeCamera(second, true, false);
        if (auto* scene = dynamic_cast<qCTkGameScene*>(m_pScene))
            scene->GetMessageBox().ShowFeedback();
        qLogInfo("HUD: the view follows the %s camera", second ? "second" : "game");
    }
}

// ------------------------------------------------------------------------------------ black screen

void qCTkHud::ShowBlackScreen(bool show, f32 fadeTime, f32 holdTime)
{
    if (show)
        m_oScreenFade.Show(fadeTime);
    else
        m_oScreenFade.Hide(fadeTime, holdTime);
}

void qCTkHud::FlashBlackScreen()
{
    m_oScreenFade.Flash();
}

void qCTkHud::FadeBlack(bool toBlack, float seconds)
{
    m_bBlack = toBlack;
    m_fFadeSeconds = seconds;
    ShowBlackScreen(toBlack, seconds, 0.0f);
}

// ------------------------------------------------------------------------------------ placing

bool qCTkHud::ClampToArea(f32& x, f32& y, f32 w, f32 h, bool clamp, bool rotate, f32& rotation)
{
    // The bounds are strict, so a point on an edge counts as outside. The value returned at the
    // end describes the point as it came in, even if clamping has moved it since.
    const bool inside = x > 0.0f && x < w && y > 0.0f && y < h;
    const f32 cx = w * 0.5f, cy = h * 0.5f;
    if (!inside && clamp)
    {
        // The line from the centre through (x, y) against the bottom, top, right and left edges.
        const f32 dx = x - cx, dy = y - cy;
        f32 bestX = x, bestY = y, best = std::numeric_limits<f32>::infinity();
        // The line meets the border on both sides of the centre, so the crossing nearest to the
        // point wins. In a 200 by 100 area the point (300, 50) meets the right edge at (200, 50),
        // 100 away, and the left one at (0, 50), 300 away; it moves to (200, 50).
        auto keep = [&](f32 px, f32 py) {
            const f32 d = std::sqrt((px - x) * (px - x) + (py - y) * (py - y));
            if (d < best)
            {
                best = d;
                bestX = px;
                bestY = py;
            }
        };
        for (f32 edgeY : {h, 0.0f})
            if (dy != 0.0f)
            {
                const f32 px = cx + dx * (edgeY - cy) / dy;
                if (px >= 0.0f && px <= w)
                    keep(px, edgeY);
            }
        for (f32 edgeX : {w, 0.0f})
            if (dx != 0.0f)
            {
                const f32 py = cy + dy * (edgeX - cx) / dx;
                if (py >= 0.0f && py <= h)
                    keep(edgeX, py);
            }
        // Without any crossing, as for a point on the centre of an area of zero size, the point
        // stays where it is.
        if (std::isfinite(best))
        {
            x = bestX;
            y = bestY;
        }
    }
    if (rotate)
    {
        // From straight up (towards (cx, 0)) to the point, turned by a half turn.
        const f32 ux = 0.0f, uy = -cy, vx = x - cx, vy = y - cy;
        const f32 lengths = std::sqrt(ux * ux + uy * uy) * std::sqrt(vx * vx + vy * vy);
        // A point on the centre has no direction, so the rotation keeps its former value.
        if (lengths > 0.0f)
        {
            // Rounding can push the quotient slightly past 1 or -1, where acos would return NaN.
            const f32 cosine = std::fmax(-1.0f, std::fmin(1.0f, (ux * vx + uy * vy) / lengths));
            rotation = (x < cx ? -1.0f : 1.0f) * std::acos(cosine) - 3.141592f;
        }
    }
    return inside;
}

bool qCTkHud::PlaceOnScreen(qCUIWindow* window, qCUIWindow* area, qCVec3& worldPos, f32 heightOffset,
                            bool clampToArea, bool rotateTowards)
{
    // Changes the caller's vector, and does so even when the call then returns false. Passing the
    // same vector again would raise it a second time.
    worldPos.m_fY += heightOffset;
    auto* game = dynamic_cast<qCTkGame*>(m_pGame);
    qCGameUiDesktop* desktop = game ? game->GetGameUiDesktop() : nullptr;
    if (!window || !area || !desktop)
        return false;
    // The desktop first puts the window at the projected point; the code below reads that place
    // back and corrects it.
    desktop->PlaceWindowAtWorldPoint(window, worldPos, game->IsFreeCameraFirstView() ? game->GetFreeCamera()
                                                                                     : game->GetGameCamera(),
                                     0.0f, 0.0f);
    // Positions in the root are the common ground between area and parent. With the area at 100
    // and a window 20 wide at 340, x becomes 240 + 10 = 250, the window's centre as seen from the
    // area.
    const qSUIPoint areaAt = area->GetPositionInRoot();
    const qSUIPoint windowAt = window->GetPositionInRoot();
    f32 x = f32(windowAt.m_iX - areaAt.m_iX) + f32(window->m_iWidth) * 0.5f;
    f32 y = f32(windowAt.m_iY - areaAt.m_iY) + f32(window->m_iHeight) * 0.5f;
    // The rotation is passed by reference, so ClampToArea turns the window directly.
    const bool inside =
        ClampToArea(x, y, f32(area->m_iWidth), f32(area->m_iHeight), clampToArea, rotateTowards, window->m_fRotation);
    // Back to the window's parent: its centre on (x, y) of the area.
    const qSUIPoint parentAt = window->GetParent() ? window->GetParent()->GetPositionInRoot() : qSUIPoint{0, 0};
    // Continuing that example with the parent at 40, an unclamped x gives 60 + 250 - 10 = 300,
    // which is 340 in the root again.
    window->SetPosition(i32(std::lround(f32(areaAt.m_iX - parentAt.m_iX) + x - f32(window->m_iWidth) * 0.5f)),
                        i32(std::lround(f32(areaAt.m_iY - parentAt.m_iY) + y - f32(window->m_iHeight) * 0.5f)));
    return inside;
}

// ------------------------------------------------------------------------------------ life

void qCTkHud::SetLife(u32 life, u32 maxLife)
{
    // A heart holds two points and an odd maximum rounds down: 7 gives 3 hearts.
    const u32 hearts = maxLife / 2;
    if (!m_bHeartsBuilt || hearts != m_uHeartCount)
        BuildHearts(hearts);
    // Only the target changes here; UpdateLife brings the display towards it.
    m_uTargetLife = life;
}

void qCTkHud::BuildHearts(u32 count)
{
    m_uHeartCount = count;
    // Set even if the frame or template is missing, so SetLife does not try again on each call
    // with the same maximum.
    m_bHeartsBuilt = true;
    qCUIWindow* frame = m_apWindows[W_LifeFrame];
    if (frame && m_pLifeTemplate)
    {
        // Relies on CloseAndDelete taking the child out of the frame, since the loop ends only
        // when no first child is left.
        while (qCUIWindow* child = frame->GetFirstChild())
            child->CloseAndDelete();
        const qSUIRect root{m_iParentX, m_iParentY, m_iParentWidth, m_iParentHeight};
        qCUIWindow* previous = nullptr;
        for (u32 i = 0; i < count; ++i)
        {
            qCUIWindow* heart = m_pLifeTemplate->BuildWindows(frame, root);
            // The built tree belongs to the frame: the template's description keeps no window.
            m_pLifeTemplate->ForgetWindows();
            if (!heart)
                break;
            heart->Show(true);
            SetHeartPoints(heart, 0);
            if (previous)
            {
                const qCUIWindow* separator = Find(previous, "LIFE_SEPARATOR");
                // The first heart keeps the template's place and each later one follows its
                // neighbour. With hearts 40 wide from x = 0 and a separator of 6, the next two
                // stand at 46 and 92.
                heart->SetPosition(previous->GetX() + previous->m_iWidth + (separator ? separator->m_iWidth : 0),
                                   heart->GetPosition().m_iY);
            }
            previous = heart;
        }
    }
    m_fLifeTimer = m_pSettings ? m_pSettings->m_fLifeShowMaxDuration : 0.0f;
}

void qCTkHud::UpdateLife(f32 dt)
{
    // The first call after Reset passes even with equal values, so that the hearts' timer is set
    // once.
    if (m_bLifeStarted && m_uShownLife == m_uTargetLife)
        return;
    m_bLifeStarted = true;
    const f32 target = f32(m_uTargetLife);
    // A rise fills about a point a frame; a loss shows at once.
    m_fDisplayedLife = m_fDisplayedLife < target ? std::fmin(target, m_fDisplayedLife + 1.0f + 2.0f * dt) : target;
    // Rounding up lets the display arrive before the fraction does: from 2 towards 6 with dt at
    // 0.016 the value runs 3.032, 4.064, 5.096 and the hearts show 4, 5 and 6.
    const u32 shown = u32(std::ceil(m_fDisplayedLife));
    if (shown != m_uShownLife)
    {
        m_uShownLife = shown;
        ShowLife(shown);
    }
    m_fLifeTimer = m_pSettings ? m_pSettings->m_fLifeShowMaxDuration : 0.0f;
}

void qCTkHud::ShowLife(u32 life)
{
    qCUIWindow* frame = m_apWindows[W_LifeFrame];
    if (!frame)
        return;
    u32 rest = life;
    const bool critical = life <= (m_pSettings ? m_pSettings->m_uCriticalLife : 1u);
    // Points are dealt out from the first heart on. Life 5 over four hearts gives 2, 2, 1 and 0:
    // the third one beats, as it takes the last point, and the fourth is empty and stays still.
    for (qCUIWindow* heart = frame->GetFirstChild(); heart; heart = heart->GetNext())
    {
        const u32 points = rest < 2 ? rest : 2;
        // The last heart that still holds points beats.
        SetHeartPoints(heart, points, points > 0 && rest <= 2, critical);
        rest -= points;
    }
}

void qCTkHud::SetHeartPoints(qCUIWindow* heart, u32 points, bool animate, bool critical)
{
    // Sixteen bytes just fit the ten digits of the largest u32, the five characters of the suffix
    // and the terminator.
    char name[16];
    std::snprintf(name, sizeof(name), "%u%s", points, "_LIFE");
    // Only the direct child named after the points, such as "1_LIFE", stays visible; its siblings
    // are hidden.
    for (qCUIWindow* child = heart->GetFirstChild(); child; child = child->GetNext())
        child->Show(child->m_sName == qCTString<>(name));
    // An interrupted beat would leave the heart's transform as the animation had it, so it is put
    // back to identity before a new one may start.
    heart->StopAnim();
    static constexpr f32 kIdentity[6] = {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
    std::copy(std::begin(kIdentity), std::end(kIdentity), heart->m_aTransform);
    if (animate)
        heart->PlayAnimByName(qCTString<>(qCTkGame::GetElementAnimName(critical ? qCTkGame::UiAnim_BouncySparkle
                                                                                  : qCTkGame::UiAnim_BouncyHeart)),
                              true);
}

// ------------------------------------------------------------------------------------ texts

void qCTkHud::SetWindowText(const char* window, const char* text, bool fullStyle)
{
    // Remembers the last text and style by window name, with null filed under the empty name. A
    // new entry has m_bSet false, so even an empty first text gets through the test below.
    SWindow& shown = m_mWindows[window ? window : ""];
    if (shown.m_bSet && shown.m_sText == (text ? text : "") && shown.m_bFull == fullStyle)
        return;
    // Recorded before the label is looked up, so the entry exists even if the screen has no such
    // window.
    shown = {text ? text : "", fullStyle, true, GetStyleTextColour(fullStyle)};
    qLogInfo("HUD: %s shows \"%s\"%s", window ? window : "", shown.m_sText.c_str(), fullStyle ? " (full)" : "");
    if (qCUIWindow* label = window ? FindWindow(window) : nullptr)
    {
        label->SetText(qCTString<>(shown.m_sText.c_str()));
        label->SetTextColor(shown.m_oColour);
    }
}

// SetWindowText asks for the colour when a text is set, so later settings do not recolour a text
// that stays the same.
qCColor qCTkHud::GetStyleTextColour(bool fullStyle) const
{
    if (m_pSettings)
        return fullStyle ? m_pSettings->m_cHudColorB : m_pSettings->m_cHudColorA;
    return fullStyle ? qCColor(1.0f, 0.0f, 0.0f, 1.0f) : qCColor(0.84f, 0.74f, 0.27f, 1.0f);
}
