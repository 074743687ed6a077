/*
 * Runs three states, each opened by the one before: the root queues the splash and the engagement
 * screen, engagement opens the main menu, and its options button opens the options. Both menus
 * reach the root through its static instance for the place to build in, so the root's scene has to
 * be set before they enter. While active with no child pending, they hand their key actions to
 * MoveFocus, and a pressed button comes back through a connected listener. The option rows are
 * bound to the state's members, and listeners pass a new language or jump key on to the rest of
 * the game.
 */
#include "game/TkEngineMenusGs.h"

#include "game_framework/InputKeys.h"
#include "game_objects/GameInputAtlas.h"
#include "kernel/system/Log.h"
#include "kernel/text/Language.h"
#include "meta/MetaClass.h"
#include "samples/EngineMenusSampleGo.h"
#include "ui/KeyBinder.h"
#include "ui/elements/Navigation.h"
#include "ui/game_states/AutoPopGs.h"
#include "ui/game_states/GameUiDesktop.h"
#include "ui/game_states/ModalMessageGs.h"
#include "ui/game_states/OptionElements.h"
#include "ui/toolkit/UILabel.h"
#include "ui/toolkit/UILayoutWindow.h"

#include <initializer_list>

namespace
{
using Sample = qCEngineMenusSampleGo;

// The sample's "Menu" layer is the desktop's third.
constexpr u32 kMenuLayer = 2;

qSResourcePath UiLevel(const char* name)
{
    return qSResourcePath(qCTStringRef<>(Sample::kUiArchive), qCTStringRef<>(name));
}

// The menus' keys come before the game's own actions on the same keys (the player's moves).
constexpr u32 kMenuKeyPriority = 1000;
// The actions are members of the states, so the constructors call this in their bodies, once the
// members exist.
void Prioritise(std::initializer_list<qCGameStateInputKeyAction*> actions)
{
    for (qCGameStateInputKeyAction* action : actions)
    {
        action->SetPriority(kMenuKeyPriority);
        action->SetExclusive(true);
    }
}

// A key action of this step, its keys then consumed.
bool Take(qCInputKeyAction& action)
{
    // The stroke is read before ConsumeKeys runs, so consuming cannot hide it from this call.
    // MoveFocus tests CanMoveUp and CanMoveDown first, so an arrow that cannot move the focus
    // keeps its keys for other actions.
    return action.ConsumeKeys(action.IsJustStroke());
}

// Up and down move the zone's focus (logged with its place), validate presses the focused button.
void MoveFocus(const char* who, qCUINavigableZone* zone, qCInputKeyAction& up, qCInputKeyAction& down,
               qCInputKeyAction& validate)
{
    if (!zone)
        return;
    // Kept to log real changes only: with up and down struck in the same step, the focus can go
    // from row 1 to row 0 and back to row 1, and nothing is logged.
    const qCUINavigable* before = zone->GetFocus();
    if (zone->CanMoveUp() && Take(up))
        zone->MoveUp();
    if (zone->CanMoveDown() && Take(down))
        zone->MoveDown();
    // The focus is looked up again after the moves, and its index in the zone's navigables is the
    // row logged, counted from 0.
    if (qCUINavigable* focus = zone->GetFocus(); focus && focus != before)
    {
        const qCTVector<qCUINavigable*>& all = zone->GetNavigables();
        for (u32 i = 0; i < all.GetCount(); ++i)
            if (all[i] == focus)
                qLogInfo("%s: row %u focused", who, i);
    }
    // Validate comes after the moves, so Return struck together with an arrow presses the newly
    // focused button. Its keys are consumed even when nothing has the focus.
    if (Take(validate))
        if (qCUINavigable* focus = zone->GetFocus())
            focus->Validate();
}
} // namespace

// The second argument repeats each state's C++ base and has to change with it. The root's
// metaclass is also what qCTkRootGs::OnUncovering compares to decide that the game ends.
Q_META_CLASS_REGISTER(qCTkEngineMenusRootGs, qCConsolesRootGs, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCTkEngineMainMenuGs, qCGameMainMenuGs, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCTkEngineOptionsGs, qCGameOptionsMenuGs, MetaClassOption_NoCopy, nullptr)

// ---- root

qCTkEngineMenusRootGs::qCTkEngineMenusRootGs()
    : m_oConfirm(this, "Confirm", qSInputKeyCode::Return, 0), m_oCancel(this, "Cancel", qSInputKeyCode::Escape, 0),
      m_oUp(this, "Up", qSInputKeyCode::Up, 0), m_oDown(this, "Down", qSInputKeyCode::Down, 0),
      m_oLeft(this, "Left", qSInputKeyCode::Left, 0), m_oRight(this, "Right", qSInputKeyCode::Right, 0)
{
    s_pInstance = this;
    Prioritise({&m_oConfirm, &m_oCancel, &m_oUp, &m_oDown, &m_oLeft, &m_oRight});
}

