// The VFX window: plays a scheduled visual effect in a scene graph of its own while it is shown and
// draws the effect's particles as flat quads in its client area. Its description makes it from a
// VFX settings object.
#pragma once

#include "effects/scheduled/ScheduledVfx.h"
#include "effects/scheduled/VFxSettingsGo.h"
#include "meta/GoPtr.h"
#include "render/scenegraph/SceneGraph.h"
#include "ui/elements/ElementDesc.h"
#include "ui/toolkit/UIWindow.h"

class qCUIDesktop;
class qCUiDrawer;

// What the window reads of a particle: position and size in parts of the client area ((0, 0) is
// its centre, 0.5 reaches its right or bottom edge), colour, remaining life, rotation (radians)
// and sub-image index.
struct qSUIVfxParticle
{
    qCVec2 m_vPosition{0.0f, 0.0f};
    qCVec2 m_vSize{0.0f, 0.0f};
    qCColor m_cColor{1.0f, 1.0f, 1.0f, 1.0f};
    f32 m_fLife = 0.0f;
    f32 m_fRotation = 0.0f;
    f32 m_fSubImage = 0.0f;
};

class qCUIVfxWindow : public qCUIWindow
{
    Q_META_CLASS(qCUIVfxWindow, 263736416u)

public:
    // A particle's screen rectangle and, with a texture, its four texture corners in texels.
    struct SQuad
    {
        i32 m_iX = 0;
        i32 m_iY = 0;
        i32 m_iWidth = 0;
        i32 m_iHeight = 0;
        qCVec2 m_avTexels[4];
    };

    // No margins and no clipping: particles may leave the window.
    qCUIVfxWindow();
    ~qCUIVfxWindow() override;

    void OnClose() override;
    // Plays while the window and all its ancestors are shown.
    void OnVisibilityChanged(qCUIWindow* origin) override;
    void DrawContent(qCUiDrawer& drawer) override;

    // The effect restarts from the settings when it is not playing; the window then advances its
    // scene graph with the root window's updates.
    void PlayVfx();
    void StopVfx();
    bool IsPlaying() const { return m_oVfx.IsPlaying(); }

    // The particle's rectangle in a client area of width x height at (ox, oy); with a texture of
    // texWidth x texHeight cut into columns x rows cells, the corners of its cell turned by its
    // rotation (the first at 225 degrees, v downwards).
    static SQuad ComputeQuad(const qSUIVfxParticle& particle, i32 ox, i32 oy, i32 width, i32 height, u32 texWidth,
                             u32 texHeight, u32 columns, u32 rows);
    // The living particles in order: flat rectangles without a texture, textured quads with one.
    void DrawParticles(qCUiDrawer& drawer, const qSUIVfxParticle* particles, u32 count, const qCTexturePtr& texture,
                       u32 columns, u32 rows) const;

    // The VFX's first particle effect; null when it has none.
    qIRsRuntime* FindParticleRuntime();
    // Its living particles in tank order (position x and y, drawn size, colour, life, rotation,
    // sub-image), and the texture and sub-image grid of its first billboard renderer's material
    // (none and 0 x 0 without one).
    void CollectParticles(qCTVector<qSUIVfxParticle>& out, qCTexturePtr& texture, u32& columns, u32& rows);

    qCScheduledVfxSettings* m_pVfxSettings = nullptr;
    qCScheduledVfx m_oVfx;
    qCSceneGraph m_oSceneGraph;

private:
    void OnFrame(f32 dt);

    qCUIDesktop* m_pUpdatesOf = nullptr;
};

class qCUIVfxWindowDesc : public qC2dElementDesc, public qIGoPtrOwnerRelay
{
    Q_META_CLASS(qCUIVfxWindowDesc, 263736480u)

public:
    qCUIVfxWindowDesc() = default;
    qCUIVfxWindowDesc(const qCUIVfxWindowDesc&) = delete;

    // The base description, then the settings object's pointer.
    bool Serialize(qISerializer& s) override;
    // The element's name, else the pointer's path, else the class label.
    void GetClassLabel(qCTString<qChar>& out) const override;
    void LoadResources() override;
    void UnloadResources() override;
    // A VFX window bound to the settings object's scene, stopped.
    qCUIWindow* CreateWindow(qCUIWindow* parent) override;
    // A VFX window added to parent (when given), nothing resolved.
    qCUIVfxWindow* _CreateBareWindow(qCUIWindow* parent);
    // The pointer's look-ups go to the description's owner.
    qIGoPtrOwner* GetRelayTarget() const override { return GetGoPtrOwner(); }

    qCTGoPtrImpl<qCVFxSettingsGo> m_oVfxSettingsGo{this, 3};
};
