/*
 * Stores the input switches of the application settings and runs the input subsystem's start and
 * stop work. Serialize moves the switches to or from a file and Apply copies two of them into the
 * static flags of qSPadCandidates, which is the state shared with pad detection. The hooks are
 * registered by static objects at the end, each with its place in the ordered list, and get true
 * at start and false at stop. The HID hook records success in s_bHidStarted, and its stop undoes
 * only what that flag says was started.
 */
#include "input/InputSettings.h"

#include "app/Application.h"
#include "input/InputModule.h"
#include "input/PadCandidates.h"
#include "input/PadDescription.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Process.h"
#include "kernel/system/StartHook.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "resources/ResourceDatabase.h"

Q_META_CLASS_REGISTER(qCInputApplicationSettingsSection, qIApplicationSettingsSection, MetaClassOption_None,
                      &qCInputApplicationSettingsSection::_RegisterMembers)

void qCInputApplicationSettingsSection::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCInputApplicationSettingsSection;
    meta->SetLabel("Inputs"_qs);
    // The version set here is the one Serialize later gets back as the minor number when loading,
    // so both must use kVersion.
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersion);
    RegisterMetaProperty<C>(meta, 151769u, "GetWinEnableHid/SetWinEnableHid"_qs, &C::GetWinEnableHid, &C::SetWinEnableHid);
    RegisterMetaProperty<C>(meta, 151770u, "GetWinEnableWinmm/SetWinEnableWinmm"_qs, &C::GetWinEnableWinmm,
                            &C::SetWinEnableWinmm);
    // Shares its id with the previous one; lookups by id find the first.
    RegisterMetaProperty<C>(meta, 151770u, "GetWinEnableSce/SetWinEnableSce"_qs, &C::GetWinEnableSce, &C::SetWinEnableSce);
    RegisterMetaProperty<C>(meta, 151771u, "GetSwitchEnableSixAxis/SetSwitchEnableSixAxis"_qs, &C::GetSwitchEnableSixAxis,
                            &C::SetSwitchEnableSixAxis);
    RegisterMetaProperty<C>(meta, 151772u, "GetSwitchEnableStyleJoyLeft/SetSwitchEnableStyleJoyLeft"_qs,
                            &C::GetSwitchEnableStyleJoyLeft, &C::SetSwitchEnableStyleJoyLeft);
    RegisterMetaProperty<C>(meta, 151773u, "GetSwitchEnableStyleJoyRight/SetSwitchEnableStyleJoyRight"_qs,
                            &C::GetSwitchEnableStyleJoyRight, &C::SetSwitchEnableStyleJoyRight);
}

// The stream order is fixed by version and differs from the member order: WinEnableSce comes last
// because it joined in version 2. A version 1 file has five switches and leaves m_bWinEnableSce at
// its current value, false in a new section. A new switch needs a higher kVersion and its own
// guarded read at the end. On failure the switches read so far keep their new values.
bool qCInputApplicationSettingsSection::Serialize(qISerializer& s)
{
    if (!qIApplicationSettingsSection::Serialize(s))
        return false;
    // Saving uses the current version, so both guarded blocks are written.
    const u32 version = s.IsSaving() ? kVersion : s.GetClassVersion(kTypeId).m_uMinor;
    if (!s.SerializeBool(m_bWinEnableHid, "m_bWinEnableHid") || !s.SerializeBool(m_bWinEnableWinmm, "m_bWinEnableWinmm") ||
        !s.SerializeBool(m_bSwitchEnableSixAxis, "m_bSwitchEnableSixAxis"))
        return false;
    if (version >= 1 && (!s.SerializeBool(m_bSwitchEnableStyleJoyLeft, "m_bSwitchEnableStyleJoyLeft") ||
                         !s.SerializeBool(m_bSwitchEnableStyleJoyRight, "m_bSwitchEnableStyleJoyRight")))
        return false;
    if (version >= 2 && !s.SerializeBool(m_bWinEnableSce, "m_bWinEnableSce"))
        return false;
    return true;
}

