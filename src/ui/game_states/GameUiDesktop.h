// The game's UI desktop: one window over the whole render window that keeps the game UI at a fixed
// aspect ratio (bands above and below when the window is taller) and holds the layer windows under
// which menus, the HUD and messages put their screens. States find a layer by its id and lay their
// screens out against the main area. Main thread only.
#pragma once

#include "kernel/containers/Delegate.h"
#include "kernel/containers/Vector.h"
#include "ui/toolkit/UIWindow.h"

#include <map>

class qCCamera;
class qCUILayoutWindow;
class qCUIPicture;
class qCVec3;

class qCGameUiDesktop : public qCUIWindow
{
    Q_META_CLASS(qCGameUiDesktop, 262019776u)

public:
    struct SLayerName
    {
        u32 m_uId = 0;
        // The caller's string, referenced.
        const char* m_pName = nullptr;
    };

    qCGameUiDesktop();
    ~qCGameUiDesktop() override;

    // Makes the desktop under root (the tool UI desktop's first root window), filling it and
    // following its size, and records root's desktop for the game states until it goes.
    static qCGameUiDesktop* Create(qCUIWindow* root);
    // The desktop made last that still lives: what entity UI components put their screens in.
    static qCGameUiDesktop* GetCurrent() { return s_pCurrent; }

    // A layer window under the main area, named after name. An id used again gets the new layer
    // (the old one stays a child of the main area).
    qCUIWindow* AddLayer(u32 id, const char* name);
    // The layer under id; the main area when there is none.
    qCUIWindow* GetLayer(u32 id) const;
    const qCTVector<SLayerName>& GetLayerNames() const { return m_vLayerNames; }
    // The rectangle screens lay themselves out against.
    qSUIRect GetMainRect() const;
    qCUILayoutWindow* GetMainWindow() const { return m_pMainWindow; }
    qCUIPicture* GetTopBar() const { return m_pTopBar; }
    qCUIPicture* GetBottomBar() const { return m_pBottomBar; }
    f32 GetTargetAspect() const { return m_fTargetAspect; }
    void SetTargetAspect(f32 ratio);
    f32 GetEffectiveAspect() const { return m_fEffectiveAspect; }

    // Places window so that its centre lies over point as camera sees it, shifted by the offsets
    // in normalised screen units; with a camera whose eye meets its target, the point's x and y are
    // the screen coordinates.
    void PlaceWindowAtWorldPoint(qCUIWindow* window, const qCVec3& point, const qCCamera& camera, f32 offsetX,
                                 f32 offsetY) const;
    // Letterboxes the main area to the target aspect ratio for a screen of width x height and
    // sizes the layers to it; the desktop runs it with its own size while it has a parent.
    void LayoutDesktop(i32 width, i32 height);

    // Told after every resize with the desktop.
    qCDelegateList<void(qCGameUiDesktop*)> m_vDesktopResizeListeners;
    // Told from the destructor, before the layers go (also when the desktop above deletes this
    // one): whoever keeps the desktop's windows forgets them there.
    qCDelegateList<void(qCGameUiDesktop*)> m_vGoingListeners;

    void OnParentChanged() override;
    void OnResize(const qSUIRect& old) override;
    // Only the children draw.
    void DrawContent(qCUiDrawer&) override {}

private:
    f32 m_fTargetAspect;
    f32 m_fEffectiveAspect = 1.0f;
    qCUILayoutWindow* m_pMainWindow = nullptr;
    qCUIPicture* m_pTopBar = nullptr;
    qCUIPicture* m_pBottomBar = nullptr;
    std::map<u32, qCUIWindow*> m_mLayers;
    qCTVector<SLayerName> m_vLayerNames;
    // The window Create recorded for the game states; the record goes with this desktop.
    qCUIWindow* m_pRecordedRoot = nullptr;
    static inline qCGameUiDesktop* s_pCurrent = nullptr;
};

// The game UI desktop below the tool UI root the game states record; null when there is none.
qCGameUiDesktop* FindGameUiDesktop();
