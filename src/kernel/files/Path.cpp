/*
 * Cuts, tests and rewrites path text by looking for backslashes, dots, colons and character
 * classes. Functions that return a view point into the caller's text, which must outlive the
 * result; the others build strings of their own. Forward slashes do not separate anything here
 * until ToBackslashes has turned them. The narrow and wide checks share templates that first widen
 * a character without its sign, so both meet the same ranges. Relative paths come from splitting
 * both paths into segments and replacing the part that differs.
 */
#include "kernel/files/Path.h"

#include <vector>

namespace
{
// Looks at the indices below end, from high to low. The loop tests before it decrements, so an end
// of 0 gives -1 without reading anything.
i32 LastBackslashBefore(const qCPathRef& path, u32 end)
{
    for (u32 i = end; i-- > 0;)
        if (path[i] == '\\')
            return i32(i);
    return -1;
}

// A byte passes through u8 first, because casting a negative char straight to u32 would extend its
// sign: byte 0xC3 stays 195.
template <class C>
u32 CharOf(C c)
{
    if constexpr (sizeof(C) == 1)
        return u8(c);
    else
        return u32(c);
}
} // namespace

qCPathRef GetFileNameRef(const qCPathRef& path)
{
    const i32 at = path.LastIndexOf('\\');
    if (at < 0)
        return path;
    // Mid gives an empty view when the backslash is the last character.
    return path.Mid(u32(at) + 1);
}

// Works from the last dot of the whole path, while GetFileExtensionRef takes the first dot of the
// file name. In "a.tar.gz" that is the dot before "gz" against the dot before "tar".
qCPathRef GetExtensionRef(const qCPathRef& path)
{
    return path.FindLast('.');
}

qCPathRef GetFileExtensionRef(const qCPathRef& path)
{
    return GetFileNameRef(path).Find('.');
}

void GetFolder(qCTString<qChar>& out, const qCPathRef& path)
{
    const u32 length = path.GetLength();
    // The last character is left out of the search, so a folder gives its parent: "a\b\" and "a\b"
    // both give "a\".
    const i32 at = length < 2 ? -1 : LastBackslashBefore(path, length - 1);
    if (at < 0)
        out.Clear();
    else
        out.AssignSub(path, 0, u32(at) + 1);
}

qCTString<qChar> GetFolder(const qCPathRef& path)
{
    qCTString<qChar> out;
    GetFolder(out, path);
    return out;
}

qCTString<qChar> GetLastFolderName(const qCPathRef& path)
{
    qCTString<qChar> out;
    const u32 length = path.GetLength();
    if (length < 2)
        return out;
    // For "a\b\c.txt" the last backslash is at 3 and the one before at 1, so the two characters
    // from index 2 are taken: "b\". With a single backslash the name starts at 0.
    const i32 last = LastBackslashBefore(path, length);
    if (last < 0)
        return out;
    const i32 before = LastBackslashBefore(path, u32(last));
    const u32 start = before < 0 ? 0 : u32(before) + 1;
    out.AssignSub(path, start, u32(last) + 1 - start);
    return out;
}

void RemoveExtension(qCTString<qChar>& out, const qCPathRef& path)
{
    const i32 slash = path.LastIndexOf('\\');
    const u32 nameStart = slash < 0 ? 0 : u32(slash) + 1;
    // Searching only behind the last backslash keeps dots in folder names out of it:
    // "v1.2\a.tar.gz" gives "v1.2\a".
    const i32 dot = path.Mid(nameStart).IndexOf('.');
    if (dot < 0)
        out.Assign(path);
    else
        out.AssignSub(path, 0, nameStart + u32(dot));
}

qCTString<qChar> RemoveExtension(const qCPathRef& path)
{
    qCTString<qChar> out;
    RemoveExtension(out, path);
    return out;
}

qCTString<qChar> GetFileNameWithoutExtension(const qCPathRef& path)
{
    return RemoveExtension(GetFileNameRef(path));
}

