#include "kernel/files/MiniIni.h"

#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/text/AsciiCase.h"
#include "kernel/files/File.h"
#include "kernel/system/Log.h"
#include "platform/FileSystem.h"

namespace
{
// A line holds at most 510 characters plus its line feed.
constexpr u32 kLineSize = 512;

bool IsBlank(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    return u >= 1 && u <= 32;
}

bool EqualNoCase(const char* a, const char* b, u32 n)
{
    for (u32 i = 0; i < n; ++i)
        if (ToLowerAscii(a[i]) != ToLowerAscii(b[i]))
            return false;
    return true;
}

u32 CopyOut(qChar* buffer, u32 size, const char* text, u32 n)
{
    const u32 m = n < size - 1 ? n : size - 1;
    if (m)
        std::memcpy(buffer, text, m);
    buffer[m] = 0;
    return m;
}

enum class ELine
{
    Ok,
    End,
    TooLong,
};

ELine ReadLine(FILE* file, char* line, u32& length)
{
    length = 0;
    for (;;)
    {
        int c = std::fgetc(file);
        if (c == EOF)
            return length ? ELine::Ok : ELine::End;
        // A CR LF line end is read as its LF, so the CR takes no room of the line.
        if (c == '\r')
        {
            const int next = std::fgetc(file);
            if (next == '\n')
                c = next;
            else if (next != EOF)
                std::ungetc(next, file);
        }
        line[length++] = char(c);
        if (c == '\n')
            return ELine::Ok;
        if (length == kLineSize - 1)
            return ELine::TooLong;
    }
}

u32 SkipBlanks(const char* line, u32 i, u32 length)
{
    while (i < length && IsBlank(line[i]))
        ++i;
    return i;
}

// The header's name (between "[" and the first "]") of a line whose first non-blank is "[".
bool GetHeaderName(const char* line, u32 start, u32 length, u32& nameStart, u32& nameLength)
{
    const void* close = std::memchr(line + start + 1, ']', length - start - 1);
    if (!close)
        return false;
    nameStart = start + 1;
    nameLength = u32(static_cast<const char*>(close) - (line + nameStart));
    return true;
}

// The key of an entry line (start is its first non-blank): text before the first "=", or the
// first ":" when there is no "=", without trailing blanks. False for lines without a separator.
bool GetEntryKey(const char* line, u32 start, u32 length, u32& keyLength, u32& separator)
{
    const void* at = std::memchr(line + start, '=', length - start);
    if (!at)
        at = std::memchr(line + start, ':', length - start);
    if (!at)
        return false;
    separator = u32(static_cast<const char*>(at) - line);
    u32 end = separator;
    while (end > start && IsBlank(line[end - 1]))
        --end;
    keyLength = end - start;
    return true;
}

// The value after the separator: up to a ";" or "#" outside double quotes, without surrounding
// blanks, and without its enclosing quotes (unescaped) when it has them. Written into out.
u32 ExtractValue(const char* line, u32 separator, u32 length, char* out)
{
    const u32 start = SkipBlanks(line, separator + 1, length);
    bool quoted = false;
    u32 end = start;
    while (end < length)
    {
        const char c = line[end];
        if ((c == '\\' || c == '"') && end + 1 < length && line[end + 1] == '"')
        {
            end += 2;
            continue;
        }
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && (c == ';' || c == '#'))
            break;
        ++end;
    }
    while (end > start && IsBlank(line[end - 1]))
        --end;
    if (end - start >= 2 && line[start] == '"' && line[end - 1] == '"')
    {
        u32 n = 0;
        for (u32 i = start + 1; i < end - 1; ++i)
        {
            if ((line[i] == '\\' || line[i] == '"') && i + 1 < end - 1 && line[i + 1] == '"')
                ++i;
            out[n++] = line[i];
        }
        return n;
    }
    std::memcpy(out, line + start, end - start);
    return end - start;
}

// The reader trims blanks at both ends of an unquoted value: such values are quoted to be kept.
bool NeedsQuotes(const char* value, size_t n)
{
    return std::strpbrk(value, "\"#;") != nullptr || (n > 0 && (IsBlank(value[0]) || IsBlank(value[n - 1])));
}

void AppendEntry(std::string& out, const char* key, const char* value)
{
    out += key;
    out += '=';
    const size_t n = std::strlen(value);
    if (NeedsQuotes(value, n))
    {
        out += '"';
        for (size_t i = 0; i < n; ++i)
        {
            if (value[i] == '"')
                out += '\\';
            out += value[i];
        }
        out += '"';
    }
    else
        out += value;
    out += "\r\n";
}

