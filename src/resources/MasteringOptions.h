// The options of one mastering: qCMasteringOptions (a SKU group, an option string and flags),
// qCMasteringConfig (options and eight strings) and qCLocalMasteringOption, the SKU chosen for this
// machine with a copy of that SKU's options (one global instance). Stored and copied only.
#pragma once

#include "resources/SkuGroup.h"

class qCMasteringOptions : public qISerializable
{
    Q_META_CLASS(qCMasteringOptions, 0x130C1CE3u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 6;

    qCSkuGroup m_oSkuGroup;
    qCTString<qChar> m_sOptionString;
    bool m_abFlagSetA[4] = {};
    bool m_abFlagSetB[3] = {};
    bool m_abFlagSetC[4] = {};
    bool m_abFlagSetD[4] = {};
    bool m_bFlag1 = true;
    bool m_bFlag2 = true;
    bool m_bFlag3 = false;
    bool m_bFlag4 = false;
    bool m_bFlag5 = false;
    bool m_bFlag6 = true;
    bool m_bFlag7 = true;
    bool m_bFlag8 = false;
    bool m_bFlag9 = true;
    bool m_bFlag10 = false;
    bool m_bFlag11 = true;
    bool m_bFlag12 = false;
    bool m_bFlag13 = false;
    bool m_bFlag14 = false;
    bool m_bFlag15 = false;
    bool m_bFlag16 = false;

    qCMasteringOptions() = default;
    qCMasteringOptions(const qCMasteringOptions&) = default;
    qCMasteringOptions& operator=(const qCMasteringOptions&) = default;

    void SetSkuGroup(qCSkuGroup group) { m_oSkuGroup = group; }
    // Members by the version recorded in the file; the second flag set B is stored twice.
    bool Serialize(qISerializer& s) override;
};

class qCMasteringConfig : public qISerializable
{
    Q_META_CLASS(qCMasteringConfig, 0x132CC5FAu)

public:
    qCMasteringOptions m_oOptions;
    qCTString<qChar> m_asConfigStrings[8];

    qCMasteringConfig() = default;
    qCMasteringConfig(const qCMasteringConfig&) = default;
    qCMasteringConfig& operator=(const qCMasteringConfig&) = default;
    explicit qCMasteringConfig(const qCMasteringOptions& options) : m_oOptions(options) {}

    // The options, then every string but string 3, which is not stored.
    bool Serialize(qISerializer& s) override;
};

// Plain reflected structure without a virtual table.
class qCLocalMasteringOption
{
    Q_META_VALUE_CLASS(qCLocalMasteringOption, 0x15331AAAu)

public:
    qCTString<qChar> m_sSkuId;
    qCMasteringOptions m_oMasteringOptions;

    // The options' defaults on platform Win32.
    qCLocalMasteringOption();

    qCTString<qChar> GetSkuId() const { return m_sSkuId; }
    // Stores id and copies the options of the last SKU of the mastering section with that id, or
    // resets them to the defaults on the section's first SKU group. Without a section the options
    // are kept; without a group the default group is kept.
    void SetSkuId(qCTString<qChar> id);
    const qCMasteringOptions& GetMasteringOptions() const { return m_oMasteringOptions; }
    void SetMasteringOptions(const qCMasteringOptions& options) { m_oMasteringOptions = options; }

    static void _RegisterMembers(qIMetaClass* meta);
};

// The local option of this machine.
qCLocalMasteringOption& GetLocalMasteringOption();
