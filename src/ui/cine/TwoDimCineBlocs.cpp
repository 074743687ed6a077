/*
 * Shows a picture or a line of text over the UI for the span of a cinematic bloc. OnStart has the
 * subclass's CreateWindow build a window under the root, OnUpdate sets its opacity from the fade
 * ramp and lays it out again, and OnStop or the destructor deletes it. The base class holds that
 * window in m_pWindow, which is null while nothing is shown, so its users test it first. Activate
 * resolves the resources that CreateWindow reads, so it belongs before OnStart. Serialize goes by
 * the stored minor version, and fields an older record lacks keep their values.
 */
#include "ui/cine/TwoDimCineBlocs.h"

#include "app/Scheduler.h"
#include "cinematics/CameraModifierCineBlocs.h"
#include "game_framework/GameState.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "ui/cine/ScreenOverlayCineBlocs.h"
#include "ui/toolkit/UILabel.h"

#include <algorithm>

namespace
{
constexpr u32 kTextLoadFlags = 0x1;

void FillElement(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(1, qICineBloc2dElement::kVersionMinor);
    meta->SetLabel("2d cinematic bloc"_qs);
}

void FillText(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(1, qCCineBloc2dText::kVersionMinor);
    meta->SetLabel("2d text cinematic bloc"_qs);
}

f32 ClampScale(f32 scale)
{
    return std::clamp(scale, qCCineBloc2dText::kMinScale, qCCineBloc2dText::kMaxScale);
}

bool SerializeColor(qISerializer& s, qCColor& color)
{
    // The order red, green, blue, alpha is the stored layout; the first component that fails ends
    // the chain.
    return s.SerializeFloat(color.m_fR, "") && s.SerializeFloat(color.m_fG, "") && s.SerializeFloat(color.m_fB, "") &&
           s.SerializeFloat(color.m_fA, "");
}
} // namespace

Q_META_CLASS_REGISTER(qICineBloc2dElement, qICineBloc, MetaClassOption_Abstract, &FillElement)
Q_META_CLASS_REGISTER(qCCineBloc2dText, qICineBloc2dElement, MetaClassOption_None, &FillText)
Q_META_CLASS_REGISTER(qCCineBloc2dPicture, qICineBloc2dElement, MetaClassOption_None,
                      &qCCineBloc2dPicture::_RegisterMembers)

// ---------------------------------------------------------------------------------------------
// Element

qICineBloc2dElement::qICineBloc2dElement(const qICineBloc2dElement& other)
    : qICineBloc(other), m_fPosX(other.m_fPosX), m_fPosY(other.m_fPosY), m_fWidthRatio(other.m_fWidthRatio),
      m_fHeightRatio(other.m_fHeightRatio), m_fDuration(other.m_fDuration), m_fFadeDuration(other.m_fFadeDuration),
      m_eParentAnchorX(other.m_eParentAnchorX), m_eParentAnchorY(other.m_eParentAnchorY),
      m_eWindowAnchorX(other.m_eWindowAnchorX), m_eWindowAnchorY(other.m_eWindowAnchorY),
      m_bFitToParent(other.m_bFitToParent)
{
}

qICineBloc2dElement::~qICineBloc2dElement()
{
    // A bloc can be destroyed while it is still shown, without OnStop having run.
    DeleteWindow();
}

bool qICineBloc2dElement::Serialize(qISerializer& s)
{
    const bool saving = s.IsSaving();
    const u32 v = CineStoredMinor(s, kTypeId, kVersionMinor);
    if (!qICineBloc::Serialize(s) || !s.SerializeFloat(m_fPosX, "") || !s.SerializeFloat(m_fPosY, "") ||
        !s.SerializeFloat(m_fDuration, "") || !s.SerializeFloat(m_fFadeDuration, ""))
        return false;
    if (!saving && v == 0)
    {
        // The window's centre as a fraction of the parent.
        m_eParentAnchorX = m_eParentAnchorY = m_eWindowAnchorX = m_eWindowAnchorY = 1;
        // Anchor 1 already adds a half, so the stored centre becomes an offset from it. A stored
        // 0.5 turns into 0: in a client width of 800 a window 200 wide then starts at 400 - 100 =
        // 300, which is centred.
        m_fPosX -= 0.5f;
        m_fPosY -= 0.5f;
    }
    if (v >= 1 &&
        (!s.SerializeFloat(m_fWidthRatio, "") || !s.SerializeFloat(m_fHeightRatio, "") ||
         !s.SerializeUInt(m_eParentAnchorX, "") || !s.SerializeUInt(m_eParentAnchorY, "") ||
         !s.SerializeUInt(m_eWindowAnchorX, "") || !s.SerializeUInt(m_eWindowAnchorY, "")))
        return false;
    return v < 2 || s.SerializeBool(m_bFitToParent, "");
}

