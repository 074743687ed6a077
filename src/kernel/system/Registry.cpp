/*
 * Stores registry-style string values in an ini file and uses them, with environment variables, to
 * locate Visual Studio. Reads and writes both go through MakeSection and MakeKey, so a name that
 * one refuses the other refuses too, and both address the same entry. Writing also needs ownership
 * of the user's files, while reading does not. The lookups append to their output string instead
 * of replacing it, so callers start with an empty one unless they want a prefix.
 */
#include "kernel/system/Registry.h"

#include "kernel/files/MiniIni.h"
#include "kernel/files/UserFolders.h"
#include "kernel/system/Environment.h"
#include "kernel/system/Log.h"
#include "kernel/text/ValueWriters.h"
#include "platform/UserFolders.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
constexpr const char* kRegistryFolder = "/Lumeth";
constexpr const char* kRegistryFileName = "/Registry.ini";
// One character: MakeKey assigns it as one.
constexpr const char* kUnnamedValue = "@";
// The ini reader takes lines of at most this many characters.
constexpr size_t kMaxLineLength = 500;
// Passed as the default on reads, so that getting it back means the entry is missing. A stored
// value with exactly this text would read as missing too.
constexpr const char* kNotFound = "~*NOT~FOUND*~";

bool HasLineBreak(const char* text)
{
    return std::strpbrk(text, "\r\n") != nullptr;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The section of a key path; false when the file could not hold it.
bool MakeSection(u32 root, const char* subKey, std::string& out)
{
    out = GetRegistryRootName(root);
    if (subKey && *subKey)
    {
        // A "]" would end the section header early, and a line break would split it over two
        // lines.
        if (std::strchr(subKey, ']') || HasLineBreak(subKey))
            return false;
        out += '\\';
        out += subKey;
    }
    return out.size() <= kMaxLineLength;
}

bool MakeKey(const char* valueName, std::string& out)
{
    // The unnamed value and one explicitly named "@" therefore share an entry.
    if (!valueName || !*valueName)
    {
        out.assign(1, kUnnamedValue[0]);
        return true;
    }
    const size_t n = std::strlen(valueName);
    // Each refused form would read back differently: "=" ends the key, a leading "[", ";" or "#"
    // looks like a section or comment, and outer blanks can be trimmed. The name is not empty
    // here, which valueName[n - 1] relies on; strchr would also match a terminating zero.
    if (std::strchr(valueName, '=') || HasLineBreak(valueName) || std::strchr("[;#", valueName[0]) ||
        IsBlank(valueName[0]) || IsBlank(valueName[n - 1]))
        return false;
    out = valueName;
    return true;
}
} // namespace

bool GetRegistryFilePath(std::string& out)
{
    std::string folder;
    if (!GetPlatformConfigHome(folder))
        return false;
    out = folder + kRegistryFolder + kRegistryFileName;
    return true;
}

bool WriteRegistryString(u32 root, const char* subKey, const char* valueName, const char* value)
{
    std::string section;
    std::string key;
    const char* text = value ? value : "";
    if (!MakeSection(root, subKey, section) || !MakeKey(valueName, key) || HasLineBreak(text))
        return false;
    size_t quotes = 0;
    for (const char* c = text; *c; ++c)
        quotes += *c == '"';
    // Each double quote counts twice, and three characters are added for the rest of the line. A
    // 10-character key with a 480-character value holding 7 quotes makes exactly 500 and passes;
    // an eighth quote is refused.
    if (key.size() + std::strlen(text) + quotes + 3 > kMaxLineLength)
        return false;
    // Tested before the folder is created, so an instance that does not own the files leaves the
    // disk untouched.
    if (!AreUserFilesWritable())
    {
        qLogWarn("Registry: \"%s\" is not kept: another instance of the program owns the user's files",
                 section.c_str());
        return false;
    }
    std::string folder;
    std::string path;
    if (!GetPlatformConfigHome(folder) || !CreatePlatformUserFolder(folder + kRegistryFolder) ||
        !GetRegistryFilePath(path))
    {
        qLogWarn("Registry: no configuration folder to keep \"%s\" in", section.c_str());
        return false;
    }
    if (!MiniIniPutString(section.c_str(), key.c_str(), text, path.c_str()))
    {
        qLogWarn("Registry: \"%s\" cannot be written", path.c_str());
        return false;
    }
    return true;
}