qCTkEngineMenusRootGs::~qCTkEngineMenusRootGs()
{
    // A newer root may have taken the pointer in its constructor; it is cleared only while it
    // still names this one.
    if (s_pInstance == this)
        s_pInstance = nullptr;
}

// Computed afresh at each call, so a menu that enters later gets the desktop's rect of that
// moment. With neither a desktop nor a root window, the parent stays null and only the scene is
// filled in.
qSTkEngineMenusPlace qCTkEngineMenusRootGs::GetPlace() const
{
    qSTkEngineMenusPlace place;
    place.m_pScene = m_pScene;
    if (qCGameUiDesktop* desktop = FindGameUiDesktop())
    {
        // The third layer exists only when there are more than two names: with three, the id of
        // index 2 is used; with two, the layer is asked for by id 0.
        place.m_pParent = desktop->GetLayer(desktop->GetLayerNames().GetCount() > kMenuLayer
                                                ? desktop->GetLayerNames()[kMenuLayer].m_uId
                                                : 0);
        place.m_oRect = desktop->GetMainRect();
    }
    else if (qCUIWindow* root = GetRootWindow())
    {
        place.m_pParent = root;
        place.m_oRect = root->GetRect();
    }
    return place;
}

qCTString<> qCTkEngineMenusRootGs::GetText(const char* id) const
{
    const qCLocalText* text = m_oText.Get();
    // A text that has not resolved and an id that is not found both give -1, so the caller gets
    // the id back as visible text instead of an empty string.
    const i32 index = text ? text->FindSentence(qCTStringRef<>(id)) : -1;
    return index >= 0 ? text->GetSentence(u32(index)) : qCTString<>(id);
}

// SetScene has to come before this, since the message box and the engagement screen are both given
// m_pScene. The texts are resolved before GetText is first used, or the pad messages would show
// their ids.
void qCTkEngineMenusRootGs::Enter(const qSTime& time)
{
    qCGameStateStack::SetLogChanges(true);
    qCConsolesRootGs::Enter(time);
    m_oText.Set(qCTStringRef<>(Sample::kTextArchive), qCTStringRef<>(Sample::kTextFile));
    m_oText.Resolve();
    const qSTkEngineMenusPlace place = GetPlace();
    qCModalSystemMessageGs::SetWindowDesc(m_pScene, UiLevel(Sample::kMessageScreen), place.m_pParent, place.m_oRect,
                                          {});
    // The modal messages work with this state's own key actions, which ties these settings to its
    // lifetime; Leave resets them.
    qCModalSystemMessageGs::SetKeys(&m_oConfirm, &m_oCancel);
    qCModalSystemMessageGs::SetNavigationKeys(&m_oUp, &m_oDown, &m_oRight, &m_oLeft);
    SetPadDisconnectedTexts(GetText("Menu_PadTitle"), GetText("Menu_PadMessage"));

    auto* splash = new qCAutoPopPictureGs();
    splash->m_oPicture = qCResourceRef(qCTStringRef<>(Sample::kUiArchive), qCTStringRef<>(Sample::kSplashPicture));
    splash->SetFadeInTime(0.3f);
    splash->SetDisplayTime(0.6f);
    splash->SetFadeOutTime(0.3f);
    // The splash and the engagement description are both in place before StartIntros sets the
    // sequence going.
    GetIntroQueue().Append(splash);

    qSEngagementDesc engagement(m_pScene, place.m_pParent, UiLevel(Sample::kEngagementScreen), place.m_oRect);
    engagement.m_oPrompt.Set(qCTStringRef<>(Sample::kTextArchive), qCTStringRef<>(Sample::kTextFile), "Menu_Engage"_qs);
    SetEngagementDesc(engagement);
    qLogInfo("Engine menus: start-up road begins (language %s)",
             qCTString<>(GetLanguageCode(GetSlotLanguage(qCTStringRef<qChar>(GetLanguageSlotName())))).CStr());
    StartIntros();
}

void qCTkEngineMenusRootGs::Leave(const qSTime& time)
{
    qLogInfo("Engine menus: the root closes");
    // Back to default settings, so that no later message uses the key actions or the parent window
    // given in Enter.
    qCModalSystemMessageGs::GetSettings() = qSModalMessageSettings();
    m_oText.Release();
    qCConsolesRootGs::Leave(time);
    qCGameStateStack::SetLogChanges(false);
}

