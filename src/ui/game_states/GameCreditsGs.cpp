/*
 * Runs the credits from start to finish: it loads the credits window, stacks one window per credit
 * line in a frame, moves that frame up and fades the window out. Enter builds the windows and
 * starts the Scroll phase; PostUpdate drives the current phase, and Scroll hands over to Exit,
 * which marks the state closing. One timer serves both fades. The setup calls must come before
 * Enter, since the windows are built there, and Leave forgets the game, scene, credits and UI
 * level, so these are set again before another run.
 */
#include "ui/game_states/GameCreditsGs.h"

#include "app/Scheduler.h"
#include "game_framework/InputKeyAction.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "ui/GameCredits.h"
#include "ui/game_states/GameUiDesktop.h"
#include "ui/toolkit/UILabel.h"

#include <cmath>
#include <cstring>

Q_META_CLASS_REGISTER(qCGameCreditsGs, qIGameState, MetaClassOption_NoCopy, nullptr)

namespace
{
// A local static is built on first use, so the level can be set or read from other static
// initialisers whatever their order.
qSResourcePath& DefaultUiLevel()
{
    static qSResourcePath s_Level;
    return s_Level;
}

bool Contains(const qCTString<>& text, const qCTString<>& part)
{
    // strstr finds an empty string in any text, so without the first test an empty excluded kind
    // would exclude every line.
    return !part.IsEmpty() && std::strstr(text.CStr(), part.CStr()) != nullptr;
}

// A window's y, both the placed and the laid-out one.
void SetY(qCUIWindow* window, i32 y)
{
    window->SetPosition(window->GetRect().m_iX, y);
}
} // namespace

qCGameCreditsGs::~qCGameCreditsGs()
{
    // Does nothing more after a Leave, as the pointers and the holder list are already cleared; it
    // matters when the state dies without one.
    DestroyWindows();
}

void qCGameCreditsGs::SetDefaultUiLevel(const qSResourcePath& level)
{
    DefaultUiLevel() = level;
}

const qSResourcePath& qCGameCreditsGs::GetDefaultUiLevel()
{
    return DefaultUiLevel();
}

void qCGameCreditsGs::Setup(qIGame* game, qCGameScene* scene, const qCGameCredits* credits)
{
    m_pGameRef = game;
    m_pScene = scene;
    m_pCredits = credits;
}

void qCGameCreditsGs::SetWindowDesc(u32 layerId)
{
    // Copies the default of this moment and overwrites an earlier SetUiLevel, so a custom level is
    // set after this call.
    m_oUiLevel = DefaultUiLevel();
    m_uLayerId = layerId;
}

void qCGameCreditsGs::AddLineTemplate(u32 kind, const qSResourcePath& uiLevel)
{
    // Order matters: the first key contained in a kind name wins, so with keys "Name" and
    // "NameWide" the longer one must be added first.
    m_vLineTemplates.push_back(SLineTemplate{qCTString<>(qSGameCreditsLineType::GetName(kind)), uiLevel});
}

void qCGameCreditsGs::SetKeyActions(qCInputKeyAction* back, qCInputKeyAction* fast, qCInputKeyAction* slow)
{
    m_pBackAction = back;
    m_pFastAction = fast;
    m_pSlowAction = slow;
}

void qCGameCreditsGs::SetSpeeds(f32 normal, f32 fast, f32 slow)
{
    m_fNormalSpeed = normal;
    // With normal 50 and both others unset, fast becomes 150 and slow -100. The marker is compared
    // exactly, so it must be passed unchanged.
    m_fFastSpeed = fast == kUnsetSpeed ? 3.0f * normal : fast;
    m_fSlowSpeed = slow == kUnsetSpeed ? -2.0f * normal : slow;
}

bool qCGameCreditsGs::IsExcluded(const qCTString<>& kindName) const
{
    for (const qCTString<>& excluded : m_vExcludedKinds)
        if (Contains(kindName, excluded))
            return true;
    return false;
}

// The result points into the template vector; adding a template may move the entries and leave it
// dangling.
const qCGameCreditsGs::SLineTemplate* qCGameCreditsGs::FindLineTemplate(const qCTString<>& kindName) const
{
    if (IsExcluded(kindName))
        return nullptr;
    for (const SLineTemplate& line : m_vLineTemplates)
        if (Contains(kindName, line.m_sKind))
            return &line;
    return nullptr;
}

