/*
 * Loads the build information file and passes its values to the kernel's build record. At start-up
 * the hook calls ReadBuildInfo, which picks the path; ReadBuildInfoFile loads the bytes and
 * ApplyBuildInfoText hands each recognised line to one of the setters. FormatBuildVersion later
 * reads the record back as text. Nothing is kept in this file itself.
 */
#include "resources/BuildInformation.h"

#include "kernel/files/File.h"
#include "kernel/system/BuildInfo.h"
#include "kernel/system/ExecutablePath.h"
#include "kernel/system/Log.h"
#include "kernel/system/StartHook.h"
#include "resources/ResourceDatabase.h"

#include <climits>
#include <cstring>

namespace
{
bool StartsWith(const char* line, u32 length, const char* prefix)
{
    // The length is tested first because a line is a piece of the file's bytes without a
    // terminator.
    const u32 n = u32(std::strlen(prefix));
    return length >= n && std::memcmp(line, prefix, n) == 0;
}

// The text after the prefix without trailing blanks.
qCTString<> RestOf(const char* line, u32 length, u32 prefixLength)
{
    // Needs length >= prefixLength, which StartsWith has established. Only spaces are cut, and the
    // result may be empty.
    u32 end = length;
    while (end > prefixLength && line[end - 1] == ' ')
        --end;
    return qCTString<>(qCTStringRef<>(line + prefixLength, end - prefixLength));
}

// As "<prefix> %d": blanks, an optional sign and digits; anything may follow. False when there is
// no number or it does not fit an int (where "%d" would give an undefined value).
bool ReadNumber(const char* line, u32 length, u32 prefixLength, i32& out)
{
    u32 i = prefixLength;
    while (i < length && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < length && (line[i] == '+' || line[i] == '-'))
        negative = line[i++] == '-';
    if (i >= length || line[i] < '0' || line[i] > '9')
        return false;
    // INT_MIN is widened before it is negated, as its negative does not fit an int. So
    // "-2147483648" reads while "2147483648" fails. Checking after every digit also keeps value
    // far from overflowing i64.
    const i64 limit = negative ? -i64(INT_MIN) : i64(INT_MAX);
    i64 value = 0;
    for (; i < length && line[i] >= '0' && line[i] <= '9'; ++i)
    {
        value = value * 10 + (line[i] - '0');
        if (value > limit)
            return false;
    }
    out = i32(negative ? -value : value);
    return true;
}
} // namespace

// The kernel takes job name and job number together, so each of the two setters passes the other's
// current value along to preserve it.
void SetBuildJobNumber(i32 number)
{
    SetBuildLabel(GetBuildJobName(), number);
}

void SetBuildCodeVersion(i32 version)
{
    SetBuildNumber(version);
}

void SetBuildJobName(const qCTStringRef<>& name)
{
    SetBuildLabel(name, GetBuildJobNumber());
}

// The label of the file is the kernel's branch; SetBuildLabel is the call for the job's name and
// number.
void SetBuildLabelText(const qCTStringRef<>& label)
{
    SetBuildBranch(label);
}

u32 ApplyBuildInfoText(const u8* data, u64 size, const qCTStringRef<>& fileName)
{
    u32 skipped = 0;
    u64 start = 0;
    while (start < size)
    {
        u64 end = start;
        while (end < size && data[end] != '\n')
            ++end;
        u64 length = end - start;
        if (length > 0 && data[start + length - 1] == '\r')
            --length;
        const char* line = reinterpret_cast<const char*>(data + start);
        // Moved on before the line is cut or skipped, so neither the length limit nor the continue
        // below can disturb where the next line starts.
        start = end + 1;
        // Only the first characters of a longer line are read; the rest of it is passed over.
        if (length > kBuildInfoMaxLine)
            length = kBuildInfoMaxLine;
        if (std::memchr(line, 0, length) != nullptr)
        {
            ++skipped;
            continue;
        }
        const u32 n = u32(length);
        i32 number = 0;
        // The numbers passed on are the lengths of the prefixes and must change with them. Text
        // keys include their blank; number keys do not, so a tab may follow them as well.
        if (StartsWith(line, n, "Q_BUILD_LABEL "))
            SetBuildLabelText(RestOf(line, n, 14));
        else if (StartsWith(line, n, "Q_BUILD_JOB_NAME "))
            SetBuildJobName(RestOf(line, n, 17));
        else if (StartsWith(line, n, "Q_BUILD_JOB_NUMBER"))
        {
            if (ReadNumber(line, n, 18, number))
                SetBuildJobNumber(number);
            else
                ++skipped;
        }
        else if (StartsWith(line, n, "Q_BUILD_CODE_VERSION"))
        {
            if (ReadNumber(line, n, 20, number))
                SetBuildCodeVersion(number);
            else
                ++skipped;
        }
    }
    if (skipped != 0)
        qLogWarn("Build information %.*s: %u lines skipped (holding a null byte or without a readable number)",
                 int(fileName.GetLength()), fileName.GetData(), skipped);
    return skipped;
}

bool ReadBuildInfoFile(const qCTStringRef<>& path)
{
    qCTVector<u8> data;
    // A copy of its own, since path may lack the terminator that CStr() needs for the log.
    const qCTString<> file(path);
    if (!ReadBinaryFile(qCFilePath(file), data))
    {
        qLogError("Build information %s cannot be read", file.CStr());
        return false;
    }
    ApplyBuildInfoText(data.GetData(), data.GetCount(), path);
    return true;
}

bool ReadBuildInfo()
{
    qCTString<> path;
    // The file name is added without a separator, here and for the resource root, so both folders
    // must end in one.
    AppendExecutableFolder(path);
    path.Append("qBuild.nfo"_qs);
    if (CheckOptionalFile(qCFilePath(path)) != qEOptionalFile::Readable)
    {
        // Something odd in the executable's folder is reported; the resource root is still tried.
        if (!HasResourceRoot())
            return false;
        path.AssignConcat2(GetResourceRoot(), "qBuild.nfo"_qs);
        if (CheckOptionalFile(qCFilePath(path)) != qEOptionalFile::Readable)
            return false;
    }
    // A file that was found but then fails to load gives false; the other folder is not tried any
    // more.
    return ReadBuildInfoFile(path);
}

void FormatBuildVersion(qCTString<>& out)
{
    out.Clear();
    AppendBuildText(out);
}

namespace
{
void ReadBuildInfoHook(bool start)
{
    // The result is not used: without a file the record keeps its values.
    if (start)
        ReadBuildInfo();
}
qSInitHook gReadBuildInfoHook(&ReadBuildInfoHook, 601);
} // namespace
