/*
 * Runs the menu in which the player picks the character to play. Enter loads the screen, fills one
 * view per character from the progression and connects the buttons. Moving goes through the zone,
 * whose focus hovers a view's button, and the hover handler changes the selection. Validating
 * presses the selected view's button, which leads to Choose: a locked character brings up a
 * notice, another one a question, and Change stores the confirmed pick. MayAct holds input back
 * while a child state is pending, and Disconnect removes the hooks on leaving or destruction.
 */
#include "game/menus/TkCharacterSelectMenuGs.h"

#include "game/menus/TkRootGs.h"
#include "game/core/TkGame.h"
#include "game/core/TkGameScene.h"
#include "game/menus/TkMenuElements.h"
#include "game/menus/TkModalSystemMessageGs.h"
#include "game/menus/TkUiResources.h"
#include "game/progression/TkProgressionContexts.h"
#include "kernel/system/Log.h"
#include "kernel/text/Format.h"
#include "meta/MetaClass.h"
#include "ui/elements/Navigation.h"
#include "ui/toolkit/UILabel.h"

#include <string>

Q_META_CLASS_REGISTER(qCTkCharacterSelectMenuGs, qCTkStateMenu, MetaClassOption_NoCopy, nullptr)

namespace
{
using namespace qTkMenuUi;

// Text keys of the game's tables.
constexpr u32 kTitleKey = 91;         // "MenuName_TiklinsChange"
constexpr u32 kConfirmTitleKey = 127; // "MenuText_ChangeTiklins"
constexpr u32 kConfirmTextKey = 24;   // "Popup_ChangeTiklinDesc"
// Skin values: the alternate skin, and neither skin.
constexpr i32 kAlternateSkin = 1;
constexpr i32 kNoSkin = 5;

// Prefers the game's own quest text when the game is a qCTkGame and that text is not empty;
// otherwise the text is looked up by its id alone. A null game also ends at the id, since the cast
// then gives null.
qCTString<> QuestText(qIGame* game, u32 key, const char* id)
{
    if (auto* tkGame = dynamic_cast<qCTkGame*>(game))
        if (const qCTString<>& text = tkGame->GetQuestUiText(key); !text.IsEmpty())
            return text;
    return UiText(nullptr, 0, id);
}

} // namespace

// Fills the character's number into a text that holds exactly one "{}". A text with none or with
// several comes back unchanged, as there is just one value to insert. With character 2, "Play {}?"
// becomes "Play 2?".
qCTString<> qCTkCharacterSelectMenuGs::ChangeQuestion(const qCTString<>& text, u32 character)
{
    const std::string s(text.CStr());
    const size_t first = s.find("{}");
    // The second search starts at first + 2, just past the pair already found, so that pair is not
    // counted twice.
    if (first == std::string::npos || s.find("{}", first + 2) != std::string::npos)
        return text;
    qCTString<> out;
    FormatText(out, text.CStr(), character);
    return out;
}

qCTkCharacterSelectMenuGs::qCTkCharacterSelectMenuGs()
{
    m_bShowMainBackground = true;
}

qCTkCharacterSelectMenuGs::~qCTkCharacterSelectMenuGs()
{
    // The buttons' delegates refer to this object, so they must be removed even if it is destroyed
    // without a Leave.
    Disconnect();
}

qCTkProgressionSceneContext* qCTkCharacterSelectMenuGs::Progression() const
{
    return m_pScene ? m_pScene->GetProgressionSceneContext() : nullptr;
}

// Being active is not enough: once a message has been pushed as a child, further moves and choices
// have to wait for it.
bool qCTkCharacterSelectMenuGs::MayAct() const
{
    return IsActive() && !GetPendingChild();
}