// The setters change only the members, so a changed switch reaches pad detection at the next
// Apply.
void qCInputApplicationSettingsSection::Apply()
{
    qSPadCandidates::s_bHidEnabled = m_bWinEnableHid;
    qSPadCandidates::s_bSonyEnabled = m_bWinEnableSce;
}

bool HasInputSection()
{
    return qGlApplicationSettings.m_vuSectionIds.Contains(qCInputApplicationSettingsSection::kTypeId);
}

// Does not look for an existing section; HasInputSection answers that beforehand.
qCInputApplicationSettingsSection* CreateInputSection()
{
    auto* section = new qCInputApplicationSettingsSection;
    qGlApplicationSettings.AddSection(qCInputApplicationSettingsSection::kTypeId, section);
    return section;
}

void DirectInputHook(bool)
{
    // No pad is read through DirectInput: nothing to bring up here.
}

void SonyPadLibraryHook(bool start)
{
    if (start)
        PlatformScePadInit();
    else
    {
        // At exit the Sony pads nobody took are closed, whether or not the HID library started
        // (its stop clears the lists only when it did). Here rather than in the list's static
        // destructor, which would run after the platform's pads are gone.
        qSPadCandidates::Get().CloseSony();
    }
}

void CreateInputSectionHook(bool start)
{
    if (start)
        qGlApplicationSettings.AddDefaultSection(qCInputApplicationSettingsSection::kTypeId, "Input");
}

void HidLibraryHook(bool start)
{
    if (start)
    {
        // Leaves before the library is initialised and without setting the flag, so
        // IsHidLibraryStarted stays false and the stop has nothing to undo.
        if (HasCommandLineSwitch(qSApplicationArgs::GetInstance(), "-disablehid"))
            return;
        // The init call reports success as 0, which becomes true here.
        qSPadCandidates::s_bHidStarted = GetPlatformHidCalls().m_pInit() == 0;
        return;
    }
    if (qSPadCandidates::s_bHidStarted)
    {
        // The candidates are dropped while the library is still running, because they may refer to
        // devices it opened.
        qSPadCandidates::Get().Clear();
        GetPlatformHidCalls().m_pExit();
    }
    // Reset so that a second stop does not shut the library down twice.
    qSPadCandidates::s_bHidStarted = false;
}

bool IsHidLibraryStarted()
{
    return qSPadCandidates::s_bHidStarted;
}

void DoubleClickStorageHook(bool start)
{
    // Acts at stop only. The module is a static object, so its instance pointer is tested in case
    // it has already been destroyed.
    if (!start && qCInputModule::GetInstance())
        qCInputModule::GetInstance()->FreeDoubleClicks();
}

// Has no stop work: the descriptions are only loaded, from the resource root, which must therefore
// be known by the time this hook runs.
void PadDescriptionHook(bool start)
{
    if (start)
        LoadPadDescriptions(GetResourceRoot());
}

namespace
{
// Constructing these objects is what registers the hooks. The HID and double-click hooks share the
// number 3000 and touch no common state, so neither relies on running before the other.
qSInitHook gDirectInputHook(&DirectInputHook, 29999);
qSInitHook gSonyPadLibraryHook(&SonyPadLibraryHook, 9999);
qSInitHook gCreateInputSectionHook(&CreateInputSectionHook, 3200);
qSInitHook gHidLibraryHook(&HidLibraryHook, 3000);
qSInitHook gDoubleClickStorageHook(&DoubleClickStorageHook, 3000);
qSInitHook gPadDescriptionHook(&PadDescriptionHook, 700);
// Places held in the ordered list, without work.
qSInitHook gMarkerHooks[8] = {{nullptr, 10006}, {nullptr, 10005}, {nullptr, 10004}, {nullptr, 10003},
                              {nullptr, 9498},  {nullptr, 3000},  {nullptr, 3000},  {nullptr, 3000}};
} // namespace
