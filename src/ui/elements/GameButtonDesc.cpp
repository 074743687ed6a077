/*
 * Stores a game button's style and description, loads what they refer to, and turns them into a
 * live button or an editor picture. Serialize reads old and new layouts by class minor version,
 * and LoadResources then resolves textures, sounds and text. CreateWindow copies the per-state
 * looks into a new button but hands over the style's sounds and actions by pointer, so the style
 * has to outlive its buttons. Pixel sizes come later, from ApplyLayout, once the root's size is
 * known. DrawEditorPreview needs no button: it works out the same geometry again from the
 * description, for the standard state.
 */
#include "ui/elements/GameButtonDesc.h"

#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "kernel/text/Unicode.h"
#include "render/Font.h"
#include "ui/elements/EditorPreview.h"
#include "ui/elements/PictureDesc.h"

#include <cstdio>

namespace
{
void FillGameButtonStyle(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("UI Game Button Style"_qs);
    metaClass->SetVersion(qCUIGameButtonStyle::kVersionMajor, qCUIGameButtonStyle::kVersionMinor);
}
void FillGameButtonDesc(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("UI Game Button"_qs);
    // Files are read back by the minor version they were stored with, so a change to what
    // Serialize writes needs a higher kVersionMinor and a test on it there.
    metaClass->SetVersion(qCUIGameButtonDesc::kVersionMajor, qCUIGameButtonDesc::kVersionMinor);
}

// Saving reports the newest minor, so version tests choose the current layout; reading reports the
// minor the data was stored with.
u32 StoredButtonMinor(qISerializer& s, u32 typeId, u32 newest)
{
    return s.IsSaving() ? newest : s.GetClassVersion(typeId).m_uMinor;
}

// A five-element array: "Array.Length", then "<array>[i]" each; past the fifth are dropped, a short
// array leaves the rest as they are.
template <class T, class F>
bool SerializeStates(qISerializer& s, T (&values)[qSUIGameButtonState::Count], F&& element)
{
    // Saving writes 5 here; reading replaces it with the stored count, which then drives the loop.
    // With 7 stored, elements 5 and 6 are still read, into a temporary, because skipping them
    // would leave the stream in the wrong place for the next field.
    u32 count = qSUIGameButtonState::Count;
    if (!s.SerializeUInt(count, "Array.Length"))
        return false;
    char label[32];
    for (u32 i = 0; i < count; ++i)
    {
        // The label buffer is rewritten on every pass, so the element callback must not keep the
        // pointer.
        std::snprintf(label, sizeof(label), "%s[%d]", "<array>", int(i));
        T dropped{};
        if (!element(i < qSUIGameButtonState::Count ? values[i] : dropped, label))
            return false;
    }
    return true;
}

// References and colours are unnamed values: the element's name goes before them as a comment.
bool SerializeTextures(qISerializer& s, qCTextureRef (&refs)[qSUIGameButtonState::Count])
{
    return SerializeStates(s, refs, [&s](qCTextureRef& ref, const char* label) {
        s.Comment(label);
        return ref.Serialize(s);
    });
}

bool SerializeColours(qISerializer& s, qCColor (&colours)[qSUIGameButtonState::Count])
{
    return SerializeStates(s, colours, [&s](qCColor& colour, const char* label) {
        s.Comment(label);
        return ::Serialize(s, colour);
    });
}

i32 RoundPixel(f32 value)
{
    return qUiPixel(value);
}
} // namespace

// ------------------------------------------------------------------------------------- style

qCUIGameButtonStyle::qCUIGameButtonStyle()
{
    // White also remains for the states that a short stored colour array does not reach.
    for (u32 i = 0; i < kStates; ++i)
        m_acBackground[i] = m_acText[i] = {1.0f, 1.0f, 1.0f, 1.0f};
}

qCUIGameButtonStyle::~qCUIGameButtonStyle()
{
    // The style owns its actions and deletes each through the action's own meta class. Buttons
    // made by CreateWindow hold the same pointers, so they must not run actions after this.
    for (qIUIGameButtonAction* action : m_vActions)
        if (action && action->GetMetaClass())
            action->GetMetaClass()->DeleteInstance(action);
}