void qCTkCharacterSelectMenuGs::Enter(const qSTime& time)
{
    qCTkRootGs* root = qCTkRootGs::GetInstance();
    // The root's scene is taken once and kept for later entries. Without a scene no layout is
    // loaded, and Progression returns null.
    if (!m_pScene && root)
        m_pScene = &root->GetScene();
    const qSResourcePath& layout = qTkUiResources::GetCharacterSelectLevel();
    if (m_pScene)
        m_oHolder.Load(m_pScene, layout, qCTkRootGs::FindLayer(qTkUiResources::kMenuLayer), qCTkRootGs::GetLayerRect());
    qCTkStateMenu::Enter(time);
    m_bResult = false;
    qCUIWindow* window = m_oHolder.GetWindow();
    if (!window)
        qLogError("%s\\%s: the character select has no screen; its keys still answer", layout.GetFolder().CStr(),
                  layout.GetName().CStr());
    m_oArrows.BindMenu<&qCTkCharacterSelectMenuGs::OnArrowLeft, &qCTkCharacterSelectMenuGs::OnArrowRight>(
        window, i32(kViewCount), this);
    m_pZone = FindOf<qCUINavigableZone>(window, "TIKLINS_FRAME");
    m_pCharactersFrame = qTkMenus::FindNamed(qTkMenus::FindNamed(window, "CENTER_FRAME"), "TIKLINS_FRAME");
    Show(m_pCharactersFrame, false, true);
    Show(m_pCharactersFrame, true, false);

    const qCTkProgressionSceneContext* progression = Progression();
    m_uCurrentCharacter = progression ? progression->GetCurrentCharacter() : 0;
    // View 0 stays selected if the current character matches none of the views in the loop below.
    m_uSelectedView = m_uSelectedCharacter = 0;
    for (u32 i = 0; i < kViewCount; ++i)
    {
        SCharacterView& v = m_aViews[i];
        // Starts each view from its defaults, so no pointer into a window from an earlier entry
        // survives.
        v = SCharacterView();
        const std::string name = "TIKLIN_" + std::to_string(i) + "_FRAME";
        v.m_pFrame = qTkMenus::FindNamed(m_pCharactersFrame, name.c_str());
        v.m_pFilled = qTkMenus::FindNamed(v.m_pFrame, "FILLED_FRAME");
        v.m_pEmpty = qTkMenus::FindNamed(v.m_pFrame, "EMPTY_FRAME");
        v.m_pNameBackdrop = qTkMenus::FindNamed(qTkMenus::FindNamed(v.m_pFilled, "TIKLIN_NAME"), "BG");
        v.m_pDefaultSkin = qTkMenus::FindNamed(v.m_pFilled, "SKIN_DEFAULT");
        v.m_pAlternateSkin = qTkMenus::FindNamed(v.m_pFilled, "SKIN_1");
        v.m_pButton = FindOf<qCUIGameButton>(v.m_pFrame, "BUTTON");
        v.m_uCharacter = i;
        // Character 0 is never locked. The others need the progression to say they are unlocked,
        // so without a progression they are all locked.
        v.m_bLocked = i != 0 && !(progression && progression->IsCharacterUnlocked(i));
        Show(v.m_pFrame, true, false);
        Show(v.m_pFilled, !v.m_bLocked, true);
        Show(v.m_pEmpty, v.m_bLocked, true);
        const i32 skin = progression ? progression->GetCostume(i) : 0;
        // Skin 1 shows the alternate picture, skin 5 shows neither, and any other value falls back
        // to the default one. Without a progression the skin counts as 0, hence the default
        // picture.
        Show(v.m_pDefaultSkin, skin != kAlternateSkin && skin != kNoSkin, false);
        Show(v.m_pAlternateSkin, skin == kAlternateSkin, false);
        if (v.m_pButton)
        {
            // Driven by its frame: the zone's focus hovers it and a validate presses it.
            v.m_pButton->SetListenToNavigable(true);
            // The view's index travels with the button; OnViewHovered reads it back to know which
            // view to focus.
            v.m_pButton->SetUserValue(i);
            v.m_pButton->m_dActivated.ConnectMember<&qCTkCharacterSelectMenuGs::OnViewActive>(this);
            v.m_pButton->m_dHovered.ConnectMember<&qCTkCharacterSelectMenuGs::OnViewHovered>(this);
        }
        if (i == m_uCurrentCharacter)
            m_uSelectedView = m_uSelectedCharacter = i;
        Show(qTkMenus::FindNamed(v.m_pFilled, "BG_SELECTED"), i == m_uCurrentCharacter, false);
        Show(qTkMenus::FindNamed(v.m_pFilled, "BG"), i != m_uCurrentCharacter, false);
    }
    if (m_pZone)
    {
        // The row is built before its navigables are tested and one is focused. The first focus
        // goes to the current character's frame, for example "TIKLIN_2_FRAME" for view 2.
        m_pZone->BuildRow();
        const std::string initial = "TIKLIN_" + std::to_string(m_uSelectedView) + "_FRAME";
        if (!m_pZone->GetNavigables().IsEmpty())
            m_pZone->FocusFirst(FindOf<qCUINavigable>(m_pZone, initial.c_str()));
    }
    // Called directly because Focus skips a view whose character is already the selected one, and
    // the loop above has already set that character. Without this call the opening view would get
    // no highlight and the arrows no tint.
    Select(m_uSelectedView, true);
    m_oPrompts.Init(window);
    // The select prompt takes the same path as a validate on the view: ClickSelectedView presses
    // the button, and OnViewActive then calls Choose.
    m_oPrompts.ConnectSelectAction(
        qSTkBackSelectPrompts::Validate::FromMember<&qCTkCharacterSelectMenuGs::ClickSelectedView>(this));
    if (m_oPrompts.m_pBackButton)
        m_oPrompts.m_pBackButton->m_dActivated.ConnectMember<&qCTkCharacterSelectMenuGs::OnBackPressed>(this);
    if (auto* title = FindOf<qCUILabel>(qTkMenus::FindNamed(window, "TITLE_FRAME"), "LABEL"))
        title->SetText(UiText(GetGame(), kTitleKey, "MenuName_TiklinsChange"));
    if (m_bShowMainBackground)
        qTkMenus::ShowLevelBackgroundByName(GetGame(), window, "MAIN_BG");
    qCUIWindow* centre = qTkMenus::FindNamed(window, "CENTER_FRAME");
    Show(centre, false, true);
    Show(centre, true, false);
    u32 playable = 0;
    for (const SCharacterView& v : m_aViews)
        playable += v.m_bLocked ? 0 : 1;
    qLogInfo("Character select: %u of %u characters playable, character %u current", playable, kViewCount,
             m_uCurrentCharacter);
}

