/*
 * Loads, saves, edits and previews descriptions of still and flip-book pictures, and builds their
 * windows. Texture references are resolved on loading, after a change, before a preview and before
 * a window is built, so none of these steps relies on an earlier one. The still picture answers
 * with a stored aspect ratio, while the animated one derives its ratio from texture and grid on
 * request. Edits to the grid or the frames pass through setters that call one another, so the
 * frame range is clamped again after each change. Both kinds share the helpers for labels and
 * window setup.
 */
#include "ui/elements/PictureDesc.h"

#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "meta/MetaConstraint.h"
#include "meta/MetaField.h"
#include "meta/BuiltinReflection.h"
#include "meta/maths/MathsReflection.h"
#include "ui/elements/EditorPreview.h"
#include "ui/toolkit/UILabel.h"
#include "ui/toolkit/UILayoutWindow.h"
#include "ui/toolkit/UILayouters.h"

#include <algorithm>
#include <cmath>

namespace
{
// Sets the label and version only; unlike the animated picture's function below, it registers no
// members.
void FillPictureDesc(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("2D picture"_qs);
    metaClass->SetVersion(qC2dPictureDesc::kVersionMajor, qC2dPictureDesc::kVersionMinor);
}

// The version comes from the same constants that Serialize assumes when saving, so the two stay in
// step. Grid and frame numbers are registered through their accessors, which makes an edit run the
// clamping setters; colour, mouse flag, rate and restart flag are bound straight to their fields.
void FillAnimPictureDesc(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("2D anim picture"_qs);
    metaClass->SetVersion(qC2dAnimPictureDesc::kVersionMajor, qC2dAnimPictureDesc::kVersionMinor);
    using C = qC2dAnimPictureDesc;
    // The group name stays pending for the members registered after it, so it is set back to empty
    // at the end of this function.
    SetPendingMemberGroup("Anim Picture"_qs);
    if (auto* picture = Q_META_PROPERTY(meta, C, Ui_GetPic, Ui_SetPic, 0x078C6B01u))
        picture->SetLabel("Picture"_qs);
    RegisterMetaAttribute<C, &C::m_cColor>(meta, 0x078C6B02u, "m_cColor"_qs);
    using GridGetter = qCUInt2 (C::*)() const;
    using GridSetter = void (C::*)(const qCUInt2&);
    // Ui_SetGridSize is overloaded, so the cast to GridSetter is what picks the version taking a
    // single qCUInt2.
    if (auto* grid = RegisterMetaProperty<C>(meta, 0x078C6B03u, "Ui_GetGridSize/Ui_SetGridSize"_qs,
                                             GridGetter(&C::Ui_GetGridSize), GridSetter(&C::Ui_SetGridSize)))
    {
        grid->NameFromAccessors("Ui_GetGridSize"_qs, "Ui_SetGridSize"_qs);
        grid->SetName("Ui_GetGridSize/Ui_SetGridSize"_qs);
    }
    RegisterMetaAttribute<C, &C::m_bReceiveMouseEvents>(meta, 0x078C6B04u, "m_bReceiveMouseEvents"_qs);
    Q_META_PROPERTY(meta, C, Ui_GetDebugFrame, Ui_SetDebugFrame, 0x078C6B05u);
    Q_META_PROPERTY(meta, C, Ui_GetStartFrame, Ui_SetStartFrame, 0x078C6B06u);
    Q_META_PROPERTY(meta, C, Ui_GetStartLoopFrame, Ui_SetStartLoopFrame, 0x078C6B07u);
    Q_META_PROPERTY(meta, C, Ui_GetEndFrame, Ui_SetEndFrame, 0x078C6B08u);
    // The minimum lies just above zero, which puts a rate of zero or below outside the constraint.
    if (auto* fps = RegisterMetaAttribute<C, &C::m_fFps>(meta, 0x078C6B09u, "m_fFps"_qs))
        fps->AddConstraint(new qCTMinMetaConstraint<f32>(1e-07f));
    RegisterMetaAttribute<C, &C::m_bRestartOnGlobalVisibility>(meta, 0x078C6B0Au, "m_bRestartOnGlobalVisibility"_qs);
    SetPendingMemberGroup(""_qs);
}

// Picture windows take no clicks of their own and keep the description's rotation.
void SetupPictureWindow(qCUIWindow& window, const qC2dElementDesc& desc, bool mouse)
{
    // Children may draw beyond the picture's rectangle.
    window.SetFlag(qCUIWindow::Flag_ClipChildren, false);
    window.m_uFlags2 &= u8(~qCUIWindow::Flag2_FocusOnClick);
    window.m_fRotation = desc.m_fRotation;
    window.SetFlag(qCUIWindow::Flag_MouseTarget, mouse);
}

} // namespace