void qCTkEngineMenusRootGs::OnWaitForEngagement(bool)
{
    // Nothing is loaded behind the intros here, so the state is ready at once, whatever the flag
    // says.
    SetReadyForEngagement();
}

void qCTkEngineMenusRootGs::OnEngaged(const qSTime&)
{
    qLogInfo("Engine menus: engaged");
    SetPendingChild(new qCTkEngineMainMenuGs());
}

// ---- main menu

qCTkEngineMainMenuGs::qCTkEngineMainMenuGs()
    : m_oUp(this, "Up", qSInputKeyCode::Up, 0), m_oDown(this, "Down", qSInputKeyCode::Down, 0),
      m_oValidate(this, "Validate", qSInputKeyCode::Return, 0)
{
    Prioritise({&m_oUp, &m_oDown, &m_oValidate});
}

// Makes or removes both button connections in one place, so that Enter and Leave stay matched. A
// button missing from the screen is skipped.
void qCTkEngineMainMenuGs::Connect(bool on)
{
    if (m_pOptions)
    {
        if (on)
            m_pOptions->m_dActivated.ConnectMember<&qCTkEngineMainMenuGs::OnOptions>(this);
        else
            m_pOptions->m_dActivated.RemoveMember<&qCTkEngineMainMenuGs::OnOptions>(this);
    }
    if (m_pQuit)
    {
        if (on)
            m_pQuit->m_dActivated.ConnectMember<&qCTkEngineMainMenuGs::OnQuit>(this);
        else
            m_pQuit->m_dActivated.RemoveMember<&qCTkEngineMainMenuGs::OnQuit>(this);
    }
}

void qCTkEngineMainMenuGs::Enter(const qSTime& time)
{
    const qCTkEngineMenusRootGs* root = qCTkEngineMenusRootGs::GetInstance();
    if (root)
    {
        // The scene, the parent and the level are filled in before the base Enter, after which the
        // holder is asked for its window.
        const qSTkEngineMenusPlace place = root->GetPlace();
        m_pScene = place.m_pScene;
        m_pParent = place.m_pParent;
    }
    m_oLevel = UiLevel(Sample::kMainMenuScreen);
    qCGameMainMenuGs::Enter(time);
    qCUIWindow* window = m_oHolder.GetWindow();
    // Without a window the zone and the buttons stay null, which MoveFocus and Connect both
    // accept, so the state can still update and leave.
    if (!window)
        return;
    m_pZone = static_cast<qCUINavigableZone*>(window->FindDescendantOfKind(qCUINavigableZone::GetStaticMetaClass()));
    m_pOptions = window->FindDescendantOf<qCUIGameButton>(qCTString<>(Sample::kOptionsButton));
    m_pQuit = window->FindDescendantOf<qCUIGameButton>(qCTString<>(Sample::kQuitButton));
    Connect(true);
    if (m_pZone)
    {
        m_pZone->BuildColumn();
        m_pZone->FocusFirst();
    }
    qLogInfo("Engine main menu: shown, version \"%s\"", GetVersionText().CStr());
}

void qCTkEngineMainMenuGs::Leave(const qSTime& time)
{
    // Has to come before the pointers are cleared, as Connect finds the buttons through them, and
    // before the base class leaves with the screen.
    Connect(false);
    m_pZone = nullptr;
    m_pOptions = m_pQuit = nullptr;
    qCGameMainMenuGs::Leave(time);
}

void qCTkEngineMainMenuGs::Update(const qSTime&)
{
    // Once a child is pending, the menu stops taking keys, so one press cannot act on both
    // screens.
    if (IsActive() && !GetPendingChild())
        MoveFocus("Engine main menu", m_pZone, m_oUp, m_oDown, m_oValidate);
}

void qCTkEngineMainMenuGs::OnOptions(const qCUIGameButton::SEvent&)
{
    // A second activation before the options have opened would otherwise create another state over
    // the pending one.
    if (!GetPendingChild())
        SetPendingChild(new qCTkEngineOptionsGs());
}

void qCTkEngineMainMenuGs::OnQuit(const qCUIGameButton::SEvent&)
{
    qLogInfo("Engine main menu: quit");
    MarkClosing();
}

// ---- options