// The order of the calls is the storage format, for reading and writing alike. The first failure
// stops the chain and leaves the fields already read changed.
bool qCUIGameButtonStyle::Serialize(qISerializer& s)
{
    const u32 minor = StoredButtonMinor(s, kTypeId, kVersionMinor);
    if (!SerializeTextures(s, m_aoBackground) ||
        !SerializeStates(s, m_aoStateAnims,
                         [&s](qCUIGameButtonStateAnim& anim, const char* label) { return s.SerializeObject(anim, label); }) ||
        !SerializeColours(s, m_acBackground) || !SerializeColours(s, m_acText) ||
        !s.SerializeObject(m_oActivateSound, "") || !s.SerializeObject(m_oRefusedSound, "") ||
        !s.SerializeObject(m_oHoverSound, ""))
        return false;
    // Minor 0 has no action list: reading goes straight on to the overlay position and m_vActions
    // stays as it was.
    if (minor >= 1 && !SerializeVector(s, m_vActions))
        return false;
    if (!m_oOverlayPosition.Serialize(s) || !m_oOverlaySize.Serialize(s) || !m_oTextPosition.Serialize(s) ||
        !m_oTextSize.Serialize(s) || !s.SerializeObject(m_oTextStyle, ""))
        return false;
    if (!s.IsSaving())
        for (qCTextureRef& background : m_aoBackground)
            ResolveUiTexture(background);
    return true;
}

void qCUIGameButtonStyle::LoadResources()
{
    // Serialize has already resolved these after reading, but UnloadResources releases them, so a
    // style that is loaded again without being read again needs this.
    for (qCTextureRef& background : m_aoBackground)
        ResolveUiTexture(background);
    for (qCSoundDesc* sound : {&m_oActivateSound, &m_oRefusedSound, &m_oHoverSound})
        if (!sound->m_rSound.IsEmpty())
            sound->LoadSound();
    m_oTextStyle.LoadResources();
    for (qIUIGameButtonAction* action : m_vActions)
        if (action)
            action->LoadResources();
}

void qCUIGameButtonStyle::UnloadResources()
{
    for (qIUIGameButtonAction* action : m_vActions)
        if (action)
            action->UnloadResources();
    m_oTextStyle.UnloadResources();
    for (qCSoundDesc* sound : {&m_oActivateSound, &m_oRefusedSound, &m_oHoverSound})
        sound->m_rSound.Release();
    for (qCTextureRef& background : m_aoBackground)
        background.Release();
}

// ------------------------------------------------------------------------------------- description

qCUIGameButtonDesc::qCUIGameButtonDesc()
{
    // Descriptions stored before minor 10 carry no overlay colours and keep this white.
    for (qCColor& colour : m_acOverlay)
        colour = {1.0f, 1.0f, 1.0f, 1.0f};
}

bool qCUIGameButtonDesc::Serialize(qISerializer& s)
{
    if (!qC2dElementDesc::Serialize(s))
        return false;
    // Each minor selects its own set of fields. Minor 9 has the four dropped strings and the style
    // name, but no overlay colours or listen flag; minor 12 has the style name and the colours;
    // minor 13 adds the flag; from 14 on the style name is gone.
    const u32 minor = StoredButtonMinor(s, kTypeId, kVersionMinor);
    const bool reading = !s.IsSaving();
    // These strings are no longer kept, but they must be consumed so that the mode is read from
    // the right place.
    if (reading && minor <= 11)
        for (int i = 0; i < 4; ++i)
        {
            qCTString<> dropped;
            if (!s.SerializeString(dropped, ""))
                return false;
        }
    if (!s.SerializeInt(m_iMode, "") || !s.SerializeObject(m_oStyle, ""))
        return false;
    // Read from old data only and never written, so saving a description drops the name from its
    // stored form.
    if (reading && minor <= 13 && !s.SerializeString(m_sStyleName, ""))
        return false;
    if (!m_oText.Serialize(s) || !s.SerializeString(m_sRawText, "") || !SerializeTextures(s, m_aoOverlay))
        return false;
    if ((!reading || minor >= 10) && !SerializeColours(s, m_acOverlay))
        return false;
    if ((!reading || minor >= 13) && !s.SerializeBool(m_bListenToNavigable, ""))
        return false;
    if (reading)
        for (qCTextureRef& overlay : m_aoOverlay)
            if (!overlay.IsEmpty())
                overlay.Resolve();
    return true;
}

