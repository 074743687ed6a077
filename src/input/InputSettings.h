// The "Inputs" application settings section: switches that must be known before pads are looked
// for (HID pads, Sony pads); the others concern other platforms and are only stored. Also the input
// subsystem's start hooks: the Sony pad library (9999), the default section (3200), hidapi (3000,
// unless "-disablehid"), the double-click storage (3000, at stop) and the pad descriptions (700).
#pragma once

#include "app/ApplicationSettings.h"

class qCInputApplicationSettingsSection : public qIApplicationSettingsSection
{
    Q_META_CLASS(qCInputApplicationSettingsSection, 1941651u)

public:
    // The class version is the minor one; files of another major are refused by the loader.
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersion = 2;

    bool m_bWinEnableHid = false;
    bool m_bWinEnableWinmm = false;
    bool m_bWinEnableSce = false;
    bool m_bSwitchEnableSixAxis = false;
    bool m_bSwitchEnableStyleJoyLeft = true;
    bool m_bSwitchEnableStyleJoyRight = true;

    // The base, then WinEnableHid, WinEnableWinmm, SwitchEnableSixAxis, the two Switch styles
    // (version 1) and WinEnableSce (version 2).
    bool Serialize(qISerializer& s) override;
    // The HID and Sony switches of pad detection.
    void Apply() override;

    bool GetWinEnableHid() const { return m_bWinEnableHid; }
    void SetWinEnableHid(bool on) { m_bWinEnableHid = on; }
    bool GetWinEnableWinmm() const { return m_bWinEnableWinmm; }
    void SetWinEnableWinmm(bool on) { m_bWinEnableWinmm = on; }
    bool GetWinEnableSce() const { return m_bWinEnableSce; }
    void SetWinEnableSce(bool on) { m_bWinEnableSce = on; }
    bool GetSwitchEnableSixAxis() const { return m_bSwitchEnableSixAxis; }
    void SetSwitchEnableSixAxis(bool on) { m_bSwitchEnableSixAxis = on; }
    bool GetSwitchEnableStyleJoyLeft() const { return m_bSwitchEnableStyleJoyLeft; }
    void SetSwitchEnableStyleJoyLeft(bool on) { m_bSwitchEnableStyleJoyLeft = on; }
    bool GetSwitchEnableStyleJoyRight() const { return m_bSwitchEnableStyleJoyRight; }
    void SetSwitchEnableStyleJoyRight(bool on) { m_bSwitchEnableStyleJoyRight = on; }

    static void _RegisterMembers(qIMetaClass* meta);
};

bool HasInputSection();
qCInputApplicationSettingsSection* CreateInputSection();

void DirectInputHook(bool start);
void SonyPadLibraryHook(bool start);
void CreateInputSectionHook(bool start);
// Reads the process's arguments for "-disablehid".
void HidLibraryHook(bool start);
bool IsHidLibraryStarted();
void DoubleClickStorageHook(bool start);
void PadDescriptionHook(bool start);