bool qICineBloc2dElement::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    if (qICineBloc::UpgradeClassInfo(record))
        return true;
    // Only the exact pair 1.0 under the old name is renamed; any other record is left untouched
    // and reported as not upgraded.
    if (!(record.m_sFileName == "qCCineBloc2dElement"_qs) || record.m_uFileMajor != 1 || record.m_uFileMinor != 0)
        return false;
    record.m_sFileName.Assign("qICineBloc2dElement"_qs);
    record.m_uFileId = kTypeId;
    return true;
}

void qICineBloc2dElement::GetDisplayCurve(qCTVector<qCVec2>& points) const
{
    if (m_fFadeDuration > 0.0f)
        BuildFadeDisplayCurve(points, m_fFadeDuration, m_fFadeDuration);
}

f32 qICineBloc2dElement::AnchorFactor(u32 anchor)
{
    return anchor == 0 ? 0.0f : anchor == 1 ? 0.5f : 1.0f;
}

f32 qICineBloc2dElement::GetOpacityAt(f32 t) const
{
    const f32 f = m_fFadeDuration, d = m_fDuration;
    // No fade: opaque, also past the end (where the ramp would divide by 0).
    if (!(f > 0.0f))
        return 1.0f;
    // The end ramp is tested first, so it wins where both ramps overlap. With a duration of 2 and
    // a fade of 0.5, t = 1.75 gives 1 - 0.25 / 0.5 = 0.5, and t = 0.25 reaches the start ramp
    // below and gives 0.5 too.
    if (t > d - f)
        return 1.0f - (t - (d - f)) / f;
    if (f > t)
        return t / f;
    return 1.0f;
}

void qICineBloc2dElement::DeleteWindow()
{
    if (m_pWindow)
        m_pWindow->CloseAndDelete();
    // Clearing the pointer makes a second call harmless, as when the destructor follows OnStop.
    m_pWindow = nullptr;
}

void qICineBloc2dElement::UpdateLayout()
{
    qCUIWindow* parent = m_pWindow ? m_pWindow->GetParent() : nullptr;
    if (!parent)
        return;
    qCUIWindow& w = *m_pWindow;
    // The aspect of a window without height is endless: scaled to a width it stays without
    // height, scaled to a height it has no width to give (kept as it is).
    const bool flat = w.m_iHeight == 0;
    // Read before either size changes, since the other axis is derived from it. A 200x100 window
    // has aspect 2; with a width ratio of 0.5 in a parent 1000 wide it becomes 500x250. With both
    // ratios set each axis follows its own and the aspect is given up.
    const f32 aspect = flat ? 0.0f : f32(w.m_iWidth) / f32(w.m_iHeight);
    if (m_fWidthRatio != 0.0f)
    {
        w.SetAutoWidth(false);
        w.SetWidth(i32(f32(parent->m_iWidth) * m_fWidthRatio));
        // Without width there is no aspect to keep.
        if (m_fHeightRatio == 0.0f && (flat || aspect != 0.0f))
            w.SetHeight(flat ? 0 : i32(f32(w.m_iWidth) / aspect));
    }
    if (m_fHeightRatio != 0.0f)
    {
        w.SetAutoHeight(false);
        w.SetHeight(i32(f32(parent->m_iHeight) * m_fHeightRatio));
        if (m_fWidthRatio == 0.0f && !flat)
            w.SetWidth(i32(f32(w.m_iHeight) * aspect));
    }
    // Positions are fractions of the client area without the margins, while the ratios above take
    // the parent's full size.
    const i32 clientWidth = parent->m_iWidth - parent->m_iMarginLeft - parent->m_iMarginRight;
    const i32 clientHeight = parent->m_iHeight - parent->m_iMarginTop - parent->m_iMarginBottom;
    // The window's own anchor point is laid on the parent's anchor plus the offset. With a client
    // width of 1000, both anchors at 2, an offset of -0.25 and a window 200 wide, x is 750 - 200 =
    // 550.
    i32 x = i32(f32(clientWidth) * (AnchorFactor(m_eParentAnchorX) + m_fPosX)) -
            i32(f32(w.m_iWidth) * AnchorFactor(m_eWindowAnchorX));
    const i32 y = i32(f32(clientHeight) * (AnchorFactor(m_eParentAnchorY) + m_fPosY)) -
                  i32(f32(w.m_iHeight) * AnchorFactor(m_eWindowAnchorY));
    // Only an overrun on the left triggers the fit. The subclass shrinks its content first, while
    // the window still has its old width, because the text version computes its scale from that
    // width.
    if (m_bFitToParent && x < 0)
    {
        ShrinkToWidth(parent->m_iWidth, parent->m_iHeight);
        w.SetAutoWidth(false);
        w.SetWidth(clientWidth);
        x = 0;
    }
    w.SetPosition(x, y);
}