// Requiring both sides to be above zero lets callers divide by width or height without a check of
// their own. A known size does not mean the texture is loaded; RecomputeAspectRatio tests that
// separately.
const qCTexture* GetSizedUiTexture(const qCTextureRef& ref)
{
    const qCTexture* texture = ref.Get();
    return texture && texture->HasSize() && texture->GetWidth() > 0 && texture->GetHeight() > 0 ? texture : nullptr;
}

void ResolveUiTexture(qCTextureRef& ref, u32 flags)
{
    if (!ref.IsEmpty())
        ref.Resolve(&flags);
}

void GetPictureClassLabel(const qC2dElementDesc& desc, const qCTextureRef& texture, qCTString<qChar>& out)
{
    qCTStringRef<> file;
    texture.GetFileName(file);
    // The base label is called by its qualified name because the overrides of GetClassLabel call
    // this function: a virtual call here would recurse without end.
    if (desc.m_sName.IsEmpty() && !file.IsEmpty())
        out = qCTString<qChar>(file);
    else
        desc.qC2dElementDesc::GetClassLabel(out);
}

// ------------------------------------------------------------------------------------- picture

bool qC2dPictureDesc::Serialize(qISerializer& s)
{
    // Saving writes the newest layout, while loading follows the minor version of the record. The
    // order of the reads is the stored format, so a new field needs a higher minor version and its
    // own test. A record of minor 2, for example, holds colour and mouse flag but no rectangle,
    // which then keeps its current value, the full texture by default.
    const u32 minor = s.IsSaving() ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    if (!qC2dElementDesc::Serialize(s) || !m_oTexture.Serialize(s))
        return false;
    if (minor >= 1 && !::Serialize(s, m_cColor))
        return false;
    if (minor >= 2 && !s.SerializeBool(m_bReceiveMouseEvents, ""))
        return false;
    if (minor >= 3 && (!s.SerializeFloat(m_oTexRect.m_fX, "") || !s.SerializeFloat(m_oTexRect.m_fY, "") ||
                       !s.SerializeFloat(m_oTexRect.m_fWidth, "") || !s.SerializeFloat(m_oTexRect.m_fHeight, "")))
        return false;
    if (minor >= 4 && !s.SerializeFloat(m_fAspectRatio, ""))
        return false;
    if (!s.IsSaving())
    {
        // The texture has to be resolved before the ratio is computed, since the ratio is read
        // from its size. Cooked data keeps the ratio it was stored with.
        ResolveUiTexture(m_oTexture, kTextureLoadFlags);
        if (!s.IsCooked())
            RecomputeAspectRatio();
        // The first flag defaults to true, so records from before the flags were stored must clear
        // it explicitly; the other two keep their values.
        if (minor < 5)
            m_abFlags[0] = false;
    }
    if (minor < 5)
        return true;
    return s.SerializeBool(m_abFlags[0], "") && s.SerializeBool(m_abFlags[1], "") && s.SerializeBool(m_abFlags[2], "");
}

void qC2dPictureDesc::GetClassLabel(qCTString<qChar>& out) const
{
    GetPictureClassLabel(*this, m_oTexture, out);
}

void qC2dPictureDesc::LoadResources()
{
    qC2dElementDesc::LoadResources();
    ResolveUiTexture(m_oTexture, kTextureLoadFlags);
}

