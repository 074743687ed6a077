// qCSku, a named product configuration of the mastering settings (an id and its mastering options),
// and the running SKU: qCCurrentSku, read once at start-up from "CurrentSkuLabel" of the
// "Resources" section of "EngineSettings.ini" in the resource root and kept in one global record.
#pragma once

#include "resources/MasteringOptions.h"

class qCSku : public qISerializable
{
    Q_META_CLASS(qCSku, 154u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    qCTString<qChar> m_sSkuId;
    qCMasteringOptions m_oMasteringOptions;

    // Default options on the group {no product, Win32, every cooking option 0}.
    qCSku();
    qCSku(const qCSku&) = default;
    qCSku& operator=(const qCSku&) = default;
    explicit qCSku(const qCMasteringOptions& options) : m_oMasteringOptions(options) {}

    qCTString<qChar> GetSkuId() const { return m_sSkuId; }
    void SetSkuId(qCTString<qChar> id) { m_sSkuId = id; }
    const qCMasteringOptions& GetMasteringOptions() const { return m_oMasteringOptions; }
    void SetMasteringOptions(const qCMasteringOptions& options) { m_oMasteringOptions = options; }
    void ComputeSkuId() { m_sSkuId.Clear(); }

    // Id, options, and an obsolete bool in data of minor 0.
    bool Serialize(qISerializer& s) override;

    static void _RegisterMembers(qIMetaClass* meta);
};

// Plain reflected record without a virtual table.
class qCCurrentSku
{
    Q_META_VALUE_CLASS(qCCurrentSku, 0x13110585u)

public:
    qCSkuGroup m_oSkuGroup;
    qCTString<qChar> m_sExtraText;
    qSWinDistrib::EType m_eWinDistrib = qSWinDistrib::NoDRM;
    qSMacDistrib::EType m_eMacDistrib = qSMacDistrib::AppStore;
    qSSceDistrib::EType m_ePs4Distrib = qSSceDistrib::SCEE;
    qSSceDistrib::EType m_ePs5Distrib = qSSceDistrib::SCEE;
    bool m_bExtraFlag = false;
    bool m_bCheatsEnabled = false;

    void SetCheatsEnabled(bool enabled) { m_bCheatsEnabled = enabled; }
    void SetWinDistrib(qSWinDistrib::EType value) { m_eWinDistrib = value; }
    void SetPs4Distrib(qSSceDistrib::EType value) { m_ePs4Distrib = value; }
    void SetPs5Distrib(qSSceDistrib::EType value) { m_ePs5Distrib = value; }
    // Builds the group's label; launching with another SKU is not done here.
    void LaunchGameWithSimulatedSku();

    // Copies record into the running SKU and returns it.
    static qCCurrentSku& SetRunning(const qCCurrentSku& record);
    static const qCCurrentSku& GetRunning();

    // The record a "CurrentSkuLabel" value gives: "product_platform_build_distribution", pieces
    // split at underscores (empty pieces dropped). Missing pieces keep the defaults.
    static qCCurrentSku FromLabel(const qCTStringRef<qChar>& label);

    static void _RegisterMembers(qIMetaClass* meta);
};

// Start hook (3300): reads the running SKU from the resource root's "EngineSettings.ini".
void ReadRunningSkuHook(bool start);
// The reader itself, from an ini file path; without the file or key the defaults are set.
void ReadRunningSku(const qCTString<qChar>& iniPath);