// A whole line of any length, its line feed kept; false at the end of the file.
bool ReadWholeLine(FILE* file, std::string& line)
{
    line.clear();
    for (;;)
    {
        const int c = std::fgetc(file);
        if (c == EOF)
            return !line.empty();
        line += char(c);
        if (c == '\n')
            return true;
    }
}

// The file is replaced as a whole: the target is either the old file or the whole new one. A
// failure names the file and why.
bool ReplaceFile(const qChar* fileName, const std::string& data)
{
    const std::string target = ToPosixPath(fileName);
    errno = 0;
    if (!target.empty() && ReplaceFileAtomically(target.c_str(), data.data(), data.size()))
        return true;
    const int error = errno;
    qLogError("%s cannot be written (%s): the file is left as it was", fileName,
              error ? std::strerror(error) : "no file path");
    return false;
}

bool OpenForReading(FILE*& file, const qChar* fileName)
{
    return fileName && *fileName &&
           OpenFile(file, fileName, qSFileOpenMode(qSFileOpenMode::Existing, qSFileOpenMode::Read, false));
}
} // namespace

bool MiniIniFindKey(FILE* file, const qChar* section, i32 sectionIndex, const qChar* key, i32 keyIndex,
                    qChar* buffer, u32 size, u32* outLength)
{
    if (outLength)
        *outLength = 0;
    if (!file || !buffer || size < 1)
        return false;
    char line[kLineSize];
    u32 length = 0;
    const u32 sectionLength = section ? u32(std::strlen(section)) : 0;
    if (sectionLength > 0 || sectionIndex >= 0)
    {
        i32 headers = 0;
        for (;;)
        {
            if (ReadLine(file, line, length) != ELine::Ok)
                return false;
            const u32 start = SkipBlanks(line, 0, length);
            u32 nameStart = 0, nameLength = 0;
            if (start >= length || line[start] != '[' || !GetHeaderName(line, start, length, nameStart, nameLength))
                continue;
            if (sectionLength > 0)
            {
                if (nameLength == sectionLength && EqualNoCase(line + nameStart, section, nameLength))
                    break;
            }
            else if (headers++ == sectionIndex)
            {
                if (!key && keyIndex < 0)
                {
                    const u32 n = CopyOut(buffer, size, line + nameStart, nameLength);
                    if (outLength)
                        *outLength = n;
                    return true;
                }
                break;
            }
        }
    }
    if (!key && keyIndex < 0)
        return false;
    const u32 keyLength = key ? u32(std::strlen(key)) : 0;
    i32 entries = 0;
    for (;;)
    {
        if (ReadLine(file, line, length) != ELine::Ok)
            return false;
        const u32 start = SkipBlanks(line, 0, length);
        if (start >= length || line[start] == ';' || line[start] == '#')
            continue;
        if (line[start] == '[')
            return false;
        u32 entryKeyLength = 0, separator = 0;
        if (!GetEntryKey(line, start, length, entryKeyLength, separator))
            continue;
        u32 n = 0;
        if (!key)
        {
            if (entries++ != keyIndex)
                continue;
            n = CopyOut(buffer, size, line + start, entryKeyLength);
        }
        else
        {
            if (entryKeyLength != keyLength || !EqualNoCase(line + start, key, keyLength))
                continue;
            char value[kLineSize];
            n = CopyOut(buffer, size, value, ExtractValue(line, separator, length, value));
        }
        if (outLength)
            *outLength = n;
        return true;
    }
}

u32 MiniIniGetString(const qChar* section, const qChar* key, const qChar* defaultText, qChar* buffer,
                     u32 size, const qChar* fileName)
{
    if (!buffer || !key || size < 1)
        return 0;
    FILE* file = nullptr;
    if (OpenForReading(file, fileName))
    {
        u32 length = 0;
        const bool found = MiniIniFindKey(file, section, -1, key, -1, buffer, size, &length);
        CloseFile(file);
        if (found)
            return length;
    }
    const char* text = defaultText ? defaultText : "";
    return CopyOut(buffer, size, text, u32(std::strlen(text)));
}

i32 MiniIniGetInt(const qChar* section, const qChar* key, i32 defaultValue, const qChar* fileName)
{
    char buffer[64];
    if (MiniIniGetString(section, key, "", buffer, sizeof buffer, fileName) == 0)
        return defaultValue;
    const long long value = std::strtoll(buffer, nullptr, 10);
    return i32(value < INT32_MIN ? INT32_MIN : value > INT32_MAX ? INT32_MAX : value);
}