// A style found by GetStyle wins over the embedded m_oStyle. The cast is unchecked, so that style
// must be a qCUIGameButtonStyle. The const_cast is there because GetStyle is not a const method.
const qCUIGameButtonStyle& qCUIGameButtonDesc::GetButtonStyle() const
{
    qI2dElementStyle* style = const_cast<qCUIGameButtonDesc*>(this)->GetStyle();
    return style ? *static_cast<const qCUIGameButtonStyle*>(style) : m_oStyle;
}

qCTString<> qCUIGameButtonDesc::GetDisplayText() const
{
    // Index -1 means that no sentence is referenced, so the raw text is shown. A referenced
    // sentence that is not loaded yet gives a placeholder, which OnTextChanged replaces later.
    if (m_oText.m_iIndex == -1)
        return m_sRawText;
    return m_oText.IsTextLoaded() ? m_oText.GetText() : GetLocalSentenceNotLoadedText();
}

bool qCUIGameButtonDesc::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    // The rename is tried only when the base class has not already upgraded the record.
    return qC2dElementDesc::UpgradeClassInfo(record) ||
           RenameLoadedClass(record, qCTString<qChar>("qCUINavigableDesc"), qCTString<qChar>("qC2dElementDesc"));
}

void qCUIGameButtonDesc::GetClassLabel(qCTString<qChar>& out) const
{
    // The button's text stands in for a missing name; a named or textless button gets the base
    // label.
    const qCTString<> text = GetDisplayText();
    if (m_sName.IsEmpty() && !text.IsEmpty())
        out = text;
    else
        qC2dElementDesc::GetClassLabel(out);
}

void qCUIGameButtonDesc::LoadResources()
{
    qC2dElementDesc::LoadResources();
    m_oStyle.LoadResources();
    // The listener hands this pointer back to OnTextChanged, so the description must stay alive
    // until UnloadResources releases the listener.
    m_oListener.Start(m_oText, this, &OnTextChanged);
    for (qCTextureRef& overlay : m_aoOverlay)
        ResolveUiTexture(overlay);
}

void qCUIGameButtonDesc::UnloadResources()
{
    // The listener goes first, ahead of the textures and the style; the style and the base class
    // then follow in the reverse of their loading order.
    m_oListener.Release(m_oText);
    for (qCTextureRef& overlay : m_aoOverlay)
        overlay.Release();
    m_oStyle.UnloadResources();
    qC2dElementDesc::UnloadResources();
}

void qCUIGameButtonDesc::OnTextChanged(void* self, qIResource*, u32 event)
{
    auto* desc = static_cast<qCUIGameButtonDesc*>(self);
    // The sentence can reload while no window exists. Nothing is lost then, since CreateWindow
    // asks for the display text itself.
    if (qCUiSentenceListener::IsReloaded(event) && desc->GetWindow())
        desc->GetWindow()->SetText(desc->GetDisplayText());
}

// This is the ratio of the whole standard background, all sprite cells included; the two size
// methods below reduce it to one cell. Without a sized texture the button counts as square.
f32 qCUIGameButtonDesc::GetAspectRatio() const
{
    const qCTexture* texture = GetSizedUiTexture(GetButtonStyle().m_aoBackground[qSUIGameButtonState::Standard]);
    return texture ? f32(texture->GetWidth()) / f32(texture->GetHeight()) : 1.0f;
}

i32 qCUIGameButtonDesc::GetWidthFromHeight(const qSUIRect&, i32 height) const
{
    const qCUIGameButtonStateAnim& anim = GetButtonStyle().m_aoStateAnims[qSUIGameButtonState::Standard];
    // Rows over columns turns the sheet's ratio into that of one cell. A 512x256 sheet of 4
    // columns and 2 rows has ratio 2, so height 100 gives 200 x 2 / 4 = 100, a square cell. The
    // fraction is dropped before the multiplication, and zero columns skip the division.
    const i64 width = i64(f32(height) * GetAspectRatio()) * i64(anim.m_uRows);
    return anim.m_uColumns ? i32(width / i64(anim.m_uColumns)) : i32(width);
}

