/*
 * Keeps the game UI in a main area of fixed aspect ratio inside the render window, with two black
 * bands and a set of layers sized to that area. Create records the root for the game states and
 * attaches the desktop; from then on parent changes, resizes and a new target aspect all lead to
 * LayoutDesktop, which places the main area, bands and layers together. Screens ask for a layer by
 * id and for the main rectangle. The newest desktop is held in a static pointer, while
 * FindGameUiDesktop searches below the recorded root instead.
 */
#include "ui/game_states/GameUiDesktop.h"

#include "game_framework/Game.h"
#include "game_framework/GameState.h"
#include "maths/Matrix.h"
#include "meta/ClassRegistration.h"
#include "render/Camera.h"
#include "render/RenderDefaults.h"
#include "render/RenderModule.h"
#include "ui/DesktopLayout.h"
#include "ui/toolkit/UILabel.h"
#include "ui/toolkit/UILayoutWindow.h"
#include "ui/toolkit/UIDrawer.h"
#include "ui/toolkit/UILayouters.h"
#include "ui/toolkit/UIManager.h"

namespace
{
// The game's desktop step makes this desktop under the UI root, whose first window is its desktop.
const bool gGameUiCallsInstalled = [] {
    qSGameUiCalls calls;
    calls.m_pGetFirstWindow = [](qCUIDesktop* root) -> qCUIWindow* { return root; };
    calls.m_pCreateGameUiDesktop = [](qCUIWindow* parent) -> qCUIWindow* { return qCGameUiDesktop::Create(parent); };
    calls.m_pGetWindowHeight = [](const qCUIWindow* window) -> i32 { return window ? window->m_iHeight : 0; };
    // The view window is the letterboxed main area.
    calls.m_pGetViewWindowHeight = [](const qCUIWindow* desktop) -> i32 {
        // The callback receives a plain window, so the cast is checked; a window of another class
        // gives height 0.
        const auto* game = dynamic_cast<const qCGameUiDesktop*>(desktop);
        return game && game->GetMainWindow() ? game->GetMainWindow()->m_iHeight : 0;
    };
    SetGameUiCalls(&calls);
    return true;
}();

// The bands above and below the main area show the render module's black picture (none before the
// render module has made its pictures).
qCUIPicture* AddBand(qCUIWindow& desktop)
{
    qCUIPicture* band = desktop.AddPicture(qCTString<>());
    if (qIRenderModule::HasInstance())
        if (const qCRenderDefaults* defaults = qIRenderModule::GetInstance()->GetDefaults())
            band->SetTexture(defaults->m_apColorTextures[qCRenderDefaults::Black]);
    return band;
}

void Place(qCUIWindow* window, const qSUiRect& rect)
{
    window->SetPosition(rect.m_iX, rect.m_iY);
    window->SetSize(rect.m_iWidth, rect.m_iHeight);
}
} // namespace

qCGameUiDesktop::qCGameUiDesktop() : m_fTargetAspect(kGameUiTargetAspect)
{
    // The newest desktop replaces the former one as current at once, before it has a parent or a
    // layout.
    s_pCurrent = this;
    SetMargins(0, 0, 0, 0);
    SetLayouter(&qCUILayouterNull::Instance());
    // The desktop itself takes no pointer input; the main window below gets that flag instead.
    SetFlag(Flag_ClipChildren | Flag_MouseTarget, false);

    m_pMainWindow = new qCUILayoutWindow();
    AddChild(m_pMainWindow);
    m_pMainWindow->SetAlpha(0.0f);
    m_pMainWindow->SetText(qCTString<>("GameDesktop MainLayer"));
    m_pMainWindow->SetFlag(Flag_MouseTarget, true);
    m_pMainWindow->m_uFlags2 |= Flag2_FocusOnClick;
    m_pMainWindow->Show(true, true);

    m_pTopBar = AddBand(*this);
    m_pBottomBar = AddBand(*this);
    // Both bands start hidden and stay so until a layout asks for them.
    m_pTopBar->Show(false, true);
    m_pBottomBar->Show(false, true);
}

qCGameUiDesktop::~qCGameUiDesktop()
{
    // Comes first, while the main window and the layers still exist, so that listeners can let go
    // of pointers into them.
    m_vGoingListeners.Invoke(this);
    // An older desktop going away must not clear the pointer to a newer one.
    if (s_pCurrent == this)
        s_pCurrent = nullptr;
    // The record is cleared only while it still names this desktop's root; a root recorded later
    // by someone else is left alone.
    if (m_pRecordedRoot && qIGameState::GetRootWindow() == m_pRecordedRoot)
        qIGameState::SetUiDesktop(nullptr, nullptr);
}

qCGameUiDesktop* qCGameUiDesktop::Create(qCUIWindow* root)
{
    if (!root)
        return nullptr;
    // Recorded before the desktop is built, so game states already know the root when the desktop
    // is attached and laid out.
    qIGameState::SetUiDesktop(root->GetRoot(), root);
    auto* desktop = new qCGameUiDesktop();
    desktop->m_pRecordedRoot = root;
    root->AddChild(desktop);
    // Done after AddChild because there must be a parent to fill; resizes without a parent are not
    // laid out.
    desktop->FillParent(true);
    return desktop;
}

