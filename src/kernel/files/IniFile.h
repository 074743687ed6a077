// Typed access to ini settings. A handle names one file and reads every value on demand through
// the mini ini reader; a section argument may list alternatives separated by "|", tried in turn.
#pragma once

#include <type_traits>

#include "kernel/text/String.h"
#include "platform/Types.h"
#include "kernel/containers/Vector.h"

class qCIniFile
{
public:
    // The reader's default that tells an absent key from an empty value.
    static constexpr const qChar* kNotFound = "~*NOT~FOUND*~";

    // Takes the path when the file exists; otherwise nothing changes. A file that is there but
    // cannot be read (permissions, not a regular file) is not taken either, and an error names it:
    // its settings would otherwise silently be the defaults.
    bool Open(const qCTStringRef<qChar>& path);
    void Close() { m_FileName.Clear(); }
    bool IsOpen() const { return !m_FileName.IsEmpty(); }
    const qCTString<qChar>& GetFileName() const { return m_FileName; }

    // One section only. False when the key is absent (a buffer of 16 bytes or more then holds
    // the marker) or when the value has size - 2 characters or more.
    bool ReadRaw(const qChar* section, const qChar* key, qChar* buffer, u32 size) const;
    // The first section of the "|" list that holds the key wins.
    bool GetString(const qChar* sections, const qChar* key, qChar* buffer, u32 size) const;
    // The length read; the buffer holds the marker when the key is absent.
    u32 ReadWithMarker(const qChar* section, const qChar* key, qChar* buffer, u32 size) const;
    bool GetText(const qChar* sections, const qChar* key, qCTString<qChar>& out) const;
    qCTString<qChar> GetStringOr(const qChar* sections, const qChar* key, const qCTStringRef<qChar>& defaultText) const;
    // The marker itself is no value (it would read back as an absent key): it is refused, named.
    bool SetString(const qChar* section, const qChar* key, const qChar* value) const;

    // Outputs are written only when the whole value parses; they keep the caller's value otherwise.
    float GetFloatOr(const qChar* sections, const qChar* key, float defaultValue) const;
    bool GetFloat(const qChar* sections, const qChar* key, float* out) const;
    bool GetInt(const qChar* sections, const qChar* key, i32* out) const;
    // Read as "%d" into 32 bits ("-1" gives 0xFFFFFFFF); a number beyond 32 bits does not parse.
    bool GetUInt(const qChar* sections, const qChar* key, u32* out) const;
    bool GetUShort(const qChar* sections, const qChar* key, u16* out) const;
    // True for any non-zero number.
    bool GetBool(const qChar* sections, const qChar* key, bool* out) const;
    bool GetInt2(const qChar* sections, const qChar* key, i32* a, i32* b) const;
    bool GetInt3(const qChar* sections, const qChar* key, i32* a, i32* b, i32* c) const;
    // Two consecutive floats; a single value fills both.
    bool GetVec2(const qChar* sections, const qChar* key, float* out) const;
    // Four consecutive floats.
    bool GetVec4(const qChar* sections, const qChar* key, float* out) const;
    bool GetFloat4(const qChar* sections, const qChar* key, float* a, float* b, float* c, float* d) const;
    // Section "General", key "VPID", two hexadecimal numbers.
    bool GetVendorProductIds(u16* vendor, u16* product) const;
    // Section "ParticleEmitterSettings".
    bool GetParticleDefaultLifeTime(float* a, float* b) const;
    bool GetParticleVec3(const qChar* key, float* out) const;

    // Shared forms: the format's fields must all be of the pointers' type. A pointer after the
    // first may be null: its field is not written, and the parsed count plus the count of null
    // pointers must equal the number of fields.
    bool GetValues2(const qChar* sections, const qChar* key, const char* format, i32* a, i32* b) const;
    bool GetValues2(const qChar* sections, const qChar* key, const char* format, float* a, float* b) const;
    bool GetValues2(const qChar* sections, const qChar* key, const char* format, u16* a, u16* b) const;
    bool GetValues3(const qChar* sections, const qChar* key, const char* format, i32* a, i32* b, i32* c) const;
    bool GetValues3(const qChar* sections, const qChar* key, const char* format, float* a, float* b,
                    float* c) const;
    bool GetValues4(const qChar* sections, const qChar* key, const char* format, float* a, float* b, float* c,
                    float* d) const;

private:
    qCTString<qChar> m_FileName;
};

template <>
struct qSIsRelocatable<qCIniFile> : std::true_type
{
};

// Several files asked in turn; the first one whose value parses wins.
class qCIniFileList
{
public:
    // The value of key in section from the first file that has it (values up to 1024 characters).
    bool GetString(const qChar* section, const qChar* key, qCTString<>& out) const;
    bool GetInt(const qChar* sections, const qChar* key, i32* out) const;
    bool GetUInt(const qChar* sections, const qChar* key, u32* out) const;
    bool GetBool(const qChar* sections, const qChar* key, bool* out) const;
    // Key "Factor".
    bool GetFactor(const qChar* sections, float* out) const;

    qCTVector<qCIniFile> m_Files;
};