bool ReadRegistryString(u32 root, const char* subKey, const char* valueName, qCTString<qChar>& out)
{
    std::string section;
    std::string key;
    std::string path;
    if (!MakeSection(root, subKey, section) || !MakeKey(valueName, key) || !GetRegistryFilePath(path))
        return false;
    // Larger than the longest line the reader takes, so a value from the file fits without being
    // cut.
    char buffer[kMaxLineLength + 16];
    const u32 length = MiniIniGetString(section.c_str(), key.c_str(), kNotFound, buffer, sizeof buffer, path.c_str());
    if (std::strcmp(buffer, kNotFound) == 0)
        return false;
    out.Append(qCTStringRef<qChar>(buffer, length));
    return true;
}

bool ReadInstallDir(const char* keyPath, qCTString<qChar>& out)
{
    // Read into a local string first, so that a folder that is too long leaves out unchanged. A
    // length of 260 is accepted, 261 is not.
    qCTString<qChar> folder;
    if (!ReadRegistryString(qRegistryLocalMachine, keyPath, "InstallDir", folder) ||
        folder.GetLength() > kMaxInstallDirLength)
        return false;
    out.Append(folder);
    return true;
}

const char* GetRegistryRootName(u32 root)
{
    switch (root)
    {
    case qRegistryClassesRoot:
        return "HKEY_CLASSES_ROOT";
    case qRegistryCurrentUser:
        return "HKEY_CURRENT_USER";
    case qRegistryLocalMachine:
        return "HKEY_LOCAL_MACHINE";
    case qRegistryCurrentConfig:
        return "HKEY_CURRENT_CONFIG";
    // An unknown root lands here as well, so its values share sections with those of
    // qRegistryUsers.
    default:
        return "HKEY_USERS";
    }
}

void GetVisualStudioKey(qSVisualStudioVersion version, qCTString<qChar>& out)
{
    out.Append("Software\\Wow6432Node\\Microsoft\\VisualStudio\\"_qs);
    AppendNumber(out, u32(version.m_uMajor));
    out.AppendChar('.');
    AppendNumber(out, u32(version.m_uMinor));
}

void GetVisualStudioStepOverKey(qSVisualStudioVersion version, qCTString<qChar>& out)
{
    GetVisualStudioKey(version, out);
    out.Append("\\NativeDE\\StepOver"_qs);
}

namespace
{
// The variable that names the version's tools folder: "VS<major><minor>COMNTOOLS".
bool GetVisualStudioToolsFolder(qSVisualStudioVersion version, qCTString<qChar>& out)
{
    // Version 14.0 gives "VS140COMNTOOLS". Even two five-digit numbers need only 22 bytes with the
    // terminator.
    char name[32];
    std::snprintf(name, sizeof name, "VS%d%dCOMNTOOLS", int(version.m_uMajor), int(version.m_uMinor));
    return GetEnvironmentValue(name, out);
}
} // namespace

void GetVisualStudioFolder(qSVisualStudioVersion version, qCTString<qChar>& out)
{
    qCTString<qChar> tools;
    if (GetVisualStudioToolsFolder(version, tools))
    {
        // The tools folder lies two levels below the installation: keep its trailing backslash.
        constexpr qCTStringRef<qChar> kToolsTail = "\\Common7\\Tools\\"_qs;
        // "C:\VS\Common7\Tools\" has 20 characters and the tail 15, so 6 are kept: "C:\VS\". A
        // folder without the tail is appended whole.
        if (tools.EndsWith(kToolsTail))
            tools.TruncateTo(tools.GetLength() - kToolsTail.GetLength() + 1);
        out.Append(tools);
        return;
    }
    qCTString<qChar> key;
    GetVisualStudioKey(version, key);
    if (ReadInstallDir(key.CStr(), out))
        return;
    // Last resort, built without checking that the folder exists. It has no trailing backslash,
    // unlike the shortened tools folder above.
    out.Append("C:\\Program Files (x86)\\Microsoft Visual Studio "_qs);
    AppendNumber(out, u32(version.m_uMajor));
    out.AppendChar('.');
    AppendNumber(out, u32(version.m_uMinor));
}

qSVisualStudioVersion FindInstalledVisualStudio()
{
    // Ordered from newest to oldest, because the first hit is returned; a new version belongs at
    // the front.
    static constexpr qSVisualStudioVersion kVersions[] = {{17, 0}, {16, 0}, {15, 0}, {14, 0}, {12, 0}, {11, 0},
                                                          {10, 0}, {9, 0}};
    for (const qSVisualStudioVersion& version : kVersions)
    {
        qCTString<qChar> text;
        if (GetVisualStudioToolsFolder(version, text))
            return version;
        qCTString<qChar> key;
        GetVisualStudioKey(version, key);
        if (ReadInstallDir(key.CStr(), text))
            return version;
    }
    // The zero version, for which IsNone is true.
    return qSVisualStudioVersion{};
}
