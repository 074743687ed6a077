// The still-picture description: a sub-rectangle of one texture, tinted with a colour, shown by a
// picture window. A side whose size factor is 0 follows the texture's proportions.
#pragma once

#include "kernel/color/Color.h"
#include "render/Texture.h"
#include "ui/elements/ElementDesc.h"

class qC2dPictureDesc : public qC2dElementDesc
{
    Q_META_CLASS(qC2dPictureDesc, 126637343u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 5;
    static constexpr u32 kTextureLoadFlags = 0x2A1u;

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

private:
    void ResolveTexture();
};
