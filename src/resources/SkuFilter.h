// qCSkuFiltering: for which SKUs a piece of mastering data holds, narrowed by platform, product,
// distribution and cooking option, shown as one line "platforms - products". Nothing tests a SKU
// against a filter; the relevance queries say which flags matter.
#pragma once

#include "kernel/containers/Vector.h"
#include "resources/SkuGroup.h"

// Appends " & " when out is not empty, then text.
void AppendWithAmpersand(qCTString<qChar>& out, const qCTStringRef<qChar>& text);

class qCSkuFiltering : public qISerializable
{
    Q_META_CLASS(qCSkuFiltering, 0x132E01CBu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 3;
    static constexpr u32 kMaxProducts = 32;

    bool m_bPlatformFiltering = false;
    bool m_bProductFiltering = false;
    bool m_bDistribFiltering = false;
    bool m_bCookingOptionFiltering = false;
    bool m_abPlatformsAllowed[qSPlatform::Count] = {};
    bool m_abProductsAllowed[kMaxProducts] = {};
    bool m_abWinDistribAllowed[qSWinDistrib::Count] = {};
    bool m_abMacDistribAllowed[qSMacDistrib::Count] = {};
    bool m_abPs4DistribAllowed[qSSceDistrib::Count] = {};
    bool m_abPs5DistribAllowed[qSSceDistrib::Count] = {};
    // Per platform, one flag per cooking option of the platform; only XOne's is stored.
    qCTVector<bool> m_avCookingOptionsAllowed[qSPlatform::Count];

    qCSkuFiltering();
    qCSkuFiltering(const qCSkuFiltering&) = default;
    qCSkuFiltering& operator=(const qCSkuFiltering&) = default;

    bool GetPlatformFiltering() const { return m_bPlatformFiltering; }
    void SetPlatformFiltering(bool on) { m_bPlatformFiltering = on; }
    bool GetProductFiltering() const { return m_bProductFiltering; }
    void SetProductFiltering(bool on) { m_bProductFiltering = on; }
    bool GetDistribFiltering() const { return m_bDistribFiltering; }
    void SetDistribFiltering(bool on) { m_bDistribFiltering = on; }
    bool GetCookingOptionFiltering() const { return m_bCookingOptionFiltering; }
    void SetCookingOptionFiltering(bool on) { m_bCookingOptionFiltering = on; }
    bool GetPlatformsAllowed(u32 i) const { return m_abPlatformsAllowed[i]; }
    void SetPlatformsAllowed(bool on, u32 i) { m_abPlatformsAllowed[i] = on; }
    bool GetProductsAllowed(u32 i) const { return m_abProductsAllowed[i]; }
    void SetProductsAllowed(bool on, u32 i) { m_abProductsAllowed[i] = on; }
    bool GetWinDistribAllowed(u32 i) const { return m_abWinDistribAllowed[i]; }
    void SetWinDistribAllowed(bool on, u32 i) { m_abWinDistribAllowed[i] = on; }
    bool GetMacDistribAllowed(u32 i) const { return m_abMacDistribAllowed[i]; }
    void SetMacDistribAllowed(bool on, u32 i) { m_abMacDistribAllowed[i] = on; }
    bool GetPs4DistribAllowed(u32 i) const { return m_abPs4DistribAllowed[i]; }
    void SetPs4DistribAllowed(bool on, u32 i) { m_abPs4DistribAllowed[i] = on; }
    bool GetPs5DistribAllowed(u32 i) const { return m_abPs5DistribAllowed[i]; }
    void SetPs5DistribAllowed(bool on, u32 i) { m_abPs5DistribAllowed[i] = on; }
    // Entries the stored XOne vector lacks read as false.
    bool GetXOneCookingOptionAllowed(u32 i) const;
    void SetXOneCookingOptionAllowed(bool on, u32 i);

    bool IsXOneCookingOptionRelevant() const;
    bool IsPs5DistribRelevant() const;
    bool IsPs4DistribRelevant() const;
    bool IsMacDistribRelevant() const;
    bool IsWinDistribRelevant() const;

    // "(a & b)" of the allowed options of a family; empty when all or none are allowed.
    void GetXOneCookingOptionsText(qCTString<qChar>& out) const;
    void GetPs5DistribText(qCTString<qChar>& out) const;
    void GetPs4DistribText(qCTString<qChar>& out) const;
    void GetMacDistribText(qCTString<qChar>& out) const;
    void GetWinDistribText(qCTString<qChar>& out) const;

    // Appends the platforms half of the label.
    void GetPlatformsText(qCTString<qChar>& out) const;
    // The products half, from the mastering section's product list ("All products" without one).
    void GetProductsText(qCTString<qChar>& out) const;
    // "platforms - products".
    void GetClassLabel(qCTString<qChar>& out) const override;

    // Flags, the five allowed arrays (older form in data of minor 0), then by minor version the
    // PS5 distributions and the cooking-option data.
    bool Serialize(qISerializer& s) override;

    static void _RegisterMembers(qIMetaClass* meta);
};