void qC2dPictureDesc::UnloadResources()
{
    qC2dElementDesc::UnloadResources();
    m_oTexture.Release();
}

void qC2dPictureDesc::OnChanged()
{
    qC2dElementDesc::OnChanged();
    ResolveUiTexture(m_oTexture, kTextureLoadFlags);
}

void qC2dPictureDesc::RecomputeAspectRatio()
{
    const qCTexture* texture = GetSizedUiTexture(m_oTexture);
    m_fAspectRatio = texture && texture->IsLoaded() ? f32(texture->GetWidth()) / f32(texture->GetHeight()) : 1.0f;
}

void qC2dPictureDesc::DrawEditorPreview(const qSUIRect& root, const qSUIRect& parent, const void*,
                                        qCImRenderer& renderer)
{
    // The preview may run before LoadResources has, hence the resolve here. The rectangle goes in
    // as two corners: x 0.25 with width 0.5 spans 0.25 to 0.75. Unlike in CreateWindow, it is not
    // snapped to texels.
    ResolveUiTexture(m_oTexture, kTextureLoadFlags);
    if (!m_oTexture.Get())
        return;
    const qSUiPreviewBox box = UiPreviewBox(ComputeRect(root, parent), parent);
    const STexRect& r = m_oTexRect;
    qCVec2 uv[4];
    // As the window shows it: the rectangle's top texels at the top.
    UiPreviewRegion(r.m_fX, r.m_fY, r.m_fX + r.m_fWidth, r.m_fY + r.m_fHeight, uv);
    DrawUiPreviewQuad(renderer, box, m_oTexture.Get(), uv, UiPreviewParams(box, m_fRotation, m_cColor));
}

// Without a named texture the window keeps its own default texture, coordinates and colour. If the
// texture is named but its size is unknown, texture and colour are set and the coordinates stay at
// their defaults. With a null parent the window is returned unattached.
qCUIWindow* qC2dPictureDesc::CreateWindow(qCUIWindow* parent)
{
    auto* picture = new qCUIPicture();
    if (parent)
        parent->AddChild(picture);
    if (!m_oTexture.IsEmpty())
    {
        ResolveUiTexture(m_oTexture, kTextureLoadFlags);
        picture->SetTexture(m_oTexture.GetPointer());
        if (const qCTexture* texture = GetSizedUiTexture(m_oTexture))
        {
            // Snapped to whole texels.
            const f32 width = f32(texture->GetWidth());
            const f32 height = f32(texture->GetHeight());
            const f32 left = std::trunc(m_oTexRect.m_fX * width);
            const f32 top = std::trunc(m_oTexRect.m_fY * height);
            // The width is truncated by itself and added to the snapped left edge, so the texel
            // count does not depend on the position. On a texture 256 wide, x 0.1 and width 0.1
            // give left 25 and right 50, whereas truncating the right edge directly (51.2) would
            // give 51.
            const f32 right = left + std::trunc(m_oTexRect.m_fWidth * width);
            const f32 bottom = top + std::trunc(m_oTexRect.m_fHeight * height);
            // Corners run from the top left by way of top right and bottom right to bottom left,
            // the order in which m_aUV is filled.
            const f32 corners[4][2] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
            for (u32 i = 0; i < 4; ++i)
            {
                picture->m_aUV[i][0] = corners[i][0] / width;
                picture->m_aUV[i][1] = corners[i][1] / height;
            }
        }
        picture->m_cColor = m_cColor;
    }
    SetupPictureWindow(*picture, *this, m_bReceiveMouseEvents);
    return picture;
}

// ------------------------------------------------------------------------------------- animated picture