bool IsAbsolutePath(const qCPathRef& text)
{
    return (!text.IsEmpty() && text[0] == '\\') || text.IndexOf(':') >= 0;
}

// Needs zero-terminated text. A character is read only once the one before it is known not to be
// the terminator. "." and "..\x" pass, ".git" and "..." do not.
bool IsDotSegment(const qChar* text)
{
    if (!text || text[0] != '.')
        return false;
    if (text[1] == 0 || text[1] == '\\')
        return true;
    return text[1] == '.' && (text[2] == 0 || text[2] == '\\');
}

bool EndsWithBackslash(const qCPathRef& path)
{
    const u32 length = path.GetLength();
    return length != 0 && path[length - 1] == '\\';
}

bool MatchesExtensionList(const qCPathRef& path, const qCPathRef& list)
{
    const u32 length = list.GetLength();
    u32 start = 0;
    while (start <= length)
    {
        u32 end = start;
        while (end < length && list[end] != ';')
            ++end;
        const u32 n = end - start;
        if (n != 0 && n < path.GetLength())
        {
            // One leading star is dropped and the rest compared as a suffix, so "*.ini" and ".ini"
            // test the same ending. Reading item[0] relies on n not being 0.
            qCPathRef item(list.GetData() + start, n);
            if (item[0] == '*')
                item.SkipFront(1);
            if (path.EndsWithNoCase(item))
                return true;
        }
        // At the last item end equals length, so this step passes length and ends the loop.
        start = end + 1;
    }
    return false;
}

// Stricter about the colon than GetPathCharClass, which accepts it but forbids "%": "C:\x" is not
// valid here, yet its class is 0.
bool IsValidPathChar(u32 c)
{
    if (c < 32 || c > 126)
        return false;
    switch (c)
    {
    case '"':
    case '*':
    case ':':
    case '<':
    case '>':
    case '?':
    case '|':
        return false;
    default:
        return true;
    }
}

namespace
{
template <class C>
bool IsValidPathT(const qCTStringRef<C>& path)
{
    for (C c : path)
        if (!IsValidPathChar(CharOf(c)))
            return false;
    return true;
}

template <class C>
u32 ClassifyPathT(const qCTStringRef<C>& path)
{
    u32 result = 0;
    for (C c : path)
    {
        const u32 cls = GetPathCharClass(CharOf(c));
        if (cls == 2)
            return 2;
        // Class 2 has already returned, so only 0 and 1 are combined: "a@b" gives 1, "a@b*" gives
        // 2 and an empty path 0.
        result |= cls;
    }
    return result;
}

template <class C>
i32 FindFirstOfClass(const qCTStringRef<C>& path, u32 wanted)
{
    const u32 length = path.GetLength();
    for (u32 i = 0; i < length; ++i)
        if (GetPathCharClass(CharOf(path[i])) == wanted)
            return i32(i);
    return -1;
}
} // namespace

bool IsValidPath(const qCTStringRef<qChar>& path) { return IsValidPathT(path); }
bool IsValidPath(const qCTStringRef<qCharW>& path) { return IsValidPathT(path); }

// Bytes of a multi-byte UTF-8 character lie above 126, so a single one makes the whole path
// forbidden.
u32 GetPathCharClass(u32 c)
{
    if (c < 32 || c > 126)
        return 2;
    switch (c)
    {
    case '"':
    case '%':
    case '*':
    case '<':
    case '>':
    case '?':
    case '|':
        return 2;
    case '@':
        return 1;
    default:
        return 0;
    }
}

