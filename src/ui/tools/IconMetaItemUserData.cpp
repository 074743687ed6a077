/*
 * Loads editor icons through the texture library and keeps the references. Each record fetches its
 * picture when GetIcon is first called, whereas the shared placeholder is loaded and dropped by a
 * start hook.
 */
#include "ui/tools/IconMetaItemUserData.h"

#include "kernel/system/StartHook.h"

namespace
{
qCIconMetaItemUserDataApi gIconApi;
qCTexturePtr gDummyIcon;

// Releasing first serves both directions: a stop ends there, and a start loads into an empty
// reference.
void DummyIconHook(bool start)
{
    gDummyIcon.Release();
    if (start)
        GetTextureLibrary().GetResourceByPath(gDummyIcon, "Editor\\Icon\\icon_dummy.png"_qs, nullptr);
}

qSInitHook gDummyIconHook(&DummyIconHook, 0);
} // namespace

qCIconMetaItemUserData::~qCIconMetaItemUserData()
{
    for (qCTexturePtr& icon : m_aFurtherIcons)
        icon.Release();
    m_oIcon.Release();
}

// Clearing m_bTried lets GetIcon try again, even after a failed load.
void qCIconMetaItemUserData::SetIconPath(const qCTStringRef<qChar>& path)
{
    qCIconMetaItemUserDataBase::SetIconPath(path);
    m_oIcon.Release();
    m_bTried = false;
}

const qCTexturePtr& qCIconMetaItemUserData::GetIcon()
{
    if (!m_oIcon && !m_bTried && !GetIconPath().IsEmpty())
    {
        // Marked before the result is known, so a path that fails to load is tried once and not on
        // every call.
        m_bTried = true;
        GetTextureLibrary().GetResourceByPath(m_oIcon, GetIconPath(), nullptr);
    }
    return m_oIcon;
}

// With a null item the record is attached to nothing and the caller holds the returned pointer.
qCIconMetaItemUserDataBase* qCIconMetaItemUserDataApi::CreateUserData(qIMetaItem* item)
{
    auto* data = new qCIconMetaItemUserData();
    if (item)
        item->AddUserData(data);
    return data;
}

void qCIconMetaItemUserDataApi::SetIcon(qCIconMetaItemUserDataBase* userData, const qCTStringRef<qChar>& path)
{
    if (userData)
        userData->SetIconPath(path);
}

const qCTString<qChar>& qCIconMetaItemUserDataApi::GetIcon(const qCIconMetaItemUserDataBase* userData)
{
    // Static because a reference is returned, which must outlive the call when there is no record.
    static const qCTString<qChar> kNone;
    return userData ? userData->GetIconPath() : kNone;
}

qCIconMetaItemUserDataApi& GetIconMetaItemUserDataApi()
{
    return gIconApi;
}

qCIconMetaItemUserData::GlobalList* GetIconMetaItemUserDataList()
{
    return qCIconMetaItemUserData::GetGlobalList();
}

const qCTexturePtr& GetDummyIcon()
{
    return gDummyIcon;
}
