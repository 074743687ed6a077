// The display-only windows: a label shows its text in its font and text colour, optionally
// wrapped, scaled to fit and upper-cased; a picture shows a textured quad; a graph is a picture
// over a dynamic texture its users fill; a split picture draws a texture as a nine-slice frame;
// an animated picture plays a sprite sheet. All have no margins.
#pragma once

#include "kernel/containers/Delegate.h"
#include "render/Texture.h"
#include "ui/toolkit/UIWindow.h"

class qCMaterial;
class qC2dDrawer;
class qITextDrawRectModifier;

// Draws over a label's text right after the label has drawn it, given the label's draw-rect
// modifier; the label calls it only when it has both.
class qITextPostDrawer
{
public:
    virtual ~qITextPostDrawer() = default;
    virtual void PostDraw(qC2dDrawer& drawer, qITextDrawRectModifier* modifier) = 0;
};

class qCUILabel : public qCUIWindow
{
    Q_META_CLASS(qCUILabel, 0x1685u)

public:
    qCUILabel();

    // The content size: the measured text at the text scale, or one line high and 0 wide for an
    // empty text or a line-height-only label.
    void UpdateContent() override;
    void SetText(const qCTString<>& text) override;
    void DrawContent(qCUiDrawer& drawer) override;

    // The text as drawn: upper case when asked.
    qCTString<> GetDisplayText() const;
    // The height of the display text wrapped to the client width at the text scale (unwrapped
    // when wrapping is off); 0 without a font.
    f32 GetWrappedHeight() const;
    // GetWrappedHeight in whole pixels plus the toolkit's extra text height.
    i32 MeasureTextHeight() const { return i32(GetWrappedHeight()) + s_iExtraTextHeight; }
    // Added to every measured text height; 0 unless a tool sets it.
    static inline i32 s_iExtraTextHeight = 0;
    // The scale the text is drawn at in the current client area (the fit mode applied).
    f32 GetDrawScale() const;
    void SetTextScale(f32 scale);
    // The font the label measures and draws with: its own or inherited, else the render module's.
    const qCFont* GetDrawFont() const;

    f32 m_fTextScale = 1.0f;
    bool m_bNoWrap = false;
    bool m_bWrap = true;
    bool m_bLineHeightOnly = false;
    bool m_bDrawFrame = false;
    bool m_bUpperCase = false;
    // Spreads the words of each line over the client width.
    bool m_bJustify = false;
    i32 m_iAlignH = 0;
    i32 m_iAlignV = 1;
    i32 m_eFitMode = 0;
    qITextDrawRectModifier* m_pTextFilter = nullptr;
    // Draws after the text when a filter is set too; not owned.
    qITextPostDrawer* m_pOverlay = nullptr;

private:
    // The display text without a copy: the text itself, or upper set to its upper case.
    const qCTString<>& DisplayText(qCTString<>& upper) const;
};

class qCUIPicture : public qCUIWindow
{
    Q_META_CLASS(qCUIPicture, 0x1669u)

public:
    qCUIPicture();
    ~qCUIPicture() override;

    // The quad over the client area once the texture is loaded; with a material, drawn with the
    // material's shader, the texture its "u_diffuse".
    void DrawContent(qCUiDrawer& drawer) override;
    // An opaque colour with a loaded texture known opaque, its coordinates inside the texture.
    bool DrawsOpaqueClient() const override;
    void SetTexture(const qCTexturePtr& texture) { m_oTexture = texture; }
    // Loads the texture at a resource path; an empty path clears it.
    void SetTexturePath(const qCTString<>& path);

    qCColor m_cColor = {1.0f, 1.0f, 1.0f, 1.0f};
    qCTexturePtr m_oTexture;
    // Top-left, top-right, bottom-right, bottom-left.
    f32 m_aUV[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    qCTCountedRef<qCMaterial> m_pMaterial;
};

class qCUIGraph : public qCUIPicture
{
    Q_META_CLASS(qCUIGraph, 0x1687u)

public:
    // The picture gets a dynamic texture of its own.
    qCUIGraph();
    // Nothing while no source is set; drawing clears the changed flag.
    void DrawContent(qCUiDrawer& drawer) override;

    const void* m_pSource = nullptr;
    u64 m_aUserWords[2] = {0, 0};
    bool m_bChanged = false;
};

class qCUISplitPicture : public qCUIWindow
{
    Q_META_CLASS(qCUISplitPicture, 0xB662A5Bu)

public:
    qCUISplitPicture();
    // The nine-slice over the whole rectangle: corners kept, edges stretched, the middle tiled.
    void DrawContent(qCUiDrawer& drawer) override;

    i32 m_aSourceA[2] = {0, 0};
    i32 m_aSourceB[2] = {0, 0};
    i32 m_aDestBorder[2] = {0, 0};
    i32 m_aTiles[2] = {0, 0};
    qCTexturePtr m_oTexture;
    qCColor m_cColor = {1.0f, 1.0f, 1.0f, 1.0f};
};

class qCUIAnimPicture : public qCUIWindow
{
    Q_META_CLASS(qCUIAnimPicture, 0x9B59C84u)

public:
    qCUIAnimPicture();
    ~qCUIAnimPicture() override;

    void OnVisibilityChanged(qCUIWindow* origin) override;
    void OnRootChanged(qCUIDesktop* oldRoot) override;
    void OnParentChanged() override;
    void OnClose() override;
    void DrawContent(qCUiDrawer& drawer) override;

    void Play();
    void Stop();
    // One frame of play: the time moves by dt (backwards when reversed), is held at 0 below it and
    // loops over the frames from the loop frame to the last one.
    void Advance(f32 dt);
    // The cell shown now: first + floor(fps x time), at most the last (0 without fps).
    u32 GetFrame() const;

    bool m_bPlaying = true;
    bool m_bRegistered = false;
    qCColor m_cColor = {1.0f, 1.0f, 1.0f, 1.0f};
    i32 m_iColumns = 0;
    i32 m_iRows = 0;
    qCTexturePtr m_oTexture;
    u32 m_iFirstFrame = 0;
    u32 m_iLoopFrame = 0;
    u32 m_iLastFrame = 0;
    f32 m_fFramesPerSecond = 0.0f;
    f32 m_fTime = 0.0f;
    bool m_bReverse = false;
    qCTDelegate<void(qCUIAnimPicture*)> m_dFrame;

private:
    void Register(qCUIDesktop* root);
    void Unregister();
    bool IsShownInTree() const { return IsVisibleInTree(); }
    static bool OnShow(qCUIAnimPicture* self, qSUIWindowEvent& event, bool immediate);
    qCUIDesktop* m_pRegisteredRoot = nullptr;
};
