// Editor icons of reflection items: user data holding the icon's texture path and its lazily
// loaded pictures, every instance in one global list; an API object through which registrations
// attach such data; and the editor's placeholder icon, kept loaded for the whole run.
#pragma once

#include "kernel/containers/NodeList.h"
#include "meta/MetaItem.h"
#include "render/Texture.h"

class qCIconMetaItemUserData : public qCIconMetaItemUserDataBase, public qCTGlobalListNode<qCIconMetaItemUserData>
{
public:
    static constexpr u32 kFurtherIcons = 3;

    qCIconMetaItemUserData() = default;
    qCIconMetaItemUserData(const qCIconMetaItemUserData&) = delete;
    qCIconMetaItemUserData& operator=(const qCIconMetaItemUserData&) = delete;
    ~qCIconMetaItemUserData() override;

    // Stores the path and drops the loaded icon (even for the same path): its next user loads it.
    void SetIconPath(const qCTStringRef<qChar>& path) override;
    // The icon, loaded from the path on first use (empty when there is none).
    const qCTexturePtr& GetIcon();
    bool IsIconLoaded() const { return bool(m_oIcon); }

    qCTexturePtr m_aFurtherIcons[kFurtherIcons];

private:
    qCTexturePtr m_oIcon;
    bool m_bTried = false;
};

class qIIconMetaItemUserDataApi
{
public:
    virtual ~qIIconMetaItemUserDataApi() = default;
    virtual qCIconMetaItemUserDataBase* CreateUserData(qIMetaItem* item) = 0;
    virtual void SetIcon(qCIconMetaItemUserDataBase* userData, const qCTStringRef<qChar>& path) = 0;
    virtual const qCTString<qChar>& GetIcon(const qCIconMetaItemUserDataBase* userData) = 0;
};

class qCIconMetaItemUserDataApi : public qIIconMetaItemUserDataApi
{
public:
    // A new qCIconMetaItemUserData appended to the item's user data (the item owns it).
    qCIconMetaItemUserDataBase* CreateUserData(qIMetaItem* item) override;
    void SetIcon(qCIconMetaItemUserDataBase* userData, const qCTStringRef<qChar>& path) override;
    // The path itself, not a copy.
    const qCTString<qChar>& GetIcon(const qCIconMetaItemUserDataBase* userData) override;
    void SetUserDataPath(qCIconMetaItemUserDataBase* userData, const qCTStringRef<qChar>& path) { SetIcon(userData, path); }
    const qCTString<qChar>& GetUserDataPath(const qCIconMetaItemUserDataBase* userData) { return GetIcon(userData); }
};

// The one API object of the run.
qCIconMetaItemUserDataApi& GetIconMetaItemUserDataApi();
// Every live icon record, or null while there is none.
qCIconMetaItemUserData::GlobalList* GetIconMetaItemUserDataList();
// The placeholder icon the hook keeps (empty outside a run or when it cannot be read).
const qCTexturePtr& GetDummyIcon();
