// The application settings section "Mastering": products, SKU groups, SKUs, mastering defines, two
// lists of owned objects (mastering actions among them), the application name and per-platform
// strings. It owns the objects of its four pointer lists; a copy duplicates them.
#pragma once

#include "app/ApplicationSettings.h"
#include "resources/MasteringAction.h"
#include "resources/Sku.h"

class qCMasteringApplicationSettingsSection : public qIApplicationSettingsSection
{
    Q_META_CLASS(qCMasteringApplicationSettingsSection, 0x131AB496u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 18;

    qCTVector<qCTString<qChar>> m_vsProducts;
    qCTVector<qCSkuGroup> m_vSkuGroups;
    qCTVector<qCSku*> m_vpSkus;
    qCTVector<qCMasteringDefine*> m_vpMasteringDefines;
    qCTVector<qISerializable*> m_vpObjectsA;
    qCTVector<qISerializable*> m_vpObjectsB;
    qCTString<qChar> m_sApplicationName;
    bool m_bMasterFlagA = false;
    qCTString<qChar> m_sMasterStringA;
    qCTString<qChar> m_sMasterStringB;
    qCTString<qChar> m_sMasterStringC;
    u32 m_uMasterValue = 0;
    bool m_bMasterFlagB = false;
    qCTString<qChar> m_sMasterStringD;
    qCTString<qChar> m_sMasterStringE;
    qCTString<qChar> m_sMasterStringF;
    qCTString<qChar> m_asPs4StringsA[4];
    qCTString<qChar> m_asPs4StringsB[4];
    qCTString<qChar> m_asPs4StringsC[4];
    qCTString<qChar> m_asPs5StringsA[4];
    qCTString<qChar> m_asPs5StringsB[4];
    qCTString<qChar> m_sXOneStringA;
    qCTString<qChar> m_sXOneStringB;
    qCTString<qChar> m_sWinStoreString;
    qCTString<qChar> m_sLocalStringA;
    qCTString<qChar> m_sLocalStringB;
    qCTString<qChar> m_sLocalStringC;
    qCTString<qChar> m_sLocalStringD;
    i32 m_iValueA = 4;
    i32 m_iValueB = 4;

    qCMasteringApplicationSettingsSection() = default;
    // Duplicates the objects of the four owned lists.
    qCMasteringApplicationSettingsSection(const qCMasteringApplicationSettingsSection& other);
    qCMasteringApplicationSettingsSection& operator=(const qCMasteringApplicationSettingsSection&) = delete;
    ~qCMasteringApplicationSettingsSection() override;

    // Members by the version recorded in the file (0 to 18).
    bool Serialize(qISerializer& s) override;
    // Empties what a delivered build for platform does not need: for this section the settings
    // base's reset slot is the strip for a platform.
    void ResetToDefault(u32 platform) override { StripForPlatform(platform); }
    void StripForPlatform(u32 platform);
    const qCTString<qChar>* GetApplicationName() const override { return &m_sApplicationName; }

    // Keeps only letters and digits of the UTF-8 text, non-ASCII ones as their closest ASCII.
    void SetApplicationName(const qCTStringRef<qChar>& utf8);
    static qCTString<qChar> CleanApplicationName(const qCTStringRef<qChar>& utf8);

    // Setters of the stored values, for editing code.
    using Text = qCTStringRef<qChar>;
    void SetMasterFlagA(bool value) { m_bMasterFlagA = value; }
    void SetMasterStringA(const Text& value) { m_sMasterStringA = value; }
    void SetMasterStringB(const Text& value) { m_sMasterStringB = value; }
    void SetMasterStringC(const Text& value) { m_sMasterStringC = value; }
    void SetMasterValue(u32 value) { m_uMasterValue = value; }
    void SetMasterFlagB(bool value) { m_bMasterFlagB = value; }
    void SetMasterStringD(const Text& value) { m_sMasterStringD = value; }
    void SetMasterStringE(const Text& value) { m_sMasterStringE = value; }
    void SetMasterStringF(const Text& value) { m_sMasterStringF = value; }
    // One element of a four-string array; an index past the array changes nothing.
    void SetPs4StringA(u32 index, const Text& value) { SetElement(m_asPs4StringsA, index, value); }
    void SetPs4StringB(u32 index, const Text& value) { SetElement(m_asPs4StringsB, index, value); }
    void SetPs4StringC(u32 index, const Text& value) { SetElement(m_asPs4StringsC, index, value); }
    void SetPs5StringA(u32 index, const Text& value) { SetElement(m_asPs5StringsA, index, value); }
    void SetPs5StringB(u32 index, const Text& value) { SetElement(m_asPs5StringsB, index, value); }
    void SetXOneStringA(const Text& value) { m_sXOneStringA = value; }
    void SetXOneStringB(const Text& value) { m_sXOneStringB = value; }
    void SetWinStoreString(const Text& value) { m_sWinStoreString = value; }
    void SetLocalStringA(const Text& value) { m_sLocalStringA = value; }
    void SetLocalStringB(const Text& value) { m_sLocalStringB = value; }
    void SetLocalStringC(const Text& value) { m_sLocalStringC = value; }
    void SetLocalStringD(const Text& value) { m_sLocalStringD = value; }

    // SKU groups: append {no product, Win32}, remove, replace.
    void AppendSkuGroup();
    void RemoveSkuGroup(u32 index) { m_vSkuGroups.RemoveAt(index); }
    void SetSkuGroups(const qCTVector<qCSkuGroup>& groups) { m_vSkuGroups = groups; }
    // Products: append an empty name and return it, remove, replace.
    qCTString<qChar>& AppendProduct() { return *m_vsProducts.AppendDefault(); }
    void RemoveProduct(u32 index) { m_vsProducts.RemoveAt(index); }
    void SetProducts(const qCTVector<qCTString<qChar>>& products) { m_vsProducts = products; }
    // Owned lists: create or take, remove (the object is destroyed).
    qCSku*& CreateSku();
    void RemoveSku(u32 index);
    qCMasteringDefine*& CreateMasteringDefine();
    void RemoveMasteringDefine(u32 index);
    void AppendObjectA(qISerializable* object) { m_vpObjectsA.Append(object); }
    void RemoveObjectA(u32 index);
    void AppendObjectB(qISerializable* object) { m_vpObjectsB.Append(object); }
    void RemoveObjectB(u32 index);
    // Replace a list's pointers; the objects held before are the caller's to delete.
    void SetSkus(const qCTVector<qCSku*>& skus) { m_vpSkus = skus; }
    void SetMasteringDefines(const qCTVector<qCMasteringDefine*>& defines) { m_vpMasteringDefines = defines; }
    void SetObjectsA(const qCTVector<qISerializable*>& objects) { m_vpObjectsA = objects; }
    void SetObjectsB(const qCTVector<qISerializable*>& objects) { m_vpObjectsB = objects; }

    // The section of the process's settings, or null.
    static qCMasteringApplicationSettingsSection* Find();

private:
    static void SetElement(qCTString<qChar> (&strings)[4], u32 index, const Text& value)
    {
        if (index < 4)
            strings[index] = value;
    }
    void DeleteOwnedObjects();
    template <class T>
    bool ReadOwned(qISerializer& s, qCTVector<T*>& list);
    template <class T>
    bool KeepOwnedOnce(qISerializer& s, qCTVector<T*>& list);
};