const qSResourcePath* qCGameCreditsGs::GetLineUiLevel(const qCGameCreditsLine& line) const
{
    if (const SLineTemplate* found = FindLineTemplate(line.m_sKind))
        return &found->m_oUiLevel;
    // Excluded kinds go without a word; a kind no template knows is reported.
    if (!IsExcluded(line.m_sKind))
        qLogWarn("Credits: no line template for the kind '%s', line skipped", line.m_sKind.CStr());
    return nullptr;
}

u32 qCGameCreditsGs::GetLineWindowCount() const
{
    u32 count = 0;
    // Holders of skipped lines stay in the list without a window and are not counted.
    for (const qC2dWindowDescHolder* holder : m_vLineHolders)
        count += holder && holder->GetWindow() ? 1 : 0;
    return count;
}

// ---------------------------------------------------------------------------------------------

void qCGameCreditsGs::Enter(const qSTime& time)
{
    qIGameState::Enter(time);
    // Comes before the phase is set, because Scroll reads the moving frame's start position on
    // entering.
    BuildWindows();
    m_oPhase.Set(this, &qCGameCreditsGs::Scroll, time);
}

void qCGameCreditsGs::Leave(const qSTime& time)
{
    m_oPhase.Clear(this, time);
    DestroyWindows();
    m_pGameRef = nullptr;
    m_pScene = nullptr;
    m_pCredits = nullptr;
    m_oUiLevel = qSResourcePath();
    qIGameState::Leave(time);
}

void qCGameCreditsGs::PostUpdate(const qSTime& time)
{
    if (IsActive())
        m_oPhase.Update(this, time);
}

void qCGameCreditsGs::BuildWindows()
{
    qCGameUiDesktop* desktop = qCGameUiDesktop::GetCurrent();
    // A window already held is kept, so a second call does not build the lines twice.
    if (!desktop || m_oHolder.GetWindow())
        return;
    qCUIWindow* parent = desktop->GetLayer(m_uLayerId);
    if (!m_oHolder.Load(m_pScene, m_oUiLevel, parent, desktop->GetMainRect()))
        return;
    AdoptWindow(m_oHolder.GetWindow());
}

void qCGameCreditsGs::AdoptWindow(qCUIWindow* window)
{
    if (!window)
        return;
    if (FadesIn())
    {
        // Scroll counts this down before it moves anything. The window is first hidden at once so
        // that the fade starts from hidden.
        m_fTimer = window->GetFadeTime();
        window->Show(false, true);
        window->Show(true);
    }
    else
    {
        m_fTimer = 0.0f;
        window->Show(true, true);
    }
    m_pBackButton = window->FindDescendantOf<qCUIGameButton>(qCTString<>("BACK_BUTTON"));
    if (m_pBackButton)
        m_pBackButton->m_dActivated.ConnectMember<&qCGameCreditsGs::OnBackActivated>(this);
    m_pMovingFrame = window->FindDescendantOf<qCUIWindow>(qCTString<>("MOVING_FRAME"));
    qCUIWindow* lineFrame = window->FindDescendantOf<qCUIWindow>(qCTString<>("LINE_FRAME"));
    if (!lineFrame)
        return;
    qCGameUiDesktop* desktop = qCGameUiDesktop::GetCurrent();
    const qSUIRect root = desktop ? desktop->GetMainRect() : window->GetRect();
    i32 height = 0;
    if (m_pCredits)
        for (const qCGameCreditsLine* line : m_pCredits->m_vpLines)
        {
            auto* holder = new qC2dWindowDescHolder();
            // Listed before loading, so DestroyWindows also frees the holders whose line is
            // skipped below.
            m_vLineHolders.Append(holder);
            const qSResourcePath* level = GetLineUiLevel(*line);
            if (!level)
                continue;
            if (!holder->Load(m_pScene, *level, lineFrame, root) || !holder->GetWindow())
            {
                qLogWarn("Credits: the line template of kind '%s' cannot be loaded, line skipped", line->m_sKind.CStr());
                continue;
            }
            qCUIWindow* lineWindow = holder->GetWindow();
            // The label is fitted before the height is added up, as it can change the line
            // window's height. Lines of 30 and 45 end up at y 0 and 30, with a total of 75.
            FitLineLabel(*lineWindow, line->GetDisplayText());
            SetY(lineWindow, height);
            height += lineWindow->GetRect().m_iHeight;
        }
    if (lineFrame->GetRect().m_iHeight != height)
        lineFrame->SetHeight(height);
    // The frame's height is also the distance to scroll, so it includes the line frame's offset:
    // 75 of lines at y 20 give 95.
    if (m_pMovingFrame && m_pMovingFrame->GetRect().m_iHeight != height + lineFrame->GetRect().m_iY)
        m_pMovingFrame->SetHeight(height + lineFrame->GetRect().m_iY);
}

