// The registry's substitute: string values under a root key and a sub-key path, kept in the small
// ini file "Registry.ini" of the program's folder below the user's configuration folder
// ($XDG_CONFIG_HOME/Lumeth). Each key path is a section ("HKEY_CURRENT_USER\Software\..."), each
// value name a key of it ("@" for the unnamed value); names compare without case, as the
// registry's do. The IDE-location lookups find nothing here.
#pragma once

#include "kernel/text/String.h"

#include <string>

// Root keys, by the values the registry gives them.
enum : u32
{
    qRegistryClassesRoot = 0x80000000u,
    qRegistryCurrentUser = 0x80000001u,
    qRegistryLocalMachine = 0x80000002u,
    qRegistryUsers = 0x80000003u,
    qRegistryCurrentConfig = 0x80000005u,
};

// The longest install folder ReadInstallDir reads.
inline constexpr u32 kMaxInstallDirLength = 260;

// Creates the key when missing and sets the value; true when both worked. False (nothing written)
// for a sub-key holding "]" or a line break, a value name that the file could not hold (one with
// "=", a line break, blanks at either end, or starting with "[", ";" or "#"), a value with a line
// break, or a line too long for the file.
bool WriteRegistryString(u32 root, const char* subKey, const char* valueName, const char* value);
// Appends the value; false (nothing appended) when the key or the value is missing. The ini file
// keeps no empty values: a value written empty reads as missing.
bool ReadRegistryString(u32 root, const char* subKey, const char* valueName, qCTString<qChar>& out);
// Appends the value "InstallDir" of the key below HKEY_LOCAL_MACHINE; false when it is missing or
// longer than kMaxInstallDirLength.
bool ReadInstallDir(const char* keyPath, qCTString<qChar>& out);
// "HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_CURRENT_CONFIG", and
// "HKEY_USERS" for every other key.
const char* GetRegistryRootName(u32 root);
// The registry file's path (POSIX form); false when the user has no configuration folder.
bool GetRegistryFilePath(std::string& out);

// Development environment location (version: major in the high byte, minor in the low one).
struct qSVisualStudioVersion
{
    u16 m_uMajor = 0;
    u16 m_uMinor = 0;
    bool IsNone() const { return m_uMajor == 0 && m_uMinor == 0; }
};
// Appends "Software\Wow6432Node\Microsoft\VisualStudio\<major>.<minor>".
void GetVisualStudioKey(qSVisualStudioVersion version, qCTString<qChar>& out);
// The same followed by "\NativeDE\StepOver".
void GetVisualStudioStepOverKey(qSVisualStudioVersion version, qCTString<qChar>& out);
// Appends the installation folder: from "VS<major><minor>COMNTOOLS" without its "Common7\Tools\"
// tail, else the key's "InstallDir", else the default folder under "C:\Program Files (x86)".
void GetVisualStudioFolder(qSVisualStudioVersion version, qCTString<qChar>& out);
// The newest known version found by its variable or its key; none when no such installation is
// known.
qSVisualStudioVersion FindInstalledVisualStudio();
