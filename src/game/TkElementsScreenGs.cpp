/*
 * Shows a sample UI screen on the game's desktop and lets keys move and validate its focus,
 * logging layout, focus and validation. Enter loads the shared styles, then the screen, then
 * subscribes to the desktop and the navigation zone; Update turns held keys into single steps;
 * Leave takes it apart again. Enter can stop partway, so the desktop, zone and styles pointers and
 * the bound flag each record a stage that was reached, and the teardown undoes just those.
 */
#include "game/TkElementsScreenGs.h"

#include "game/menus/TkRootGs.h"
#include "game/core/TkGame.h"
#include "game_framework/GameScene.h"
#include "game_framework/InputKeys.h"
#include "game_framework/SceneLevelSet.h"
#include "game_objects/GameInputAtlas.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "samples/UiElementsSampleGo.h"
#include "ui/elements/Navigation.h"
#include "ui/entity_ui/Gauge.h"
#include "ui/game_states/GameUiDesktop.h"

namespace
{
// Used for both loading and unloading the styles, so the two calls name the same level.
qSResourcePath PathOf(const char* level)
{
    qSResourcePath path;
    qC2dWindowDescHolder::ParseLevelPath(level, path);
    return path;
}

// The sample's glyph atlases and the validate action's keys, given to the input atlas manager once:
// Return on the keyboard, pad button 0 on every pad, both in the first cell of their atlas.
void RegisterPrompts()
{
    qCGameInputAtlasManager* manager = qCGameInputAtlasManager::GetInstance();
    // The action added near the end of this function doubles as the mark that it has run, so
    // entering the screen again creates no second set of atlases.
    if (!manager || manager->FindAction("UI_Validate"_qs))
        return;
    // The four corners of a cell a quarter of the texture wide and high, listed in order around
    // it.
    qCGameInputAtlas::Glyph first{{qCVec2(0.0f, 0.0f), qCVec2(0.25f, 0.0f), qCVec2(0.25f, 0.25f), qCVec2(0.0f, 0.25f)}};
    auto make = [&](const char* file, u32 code)
    {
        qSResourcePath path;
        qC2dWindowDescHolder::ParseLevelPath(file, path);
        qCGameInputAtlas* atlas = manager->CreateAtlas();
        qCTextureRef ref;
        ref = qCResourceRef(path.m_sFolder, path.m_sName);
        atlas->SetTexturePath(ref);
        atlas->SetGlyph(code, first);
        return atlas;
    };
    qCGameInputAtlas* keyboard = make(qCUiElementsSampleGo::kKeyboardGlyphs, qSInputKeyCode::Return);
    qCGameInputAtlas* pad = make(qCUiElementsSampleGo::kPadGlyphs, qSInputKeyCode::UnionPad);
    manager->SetKeyboardAtlas(keyboard);
    manager->RegisterAtlas("KEYBOARD"_qs, keyboard);
    // One atlas object serves the three pad names and the default, so a glyph changed on it
    // changes for each of them.
    for (const char* kind : {"PAD_XONE", "PAD_X360", "PAD_DS4"})
        manager->RegisterAtlas(qCTStringRef<qChar>(kind), pad);
    manager->SetDefaultAtlas(pad);
    const u32 none = qSKeyBindingEntry::kNoKey;
    // The first row is the keyboard group, the second the pad group. Unused slots are spelled out
    // because an omitted one would be zero, whatever kNoKey is.
    const u32 keys[qSKeyBindingEntry::kGroupCount][qSKeyBindingEntry::kGroupSize] = {
        {qSInputKeyCode::Return, none, none, none}, {qSInputKeyCode::UnionPad, none, none, none}};
    manager->AddAction("UI_Validate"_qs, keys);
    manager->SetKeyboardMode(true);
    // Comes last, once the atlases, the action and the keyboard mode are in place.
    manager->Refresh();
}

// Gives a printable text for a null or unnamed window too, so the result can go straight into a
// %s.
const char* NameOf(const qCUIWindow* window)
{
    return window && !window->GetName().IsEmpty() ? window->GetName().CStr() : "<none>";
}
} // namespace

// The validate action shares its name and its Return key with the one RegisterPrompts adds; change
// them together or the prompt shows a key that does nothing.
qCTkElementsScreenGs::qCTkElementsScreenGs()
    : m_oUp(this, "UI_Up", qSInputKeyCode::Up, 0), m_oDown(this, "UI_Down", qSInputKeyCode::Down, 0),
      m_oLeft(this, "UI_Left", qSInputKeyCode::Left, 0), m_oRight(this, "UI_Right", qSInputKeyCode::Right, 0),
      m_oValidate(this, "UI_Validate", qSInputKeyCode::Return, 0)
{
}

