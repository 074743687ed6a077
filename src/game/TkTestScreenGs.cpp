/*
 * Loads the sample's screen level into a layer of the game UI desktop and logs where its panels
 * lie. Enter fills the holder, then subscribes to the desktop's resize and going events; a resize
 * lays the screen out again and repeats the log. m_pDesktop doubles as the mark of being
 * subscribed: it is set only once the level has loaded, and it is cleared by Leave, by the
 * destructor or when the desktop itself goes.
 */
#include "game/TkTestScreenGs.h"

#include "game/menus/TkRootGs.h"
#include "game/core/TkGame.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "samples/UiSampleGo.h"
#include "ui/game_states/GameUiDesktop.h"
#include "ui/toolkit/UILayoutWindow.h"

namespace
{
void LogRect(const char* what, const qCUIWindow* window)
{
    if (!window)
        return;
    const qSUIPoint at = window->GetPositionInRoot();
    qLogInfo("Test screen: %s at %d,%d %dx%d", what, at.m_iX, at.m_iY, window->m_iWidth, window->m_iHeight);
}
} // namespace

qCTkTestScreenGs::~qCTkTestScreenGs()
{
    StopListening();
}

// Remove is given delegates built afresh from the same methods and object as those Enter
// connected, so the two places must change together. Clearing the pointer last makes a second
// call, such as the destructor's after Leave, return at once.
void qCTkTestScreenGs::StopListening()
{
    if (!m_pDesktop)
        return;
    m_pDesktop->m_vDesktopResizeListeners.Remove(
        qCTDelegate<void(qCGameUiDesktop*)>::FromMember<&qCTkTestScreenGs::OnDesktopResize>(this));
    m_pDesktop->m_vGoingListeners.Remove(
        qCTDelegate<void(qCGameUiDesktop*)>::FromMember<&qCTkTestScreenGs::OnDesktopGoing>(this));
    m_pDesktop = nullptr;
}

void qCTkTestScreenGs::OnDesktopGoing(qCGameUiDesktop*)
{
    // Nothing is removed here: with the pointer null, a later StopListening returns without
    // touching the departed desktop.
    m_pDesktop = nullptr;
}

void qCTkTestScreenGs::OnDesktopResize(qCGameUiDesktop* desktop)
{
    // The holder owns the windows: the description is bound to them for the layout only.
    if (m_oHolder.Relayout(desktop->GetMainRect()))
        LogLayout();
}

void qCTkTestScreenGs::LogLayout() const
{
    if (m_pDesktop)
        LogRect("main area", m_pDesktop->GetMainWindow());
    LogRect("outer panel", m_oHolder.FindWindow(qCTString<>("Outer")));
    LogRect("inner panel", m_oHolder.FindWindow(qCTString<>("Inner")));
    LogRect("title", m_oHolder.FindWindow(qCTString<>("Title")));
}

void qCTkTestScreenGs::Leave(const qSTime& time)
{
    StopListening();
    qIWindowDescGs::Leave(time);
}

void qCTkTestScreenGs::Enter(const qSTime& time)
{
    qIWindowDescGs::Enter(time);
    auto* game = dynamic_cast<qCTkGame*>(GetGame());
    qCGameUiDesktop* desktop = game ? game->GetGameUiDesktop() : nullptr;
    qCTkRootGs* root = qCTkRootGs::GetInstance();
    if (!desktop || !root)
    {
        qLogError("Test screen: no game UI desktop or root state to show it in");
        return;
    }
    const qSUIRect main = desktop->GetMainRect();
    // The "Menu" layer.
    qCUIWindow* layer = desktop->GetLayer(qCTkGame::GetUiLayerId(2));
    if (!LoadWindowDesc(&root->GetScene(), qCTString<>(qCUiSampleGo::kScreenLevel), main, layer).IsLoaded())
        return;
    m_pDesktop = desktop;
    desktop->m_vDesktopResizeListeners.ConnectMember<&qCTkTestScreenGs::OnDesktopResize>(this);
    desktop->m_vGoingListeners.ConnectMember<&qCTkTestScreenGs::OnDesktopGoing>(this);
    LogLayout();

    qSResourcePath title;
    qC2dWindowDescHolder::ParseLevelPath(qCUiSampleGo::kTitleText, title);
    m_oTitleText.Set(title.m_sFolder, title.m_sName);
    m_oTitleText.Resolve();
    const qCLocalText* text = m_oTitleText.Get();
    // -1 stands for a text that did not resolve as well as for an id not found, so the test on
    // index below also keeps a null text from being read.
    const i32 index = text ? text->FindSentence(qCTStringRef<>(qCUiSampleGo::kTitleId)) : -1;
    qLogInfo("Test screen: %s shown, language %s, title \"%s\"", qCUiSampleGo::kScreenLevel,
             qCTString<>(text ? GetLanguageCode(text->m_uLanguage) : "none"_qs).CStr(),
             index >= 0 ? text->GetSentence(u32(index)).CStr() : "<missing>");
}

Q_META_CLASS_REGISTER(qCTkTestScreenGs, qIWindowDescGs, MetaClassOption_NoCopy, nullptr)