// Switches one view's highlight on or off: name backdrop, arrow frame and scale animation. It
// leaves m_uSelectedView alone, so the caller keeps that in step. An index outside the views is
// ignored.
void qCTkCharacterSelectMenuGs::Select(u32 view, bool on)
{
    if (view >= kViewCount)
        return;
    SCharacterView& v = m_aViews[view];
    Show(v.m_pNameBackdrop, on, true);
    Show(qTkMenus::FindNamed(v.m_pFrame, "CENTER_ARROW_FRAME"), on, true);
    for (qCUIWindow* frame : {v.m_pEmpty, v.m_pFilled})
        if (frame)
            frame->PlayAnimByName(on ? "ScaleUp"_qs : "ScaleDown"_qs, false);
    // Only the newly selected view sets the arrows' tint; switching the old one off must not tint
    // them for the position being left.
    if (on)
        m_oArrows.Update(v.m_uCharacter);
}

void qCTkCharacterSelectMenuGs::Focus(u32 view)
{
    if (view < kViewCount && m_aViews[view].m_uCharacter != m_uSelectedCharacter)
    {
        // The old view is switched off while m_uSelectedView still holds its index, so the two
        // fields are updated only afterwards.
        Select(m_uSelectedView, false);
        Select(view, true);
        m_uSelectedView = view;
        m_uSelectedCharacter = m_aViews[view].m_uCharacter;
        qLogInfo("Character select: character %u selected", m_uSelectedCharacter);
    }
    // Played on every call, even when the selection did not change.
    qTkMenus::PlayUiEffect(0);
}

// The zone's move hovers the next view's button, whose hover selects it.
void qCTkCharacterSelectMenuGs::Next()
{
    if (m_pZone && m_pZone->CanMoveRight())
        m_pZone->MoveRight();
}

// Mirror of Next: the zone moves its focus, and the selection follows through the hover handler
// rather than being set here.
void qCTkCharacterSelectMenuGs::Previous()
{
    if (m_pZone && m_pZone->CanMoveLeft())
        m_pZone->MoveLeft();
}

void qCTkCharacterSelectMenuGs::Choose()
{
    if (!MayAct())
        return;
    // Three cases: a locked character gets a notice with no result handler, an unlocked one that
    // is not current gets the question, and the current character does nothing.
    const SCharacterView& v = m_aViews[m_uSelectedView];
    if (v.m_bLocked)
    {
        auto* message = new qCTkModalSystemMessageGs();
        message->SetTexts(QuestText(GetGame(), 0, "Popup_UnknownTiklin"), QuestText(GetGame(), 1, "Popup_UnknownTiklinDesc"),
                          qCModalSystemMessageGs::Kind_OkOnly);
        message->m_bMainBackground = false;
        PushChild(message);
        qLogInfo("Character select: character %u is locked", m_uSelectedCharacter);
    }
    else if (m_uSelectedCharacter != m_uCurrentCharacter)
    {
        auto* message = new qCTkModalSystemMessageGs();
        message->SetTexts(UiText(GetGame(), kConfirmTitleKey, "MenuText_ChangeTiklins"),
                          ChangeQuestion(UiText(GetGame(), kConfirmTextKey, "Popup_ChangeTiklinDesc"), m_uSelectedCharacter),
                          qCModalSystemMessageGs::Kind_Navigable);
        message->m_bMainBackground = false;
        // The answer comes back through this delegate, so nothing is stored in the progression
        // when the question is pushed.
        message->m_dResult = qCModalSystemMessageGs::ResultDelegate::FromMember<&qCTkCharacterSelectMenuGs::OnChangeAnswer>(this);
        PushChild(message);
    }
}