bool qC2dAnimPictureDesc::Serialize(qISerializer& s)
{
    // Fields do not lie in the order of their versions: the restart flag of minor 3 comes before
    // the debug frame of minor 2. Moving a read to sort them would break existing records.
    if (!qC2dElementDesc::Serialize(s) || !m_oTexture.Serialize(s))
        return false;
    const u32 minor = s.IsSaving() ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    if (!s.SerializeUInt(m_uColumns, "") || !s.SerializeUInt(m_uRows, "") || !::Serialize(s, m_cColor) ||
        !s.SerializeBool(m_bReceiveMouseEvents, ""))
        return false;
    if (minor >= 3 && !s.SerializeBool(m_bRestartOnGlobalVisibility, ""))
        return false;
    if (minor >= 2 && !s.SerializeUInt(m_uDebugFrame, ""))
        return false;
    if (!s.SerializeUInt(m_uStartFrame, ""))
        return false;
    if (minor >= 1)
    {
        if (!s.SerializeUInt(m_uStartLoopFrame, ""))
            return false;
    }
    else
        m_uStartLoopFrame = m_uStartFrame;
    if (!s.SerializeUInt(m_uEndFrame, "") || !s.SerializeFloat(m_fFps, ""))
        return false;
    if (!s.IsSaving())
        ResolveUiTexture(m_oTexture);
    return true;
}

void qC2dAnimPictureDesc::GetClassLabel(qCTString<qChar>& out) const
{
    GetPictureClassLabel(*this, m_oTexture, out);
}

void qC2dAnimPictureDesc::LoadResources()
{
    qC2dElementDesc::LoadResources();
    ResolveUiTexture(m_oTexture);
}

void qC2dAnimPictureDesc::UnloadResources()
{
    qC2dElementDesc::UnloadResources();
    m_oTexture.Release();
}

void qC2dAnimPictureDesc::OnChanged()
{
    qC2dElementDesc::OnChanged();
    ResolveUiTexture(m_oTexture);
}

// Works on a texture not yet resolved, which is why the reference is mutable. A 512 by 256 texture
// with 4 columns and 2 rows gives 2 x 2 / 4 = 1, matching its cells of 128 by 128. With zero
// columns the ratio of the whole texture is returned, avoiding a division by zero.
f32 qC2dAnimPictureDesc::GetAspectRatio() const
{
    ResolveUiTexture(m_oTexture);
    const qCTexture* texture = GetSizedUiTexture(m_oTexture);
    if (!texture)
        return 1.0f;
    const f32 ratio = f32(texture->GetWidth()) / f32(texture->GetHeight());
    return m_uColumns ? ratio * f32(m_uRows) / f32(m_uColumns) : ratio;
}

qCUIWindow* qC2dAnimPictureDesc::CreateWindow(qCUIWindow* parent)
{
    // With no texture named, a plain layout window without margins takes the picture's place, so
    // callers get a window in either case.
    if (m_oTexture.IsEmpty())
    {
        auto* window = new qCUILayoutWindow();
        window->SetMargins(0, 0, 0, 0);
        window->SetLayouter(&qCUILayouterVertMini::Instance());
        if (parent)
            parent->AddChild(window);
        SetupPictureWindow(*window, *this, m_bReceiveMouseEvents);
        return window;
    }
    ResolveUiTexture(m_oTexture);
    auto* window = new qCUIAnimPicture();
    window->m_cColor = m_cColor;
    SetupPictureWindow(*window, *this, m_bReceiveMouseEvents);
    window->m_iColumns = i32(m_uColumns);
    window->m_iRows = i32(m_uRows);
    window->m_oTexture = m_oTexture.GetPointer();
    window->m_iFirstFrame = m_uStartFrame;
    window->m_iLoopFrame = m_uStartLoopFrame;
    window->m_iLastFrame = m_uEndFrame;
    window->m_fFramesPerSecond = m_fFps;
    window->m_fTime = 0.0f;
    window->m_bPlaying = false;
    // Added once set up: a visible window joins its root's update list as it starts playing.
    if (parent)
        parent->AddChild(window);
    // Playback starts last, once grid, frame range and rate are in place and the time is at zero.
    window->Play();
    return window;
}

void qC2dAnimPictureDesc::Ui_SetPic(const qCResourceRef& ref)
{
    // The edit flags are used for the first resolve; OnChanged then runs the base's handling and
    // resolves again with the default flags.
    m_oTexture = ref;
    ResolveUiTexture(m_oTexture, kUiTextureEditFlags);
    OnChanged();
}

