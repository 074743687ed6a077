/*
 * Keeps a button as data and builds its live window from it. Serialize or the property setters
 * fill the fields, the font and picture references are resolved, CreateWindow copies the result
 * into a qCUIPictureButton, and ApplyLayout sets the text scale once the window has its size. A
 * reload of the sentence reaches the window through OnTextChanged, and a changed property ends in
 * OnChanged, which lays the element out again. Clicks come back through OnClick, which hands them
 * to the click handler as fractions of the window. The editor preview draws from the same fields
 * and needs no window.
 */
#include "ui/elements/ButtonDesc.h"

#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "meta/MetaConstraint.h"
#include "meta/MetaField.h"
#include "maths/Rect.h"
#include "meta/BuiltinReflection.h"
#include "meta/maths/MathsReflection.h"
#include "ui/elements/EditorPreview.h"
#include "ui/elements/PictureDesc.h"
#include "ui/toolkit/UIManager.h"
#include "ui/toolkit/UIPictureButton.h"

#include <cstring>

namespace
{
void FillButtonDesc(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("2D Button"_qs);
    metaClass->SetVersion(qC2dButtonDesc::kVersionMajor, qC2dButtonDesc::kVersionMinor);
    using C = qC2dButtonDesc;
    SetPendingMemberGroup("Button - 1 Text"_qs);
    RegisterMetaAttribute<C, &C::m_oText>(meta, 0x078C6A01u, "m_oText"_qs);
    RegisterMetaAttribute<C, &C::m_sTempText>(meta, 0x078C6A02u, "m_sTempText"_qs);
    RegisterMetaAttribute<C, &C::m_oTextColor>(meta, 0x078C6A03u, "m_oTextColor"_qs);
    RegisterMetaAttribute<C, &C::m_oTextColorHover>(meta, 0x078C6A04u, "m_oTextColorHover"_qs);
    RegisterMetaAttribute<C, &C::m_fTextZoom>(meta, 0x078C6A05u, "m_fTextZoom"_qs);
    Q_META_PROPERTY(meta, C, Ui_GetFont, Ui_SetFont, 0x078C6A06u);
    SetPendingMemberGroup("Button - 2 Pictures"_qs);
    RegisterMetaAttribute<C, &C::m_oPictureColor>(meta, 0x078C6A07u, "m_oPictureColor"_qs);
    RegisterMetaAttribute<C, &C::m_oPictureColorHover>(meta, 0x078C6A08u, "m_oPictureColorHover"_qs);
    Q_META_PROPERTY(meta, C, Ui_GetPic, Ui_SetPic, 0x078C6A09u);
    Q_META_PROPERTY(meta, C, Ui_GetPicHover, Ui_SetPicHover, 0x078C6A0Au);
    // Four floats x, y, width, height: the rectangle's own layout.
    static_assert(sizeof(qCFloatRect) == sizeof(C::m_oPictureUvs));
    // The rectangles are plain float arrays in the class, so they are registered by offset under
    // the type qCFloatRect; the size check above keeps the two layouts interchangeable.
    RegisterMetaAttributeAt<qCFloatRect>(meta, 0x078C6A0Bu, "m_oPictureUvs"_qs,
                                         qMetaFieldDetail::MemberOffset(&C::m_oPictureUvs));
    RegisterMetaAttributeAt<qCFloatRect>(meta, 0x078C6A0Cu, "m_oPictureUvsHover"_qs,
                                         qMetaFieldDetail::MemberOffset(&C::m_oPictureUvsHover));
    SetPendingMemberGroup(""_qs);
}

// Reads or writes the four floats in array order and stops at the first failure, so a failed read
// can leave the rectangle partly filled.
bool SerializeRect(qISerializer& s, f32 (&rect)[4])
{
    for (f32& value : rect)
        if (!s.SerializeFloat(value, ""))
            return false;
    return true;
}

} // namespace

bool qC2dButtonDesc::Serialize(qISerializer& s)
{
    if (!qC2dElementDesc::Serialize(s) || !m_oText.Serialize(s) || !m_oFont.Serialize(s))
        return false;
    // Saving writes every block, while loading asks the stream which minor version it holds. A
    // stream of minor 3 has the text colours, the zoom and the pictures but no picture colours or
    // rectangles, so those members keep the values they had before. The order of the blocks is the
    // stored format: a new field needs a higher minor and its own test.
    const u32 minor = s.IsSaving() ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    if (minor >= 1 && (!s.SerializeString(m_sTempText, "") || !::Serialize(s, m_oTextColor) ||
                       !::Serialize(s, m_oTextColorHover)))
        return false;
    if (minor >= 2 && !s.SerializeFloat(m_fTextZoom, ""))
        return false;
    if (!m_oPicture.Serialize(s) || !m_oPictureHover.Serialize(s))
        return false;
    if (minor >= 4 && (!::Serialize(s, m_oPictureColor) || !::Serialize(s, m_oPictureColorHover)))
        return false;
    if (minor >= 5 && (!SerializeRect(s, m_oPictureUvs) || !SerializeRect(s, m_oPictureUvsHover)))
        return false;
    // Only a load brings in new references, so only then are they resolved.
    if (!s.IsSaving())
        ResolveReferences();
    return true;
}