u32 MiniIniGetSectionName(u32 index, qChar* buffer, u32 size, const qChar* fileName)
{
    if (!buffer || size < 1)
        return 0;
    buffer[0] = 0;
    FILE* file = nullptr;
    if (index > u32(INT32_MAX) || !OpenForReading(file, fileName))
        return 0;
    u32 length = 0;
    if (!MiniIniFindKey(file, nullptr, i32(index), nullptr, -1, buffer, size, &length))
        buffer[0] = 0;
    CloseFile(file);
    return length;
}

u32 MiniIniGetKeyName(const qChar* section, u32 index, qChar* buffer, u32 size, const qChar* fileName)
{
    if (!buffer || size < 1)
        return 0;
    buffer[0] = 0;
    FILE* file = nullptr;
    if (index > u32(INT32_MAX) || !OpenForReading(file, fileName))
        return 0;
    u32 length = 0;
    if (!MiniIniFindKey(file, section, -1, nullptr, i32(index), buffer, size, &length))
        buffer[0] = 0;
    CloseFile(file);
    return length;
}

bool MiniIniPutString(const qChar* section, const qChar* key, const qChar* value, const qChar* fileName)
{
    if (!fileName || !*fileName)
        return false;
    FILE* in = nullptr;
    if (!OpenForReading(in, fileName))
    {
        if (!key || !value)
            return true;
    }
    else if (key && value)
    {
        // Only a value the key already holds is left alone: an absent key reads as its default,
        // so an empty value is still written.
        char current[kLineSize];
        u32 length = 0;
        const bool found = MiniIniFindKey(in, section, -1, key, -1, current, sizeof current, &length);
        if (found && length == std::strlen(value) && std::memcmp(current, value, length) == 0)
        {
            CloseFile(in);
            return true;
        }
        if (!RewindFile(in))
        {
            CloseFile(in);
            return false;
        }
    }

    const bool named = section && *section;
    const u32 sectionLength = named ? u32(std::strlen(section)) : 0;
    const u32 keyLength = key ? u32(std::strlen(key)) : 0;
    enum class EState
    {
        Seeking,
        InSection,
        Dropping,
        Done,
    };
    EState state = named ? EState::Seeking : key ? EState::InSection : EState::Dropping;
    std::string out;
    auto copyLine = [&out](const char* text, size_t n) {
        out.append(text, n);
        if (text[n - 1] != '\n')
            out += "\r\n";
    };
    auto blankBeforeHeader = [&out]() {
        if (!out.empty())
            out += "\r\n";
    };

    std::string whole;
    while (in && ReadWholeLine(in, whole))
    {
        const u32 total = whole.size() > 0xFFFFFFF0u ? 0xFFFFFFF0u : u32(whole.size());
        const u32 start = SkipBlanks(whole.data(), 0, total);
        if (start >= total)
            continue;
        const char* line = whole.data();
        const bool header = line[start] == '[';
        u32 nameStart = 0, nameLength = 0;
        const bool matches = header && named && GetHeaderName(line, start, total, nameStart, nameLength) &&
                             nameLength == sectionLength && EqualNoCase(line + nameStart, section, nameLength);
        switch (state)
        {
        case EState::Seeking:
            if (matches && !key)
            {
                state = EState::Dropping;
                continue;
            }
            if (matches)
                state = EState::InSection;
            break;
        case EState::Dropping:
            if (!header)
                continue;
            state = EState::Done;
            break;
        case EState::InSection:
            if (header)
            {
                if (value)
                    AppendEntry(out, key, value);
                state = EState::Done;
                break;
            }
            if (line[start] != ';' && line[start] != '#')
            {
                u32 entryKeyLength = 0, separator = 0;
                if (GetEntryKey(line, start, total, entryKeyLength, separator) && entryKeyLength == keyLength &&
                    EqualNoCase(line + start, key, keyLength))
                {
                    if (value)
                        AppendEntry(out, key, value);
                    state = EState::Done;
                    continue;
                }
            }
            break;
        case EState::Done: break;
        }
        if (header)
            blankBeforeHeader();
        copyLine(line + start, total - start);
    }
    if (in)
        CloseFile(in);

    if (key && value)
    {
        if (state == EState::Seeking)
        {
            blankBeforeHeader();
            out += '[';
            out += section;
            out += "]\r\n";
            AppendEntry(out, key, value);
        }
        else if (state == EState::InSection)
            AppendEntry(out, key, value);
    }
    return ReplaceFile(fileName, out);
}

bool MiniIniPutInt(const qChar* section, const qChar* key, i32 value, const qChar* fileName)
{
    char text[16];
    std::snprintf(text, sizeof text, "%" PRId32, value);
    return MiniIniPutString(section, key, text, fileName);
}