void qC2dAnimPictureDesc::Ui_SetGridSize(u32 columns, u32 rows)
{
    m_uColumns = std::max(columns, 1u);
    m_uRows = std::max(rows, 1u);
    // Passing the unchanged end frame back through its setter fits the range to the new grid.
    // Going from 4 by 4 to 2 by 3 leaves 6 cells, so an end frame of 15 becomes 5, and start and
    // loop start follow.
    Ui_SetEndFrame(m_uEndFrame);
}

void qC2dAnimPictureDesc::Ui_SetEndFrame(u32 frame)
{
    // The product is taken in 64 bits because 65536 by 65536 cells would wrap to 0 in 32. Counting
    // each side as at least 1 keeps cells - 1 from underflowing.
    const u64 cells = u64(std::max(m_uColumns, 1u)) * u64(std::max(m_uRows, 1u));
    m_uEndFrame = u32(std::min<u64>(frame, cells - 1));
    // The start is clamped before the loop start, whose setter relies on start <= end.
    m_uStartFrame = std::min(m_uStartFrame, m_uEndFrame);
    Ui_SetStartLoopFrame(m_uStartLoopFrame);
}

void qC2dAnimPictureDesc::Ui_SetStartFrame(u32 frame)
{
    m_uStartFrame = std::min(frame, m_uEndFrame);
    Ui_SetStartLoopFrame(m_uStartLoopFrame);
}

void qC2dAnimPictureDesc::Ui_SetStartLoopFrame(u32 frame)
{
    // With start 4 and end 10, a request for 2 gives 4 and one for 12 gives 10.
    m_uStartLoopFrame = std::max(m_uStartFrame, std::min(frame, m_uEndFrame));
}

void qC2dAnimPictureDesc::Ui_SetDebugFrame(u32 frame)
{
    // A frame past the end falls back to the loop start instead of the end: with loop start 2 and
    // end 7, 9 becomes 2 while 7 stays.
    m_uDebugFrame = frame > m_uEndFrame ? m_uStartLoopFrame : frame;
}

void qC2dAnimPictureDesc::DrawEditorPreview(const qSUIRect& root, const qSUIRect& parent, const void*,
                                            qCImRenderer& renderer)
{
    ResolveUiTexture(m_oTexture);
    // An empty grid draws nothing, although GetFrameCell itself would treat it as a single cell.
    if (!m_oTexture.Get() || m_uColumns == 0 || m_uRows == 0)
        return;
    const qSUiPreviewBox box = UiPreviewBox(ComputeRect(root, parent), parent);
    f32 cell[4];
    GetFrameCell(m_uDebugFrame, cell);
    qCVec2 uv[4];
    // As the window shows it: the first texel row at the top (the view's y axis is up, the
    // texture's rows go down).
    UiPreviewRegion(cell[0], cell[1], cell[0] + cell[2], cell[1] + cell[3], uv);
    DrawUiPreviewQuad(renderer, box, m_oTexture.Get(), uv, UiPreviewParams(box, m_fRotation, m_cColor));
}

void qC2dAnimPictureDesc::GetFrameCell(u32 frame, f32 (&cell)[4]) const
{
    // Zero sides count as 1, so neither the modulo nor the divisions meet a zero. In a 4 by 4 grid
    // frame 6 lies in column 2 of row 1, giving left 0.5, top 0.25 and a size of 0.25 each way.
    const u32 columns = std::max(m_uColumns, 1u), rows = std::max(m_uRows, 1u);
    cell[0] = f32(frame % columns) / f32(columns);
    cell[1] = f32(frame / columns) / f32(rows);
    cell[2] = 1.0f / f32(columns);
    cell[3] = 1.0f / f32(rows);
}

Q_META_CLASS_REGISTER(qC2dPictureDesc, qC2dElementDesc, MetaClassOption_NoCopy, &FillPictureDesc)
Q_META_CLASS_REGISTER(qC2dAnimPictureDesc, qC2dElementDesc, MetaClassOption_NoCopy, &FillAnimPictureDesc)