void qC2dButtonDesc::ResolveReferences()
{
    if (!m_oFont.IsEmpty())
        m_oFont.Resolve();
    ResolveUiTexture(m_oPicture);
    ResolveUiTexture(m_oPictureHover);
}

qCTString<> qC2dButtonDesc::GetDisplayText() const
{
    return m_oText.m_iIndex == -1 ? m_sTempText : m_oText.GetText();
}

void qC2dButtonDesc::GetClassLabel(qCTString<qChar>& out) const
{
    // A named button skips this and gets the base label. An unnamed one is labelled by its text,
    // and falls back to the base label when that text is empty.
    if (m_sName.IsEmpty())
    {
        qCTString<> text = GetDisplayText();
        // Only a sentence's text is cut, never the raw text: 25 characters become the first 20
        // plus "...", and a text of exactly 20 stays whole.
        if (m_oText.m_iIndex != -1 && text.GetLength() > 20)
        {
            qCTString<> shortened(text.CStr(), 20);
            shortened.Append("...");
            text = shortened;
        }
        if (!text.IsEmpty())
        {
            out = text;
            return;
        }
    }
    qC2dElementDesc::GetClassLabel(out);
}

void qC2dButtonDesc::LoadResources()
{
    qC2dElementDesc::LoadResources();
    ResolveReferences();
    // The listener gets this object as a plain pointer and gives it back to OnTextChanged, so
    // UnloadResources has to release it on the same sentence.
    m_oListener.Start(m_oText, this, &OnTextChanged);
}

void qC2dButtonDesc::UnloadResources()
{
    // The button's own references and its listener go first, and the base class unloads last, the
    // reverse of LoadResources.
    m_oPictureHover.Release();
    m_oPicture.Release();
    m_oFont.Release();
    m_oListener.Release(m_oText);
    qC2dElementDesc::UnloadResources();
}

void qC2dButtonDesc::OnTextChanged(void* self, qIResource*, u32 event)
{
    auto* desc = static_cast<qC2dButtonDesc*>(self);
    // The sentence can reload while the button has no window; nothing is lost then, because
    // CreateWindow asks for the display text itself.
    if (qCUiSentenceListener::IsReloaded(event) && desc->GetWindow())
        desc->GetWindow()->SetText(desc->GetDisplayText());
}

f32 qC2dButtonDesc::GetAspectRatio() const
{
    const qCTexture* picture = GetSizedUiTexture(m_oPicture);
    // A picture of 256 by 128 gives 2.
    return picture ? f32(picture->GetWidth()) / f32(picture->GetHeight()) : 1.0f;
}

qCUIWindow* qC2dButtonDesc::CreateWindow(qCUIWindow* parent)
{
    auto* window = new qCUIPictureButton();
    if (parent)
        parent->AddChild(window);
    window->SetFlag(qCUIWindow::Flag_ClipChildren, false);
    window->m_fRotation = m_fRotation;
    // The picture has to be resolved before its pointer is copied on the next line, or the window
    // could be given none.
    ResolveUiTexture(m_oPicture);
    window->m_oPicture = m_oPicture.GetPointer();
    window->m_oHighlightPicture = m_oPictureHover.GetPointer();
    // Both sides are x, y, width, height, and the size is taken from the source array, so the
    // window's array must hold at least four floats.
    std::memcpy(window->m_aPictureRect, m_oPictureUvs, sizeof(m_oPictureUvs));
    std::memcpy(window->m_aHighlightRect, m_oPictureUvsHover, sizeof(m_oPictureUvsHover));
    window->m_cPicture = m_oPictureColor;
    window->m_cHighlight = m_oPictureColorHover;
    window->SetText(GetDisplayText());
    window->SetFont(m_oFont.GetPointer());
    window->SetTextColor(m_oTextColor);
    window->m_cHighlightText = m_oTextColorHover;
    const bool named = !m_sName.IsEmpty();
    // Without a name the window gets no click delegate, is not navigable and is no tab stop, which
    // leaves it as a plain picture with text.
    if (named)
        window->m_dClick = qCTDelegate<void(qSUIMouseEvent&)>::FromFunction<&OnClick>(this);
    if (named)
        window->m_uFlags2 |= qCUIWindow::Flag2_Navigable;
    else
        window->m_uFlags2 &= u8(~qCUIWindow::Flag2_Navigable);
    window->SetFlag(qCUIWindow::Flag_TabStop, named);
    return window;
}

