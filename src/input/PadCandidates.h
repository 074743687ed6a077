// Pad candidates: three small lists, one per back end, rebuilt from the platform when the pad
// manager asks (after a device change or a forced detection): XInput-style user indices that report
// a gamepad, HID devices matching a pad description, and Sony pads that open and report connected.
// Main thread only.
#pragma once

#include "kernel/text/String.h"
#include "platform/PadLibraries.h"

struct qSInputPadDescription;

struct qSXInputCandidate
{
    u32 m_uUserIndex = 4;
    qSXInputCapabilities m_oCapabilities;
};

struct qSHidCandidate
{
    qSPlatformHidDevice* m_pDevice = nullptr;
    const qSInputPadDescription* m_pDescription = nullptr;
    qCTString<> m_sPath;
    qCTString<> m_sText; // the product name, UTF-8
    u32 m_uXInputIndex = 4;
};

struct qSSonyCandidate
{
    i32 m_iUserId = -1;
    i32 m_iHandle = -1;
};

struct qSPadCandidates
{
    static constexpr u32 kMax = 4;

    qSXInputCandidate m_aXInput[kMax];
    u32 m_uXInputCount = 0;
    qSHidCandidate m_aHid[kMax];
    u32 m_uHidCount = 0;
    qSSonyCandidate m_aSony[kMax];
    u32 m_uSonyCount = 0;

    // The switches of the input settings section: HID off and Sony on until the first apply.
    static inline bool s_bHidEnabled = false;
    static inline bool s_bSonyEnabled = true;
    // Whether hidapi started (the HID start hook; "-disablehid" keeps it down).
    static inline bool s_bHidStarted = false;

    static qSPadCandidates& Get();

    // HID devices that no driver took are closed here (a clear forgets the rest).
    void Clear();
    void Rebuild();
    void EnumerateXInput();
    void EnumerateHid();
    void EnumerateSony();
    // Closes the Sony handles nobody took (exit).
    void CloseSony();
};

// Whether a HID device path passes the interface check ("&ig_0" followed by a character from "1"
// up to code 127 or no marker at all; "&ig_00" does not).
bool PassesHidInterfaceCheck(const char* path);
