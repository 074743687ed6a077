// The modal colour picker: a saturation/value zone, hue and alpha strips, numeric fields (0..1 and
// 0..255 channels, hue, saturation, light, value), eight hex digits, a multiplier for colours
// brighter than 1, basic and history swatches, Ok and Cancel. Every change reaches the listener at
// once; Ok and Cancel send a final change and close the picker. The last 32 confirmed colours are
// kept through the editor control.
#pragma once

#include "kernel/color/Color.h"
#include "kernel/containers/Vector.h"
#include "render/Texture.h"
#include "ui/toolkit/UIWindow.h"

class qCColorPickWindow;
class qCUIColorZoneWindow;
class qCUIEdit;
class qCUIPicture;
class qCUISpinner;

struct qSColorPickEvent
{
    qCColorPickWindow* m_pPicker = nullptr;
    bool m_bFinal = false;
};

// The first colour whose four channel differences add up (absolute values) to less than 4e-6.
template <>
bool qCTVector<qCColor>::Find(const qCColor& colour, u32* index) const;

class qCColorPickWindow : public qCUIWindow
{
    Q_META_CLASS(qCColorPickWindow, 0x1661u)

public:
    static constexpr u32 kHistorySize = 32;
    enum EField : u32
    {
        Field_Red,
        Field_Green,
        Field_Blue,
        Field_Alpha,
        Field_Hue,
        Field_Saturation,
        Field_Light,
        Field_Value,
    };

    qCColorPickWindow();
    ~qCColorPickWindow() override;

    // The colour to edit; an HDR colour is split into a colour in 0..1 and a multiplier.
    void SetColor(const qCColor& colour);
    // The colour with the multiplier applied to red, green and blue.
    void GetColor(qCColor* out) const;

    void SetRgb(const qCColor& colour, bool moveCursors, bool notify);
    void SetHsv(f32 h, f32 s, f32 v, bool moveCursors);
    void SetHsl(f32 h, f32 s, f32 l, bool moveCursors);
    void Refresh(bool moveCursors, bool notify);
    void UpdateCursors();
    void FillZone();
    // Moves c to the front (dropping an equal entry or the oldest) and stores every entry.
    void AddToHistory(const qCColor& colour);

    // History helpers: an entry within 4e-6 (summed channel differences) of the colour.
    bool FindColor(const qCColor& colour, u32* index) const { return m_vHistory.Find(colour, index); }
    void RemoveAt(u32 index) { m_vHistory.RemoveAt(index); }
    void RemoveLast() { m_vHistory.RemoveAt(m_vHistory.GetCount() - 1); }
    void AddColor(const qCColor& colour) { m_vHistory.Append(colour); }
    // "[r|g|b|a]" with "%g" channels, under the key in the editor control's store.
    static void WriteColor(const qCTString<>& key, const qCColor& colour);

    // Child delegates.
    void OnZoneMouse(qSUIMouseEvent& event);
    void OnHueStripMouse(qSUIMouseEvent& event);
    void OnAlphaStripMouse(qSUIMouseEvent& event);
    void OnSwatchMouse(qSUIMouseEvent& event);
    qCUIWindow* OnHexChange(const qSUIChangeEvent& event);
    qCUIWindow* OnMultiplierChange(const qSUIChangeEvent& event);
    qCUIWindow* OnFieldChange(const qSUIChangeEvent& event);
    void OnOk(qSUIMouseEvent& event);
    void OnCancel(qSUIMouseEvent& event);

    // The text field of a channel (byte: the 0..255 one) or model value.
    qCUISpinner* GetField(EField field, bool byteField = false) const;
    qCUIEdit* GetHexEdit() const { return m_pHex; }
    qCUISpinner* GetMultiplierField() const { return m_pMultiplier; }
    qCUIPicture* GetZone() const { return m_pZone; }
    qCUIPicture* GetHueStrip() const { return m_pHueStrip; }
    qCUIPicture* GetAlphaStrip() const { return m_pAlphaStrip; }
    const qCTexturePtr& GetZoneTexture() const { return m_oZoneTexture; }
    const qCTVector<qCUIColorZoneWindow*>& GetBasicSwatches() const { return m_vBasicSwatches; }
    qCUIWindow* GetOkButton() const { return m_pOk; }
    qCUIWindow* GetCancelButton() const { return m_pCancel; }

    qCTDelegate<void(const qSColorPickEvent&)> m_dListener;
    qCColor m_cInitial = {1.0f, 1.0f, 1.0f, 1.0f};
    qCColor m_cColor = {1.0f, 1.0f, 1.0f, 1.0f};
    f32 m_fMultiplier = 1.0f;
    f32 m_fHue = 0.0f;
    f32 m_fSaturation = 0.0f;
    f32 m_fLight = 1.0f;
    f32 m_fValue = 1.0f;
    qCUIColorZoneWindow* m_pOldPreview = nullptr;
    qCUIColorZoneWindow* m_pNewPreview = nullptr;
    qCTexturePtr m_oCursorTexture;
    qCTexturePtr m_oZoneTexture;
    qCTexturePtr m_oHueTexture;
    qCTexturePtr m_oAlphaTexture;
    qCUIPicture* m_pZoneCursorH = nullptr;
    qCUIPicture* m_pZoneCursorV = nullptr;
    qCUIPicture* m_pHueCursor = nullptr;
    qCUIPicture* m_pAlphaCursor = nullptr;
    bool m_bAlphaDragging = false;
    bool m_bHueDragging = false;
    bool m_bZoneDragging = false;
    qCTVector<qCColor> m_vHistory;
    qCTVector<qCUIColorZoneWindow*> m_vHistorySwatches;

private:
    void Notify(bool final);
    void CloseTopModal();
    // Press takes the capture, release drops it; true while a drag on this picture goes on.
    bool TrackDrag(qSUIMouseEvent& event, bool& dragging);
    qCUISpinner* AddSpinner(i32 x, i32 y, bool byteMode);
    qCUIColorZoneWindow* AddSwatch(i32 x, i32 y, const qCColor& colour);

    i32 m_iLeft = 5;
    i32 m_iTop = 5;
    qCUIPicture* m_pZone = nullptr;
    qCUIPicture* m_pHueStrip = nullptr;
    qCUIPicture* m_pAlphaStrip = nullptr;
    qCUIEdit* m_pHex = nullptr;
    qCUISpinner* m_pMultiplier = nullptr;
    qCUISpinner* m_apFields[8] = {};
    qCUISpinner* m_apByteFields[4] = {};
    qCUIWindow* m_pOk = nullptr;
    qCUIWindow* m_pCancel = nullptr;
    qCTVector<qCUIColorZoneWindow*> m_vBasicSwatches;
};