void qCTkCharacterSelectMenuGs::ClickSelectedView()
{
    // Through the view's own button: its activation runs Choose, and a disabled one refuses.
    if (qCUIGameButton* button = m_aViews[m_uSelectedView].m_pButton)
        button->Press();
}

// Applies the answer to the question; a no leaves the menu open with its selection unchanged. The
// character is read from the selection at this moment and not passed along with the question, so
// the selection must not move in between. MayAct guards the hover handler that could move it.
void qCTkCharacterSelectMenuGs::Change(bool yes)
{
    if (!yes)
        return;
    if (qCTkProgressionSceneContext* progression = Progression())
        progression->SetCurrentCharacter(m_uSelectedCharacter);
    qLogInfo("Character select: character %u is played now", m_uSelectedCharacter);
    m_uCurrentCharacter = m_uSelectedCharacter;
    Close();
}

void qCTkCharacterSelectMenuGs::Back()
{
    m_bResult = false;
    Close();
    qTkMenus::PlayUiEffect(2);
}

void qCTkCharacterSelectMenuGs::OnArrowLeft(const qCUIGameButton::SEvent& event)
{
    // The button goes back to idle so that the next press activates it again.
    if (event.m_pButton && event.m_pButton->GetState() == qCUIGameButton::State_Active)
        event.m_pButton->SetState(qCUIGameButton::State_Idle);
    // Checked after the reset above, so a press refused here still leaves the button idle and
    // ready for the next one.
    if (MayAct())
        Previous();
}

void qCTkCharacterSelectMenuGs::OnArrowRight(const qCUIGameButton::SEvent& event)
{
    if (event.m_pButton && event.m_pButton->GetState() == qCUIGameButton::State_Active)
        event.m_pButton->SetState(qCUIGameButton::State_Idle);
    if (MayAct())
        Next();
}

void qCTkCharacterSelectMenuGs::OnViewHovered(const qCUIGameButton::SEvent& event)
{
    if (MayAct() && event.m_pButton)
        Focus(u32(event.m_pButton->GetUserValue()));
}

void qCTkCharacterSelectMenuGs::OnViewActive(const qCUIGameButton::SEvent& event)
{
    if (!MayAct() || !event.m_pButton)
        return;
    // Reset before Choose, which may push a message, so the view can be activated again once that
    // message is gone.
    if (event.m_pButton->GetState() == qCUIGameButton::State_Active)
        event.m_pButton->SetState(qCUIGameButton::State_Idle);
    Choose();
}

void qCTkCharacterSelectMenuGs::Update(const qSTime&)
{
    if (!MayAct())
        return;
    // The arrows move the zone's focus; a validate presses the focused view's button, then plays
    // effect 2.
    if (auto* game = dynamic_cast<qCTkGame*>(GetGame()))
        game->HandleMenuNavigationInputs(m_pZone, 3, true);
    // Asked a second time because the navigation call above may have pressed a view's button and
    // pushed a message; a cancel in the same frame must not close the menu beneath it.
    if (MayAct() && Take(Action(m_pScene, kCancel)))
    {
        m_bResult = false;
        Close();
    }
}

// Takes this object's handlers off the arrows, the views and the prompts. Both Leave and the
// destructor call it, so it has to cope with running twice: the arrow and view pointers are null
// after the first pass and are skipped in the second.
void qCTkCharacterSelectMenuGs::Disconnect()
{
    m_oArrows.UnbindMenu<&qCTkCharacterSelectMenuGs::OnArrowLeft, &qCTkCharacterSelectMenuGs::OnArrowRight>(this);
    for (SCharacterView& v : m_aViews)
    {
        if (v.m_pButton)
        {
            v.m_pButton->m_dActivated.RemoveMember<&qCTkCharacterSelectMenuGs::OnViewActive>(this);
            v.m_pButton->m_dHovered.RemoveMember<&qCTkCharacterSelectMenuGs::OnViewHovered>(this);
        }
        v.m_pButton = nullptr;
    }
    // The back button's hook was added by Enter directly, so it is removed here by hand, before
    // the prompts record holding its pointer is replaced.
    if (m_oPrompts.m_pBackButton)
        m_oPrompts.m_pBackButton->m_dActivated.RemoveMember<&qCTkCharacterSelectMenuGs::OnBackPressed>(this);
    m_oPrompts.Disconnect();
    m_oPrompts = qSTkBackSelectPrompts();
}

void qCTkCharacterSelectMenuGs::Leave(const qSTime& time)
{
    // The hooks come off before the base class runs its own leaving steps.
    Disconnect();
    qCTkStateMenu::Leave(time);
}
