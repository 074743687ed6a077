// Descriptions of elements that show a texture: a still picture (a tinted sub-rectangle of one
// texture) and an animated picture (a flip-book over the cells of a grid laid on one texture).
// Both take their aspect ratio from the texture, so a side whose size factor is 0 follows the
// picture.
#pragma once

#include "kernel/color/Color.h"
#include "maths/IntVector.h"
#include "render/Texture.h"
#include "ui/elements/ElementDesc.h"

// Load flags handed to the texture library for element pictures, and for a picture set by editing.
inline constexpr u32 kUiTextureLoadFlags = 0x2A1u;
inline constexpr u32 kUiTextureEditFlags = 0x81u;

// Resolves a reference that names something; an empty one is left alone.
void ResolveUiTexture(qCTextureRef& ref, u32 flags = kUiTextureLoadFlags);
// The texture once its size is known, else null.
const qCTexture* GetSizedUiTexture(const qCTextureRef& ref);
// The label of a picture kind: the name, else the texture's file name, else the base label.
void GetPictureClassLabel(const qC2dElementDesc& desc, const qCTextureRef& texture, qCTString<qChar>& out);

class qC2dPictureDesc : public qC2dElementDesc
{
    Q_META_CLASS(qC2dPictureDesc, 126637343u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 5;
    static constexpr u32 kTextureLoadFlags = kUiTextureLoadFlags;

    struct STexRect
    {
        f32 m_fX = 0.0f;
        f32 m_fY = 0.0f;
        f32 m_fWidth = 1.0f;
        f32 m_fHeight = 1.0f;
    };

    bool Serialize(qISerializer& s) override;
    // The name; else the texture's file name; else the class label.
    void GetClassLabel(qCTString<qChar>& out) const override;
    void LoadResources() override;
    void UnloadResources() override;
    // The base's, then the texture resolved again.
    void OnChanged() override;
    f32 GetAspectRatio() const override { return m_fAspectRatio; }
    // The texture's rectangle over the element, upright as the window shows it; nothing without
    // a texture.
    void DrawEditorPreview(const qSUIRect& root, const qSUIRect& parent, const void* unused,
                           qCImRenderer& renderer) override;
    // A picture window with the texture's sub-rectangle snapped to whole texels (none without a
    // texture), the colour and the mouse flag.
    qCUIWindow* CreateWindow(qCUIWindow* parent) override;

    // The texture's width over height once it is loaded with a size, else 1.
    void RecomputeAspectRatio();

    qCTextureRef m_oTexture;
    // Stored and copied; nothing reads them.
    bool m_abFlags[3] = {true, false, false};
    STexRect m_oTexRect;
    qCColor m_cColor = {1.0f, 1.0f, 1.0f, 1.0f};
    bool m_bReceiveMouseEvents = false;
    f32 m_fAspectRatio = 1.0f;
};

class qC2dAnimPictureDesc : public qC2dElementDesc
{
    Q_META_CLASS(qC2dAnimPictureDesc, 126647341u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 3;

    bool Serialize(qISerializer& s) override;
    void GetClassLabel(qCTString<qChar>& out) const override;
    void LoadResources() override;
    void UnloadResources() override;
    // The base's, then the texture resolved again.
    void OnChanged() override;
    // One cell's proportions: texture ratio x rows / columns; 1 without a texture.
    f32 GetAspectRatio() const override;
    // The debug frame's cell over the element, upright as for the picture; nothing without a
    // texture or with an empty grid.
    void DrawEditorPreview(const qSUIRect& root, const qSUIRect& parent, const void* unused,
                           qCImRenderer& renderer) override;
    qCUIWindow* CreateWindow(qCUIWindow* parent) override;

    // The setters keep the frames inside the grid: start <= start-loop <= end < cells, debug <= end.
    void Ui_SetPic(const qCResourceRef& ref);
    const qCTextureRef& Ui_GetPic() const { return m_oTexture; }
    void Ui_SetGridSize(u32 columns, u32 rows);
    void Ui_SetGridSize(const qCUInt2& size) { Ui_SetGridSize(size.m_uX, size.m_uY); }
    qCUInt2 Ui_GetGridSize() const { return qCUInt2(m_uColumns, m_uRows); }
    void Ui_SetEndFrame(u32 frame);
    void Ui_SetStartFrame(u32 frame);
    void Ui_SetStartLoopFrame(u32 frame);
    void Ui_SetDebugFrame(u32 frame);
    u32 Ui_GetDebugFrame() const { return m_uDebugFrame; }
    u32 Ui_GetStartFrame() const { return m_uStartFrame; }
    u32 Ui_GetStartLoopFrame() const { return m_uStartLoopFrame; }
    u32 Ui_GetEndFrame() const { return m_uEndFrame; }
    // Texture fractions of a frame's cell: left, top, width, height (row by row from the top left).
    void GetFrameCell(u32 frame, f32 (&cell)[4]) const;

    // Resolved on demand by the aspect ratio.
    mutable qCTextureRef m_oTexture;
    qCColor m_cColor = {1.0f, 1.0f, 1.0f, 1.0f};
    u32 m_uColumns = 4;
    u32 m_uRows = 4;
    bool m_bReceiveMouseEvents = false;
    u32 m_uDebugFrame = 0;
    u32 m_uStartFrame = 0;
    u32 m_uStartLoopFrame = 0;
    u32 m_uEndFrame = 0;
    f32 m_fFps = 12.0f;
    bool m_bRestartOnGlobalVisibility = true;
};