void qICineBloc2dElement::RecreateWindow()
{
    // Outside the span there is nothing to rebuild, so the setters may be called at any time; the
    // next OnStart picks up the new values.
    if (!m_pWindow)
        return;
    const f32 opacity = m_pWindow->GetOpacity();
    DeleteWindow();
    if (qCUIWindow* parent = qIGameState::GetRootWindow())
        m_pWindow = CreateWindow(parent);
    if (!m_pWindow)
        return;
    m_pWindow->SetOpacity(opacity);
    UpdateLayout();
}

void qICineBloc2dElement::OnStart(const qSTime& time)
{
    qICineBloc::OnStart(time);
    // A window left from an earlier start must go before m_pWindow is overwritten, or nothing
    // would delete it.
    DeleteWindow();
    // The desktop's root, whether or not the cinematic has a scene.
    if (qCUIWindow* parent = qIGameState::GetRootWindow())
        m_pWindow = CreateWindow(parent);
    if (!m_pWindow)
        return;
    m_pWindow->SetOpacity(1.0f);
    UpdateLayout();
}

void qICineBloc2dElement::OnUpdate(const qSTime& time)
{
    if (!m_pWindow)
        return;
    m_pWindow->SetOpacity(GetOpacityAt(time.m_fTotal));
    // Laying out again on each update lets the element follow a root window that changed its size.
    UpdateLayout();
}

void qICineBloc2dElement::OnStop(const qSTime& time)
{
    qICineBloc::OnStop(time);
    DeleteWindow();
}

// ---------------------------------------------------------------------------------------------
// Picture

void qCCineBloc2dPicture::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCCineBloc2dPicture;
    static_cast<qCMetaClass*>(meta)->SetVersion(1, 0);
    meta->SetLabel("2d text Cinematic picture"_qs);
    if (auto* texture = RegisterMetaProperty<C>(meta, 0x025094A1u, "GetTexRef/SetTexRef"_qs, &C::GetTexRef, &C::SetTexRef))
        texture->SetLabel("Texture"_qs);
    if (auto* zoom = RegisterMetaProperty<C>(meta, 0x025094F8u, "GetZoom/SetZoom"_qs, &C::GetZoom, &C::SetZoom))
        zoom->SetLabel("Zoom"_qs);
}

bool qCCineBloc2dPicture::Serialize(qISerializer& s)
{
    return qICineBloc2dElement::Serialize(s) && m_rrTexture.Serialize(s) && s.SerializeFloat(m_fZoom, "");
}

void qCCineBloc2dPicture::GetClassLabel(qCTString<qChar>& out) const
{
    out.Assign(m_rrTexture.GetName());
}

void qCCineBloc2dPicture::Activate()
{
    qICineBloc2dElement::Activate();
    if (!m_rrTexture.IsEmpty())
        m_rrTexture.Resolve(&kLoadFlags);
}