i32 qCUIGameButtonDesc::GetHeightFromWidth(const qSUIRect&, i32 width) const
{
    const qCUIGameButtonStateAnim& anim = GetButtonStyle().m_aoStateAnims[qSUIGameButtonState::Standard];
    const f32 aspect = GetAspectRatio();
    // The inverse of GetWidthFromHeight: with the same sheet, width 100 gives 50 x 4 / 2 = 100. A
    // zero ratio yields height 0 instead of a division by zero.
    const i64 height = i64(aspect != 0.0f ? f32(width) / aspect : 0.0f) * i64(anim.m_uColumns);
    return anim.m_uRows ? i32(height / i64(anim.m_uRows)) : i32(height);
}

qCUIWindow* qCUIGameButtonDesc::CreateWindow(qCUIWindow* parent)
{
    auto* button = new qCUIGameButton();
    // The flag and the parent are both set before AttachToNavigable runs, so it already finds them
    // in place.
    button->m_bListenToNavigable = m_bListenToNavigable;
    if (parent)
        parent->AddChild(button);
    if (m_bListenToNavigable)
        button->AttachToNavigable();
    const qCUIGameButtonStyle& style = GetButtonStyle();
    for (u32 i = 0; i < kStates; ++i)
    {
        // Colours and animation settings are copies: later edits to the style do not reach a
        // button that already exists.
        button->m_aBackground[i] = style.m_aoBackground[i].GetPointer();
        button->m_aBackgroundColor[i] = style.m_acBackground[i];
        button->m_aStateAnims[i].m_bSpriteSheet = style.m_aoStateAnims[i].m_bSpriteSheet;
        button->m_aStateAnims[i].m_uColumns = style.m_aoStateAnims[i].m_uColumns;
        button->m_aStateAnims[i].m_uRows = style.m_aoStateAnims[i].m_uRows;
        button->m_aStateAnims[i].m_uLoopFrame = style.m_aoStateAnims[i].m_uLoopFrame;
        button->m_aStateAnims[i].m_fFps = style.m_aoStateAnims[i].m_fFps;
        button->m_aStateAnims[i].m_sElementAnimName = style.m_aoStateAnims[i].m_sElementAnimName;
        button->m_aOverlay[i] = m_aoOverlay[i].GetPointer();
        button->m_aOverlayColor[i] = m_acOverlay[i];
        button->m_aTextColor[i] = style.m_acText[i];
    }
    // The parameter is a reference, so the address returned is that of the style's own member, not
    // of a temporary. An empty sound becomes null, for which PlaySound does nothing.
    const auto soundOf = [](const qCSoundDesc& sound) { return sound.m_rSound.IsEmpty() ? nullptr : &sound; };
    button->m_pActivateSound = soundOf(style.m_oActivateSound);
    button->m_pRefusedSound = soundOf(style.m_oRefusedSound);
    button->m_pHoverSound = soundOf(style.m_oHoverSound);
    if (qCFont* font = style.m_oTextStyle.GetFont())
        button->SetFont(qCFontPtr(font));
    button->SetText(GetDisplayText());
    for (qIUIGameButtonAction* action : style.m_vActions)
        button->AddAction(action);
    button->SetMode(m_iMode);
    button->m_fRotation = m_fRotation;
    // Comes last because it applies the look and animations filled in above. SetState would also
    // bring in sounds, delegate lists and actions, which creating a button must not trigger.
    button->ApplyState(qSUIGameButtonState::Standard, true);
    return button;
}

