#include "ui/elements/PictureDesc.h"

#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "ui/toolkit/UILabel.h"

#include <cmath>

namespace
{
void FillPictureDesc(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("2D picture"_qs);
    metaClass->SetVersion(qC2dPictureDesc::kVersionMajor, qC2dPictureDesc::kVersionMinor);
}
} // namespace

bool qC2dPictureDesc::Serialize(qISerializer& s)
{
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
        ResolveTexture();
        if (!s.IsCooked())
            RecomputeAspectRatio();
        if (minor < 5)
            m_abFlags[0] = false;
    }
    if (minor < 5)
        return true;
    return s.SerializeBool(m_abFlags[0], "") && s.SerializeBool(m_abFlags[1], "") && s.SerializeBool(m_abFlags[2], "");
}

void qC2dPictureDesc::GetClassLabel(qCTString<qChar>& out) const
{
    if (m_sName.IsEmpty() && !m_oTexture.IsEmpty())
    {
        qCTStringRef<> file;
        m_oTexture.GetFileName(file);
        if (file.GetLength() != 0)
        {
            out = qCTString<qChar>(file);
            return;
        }
    }
    qC2dElementDesc::GetClassLabel(out);
}

void qC2dPictureDesc::ResolveTexture()
{
    if (m_oTexture.IsEmpty())
        return;
    const u32 flags = kTextureLoadFlags;
    m_oTexture.Resolve(&flags);
}

void qC2dPictureDesc::LoadResources()
{
    qC2dElementDesc::LoadResources();
    ResolveTexture();
}

void qC2dPictureDesc::UnloadResources()
{
    qC2dElementDesc::UnloadResources();
    m_oTexture.Release();
}

void qC2dPictureDesc::OnChanged()
{
    qC2dElementDesc::OnChanged();
    ResolveTexture();
}

void qC2dPictureDesc::RecomputeAspectRatio()
{
    const qCTexture* texture = m_oTexture.Get();
    m_fAspectRatio = texture && texture->IsLoaded() && texture->HasSize() && texture->GetHeight() != 0
                         ? f32(texture->GetWidth()) / f32(texture->GetHeight())
                         : 1.0f;
}

qCUIWindow* qC2dPictureDesc::CreateWindow(qCUIWindow* parent)
{
    auto* picture = new qCUIPicture();
    if (parent)
        parent->AddChild(picture);
    if (!m_oTexture.IsEmpty())
    {
        ResolveTexture();
        picture->SetTexture(m_oTexture.GetPointer());
        const qCTexture* texture = m_oTexture.Get();
        if (texture && texture->HasSize() && texture->GetWidth() != 0 && texture->GetHeight() != 0)
        {
            const f32 width = f32(texture->GetWidth());
            const f32 height = f32(texture->GetHeight());
            const f32 left = std::trunc(m_oTexRect.m_fX * width);
            const f32 top = std::trunc(m_oTexRect.m_fY * height);
            const f32 right = left + std::trunc(m_oTexRect.m_fWidth * width);
            const f32 bottom = top + std::trunc(m_oTexRect.m_fHeight * height);
            const f32 corners[4][2] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
            for (u32 i = 0; i < 4; ++i)
            {
                picture->m_aUV[i][0] = corners[i][0] / width;
                picture->m_aUV[i][1] = corners[i][1] / height;
            }
        }
    }
    picture->m_cColor = m_cColor;
    picture->SetFlag(qCUIWindow::Flag_ClipChildren, false);
    picture->m_uFlags2 &= u8(~qCUIWindow::Flag2_FocusOnClick);
    picture->m_fRotation = m_fRotation;
    picture->SetFlag(qCUIWindow::Flag_MouseTarget, m_bReceiveMouseEvents);
    return picture;
}

Q_META_CLASS_REGISTER(qC2dPictureDesc, qC2dElementDesc, MetaClassOption_NoCopy, &FillPictureDesc)