u32 ClassifyPath(const qCTStringRef<qChar>& path) { return ClassifyPathT(path); }
u32 ClassifyPath(const qCTStringRef<qCharW>& path) { return ClassifyPathT(path); }
i32 FindFirstMarked(const qCTStringRef<qChar>& path) { return FindFirstOfClass(path, 1); }
i32 FindFirstMarked(const qCTStringRef<qCharW>& path) { return FindFirstOfClass(path, 1); }
i32 FindFirstForbidden(const qCTStringRef<qChar>& path) { return FindFirstOfClass(path, 2); }
i32 FindFirstForbidden(const qCTStringRef<qCharW>& path) { return FindFirstOfClass(path, 2); }

void ToBackslashes(qCTString<qChar>& path)
{
    path.ReplaceChar('/', '\\');
}

void AppendSeparator(qCTString<qChar>& path, qChar separator)
{
    if (!path.EndsWith('\\'))
        path.AppendChar(separator);
}

void StripQuotes(qCTString<qChar>& path)
{
    // The last character goes whatever it is: a lone quote leaves nothing.
    if (path.GetLength() != 0 && path[0] == '"')
    {
        // The end goes first. For a lone quote this already empties the string, so RemoveFirst
        // must accept an empty one.
        path.TruncateBy(1);
        path.RemoveFirst();
    }
}

namespace
{
// Empty pieces are skipped, so leading, doubled and trailing backslashes add no segment. The loop
// runs one step past the text to close the last piece. The views point into text.
void AppendSegments(const qCTStringRef<qChar>& text, std::vector<qCTStringRef<qChar>>& out)
{
    const u32 length = text.GetLength();
    u32 start = 0;
    for (u32 i = 0; i <= length; ++i)
    {
        if (i < length && text[i] != '\\')
            continue;
        if (i > start)
            out.emplace_back(text.GetData() + start, i - start);
        start = i + 1;
    }
}

// Reading base[0] relies on the caller having checked that base ends with a backslash and so is
// not empty.
bool SameRoot(const qCTStringRef<qChar>& base, const qCTStringRef<qChar>& path)
{
    const bool baseDrive = base.IndexOf(':') >= 0;
    const bool pathDrive = path.IndexOf(':') >= 0;
    if (baseDrive && pathDrive)
        return base[0] == path[0];
    // Paths of this system have one root: both must start there.
    return !baseDrive && !pathDrive && path.GetLength() > 0 && base[0] == '\\' && path[0] == '\\';
}
} // namespace

qCTString<qChar> MakeRelativePath(const qCPathRef& base, const qCPathRef& path)
{
    if (!EndsWithBackslash(base) || !SameRoot(base, path))
        return qCTString<qChar>(path);
    const u32 baseLength = base.GetLength();
    // The length is tested first because the view reads baseLength characters. The backslash at
    // the end of base keeps "\a\b\" from matching "\a\bc".
    if (path.GetLength() >= baseLength && qCTStringRef<qChar>(path.GetData(), baseLength) == base)
    {
        if (path.GetLength() == baseLength)
            return qCTString<qChar>("."_qs);
        return qCTString<qChar>(path.Mid(baseLength));
    }
    std::vector<qCTStringRef<qChar>> baseParts;
    std::vector<qCTStringRef<qChar>> pathParts;
    AppendSegments(base, baseParts);
    AppendSegments(path, pathParts);
    size_t common = 0;
    // For base "\a\b\" and path "\a\c\d" one segment is common; "b" becomes "..\" and "c\d"
    // follows, giving "..\c\d".
    while (common < baseParts.size() && common < pathParts.size() && baseParts[common] == pathParts[common])
        ++common;
    qCTString<qChar> result;
    for (size_t i = common; i < baseParts.size(); ++i)
        result.Append("..\\"_qs);
    for (size_t i = common; i < pathParts.size(); ++i)
    {
        if (i > common)
            result.AppendChar('\\');
        result.Append(pathParts[i]);
    }
    // Splitting lost the trailing backslash of a folder. When path adds no segment of its own, the
    // result already ends with the one from "..\".
    if (common < pathParts.size() && EndsWithBackslash(path))
        result.AppendChar('\\');
    return result;
}
