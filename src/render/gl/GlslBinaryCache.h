// The local cache of linked GLSL programs as driver binaries, so that a later run loads a variant
// with one call instead of compiling it. One folder per GPU, driver and build in the resource
// root's "_LocalData" folder ("Glsl_" + GPU identity + "_" + build label); one file per shader file and variant
// key: a u32 binary format, then the binary. A file older than the executable, too short, of a
// format the driver does not list, one larger than any program binary or one the driver refuses is
// not used: the caller deletes it and builds the program again.
#pragma once

#include "kernel/containers/Vector.h"
#include "kernel/text/String.h"
#include "platform/Types.h"

// The driver calls the cache makes; the GL back end implements them, tests record them.
class qIGlslBinaryDriver
{
public:
    virtual ~qIGlslBinaryDriver() = default;
    virtual u32 CreateProgram() = 0;
    virtual void DeleteProgram(u32 program) = 0;
    // Loads the binary; true when no GL error was raised and the program is linked.
    virtual bool ProgramBinary(u32 program, u32 format, const u8* data, u32 size) = 0;
    // The program's binary and its format; false when the driver gives none.
    virtual bool GetProgramBinary(u32 program, qCTVector<u8>& outData, u32& outFormat) = 0;
};

class qCGlslBinaryCache
{
public:
    static constexpr const char* kFolderPrefix = "Glsl_";
    // No linked program comes near this; a larger file is damaged and is not read.
    static constexpr u64 kMaxFileBytes = 64ull << 20;

    // Chooses the folder (localData + "Glsl_" + identity + "_" + label + "\"), removes every other
    // "Glsl" folder of localData and creates this one. Nothing when the cache is off.
    void Init(bool enabled, const qCTStringRef<qChar>& localData, const qCTStringRef<qChar>& gpuIdentity,
              const qCTStringRef<qChar>& buildLabel, i64 executableTime, const qCTVector<i32>& binaryFormats);
    bool IsEnabled() const { return m_bUseLocalBinaryCache; }
    void SetEnabled(bool enabled) { m_bUseLocalBinaryCache = enabled; }
    const qCTString<qChar>& GetFolder() const { return m_sCacheFolder; }
    const qCTVector<i32>& GetBinaryFormats() const { return m_vBinaryFormats; }

    // Folder + the shader file's name without its last extension + "~UID" + key + ".bin".
    void GetCacheFilePath(const qCTStringRef<qChar>& shaderFileName, u64 variantKey, qCTString<qChar>& out) const;

    // The program of a usable file (0 when none): the file's later time stamp not before the
    // executable's nor sourceTime (the program's GLSL sources: an edited source is built again),
    // more than 4 bytes and at most kMaxFileBytes, a listed format and a binary the driver accepts.
    u32 Load(const qCTStringRef<qChar>& path, qIGlslBinaryDriver& driver, i64 sourceTime = 0) const;
    // The load decision on bytes already read (the fuzzed part): the program, or 0.
    u32 LoadBytes(const u8* data, u64 size, qIGlslBinaryDriver& driver) const;
    // Writes the program's binary unless a file is there already.
    bool Save(const qCTStringRef<qChar>& path, u32 program, qIGlslBinaryDriver& driver) const;
    void Delete(const qCTStringRef<qChar>& path) const;

private:
    bool m_bUseLocalBinaryCache = false;
    i64 m_iExecutableTime = 0;
    qCTVector<i32> m_vBinaryFormats;
    qCTString<qChar> m_sCacheFolder;
};

// The resource root's "_LocalData\" folder, where the program keeps its local data; "_LocalData\"
// without a root.
qCTString<qChar> GetGlslLocalDataFolder();
// The later of the running executable's modification and change times (seconds); 0 when unknown.
i64 GetExecutableTime();
