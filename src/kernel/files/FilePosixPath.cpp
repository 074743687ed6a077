#include "kernel/files/File.h"

// Engine path -> POSIX path, with the case-insensitive fallback for paths that are not found.

#include <cctype>
#include <cerrno>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "kernel/system/Log.h"
#include "kernel/text/AsciiCase.h"
#include "platform/FileSystem.h"

namespace
{
// Something is there, a link counting as itself.
bool Exists(const std::string& path)
{
    return PlatformPathExists(path.c_str(), false);
}

bool EqualNoCase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b)
        if (ToLowerAscii(*a) != ToLowerAscii(*b))
            return false;
    return *a == *b;
}

struct qSNameSearch
{
    const std::string* m_pName;
    std::string* m_pReal;
    bool m_bFound;
};

bool VisitForName(void* context, const char* name, bool)
{
    qSNameSearch& search = *static_cast<qSNameSearch*>(context);
    if (!EqualNoCase(name, search.m_pName->c_str()))
        return true;
    *search.m_pReal = name;
    search.m_bFound = true;
    return false;
}

std::string Lower(const std::string& text)
{
    std::string out(text);
    for (char& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Real spelling of a component, by folder and lower-cased name. Entries are checked before use,
// so a stale one only costs a new scan.
std::mutex gCaseMutex;
std::unordered_map<std::string, std::string> gCaseCache;

bool FindNoCase(const std::string& folder, const std::string& name, std::string& outReal)
{
    const std::string key = folder + '\0' + Lower(name);
    const std::string prefix = folder.empty() ? std::string() : folder;
    {
        std::lock_guard<std::mutex> lock(gCaseMutex);
        auto it = gCaseCache.find(key);
        if (it != gCaseCache.end())
        {
            if (Exists(prefix + it->second))
            {
                outReal = it->second;
                return true;
            }
            gCaseCache.erase(it);
        }
    }
    qSNameSearch search{&name, &outReal, false};
    if (!VisitPlatformFolder(folder.c_str(), false, &VisitForName, &search))
        return false;
    const bool found = search.m_bFound;
    if (found)
    {
        std::lock_guard<std::mutex> lock(gCaseMutex);
        gCaseCache[key] = outReal;
    }
    return found;
}

// True when normalising gives the path back: no doubled separator and no "." or ".." segment
// after the first, for either separator. Most paths are, and skip the copies and passes.
bool IsNormalPath(const qCFilePath& path)
{
    const char* const data = path.GetData();
    const u32 length = path.GetLength();
    for (u32 i = 1; i < length; ++i)
    {
        const char separator = data[i - 1];
        if (separator != '\\' && separator != '/')
            continue;
        if (data[i] == separator)
            return false;
        if (data[i] != '.')
            continue;
        u32 end = i + 1;
        if (end < length && data[end] == '.')
            ++end;
        if (end == length || data[end] == separator)
            return false;
    }
    return true;
}

std::string ResolveCase(std::string path)
{
    if (path.empty() || Exists(path))
        return path;
    // Walk the components; the first one that cannot be matched ends the walk and the rest is
    // kept as given (a file about to be created keeps its own spelling).
    std::string resolved;
    size_t start = 0;
    if (path[0] == '/')
    {
        resolved = "/";
        start = 1;
    }
    while (start <= path.size())
    {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string name = path.substr(start, end - start);
        const bool last = end >= path.size();
        if (!name.empty())
        {
            std::string real;
            if (name != "." && name != ".." && !Exists(resolved + name) && FindNoCase(resolved, name, real))
                resolved += real;
            else if (!Exists(resolved + name))
            {
                resolved += path.substr(start);
                return resolved;
            }
            else
                resolved += name;
        }
        if (last)
            break;
        resolved += '/';
        start = end + 1;
    }
    return resolved;
}
} // namespace

qCTString<qChar> CollapseDotSegments(const qCFilePath& path, qChar separator)
{
    std::vector<qCFilePath> segments;
    const u32 length = path.GetLength();
    u32 start = 0;
    u32 index = 0;
    for (;;)
    {
        u32 end = start;
        while (end < length && path[end] != separator)
            ++end;
        const qCFilePath segment(path.GetData() + start, end - start);
        const bool dot = segment == "."_qs;
        const bool dotDot = segment == ".."_qs;
        if (index == 0 || (!dot && !dotDot))
            segments.push_back(segment);
        else if (dotDot)
        {
            const bool keep = segments.empty() || segments.back() == "."_qs || segments.back() == ".."_qs;
            // A leading empty segment is the root: ".." of the root is the root itself.
            const bool root = segments.size() == 1 && segments.back().IsEmpty();
            if (keep)
                segments.push_back(segment);
            else if (!root)
                segments.pop_back();
        }
        ++index;
        if (end >= length)
            break;
        start = end + 1;
    }
    qCTString<qChar> out;
    // Only the root is left ("\.", "\a\..\.."): it stays the root, not the empty path.
    if (length > 0 && path[0] == separator && segments.size() == 1 && segments[0].IsEmpty())
    {
        out.AppendChar(separator);
        return out;
    }
    for (size_t i = 0; i < segments.size(); ++i)
    {
        if (i)
            out.AppendChar(separator);
        out.Append(segments[i]);
    }
    return out;
}

void NormalisePath(qCTString<qChar>& path, bool both)
{
    if (IsNormalPath(path))
        return;
    path.ReplaceAll("\\\\"_qs, "\\"_qs);
    if (both)
        path.ReplaceAll("//"_qs, "/"_qs);
    path = CollapseDotSegments(path, '\\');
    if (both)
        path = CollapseDotSegments(path, '/');
}

std::string ToPosixPathPlain(const qCFilePath& path)
{
    std::string out(path.GetData(), path.GetLength());
    for (char& c : out)
        if (c == '\\')
            c = '/';
    return ResolveCase(std::move(out));
}

std::string ToPosixPath(const qCFilePath& path)
{
    qCTString<qChar> normal(path);
    NormalisePath(normal, true);
    return ToPosixPathPlain(normal);
}

qCTString<qChar> FromPosixPath(const char* path)
{
    qCTString<qChar> out(path ? path : "");
    out.ReplaceChar('/', '\\');
    return out;
}

bool qCWholeFile::Open(const qCFilePath& path)
{
    Close();
    std::string posix;
    if (IsNormalPath(path))
        posix.assign(path.GetData(), path.GetLength());
    else
    {
        qCTString<qChar> normal(path);
        NormalisePath(normal, true);
        posix.assign(normal.CStr(), normal.GetLength());
    }
    for (char& c : posix)
        if (c == '\\')
            c = '/';
    if (posix.empty())
    {
        m_iError = ENOENT;
        return false;
    }
    // The path as given first: where it is found, the lookup without case would give it unchanged.
    m_iHandle = OpenPlatformFileWhole(posix.c_str(), m_uSize);
    if (m_iHandle < 0 && (errno == ENOENT || errno == ENOTDIR))
    {
        const std::string resolved = ResolveCase(posix);
        if (resolved != posix)
            m_iHandle = OpenPlatformFileWhole(resolved.c_str(), m_uSize);
    }
    m_iError = m_iHandle < 0 ? errno : 0;
    if (m_iHandle < 0)
    {
        if (m_iError == kPlatformNotRegularError)
            qLogError("%.*s is not a regular file (a pipe, device or socket); it is not read", int(path.GetLength()),
                      path.GetData());
        m_uSize = 0;
        return false;
    }
    return true;
}

bool qCWholeFile::Read(void* data)
{
    const bool ok = ReadPlatformFileWhole(m_iHandle, data, m_uSize);
    Close();
    return ok;
}

void qCWholeFile::Close()
{
    ClosePlatformFileWhole(m_iHandle);
    m_iHandle = -1;
}
