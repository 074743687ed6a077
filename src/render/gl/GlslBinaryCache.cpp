/*
 * Stores the driver's binaries of linked programs in one folder and turns them back into programs.
 * Init has to run first, because it sets the folder, the executable time and the format list the
 * other methods read. GetCacheFilePath then gives the path that Load, Save and Delete take. Load
 * judges a file by age and size, then LoadBytes judges its content. Save does not replace a file,
 * so a refused one has to go through Delete before its successor can be written.
 */
#include "render/gl/GlslBinaryCache.h"

#include "kernel/files/File.h"
#include "kernel/files/Path.h"
#include "kernel/system/ExecutablePath.h"
#include "platform/FileSystem.h"
#include "resources/ResourceDatabase.h"

#include <algorithm>
#include <cinttypes>
#include <cstring>

namespace
{
bool StartsWith(const qCTStringRef<qChar>& text, const char* prefix)
{
    const u32 n = u32(strlen(prefix));
    // The length test comes first, so memcmp does not read past the end of a shorter text.
    return text.GetLength() >= n && memcmp(text.GetData(), prefix, n) == 0;
}

i64 LaterFileTime(const qCTStringRef<qChar>& path, bool& outFound, u64* outSize = nullptr)
{
    qSPlatformFileInfo info;
    outFound = GetPlatformFileInfo(ToPosixPath(path).c_str(), info) && info.m_bRegular;
    if (outSize)
        *outSize = info.m_uSize;
    // The change time counts too, since a copy can carry over an old modification time: modified
    // at 100 and changed at 250 gives 250.
    return outFound ? std::max(info.m_iModificationSeconds, info.m_iChangeSeconds) : 0;
}
} // namespace

qCTString<qChar> GetGlslLocalDataFolder()
{
    qCTString<qChar> folder(GetResourceRoot());
    folder.Append(qCTStringRef<qChar>("_LocalData\\"));
    return folder;
}

i64 GetExecutableTime()
{
    qCTString<qChar> path;
    GetExecutablePath(path);
    bool found = false;
    return path.IsEmpty() ? 0 : LaterFileTime(path, found);
}

void qCGlslBinaryCache::Init(bool enabled, const qCTStringRef<qChar>& localData,
                             const qCTStringRef<qChar>& gpuIdentity, const qCTStringRef<qChar>& buildLabel,
                             i64 executableTime, const qCTVector<i32>& binaryFormats)
{
    m_bUseLocalBinaryCache = enabled;
    m_iExecutableTime = executableTime;
    m_vBinaryFormats = binaryFormats;
    m_sCacheFolder.Clear();
    // A disabled cache keeps an empty folder name and touches nothing on disk.
    if (!m_bUseLocalBinaryCache)
        return;
    qCTString<qChar> own(kFolderPrefix);
    own.Append(gpuIdentity);
    own.AppendChar('_');
    // Identity "GpuA" with an empty label gives "Glsl_GpuA_Dev".
    own.Append(buildLabel.IsEmpty() ? qCTStringRef<qChar>("Dev") : buildLabel);
    m_sCacheFolder.Append(localData);
    m_sCacheFolder.Append(own);
    m_sCacheFolder.AppendChar('\\');

    // Binaries of another GPU, driver or build are of no further use.
    if (!localData.IsEmpty() && FolderExists(localData))
    {
        qCFileList folders;
        ListSubFolders(localData, folders);
        for (const qSFileListEntry& entry : folders)
        {
            if (!StartsWith(entry.m_Name, "Glsl") || entry.m_Name == own)
                continue;
            qCTString<qChar> path(entry.m_Path);
            // With a trailing separator the path would resolve to the link's target instead of the
            // link itself.
            if (path.EndsWith('\\'))
                path.TruncateBy(1);
            // A link is removed as a link: what it points at is not ours.
            qSPlatformFileInfo info;
            if (GetPlatformFileInfo(ToPosixPath(path).c_str(), info, false) && info.m_bLink)
            {
                DeletePlatformFile(ToPosixPath(path).c_str());
                continue;
            }
            path.AppendChar('\\');
            DeleteFolderContents(path);
            RemoveFolder(path);
        }
    }
    // Load and Save do not test the flag, so callers have to ask IsEnabled after Init.
    if (!CreateFolder(m_sCacheFolder, true))
        m_bUseLocalBinaryCache = false;
}

void qCGlslBinaryCache::GetCacheFilePath(const qCTStringRef<qChar>& shaderFileName, u64 variantKey,
                                         qCTString<qChar>& out) const
{
    out = m_sCacheFolder;
    // Only the last extension goes: "u_Diffuse.px.ot" keeps ".px".
    const qCTStringRef<qChar> name = GetFileNameRef(shaderFileName);
    const i32 dot = name.LastIndexOf('.');
    out.Append(dot < 0 ? name : qCTStringRef<qChar>(name.GetData(), u32(dot)));
    // The key is written in decimal: "u_Diffuse.px.ot" with key 42 ends as
    // "u_Diffuse.px~UID42.bin".
    out.AppendFormat("~UID%" PRIu64 ".bin", variantKey);
}

u32 qCGlslBinaryCache::LoadBytes(const u8* data, u64 size, qIGlslBinaryDriver& driver) const
{
    // Four bytes are the format alone, with no binary behind it. The upper limit also keeps the
    // narrowing of size below lossless.
    if (!data || size <= 4 || size > kMaxFileBytes)
        return 0;
    const u32 program = driver.CreateProgram();
    if (program == 0)
        return 0;
    u32 format = 0;
    memcpy(&format, data, 4);
    bool listed = false;
    for (const i32 known : m_vBinaryFormats)
        listed = listed || u32(known) == format;
    // A flipped byte raises no GL error: only the link status tells.
    if (!listed || !driver.ProgramBinary(program, format, data + 4, u32(size - 4)))
    {
        driver.DeleteProgram(program);
        return 0;
    }
    return program;
}

u32 qCGlslBinaryCache::Load(const qCTStringRef<qChar>& path, qIGlslBinaryDriver& driver, i64 sourceTime) const
{
    bool found = false;
    u64 size = 0;
    const i64 time = LaterFileTime(path, found, &size);
    // Equal times pass: with an executable of 1000 and a source of 1200, a file of 1200 loads and
    // one of 1199 does not. The size is checked before anything is read.
    if (!found || time < m_iExecutableTime || time < sourceTime || size > kMaxFileBytes)
        return 0;
    qCTVector<u8> bytes;
    if (!ReadBinaryFile(path, bytes))
        return 0;
    return LoadBytes(bytes.GetData(), bytes.GetCount(), driver);
}

bool qCGlslBinaryCache::Save(const qCTStringRef<qChar>& path, u32 program, qIGlslBinaryDriver& driver) const
{
    if (FileExists(path))
        return false;
    qCTVector<u8> binary;
    u32 format = 0;
    if (!driver.GetProgramBinary(program, binary, format) || binary.IsEmpty())
        return false;
    qCTVector<u8> file;
    // A binary of 1000 bytes makes a file of 1004, in the layout LoadBytes takes apart.
    file.Resize(binary.GetCount() + 4);
    memcpy(file.GetData(), &format, 4);
    memcpy(file.GetData() + 4, binary.GetData(), binary.GetCount());
    return WriteBinaryFile(path, file.GetData(), file.GetCount());
}

void qCGlslBinaryCache::Delete(const qCTStringRef<qChar>& path) const
{
    if (FileExists(path))
        DeleteFile(path, true);
}