qCTkElementsScreenGs::~qCTkElementsScreenGs()
{
    // Covers a state destroyed without Leave: the listeners hold this object's address and must
    // not outlive it.
    Disconnect();
}

void qCTkElementsScreenGs::Disconnect()
{
    // Removal works by rebuilding the same member-and-object delegate that Enter connected. Each
    // pointer is cleared afterwards, so the second call, from the destructor after Leave, does
    // nothing.
    if (m_pDesktop)
    {
        m_pDesktop->m_vDesktopResizeListeners.Remove(
            qCTDelegate<void(qCGameUiDesktop*)>::FromMember<&qCTkElementsScreenGs::OnDesktopResize>(this));
        m_pDesktop->m_vGoingListeners.Remove(
            qCTDelegate<void(qCGameUiDesktop*)>::FromMember<&qCTkElementsScreenGs::OnDesktopGoing>(this));
        m_pDesktop = nullptr;
    }
    if (!m_pZone)
        return;
    m_pZone->m_dFocusChanged.Remove(
        qCTDelegate<void(qCUINavigable*)>::FromMember<&qCTkElementsScreenGs::OnFocusChanged>(this));
    for (qCUINavigable* navigable : m_pZone->GetNavigables())
        navigable->m_dValidated.Remove(
            qCTDelegate<void(qCUINavigable*)>::FromMember<&qCTkElementsScreenGs::OnValidated>(this));
    m_pZone = nullptr;
}

void qCTkElementsScreenGs::OnDesktopGoing(qCGameUiDesktop*)
{
    // Forgetting the pointer keeps a later Disconnect from reaching into a desktop that is gone.
    m_pDesktop = nullptr;
}

void qCTkElementsScreenGs::OnDesktopResize(qCGameUiDesktop* desktop)
{
    qC2dElementDesc* root = m_oHolder.GetRootElement();
    if (!root || !m_bBound)
        return;
    // The new rectangle is laid out first, then the holder is told, and the log comes last so that
    // it shows the new positions.
    root->UpdateLayout(desktop->GetMainRect());
    m_oHolder.OnRelaidOut();
    LogLayout();
}

void qCTkElementsScreenGs::LogLayout() const
{
    // These names must match windows in the screen's level; one that is not found is skipped
    // silently.
    for (const char* name : {"Gauge", "Prompt"})
        if (const qCUIWindow* window = m_oHolder.FindWindow(qCTString<>(name)))
        {
            const qSUIPoint at = window->GetPositionInRoot();
            qLogInfo("Elements screen: %s at %d,%d %dx%d", name, at.m_iX, at.m_iY, window->m_iWidth, window->m_iHeight);
        }
    if (!m_pZone)
        return;
    for (const qCUINavigable* navigable : m_pZone->GetNavigables())
    {
        const qSUIPoint at = navigable->GetPositionInRoot();
        qLogInfo("Elements screen: %s at %d,%d %dx%d", NameOf(navigable), at.m_iX, at.m_iY, navigable->m_iWidth,
                 navigable->m_iHeight);
    }
}

void qCTkElementsScreenGs::OnFocusChanged(qCUINavigable* navigable)
{
    qLogInfo("Elements screen: focus on %s", NameOf(navigable));
}

void qCTkElementsScreenGs::OnValidated(qCUINavigable* navigable)
{
    qLogInfo("Elements screen: validated %s", NameOf(navigable));
}