void qCGameCreditsGs::FitLineLabel(qCUIWindow& lineWindow, const qCTString<>& text)
{
    auto* label = lineWindow.FindDescendantOf<qCUILabel>(qCTString<>("LABEL"));
    if (!label)
        return;
    label->SetText(text);
    const i32 textHeight = label->MeasureTextHeight();
    // The line window changes by the difference, keeping the space around the label: a label of 20
    // whose text needs 60 turns a line window of 30 into one of 70.
    const i32 grow = textHeight - label->GetRect().m_iHeight;
    if (grow != 0)
    {
        label->SetHeight(textHeight);
        lineWindow.SetHeight(lineWindow.GetRect().m_iHeight + grow);
    }
}

// Safe order for the borrowed pointers: the button is disconnected while it still exists, and the
// line windows go before the credits window that holds their parent frame. It can run repeatedly.
void qCGameCreditsGs::DestroyWindows()
{
    if (m_pBackButton)
        m_pBackButton->m_dActivated.RemoveMember<&qCGameCreditsGs::OnBackActivated>(this);
    m_pBackButton = nullptr;
    for (qC2dWindowDescHolder* holder : m_vLineHolders)
    {
        holder->Unload();
        delete holder;
    }
    m_vLineHolders.Clear();
    m_pMovingFrame = nullptr;
    m_oHolder.Unload();
}

void qCGameCreditsGs::Scroll(qEStatePhase phase, const qSTime& time)
{
    if (phase == StatePhase_Enter)
    {
        m_iStartY = m_pMovingFrame ? m_pMovingFrame->GetRect().m_iY : 0;
        m_fCurrentY = f32(m_iStartY);
        return;
    }
    if (phase != StatePhase_Update)
        return;
    // Returning here also leaves the back key unread until the fade-in is over.
    if (m_fTimer > 0.0f)
    {
        m_fTimer -= time.m_fElapsed;
        return;
    }
    // Without a moving frame there is nothing to scroll, so the state goes straight on to Exit.
    bool done = !m_pMovingFrame;
    if (m_pMovingFrame)
    {
        // Fast wins when both keys are held.
        const f32 speed = m_pFastAction && m_pFastAction->IsPressed()   ? m_fFastSpeed
                          : m_pSlowAction && m_pSlowAction->IsPressed() ? m_fSlowSpeed
                                                                        : m_fNormalSpeed;
        // Up is towards smaller y, so a negative speed moves the frame down. The position stays
        // fractional between frames: 50 per second over 0.01 s is half a pixel, which an integer
        // would lose.
        m_fCurrentY -= speed * time.m_fElapsed;
        const f32 whole = std::floor(m_fCurrentY);
        // Rounds to the nearest pixel, an exact half going down: -10.4 gives -10, -10.5 gives -11.
        const i32 y = i32(m_fCurrentY - whole > 0.5f ? whole + 1.0f : whole);
        // The end is reached when the frame's bottom edge arrives where its top edge began: start
        // 0 and height 95 give -95.
        const i32 limit = m_iStartY - m_pMovingFrame->GetRect().m_iHeight;
        SetY(m_pMovingFrame, y > limit ? y : limit);
        done = limit >= y;
    }
    if (done)
        m_oPhase.Set(this, &qCGameCreditsGs::Exit, time);
    if (m_pBackButton && m_pBackAction && m_pBackAction->IsJustStroke())
    {
        // The stroke is consumed, then the button is pressed in place of calling OnBackPressed
        // directly, so key and click share one path. Without a "BACK_BUTTON" window the key has no
        // effect.
        m_pBackAction->ConsumeKeys();
        m_pBackButton->Press();
    }
}

void qCGameCreditsGs::Exit(qEStatePhase phase, const qSTime& time)
{
    qCUIWindow* window = m_oHolder.GetWindow();
    if (phase == StatePhase_Enter)
    {
        if (window)
            window->Show(false);
        // With no window the timer is zero and the first update closes the state.
        m_fTimer = window ? window->GetFadeTime() : 0.0f;
        return;
    }
    if (phase != StatePhase_Update)
        return;
    m_fTimer -= time.m_fElapsed;
    if (m_fTimer <= 0.0f)
        MarkClosing();
}

void qCGameCreditsGs::OnBackPressed()
{
    // Entering Exit does not read the time, so an empty one will do. This can also come from a
    // click during the fade-in, and Exit then replaces the fade timer with its own.
    m_oPhase.Set(this, &qCGameCreditsGs::Exit, qSTime{});
}