void qCUIGameButtonDesc::ApplyLayout(const qSUIRect& root)
{
    // The base layout has to run first: the coordinates below are fractions of the button's width
    // and height.
    qC2dElementDesc::ApplyLayout(root);
    auto* button = static_cast<qCUIGameButton*>(GetWindow());
    if (!button)
        return;
    const qCUIGameButtonStyle& style = GetButtonStyle();
    // Text scales with the root's height, not the button's: a relative height of 0.05 on a
    // 1080-pixel root gives 54.
    button->m_iFontSize = RoundPixel(f32(root.m_iHeight) * style.m_oTextStyle.m_fRelativeHeight);
    button->m_uAlignH = style.m_oTextStyle.m_uHorizontalAlign;
    button->m_uAlignV = style.m_oTextStyle.m_uVerticalAlign;
    button->m_uFitMode = style.m_oTextStyle.m_eFitMode;
    button->m_bUpperCase = style.m_oTextStyle.m_bUpperCase;
    const auto pixels = [&](const qC2dElemCoord& coord, i32 (&out)[2]) {
        // In root heights both axes use the root's height, so equal x and y give equal pixels. An
        // x of 0.1 is then 108 pixels on a 1080-high root, but 30 on a button 300 wide without the
        // flag.
        const f32 bx = f32(coord.m_bInRootHeights ? root.m_iHeight : button->m_iWidth);
        const f32 by = f32(coord.m_bInRootHeights ? root.m_iHeight : button->m_iHeight);
        out[0] = RoundPixel(bx * coord.m_fX);
        out[1] = RoundPixel(by * coord.m_fY);
    };
    pixels(style.m_oOverlayPosition, button->m_aiOverlayOffset);
    pixels(style.m_oOverlaySize, button->m_aiOverlaySize);
    pixels(style.m_oTextPosition, button->m_aiTextOffset);
    pixels(style.m_oTextSize, button->m_aiTextSize);
}

