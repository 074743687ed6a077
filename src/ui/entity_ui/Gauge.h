// Gauges: windows that show one or two fill fractions, and the descriptions that make them. The
// linear gauge fills textured layers along one of four directions, stretched or cropped; the
// warning gauge computes its fill and colour from a value, a threshold and a maximum; the circular
// gauge turns a half-ring texture by the fill. Owners write the members; the next frame draws them.
#pragma once

#include "kernel/color/Color.h"
#include "maths/Ramp.h"
#include "meta/EnumMetaClass.h"
#include "render/Texture.h"
#include "ui/elements/ElementDesc.h"

class qCUiDrawer;

// Unknown values fill like DownToUp.
enum qEUIGaugeDirection : i32
{
    UIGauge_LeftToRight = 0,
    UIGauge_RightToLeft = 1,
    UIGauge_UpToDown = 2,
    UIGauge_DownToUp = 3,
};
// The editor shows the directions by their labels ("Horizontal (Left to Right)" and so on).
Q_META_ENUM(qEUIGaugeDirection, 0x0C69BF09u)

class qCUIGauge : public qCUIWindow
{
    Q_META_CLASS(qCUIGauge, 208256677u)

public:
    enum : u32
    {
        Back = 0,
        Primary = 1,
        Secondary = 2,
        LayerCount = 3
    };

    qCUIGauge();
    // Only the layers: no frame or background.
    void DrawContent(qCUiDrawer& drawer) override;

    // The rectangle a fraction fills: stretched into (x0, y0)-(x1, y1), or, with the crop flag, a
    // clip (x, y, width, height) the whole layer is drawn under.
    struct SFill
    {
        i32 m_iX0 = 0, m_iY0 = 0, m_iX1 = 0, m_iY1 = 0;
    };
    static SFill StretchRect(const qSUIRect& gauge, i32 direction, f32 fill);
    static qSUIRect CropRect(const qSUIRect& gauge, i32 direction, f32 fill);

    f32 m_fPrimaryFill = 1.0f;
    f32 m_fSecondaryFill = 0.0f;
    qCTexturePtr m_apTextures[LayerCount];
    qCColor m_acColors[LayerCount] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
    i32 m_iDirection = UIGauge_LeftToRight;
    bool m_bCrop = false;

protected:
    // The window's position on the drawer, less the margins.
    qSUIRect GaugeRect(const qCUiDrawer& drawer) const;

private:
    void DrawLayer(qCUiDrawer& drawer, const qSUIRect& gauge, u32 layer, f32 fill, f32 opacity);
};

class qCUIWarningGauge : public qCUIGauge
{
    Q_META_CLASS(qCUIWarningGauge, 320854570u)

public:
    static constexpr qCColor kGreen = {0.2f, 0.8f, 0.2f, 1.0f};
    static constexpr qCColor kOrange = {0.8f, 0.6f, 0.2f, 1.0f};
    static constexpr qCColor kRed = {0.8f, 0.2f, 0.2f, 1.0f};
    static constexpr qCColor kMarker = {1.0f, 0.6f, 0.0f, 1.0f};

    qCUIWarningGauge();
    void DrawContent(qCUiDrawer& drawer) override;

    // The value text, or empty when the format is not one of at most two floating conversions.
    qCTString<> FormatValue() const;

    f32 m_fValue = 0.0f;
    f32 m_fThreshold = 0.0f;
    f32 m_fMaximum = 0.0f;
    // printf-style, handed the value and the maximum as doubles.
    qCTString<> m_sValueFormat;
};

class qCUICircularGauge : public qCUIWindow
{
    Q_META_CLASS(qCUICircularGauge, 216662165u)

public:
    enum : u32
    {
        HalfEmpty = 0,
        HalfFull = 1,
        TextureCount = 2
    };

    qCUICircularGauge();
    void DrawContent(qCUiDrawer& drawer) override;
    // The half-full texture's turn for a fill: pi - 2 pi v mirrored, else 2 pi v.
    static f32 FillAngle(f32 fill, bool mirror);

    bool m_bMirror = true;
    f32 m_fFill = 1.0f;
    qCColorRamp m_oColorRamp;
    qCTexturePtr m_apTextures[TextureCount];
};

class qCUIGaugeDesc : public qC2dElementDesc
{
    Q_META_CLASS(qCUIGaugeDesc, 208256776u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 3;

    bool Serialize(qISerializer& s) override;
    void LoadResources() override;
    void UnloadResources() override;
    // Three bands along the fill direction: the primary layer over the first half, the secondary
    // over the next quarter, the back over the last, each in its texture (when set) and colour.
    void DrawEditorPreview(const qSUIRect& root, const qSUIRect& parent, const void* unused,
                           qCImRenderer& renderer) override;
    qCUIWindow* CreateWindow(qCUIWindow* parent) override;

    qCTextureRef m_aoTextures[qCUIGauge::LayerCount];
    qCColor m_acColors[qCUIGauge::LayerCount] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
    i32 m_iDirection = UIGauge_LeftToRight;
    bool m_bCrop = false;
};

class qCUICircularGaugeDesc : public qC2dElementDesc
{
    Q_META_CLASS(qCUICircularGaugeDesc, 216662160u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    qCUICircularGaugeDesc();
    bool Serialize(qISerializer& s) override;
    void LoadResources() override;
    void UnloadResources() override;
    // A half-filled ring in the ramp's colour at 0.5; nothing unless both textures are set.
    void DrawEditorPreview(const qSUIRect& root, const qSUIRect& parent, const void* unused,
                           qCImRenderer& renderer) override;
    qCUIWindow* CreateWindow(qCUIWindow* parent) override;

    qCTextureRef m_aoTextures[qCUICircularGauge::TextureCount];
    qCColorRamp m_oColorRamp;
    bool m_bMirror = true;
};