qCUIWindow* qCGameUiDesktop::AddLayer(u32 id, const char* name)
{
    // Keeps the caller's pointer, so the string must outlive the desktop. An id used again adds a
    // second entry here, while the map below holds just the new layer; the old one is no longer
    // resized by LayoutDesktop.
    m_vLayerNames.Append({id, name});
    // A layer takes the pointer only over its visible windows: the layers above an open menu
    // do not swallow its clicks.
    auto* layer = new qCUIDeferredRenderWindow();
    layer->SetName(qCTString<>(name ? name : ""));
    layer->m_fFadeTime = 0.0f;
    m_pMainWindow->AddChild(layer);
    layer->SetPosition(0, 0);
    const qCUIWindow& main = *m_pMainWindow;
    // The size is the main area without its margins: 1920 wide with margins of 10 on both sides
    // gives 1900. LayoutDesktop uses the same sum, and the two must agree.
    layer->SetSize(main.m_iWidth - main.m_iMarginLeft - main.m_iMarginRight,
                   main.m_iHeight - main.m_iMarginTop - main.m_iMarginBottom);
    m_mLayers[id] = layer;
    return layer;
}

qCUIWindow* qCGameUiDesktop::GetLayer(u32 id) const
{
    const auto it = m_mLayers.find(id);
    // Falling back to the main window means callers get a usable parent, not null, for an unknown
    // id.
    return it != m_mLayers.end() ? it->second : m_pMainWindow;
}

qSUIRect qCGameUiDesktop::GetMainRect() const
{
    return m_pMainWindow->GetRect();
}

void qCGameUiDesktop::SetTargetAspect(f32 ratio)
{
    // Written as a negated comparison so that NaN is refused along with zero and negative ratios.
    if (!(ratio > 0.0f))
        return;
    m_fTargetAspect = ratio;
    // Without a parent the ratio is just stored; OnParentChanged applies it on attaching.
    if (GetParent())
        LayoutDesktop(m_iWidth, m_iHeight);
}

void qCGameUiDesktop::PlaceWindowAtWorldPoint(qCUIWindow* window, const qCVec3& point, const qCCamera& camera,
                                              f32 offsetX, f32 offsetY) const
{
    if (!window)
        return;
    qCMatrix4 viewProjection;
    const qCMatrix4* matrix = nullptr;
    // The limit is on the squared distance, so eye and target count as one point when closer than
    // about 0.0017. No view direction exists then, and the matrix stays null, which makes the
    // point a screen position.
    if (camera.m_v3Eye.GetSquaredDistance(camera.m_v3Target) > 3e-6f)
    {
        // Sizes are raised to at least 1 before the cast: a negative one would become a huge
        // unsigned number, and a zero height would spoil the aspect ratio.
        camera.GetViewProjMatrix(qCUInt2(u32(m_iWidth > 0 ? m_iWidth : 1), u32(m_iHeight > 0 ? m_iHeight : 1)),
                                 viewProjection);
        matrix = &viewProjection;
    }
    const qCUIWindow* top = GetTopAncestor();
    i32 x = 0, y = 0;
    PlaceAtWorldPoint(m_pMainWindow->m_iWidth, m_pMainWindow->m_iHeight, window->m_iWidth, window->m_iHeight, point,
                      matrix, top ? top->m_iHeight : m_iHeight, offsetX, offsetY, x, y);
    window->SetPosition(x, y);
}

void qCGameUiDesktop::OnParentChanged()
{
    qCUIWindow::OnParentChanged();
    // Skipped on detaching, when there is no screen area to fit.
    if (GetParent())
        LayoutDesktop(m_iWidth, m_iHeight);
}

void qCGameUiDesktop::OnResize(const qSUIRect& old)
{
    qCUIWindow::OnResize(old);
    if (!GetParent())
        return;
    LayoutDesktop(m_iWidth, m_iHeight);
    // Told after the layout, so listeners that read GetMainRect get the new rectangle.
    m_vDesktopResizeListeners.Invoke(this);
}

void qCGameUiDesktop::LayoutDesktop(i32 width, i32 height)
{
    // The leading :: picks the free function that computes the rectangles; without it the name
    // would mean this method.
    const qSDesktopLayout layout = ::LayoutDesktop(width, height, m_fTargetAspect);
    m_fEffectiveAspect = layout.m_fCurrentAspect;
    Place(m_pMainWindow, layout.m_MainArea);
    // Hidden first, so that bands from an earlier layout vanish when the new size needs none.
    m_pTopBar->Show(false, true);
    m_pBottomBar->Show(false, true);
    if (layout.m_bBandsShown)
    {
        Place(m_pTopBar, layout.m_TopBand);
        m_pTopBar->Show(true, true);
        Place(m_pBottomBar, layout.m_BottomBand);
        m_pBottomBar->Show(true, true);
    }
    const qCUIWindow& main = *m_pMainWindow;
    const i32 clientWidth = main.m_iWidth - main.m_iMarginLeft - main.m_iMarginRight;
    const i32 clientHeight = main.m_iHeight - main.m_iMarginTop - main.m_iMarginBottom;
    for (const auto& [id, layer] : m_mLayers)
    {
        (void)id;
        layer->SetPosition(0, 0);
        // SetSize clears the automatic flag of each changed side and tells the layer.
        layer->SetSize(clientWidth, clientHeight);
    }
}

Q_META_CLASS_REGISTER(qCGameUiDesktop, qCUIWindow, MetaClassOption_NoCopy, nullptr)

qCGameUiDesktop* FindGameUiDesktop()
{
    // Null before a root is recorded and after the record is cleared. The search filters by this
    // class, which is what makes the static cast valid.
    qCUIWindow* root = qIGameState::GetRootWindow();
    return root ? static_cast<qCGameUiDesktop*>(root->FindDescendantOfKind(qCGameUiDesktop::GetStaticMetaClass()))
                : nullptr;
}