qCTkEngineOptionsGs::qCTkEngineOptionsGs()
    : m_oUp(this, "Up", qSInputKeyCode::Up, 0), m_oDown(this, "Down", qSInputKeyCode::Down, 0),
      m_oValidate(this, "Validate", qSInputKeyCode::Return, 0), m_oBack(this, "Back", qSInputKeyCode::Escape, 0),
      m_oPrevious(this, "Previous", qSInputKeyCode::Left, 0), m_oNext(this, "Next", qSInputKeyCode::Right, 0)
{
    m_eCursorMode = CursorShow;
    Prioritise({&m_oUp, &m_oDown, &m_oValidate, &m_oBack, &m_oPrevious, &m_oNext});
}

// Each early return leaves m_pZone null: no rows are made and MoveFocus does nothing, but Update
// still takes Escape, so the player can go back.
void qCTkEngineOptionsGs::Enter(const qSTime& time)
{
    qCGameOptionsMenuGs::Enter(time);
    // Left and Right go to the base class, as Update here does not take them itself.
    SetKeyActions(&m_oPrevious, &m_oNext);
    const qCTkEngineMenusRootGs* root = qCTkEngineMenusRootGs::GetInstance();
    if (!root)
        return;
    const qSTkEngineMenusPlace place = root->GetPlace();
    if (!m_oScreen.Load(place.m_pScene, UiLevel(Sample::kOptionsScreen), place.m_pParent, place.m_oRect))
        return;
    m_pZone = m_oScreen.GetWindow()->FindDescendantOf<qCUINavigableZone>(qCTString<>(Sample::kRowsZone));
    if (!m_pZone)
    {
        qLogWarn("%s: no \"%s\" zone for the rows", Sample::kOptionsScreen, Sample::kRowsZone);
        return;
    }
    m_uLanguage = GetSlotLanguage("GAM"_qs);
    // Both values are equal before the rows exist, so reports raised while the language row is set
    // up do not count as a change.
    m_uShownLanguage = m_uLanguage;
    CreateRows();
    m_pZone->BuildColumn();
    m_pZone->FocusFirst();
    qLogInfo("Options: shown with %u rows, language %s", GetElements().GetCount(),
             qCTString<>(GetLanguageCode(m_uLanguage)).CStr());
}

// Expects the root instance and m_pZone to be non-null, which Enter has checked. The rows receive
// the addresses of this state's settings, so those members must stay in place as long as the rows
// do.
void qCTkEngineOptionsGs::CreateRows()
{
    const qCTkEngineMenusRootGs* root = qCTkEngineMenusRootGs::GetInstance();
    qCGameScene* scene = root->GetPlace().m_pScene;
    const qSResourcePath row = UiLevel(Sample::kOptionRow);
    const qSUIRect rect = {0, 0, m_pZone->m_iWidth, m_pZone->m_iHeight};

    qCTVector<u32> languages;
    languages.Append(qLanguageEN);
    languages.Append(qLanguageFR);
    qCLocalTextRef names{qCTStringRef<>(Sample::kTextArchive), qCTStringRef<>(Sample::kTextFile)};
    names.Resolve();
    auto* language = CreateLanguageElement(scene, row, m_pZone, rect);
    language->m_dChangeListeners.ConnectMember<&qCTkEngineOptionsGs::OnLanguageChanged>(this);
    language->Setup(root->GetText("Menu_Language"), 0, &m_uLanguage, names.GetPointer(), root->GetText("Menu_Default"),
                    &languages);
    CreateToggleElement(scene, row, m_pZone, rect)
        ->Setup(root->GetText("Menu_Subtitles"), &m_bSubtitles, root->GetText("Menu_On"), root->GetText("Menu_Off"));
    CreateRatioElement(scene, row, m_pZone, rect)->Setup(root->GetText("Menu_Volume"), &m_fVolume, 0.0f, 1.0f, 0.05f);
    // m_iQuality is an index into this array: its initial 1 selects Menu_Medium. The count passed
    // with it has to follow the array's length.
    const qCTString<> qualities[] = {root->GetText("Menu_Low"), root->GetText("Menu_Medium"), root->GetText("Menu_High")};
    CreateMultiChoiceElement(scene, row, m_pZone, rect)->Setup(root->GetText("Menu_Quality"), &m_iQuality, qualities, 3);
    // Created before the resolution row, whose Setup takes this element as an argument.
    auto* screen = CreateDisplayScreenElement(scene, row, m_pZone, rect);
    screen->Setup(root->GetText("Menu_Screen"), &m_sScreen, root->GetText("Menu_Default"));
    CreateDisplayResolutionElement(scene, row, m_pZone, rect)
        ->Setup(root->GetText("Menu_Resolution"), m_aiResolution, screen, root->GetText("Menu_Default"));
    auto* defaults = CreateConfirmationButtonElement(scene, row, m_pZone, rect);
    defaults->Setup(root->GetText("Menu_Defaults"), root->GetText("Menu_DefaultsTitle"),
                    root->GetText("Menu_DefaultsMessage"));
    defaults->m_dResultListeners.ConnectMember<&qCTkEngineOptionsGs::OnDefaults>(this);
    // Published first, so that the row's display already finds the action and its key when it is
    // created.
    PublishJumpKey();
    auto* jump = CreateKeyBindingElement(scene, row, m_pZone, rect);
    jump->Setup(root->GetText("Menu_Jump"), &m_iJumpKey, "Jump", root->GetText("Menu_PressKey"));
    jump->m_dChangeListeners.ConnectMember<&qCTkEngineOptionsGs::OnKeyBound>(this);
}