void qCTkElementsScreenGs::Enter(const qSTime& time)
{
    qIWindowDescGs::Enter(time);
    auto* game = dynamic_cast<qCTkGame*>(GetGame());
    qCGameUiDesktop* desktop = game ? game->GetGameUiDesktop() : nullptr;
    qCTkRootGs* root = qCTkRootGs::GetInstance();
    // Nothing has been acquired yet at this point, so Leave has no stage of this state's own to
    // undo.
    if (!desktop || !root)
    {
        qLogError("Elements screen: no game UI desktop or root state to show it in");
        return;
    }
    // The shared styles and animations first: the screen's descriptions take them by name.
    qCGameScene& scene = root->GetScene();
    // The scene is remembered only if the load succeeded, which is what later makes Leave unload
    // the styles. Missing styles are not fatal.
    if (scene.GetLevelSet().LoadLevel(PathOf(qCUiElementsSampleGo::kStylesLevel), nullptr, true))
        m_pStylesScene = &scene;
    else
        qLogWarn("Elements screen: %s is missing; the buttons keep their own look",
                    qCUiElementsSampleGo::kStylesLevel);
    RegisterPrompts();
    qCUIWindow* layer = desktop->GetLayer(qCTkGame::GetUiLayerId(2));
    // On failure the styles stay loaded until Leave, and no listener has been connected.
    if (!LoadWindowDesc(&scene, qCTString<>(qCUiElementsSampleGo::kScreenLevel), desktop->GetMainRect(), layer)
             .IsLoaded())
        return;
    // The result decides whether a resize lays the screen out again and whether Leave has windows
    // to forget.
    if (qC2dElementDesc* desc = m_oHolder.GetRootElement())
        m_bBound = desc->BindWindows(m_oHolder.GetWindow());
    // Laid out again whenever the desktop takes a new size.
    m_pDesktop = desktop;
    desktop->m_vDesktopResizeListeners.ConnectMember<&qCTkElementsScreenGs::OnDesktopResize>(this);
    desktop->m_vGoingListeners.ConnectMember<&qCTkElementsScreenGs::OnDesktopGoing>(this);
    // The screen's owner feeds its gauge: a quarter.
    if (auto* gauge = dynamic_cast<qCUIGauge*>(m_oHolder.FindWindow(qCTString<>("Gauge"))))
        gauge->m_fPrimaryFill = 0.25f;
    m_pZone = dynamic_cast<qCUINavigableZone*>(m_oHolder.FindWindow(qCTString<>(qCUiElementsSampleGo::kZoneName)));
    // Without a zone the screen stays up and still follows desktop resizes, but Update ignores the
    // keys.
    if (!m_pZone)
    {
        qLogError("Elements screen: %s has no navigation zone \"%s\"", qCUiElementsSampleGo::kScreenLevel,
                  qCUiElementsSampleGo::kZoneName);
        return;
    }
    m_pZone->m_dFocusChanged.ConnectMember<&qCTkElementsScreenGs::OnFocusChanged>(this);
    for (qCUINavigable* navigable : m_pZone->GetNavigables())
        navigable->m_dValidated.ConnectMember<&qCTkElementsScreenGs::OnValidated>(this);
    m_pZone->ResolveLinks();
    qLogInfo("Elements screen: %s shown with %u navigables", qCUiElementsSampleGo::kScreenLevel,
             m_pZone->GetNavigables().GetCount());
    LogLayout();
    // Focus is set after the delegates are connected and the links resolved, so this first focus
    // change can be reported like later ones.
    m_pZone->FocusFirst();
}

void qCTkElementsScreenGs::Update(const qSTime& time)
{
    qIWindowDescGs::Update(time);
    if (!m_pZone)
        return;
    // A key already down when the actions joined counts once it is seen held: the screen keeps its
    // own edge, so a press made while the screen was still coming up is not lost.
    struct SMove
    {
        qCGameStateInputKeyAction* action;
        i32 direction;
    };
    // A direction of -1 marks validation. The row number is also the index into m_abHeld, so a new
    // row needs the loop bound and that array to grow with it.
    const SMove moves[] = {{&m_oUp, qCUINavigable::Up},
                           {&m_oDown, qCUINavigable::Down},
                           {&m_oLeft, qCUINavigable::Left},
                           {&m_oRight, qCUINavigable::Right},
                           {&m_oValidate, -1}};
    for (u32 i = 0; i < 5; ++i)
    {
        const SMove& move = moves[i];
        const bool held = move.action->IsPressed();
        // Fires on the change from up to down: held states of no, yes, yes, no, yes give a press
        // on the second and fifth updates.
        const bool pressed = held && !m_abHeld[i];
        // Stored before the skip below, so that a release is recorded too and the next press
        // counts.
        m_abHeld[i] = held;
        if (!pressed)
            continue;
        if (move.direction < 0)
        {
            // Read after the moves of the same update, since validation is the last row: with
            // Right and Return pressed together, the focus left by the move is validated.
            if (qCUINavigable* focus = m_pZone->GetFocus())
                focus->Validate();
            continue;
        }
        // The cast relies on the negative marker having been handled above.
        const auto direction = qCUINavigable::EDirection(move.direction);
        if (m_pZone->CanMove(direction))
            m_pZone->Move(direction);
    }
}

void qCTkElementsScreenGs::Leave(const qSTime& time)
{
    // Runs ahead of the base class's Leave because it walks the zone's windows to remove the
    // delegates.
    Disconnect();
    if (m_bBound)
        if (qC2dElementDesc* desc = m_oHolder.GetRootElement())
            desc->ForgetWindows();
    m_bBound = false;
    qIWindowDescGs::Leave(time);
    // The styles go last, after the screen whose descriptions take them by name has been left.
    if (m_pStylesScene)
        m_pStylesScene->GetLevelSet().UnloadLevel(PathOf(qCUiElementsSampleGo::kStylesLevel));
    m_pStylesScene = nullptr;
}

Q_META_CLASS_REGISTER(qCTkElementsScreenGs, qIWindowDescGs, MetaClassOption_NoCopy, nullptr)