void qC2dButtonDesc::OnClick(qC2dButtonDesc* self, qSUIMouseEvent& event)
{
    const SClickHandler& handler = self->GetClickHandler();
    // The name is tested again at the click, since it may have been cleared after the window was
    // created.
    if (self->m_sName.IsEmpty() || !handler.IsSet())
        return;
    const qCUIWindow* window = event.m_pWindow ? event.m_pWindow : self->GetWindow();
    // A missing window or a zero size divides by 1 instead of 0. In a window 200 wide, a click at
    // x 50 is passed on as 0.25.
    const f32 w = window && window->m_iWidth ? f32(window->m_iWidth) : 1.0f;
    const f32 h = window && window->m_iHeight ? f32(window->m_iHeight) : 1.0f;
    const SClick click{self, f32(event.m_iX) / w, f32(event.m_iY) / h};
    if (handler.m_pFunction)
        handler.m_pFunction(handler.m_pContext, click, *self, event);
}

void qC2dButtonDesc::DrawEditorPreview(const qSUIRect& root, const qSUIRect& parent, const void*,
                                       qCImRenderer& renderer)
{
    ResolveUiTexture(m_oPicture);
    if (!m_oPicture.Get())
        return;
    const qSUIRect rect = ComputeRect(root, parent);
    const qSUiPreviewBox box = UiPreviewBox(rect, parent);
    const f32* r = m_oPictureUvs;
    // The stored width and height become a far corner here: {0.25, 0, 0.5, 1} covers u from 0.25
    // to 0.75 and v from 0 to 1.
    qCVec2 uv[4];
    // As the window shows it: the rectangle's top texels at the top.
    UiPreviewRegion(r[0], r[1], r[0] + r[2], r[1] + r[3], uv);
    DrawUiPreviewQuad(renderer, box, m_oPicture.Get(), uv, UiPreviewParams(box, m_fRotation, m_oPictureColor));

    qCFont* font = m_oFont.Get();
    const qCUIManager* manager = GetUIManager();
    if (!font && manager)
        font = manager->GetDefaultFont().Get();
    // A line height of 0 would divide by zero below, so the preview then ends with the picture
    // alone.
    if (!font || font->GetLineHeight() == 0)
        return;
    qSImDrawParams text = UiPreviewParams(box, m_fRotation, m_oTextColor);
    text.m_pFont = font;
    // The same scale as in ApplyLayout, turned into world units: height 40, zoom 0.9 and line
    // height 18 give 2, times 0.02 is 0.04.
    const f32 size = f32(rect.m_iHeight) * m_fTextZoom / f32(font->GetLineHeight()) * kUiPreviewUnitsPerPixel;
    renderer.DrawText2d(GetDisplayText(), box.TopLeft(), box.BottomRight(), 1, 1, 0.0f, size, false, text);
}

void qC2dButtonDesc::ApplyLayout(const qSUIRect& root)
{
    // The base layout comes first because the scale below is computed from the window's height.
    qC2dElementDesc::ApplyLayout(root);
    auto* window = static_cast<qCUIPictureButton*>(GetWindow());
    const qCFont* font = m_oFont.Get();
    // Without a window or a usable font of its own, the button leaves the window's text scale as
    // it was.
    if (window && font && font->GetLineHeight() > 0)
        window->m_fTextScale = f32(window->m_iHeight) * m_fTextZoom / f32(font->GetLineHeight());
}

void qC2dButtonDesc::Ui_SetFont(const qCResourceRef& ref)
{
    m_oFont = ref;
    OnChanged();
}

void qC2dButtonDesc::Ui_SetPic(const qCResourceRef& ref)
{
    m_oPicture = ref;
    OnChanged();
}

void qC2dButtonDesc::Ui_SetPicHover(const qCResourceRef& ref)
{
    m_oPictureHover = ref;
    OnChanged();
}

void qC2dButtonDesc::OnChanged()
{
    // Resolved before the layout: a newly assigned picture holds no texture yet, and the layout
    // would take the button's proportions from none.
    if (!m_oFont.IsEmpty())
        m_oFont.Resolve();
    ResolveUiTexture(m_oPicture);
    ResolveUiTexture(m_oPictureHover);
    qC2dElementDesc::OnChanged();
}

Q_META_CLASS_REGISTER(qC2dButtonDesc, qC2dElementDesc, MetaClassOption_NoCopy, &FillButtonDesc)