// The row's input display reads the jump key from the prompts' table, as every prompt does.
void qCTkEngineOptionsGs::PublishJumpKey() const
{
    qCGameInputAtlasManager* prompts = qCGameInputAtlasManager::GetInstance();
    if (!prompts)
        return;
    const qCTStringRef<qChar> name("Jump");
    // The unused places are filled by hand with kNoKey: places left out of the list would be 0,
    // which is a value of its own. A larger kGroupSize needs more entries here.
    const u32 keys[qSKeyBindingEntry::kGroupSize] = {u32(m_iJumpKey), qSKeyBindingEntry::kNoKey,
                                                     qSKeyBindingEntry::kNoKey, qSKeyBindingEntry::kNoKey};
    // Makes sure the action is in the table before its codes are set.
    prompts->FindOrAddAction(name);
    prompts->SetActionCodes(name, keys);
}

// The rows' titles in the current language, in creation order.
void qCTkEngineOptionsGs::SetTitles()
{
    const qCTkEngineMenusRootGs* root = qCTkEngineMenusRootGs::GetInstance();
    // Index i here is the row CreateRows made at the same place: row 3 gets Menu_Quality. A row
    // inserted there without its id here would shift every title after it.
    static const char* const kTitles[] = {"Menu_Language", "Menu_Subtitles", "Menu_Volume",   "Menu_Quality",
                                          "Menu_Screen",   "Menu_Resolution", "Menu_Defaults", "Menu_Jump"};
    const qCTVector<qCOptionsMenuElementGameUi*>& rows = GetElements();
    for (u32 i = 0; root && i < rows.GetCount() && i < std::size(kTitles); ++i)
        if (rows[i]->m_pTitleLabel)
            rows[i]->m_pTitleLabel->SetText(root->GetText(kTitles[i]));
}

void qCTkEngineOptionsGs::OnLanguageChanged(qCOptionsMenuElementGameUi*)
{
    // Every refresh of the row reports; only a new language is applied.
    if (m_uLanguage == m_uShownLanguage || m_uLanguage >= qLanguageNone)
        return;
    // Recorded before the switch, so a further report raised by it or by the new titles stops at
    // the test above.
    m_uShownLanguage = m_uLanguage;
    // The slot changes before SetTitles, since GetText answers in the slot's current language.
    SetSlotLanguage("GAM"_qs, m_uLanguage);
    qLogInfo("Options: language %s", qCTString<>(GetLanguageCode(m_uLanguage)).CStr());
    SetTitles();
}

void qCTkEngineOptionsGs::OnKeyBound(qCOptionsMenuElementGameUi*)
{
    // The row has already written m_iJumpKey; publishing it again lets the prompts show the new
    // key.
    PublishJumpKey();
    qLogInfo("Options: key binding Jump = %s", qSInputKeyCode::GetDisplayName(u32(m_iJumpKey)));
}

void qCTkEngineOptionsGs::OnDefaults(qCOptionsMenuConfirmationButtonElementGameUi*, bool confirmed)
{
    qLogInfo("Options: defaults %s", confirmed ? "restored" : "kept");
}

void qCTkEngineOptionsGs::Update(const qSTime& time)
{
    // The base class updates even while a child is pending or the state is inactive; only the keys
    // below are held back.
    qCGameOptionsMenuGs::Update(time);
    if (!IsActive() || GetPendingChild())
        return;
    MoveFocus("Options", m_pZone, m_oUp, m_oDown, m_oValidate);
    if (Take(m_oBack))
    {
        qLogInfo("Options: back");
        MarkClosing();
    }
}

void qCTkEngineOptionsGs::Leave(const qSTime& time)
{
    // The rows live under the zone inside m_oScreen, so the base class leaves while their windows
    // still exist, and the screen is unloaded last.
    qCGameOptionsMenuGs::Leave(time);
    m_pZone = nullptr;
    m_oScreen.Unload();
}