void qCUIGameButtonDesc::DrawEditorPreview(const qSUIRect& root, const qSUIRect& parent, const void*,
                                           qCImRenderer& renderer)
{
    const qCUIGameButtonStyle& style = GetButtonStyle();
    const qSUIRect rect = ComputeRect(root, parent);
    const qSUiPreviewBox box = UiPreviewBox(rect, parent);
    const qSImDrawParams base = UiPreviewParams(box, m_fRotation, qSImDrawParams::GetDefault().m_oColor);
    constexpr u32 standard = qSUIGameButtonState::Standard;
    if (qCTexture* background = style.m_aoBackground[standard].Get())
    {
        const qCUIGameButtonStateAnim& anim = style.m_aoStateAnims[standard];
        qCVec2 uv[4];
        // The preview shows the loop frame's cell, counted row by row. Frame 5 of a 4x2 sheet is
        // column 1, row 1, so the region runs from (0.25, 0.5) to (0.5, 1). Sheets with zero
        // columns or rows are drawn whole, which avoids dividing by zero.
        if (anim.m_bSpriteSheet && anim.m_uColumns != 0 && anim.m_uRows != 0)
        {
            const f32 u0 = f32(anim.m_uLoopFrame % anim.m_uColumns) / f32(anim.m_uColumns);
            const f32 v0 = f32(anim.m_uLoopFrame / anim.m_uColumns) / f32(anim.m_uRows);
            UiPreviewRegion(u0, v0, u0 + 1.0f / f32(anim.m_uColumns), v0 + 1.0f / f32(anim.m_uRows), uv);
        }
        else
            UiPreviewRegion(0.0f, 0.0f, 1.0f, 1.0f, uv);
        DrawUiPreviewQuad(renderer, box, background, uv, qSImDrawParams(base, style.m_acBackground[standard]));
    }

    // The style's coordinates in pixels of the element, as the layout gives them to the button.
    const auto pixels = [&](const qC2dElemCoord& coord, i32 (&out)[2]) {
        // Must stay in step with the conversion in ApplyLayout, or the preview and the running
        // button place overlay and text differently.
        const f32 bx = f32(coord.m_bInRootHeights ? root.m_iHeight : rect.m_iWidth);
        const f32 by = f32(coord.m_bInRootHeights ? root.m_iHeight : rect.m_iHeight);
        out[0] = qUiPixel(bx * coord.m_fX);
        out[1] = qUiPixel(by * coord.m_fY);
    };
    // The computed rectangle is relative to the parent, so the parent's origin is added.
    const qSUIRect client = {rect.m_iX + parent.m_iX, rect.m_iY + parent.m_iY, rect.m_iWidth, rect.m_iHeight};
    const auto boxOf = [&](const qC2dElemCoord& position, const qC2dElemCoord& size, bool& explicitSize) {
        i32 offset[2], extent[2];
        pixels(position, offset);
        pixels(size, extent);
        // One non-zero extent is enough to count as a size. With both zero the box is the whole
        // element and the position is ignored too.
        explicitSize = extent[0] != 0 || extent[1] != 0;
        return explicitSize ? qSUIRect{client.m_iX + offset[0], client.m_iY + offset[1], extent[0], extent[1]} : client;
    };
    bool overlaySet = false, textSet = false;
    const qSUIRect overlayRect = boxOf(style.m_oOverlayPosition, style.m_oOverlaySize, overlaySet);
    const qSUIRect textRect = boxOf(style.m_oTextPosition, style.m_oTextSize, textSet);
    const auto previewOf = [](const qSUIRect& r) {
        return UiPreviewBoxOfPixels(f32(r.m_iX), f32(r.m_iY), f32(r.m_iWidth), f32(r.m_iHeight));
    };
    if (qCTexture* overlay = m_aoOverlay[standard].Get())
        DrawUiPreviewQuad(renderer, previewOf(overlayRect), overlay, nullptr,
                          qSImDrawParams(base, m_acOverlay[standard]));
    // Only boxes with a size of their own are marked; the others coincide with the element.
    if (overlaySet)
        renderer.DrawRect2d(previewOf(overlayRect).TopLeft(), previewOf(overlayRect).BottomRight(), 0.0f, base);
    if (textSet)
        renderer.DrawRect2d(previewOf(textRect).TopLeft(), previewOf(textRect).BottomRight(), 0.0f, base);

    const qCTextStyle& textStyle = style.m_oTextStyle;
    qCFont* font = textStyle.GetFont();
    qCTString<> text = GetDisplayText();
    // A zero line height must stop here, since the scale below divides by it.
    if (text.IsEmpty() || !font || font->GetLineHeight() == 0)
        return;
    // Done before measuring, because capitals change the width that the fit uses.
    if (textStyle.m_bUpperCase)
        MakeUpper(text);
    // Scale is wanted pixels over the font's line height: 54 pixels with a line height of 27 gives
    // 2.
    f32 scale = f32(qUiPixel(f32(root.m_iHeight) * textStyle.m_fRelativeHeight)) / f32(font->GetLineHeight());
    const f32 width = qCFont::MeasureText(*font, text.CStr(), scale).m_fX;
    const f32 boxWidth = f32(textRect.m_iWidth);
    const u32 fit = textStyle.m_eFitMode;
    // Text 200 wide in a box of 150 is scaled by 0.75 when the mode is scale or shrink, taking a
    // scale of 2 to 1.5; grow leaves it alone. The test for a positive width protects the
    // division.
    if (width > 0.0f && (fit == TextFit_ScaleToWidth || (fit == TextFit_GrowToWidth && boxWidth > width) ||
                         (fit == TextFit_ShrinkToWidth && width > boxWidth)))
        scale *= boxWidth / width;
    qSImDrawParams params(base, style.m_acText[standard]);
    params.m_pFont = font;
    const qSUiPreviewBox textBox = previewOf(textRect);
    // Fitting was done in pixels; the scale is converted to preview units only here, to match the
    // converted box.
    renderer.DrawText2d(text, textBox.TopLeft(), textBox.BottomRight(), textStyle.m_uHorizontalAlign,
                        textStyle.m_uVerticalAlign, 0.0f, scale * kUiPreviewUnitsPerPixel, textStyle.m_bJustify,
                        params);
}

Q_META_CLASS_REGISTER(qCUIGameButtonStyle, qI2dElementStyle, MetaClassOption_NoCopy, &FillGameButtonStyle)
Q_META_CLASS_REGISTER(qCUIGameButtonDesc, qC2dElementDesc, MetaClassOption_NoCopy, &FillGameButtonDesc)