qCUIWindow* qCCineBloc2dPicture::CreateWindow(qCUIWindow* parent)
{
    qCUIPicture* picture = CreateCinePicture(parent, m_rrTexture.GetPointer());
    // Zoom sets the starting size, so 200x100 at 1.5 becomes 300x150. A width or height ratio then
    // replaces that size in UpdateLayout.
    if (picture && m_fZoom != 1.0f)
        picture->SetSize(i32(f32(picture->m_iWidth) * m_fZoom), i32(f32(picture->m_iHeight) * m_fZoom));
    return picture;
}

void qCCineBloc2dPicture::SetTexRef(const qCResourceRef& texture)
{
    m_rrTexture.Release();
    // The cast assigns just the untyped reference part. Resolving has to come before
    // RecreateWindow, whose CreateWindow call reads the texture pointer.
    static_cast<qCResourceRef&>(m_rrTexture) = texture;
    if (!m_rrTexture.IsEmpty())
        m_rrTexture.Resolve(&kLoadFlags);
    RecreateWindow();
}

void qCCineBloc2dPicture::SetZoom(f32 zoom)
{
    m_fZoom = zoom;
    RecreateWindow();
}

// ---------------------------------------------------------------------------------------------
// Text

bool qCCineBloc2dText::Serialize(qISerializer& s)
{
    // The text class has a minor version of its own, looked up by its own type id, apart from the
    // one the element reads for its fields.
    const u32 v = CineStoredMinor(s, kTypeId, kVersionMinor);
    if (!qICineBloc2dElement::Serialize(s) || !s.SerializeString(m_sText, "m_sText") ||
        !s.SerializeFloat(m_fTextScale, "") || !SerializeColor(s, m_oTextColor))
        return false;
    if (v >= 1 && (!m_rrLocalText.Serialize(s) || !s.SerializeUInt(m_uSentenceIndex, "")))
        return false;
    return v < 2 || m_rrFont.Serialize(s);
}

void qCCineBloc2dText::GetClassLabel(qCTString<qChar>& out) const
{
    out.Assign(m_sText);
}

void qCCineBloc2dText::Activate()
{
    qICineBloc2dElement::Activate();
    if (!m_rrLocalText.IsEmpty())
        m_rrLocalText.Resolve(&kTextLoadFlags);
    if (!m_rrFont.IsEmpty())
        m_rrFont.Resolve(&kTextLoadFlags);
}

const qCTString<>& qCCineBloc2dText::GetShownText() const
{
    // A localised text that is set but yields no object falls back to the literal text.
    if (!m_rrLocalText.IsEmpty())
        if (const qCLocalText* text = m_rrLocalText.Get())
            return text->GetSentence(m_uSentenceIndex);
    return m_sText;
}

qCUIWindow* qCCineBloc2dText::CreateWindow(qCUIWindow* parent)
{
    if (!parent)
        return nullptr;
    auto* label = new qCUILabel();
    parent->AddChild(label);
    label->m_bDrawFrame = false;
    if (!m_rrFont.IsEmpty() && m_rrFont.Get())
        label->SetFont(m_rrFont.GetPointer());
    // Font and scale are set before the content is updated, so that the size taken from it below
    // matches what is drawn.
    label->SetTextScale(ClampScale(m_fTextScale));
    label->SetTextColor(m_oTextColor);
    label->m_iAlignH = label->m_iAlignV = 1;
    const qCTString<>& text = GetShownText();
    if (!text.IsEmpty())
    {
        label->SetText(text);
        label->UpdateContent();
        label->ApplyContentSize();
    }
    return label;
}

void qCCineBloc2dText::ShrinkToWidth(i32 parentWidth, i32 parentHeight)
{
    (void)parentHeight;
    // The cast holds because this class's CreateWindow makes nothing but labels.
    auto* label = static_cast<qCUILabel*>(m_pWindow);
    if (!label || label->m_iWidth <= 0 || parentWidth >= label->m_iWidth)
        return;
    // The scale starts from the stored m_fTextScale, which stays unchanged. A label 1000 wide at
    // scale 1.5 in a parent 800 wide gets 0.8 * 1.5 = 1.2.
    label->SetTextScale(ClampScale(f32(parentWidth) / f32(label->m_iWidth) * m_fTextScale));
}
