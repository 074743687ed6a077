// Text operations on engine paths: splitting into folder, name and extension, character classes,
// extension lists, and the dot-segment collapsing of the file layer (text only; nothing here
// touches the disk). Input: path, zero byte, extension list.
#include "FuzzSupport.h"

#include "kernel/files/File.h"
#include "kernel/files/Path.h"

#include <cstring>

namespace
{
bool IsPrefix(const qCTStringRef<qChar>& part, const qCTStringRef<qChar>& whole)
{
    return part.GetLength() <= whole.GetLength() && std::memcmp(part.GetData(), whole.GetData(), part.GetLength()) == 0;
}

bool IsSuffix(const qCTStringRef<qChar>& part, const qCTStringRef<qChar>& whole)
{
    return part.GetLength() <= whole.GetLength() &&
           std::memcmp(part.GetData(), whole.GetData() + whole.GetLength() - part.GetLength(), part.GetLength()) == 0;
}

void CheckSplitting(const qCTString<qChar>& path)
{
    const qCPathRef name = GetFileNameRef(path);
    Q_FUZZ_CHECK(IsSuffix(name, path) && name.IndexOf('\\') < 0);
    const qCPathRef extension = GetExtensionRef(path);
    Q_FUZZ_CHECK(IsSuffix(extension, path) && (extension.IsEmpty() || extension[0] == '.'));
    const qCPathRef fileExtension = GetFileExtensionRef(path);
    Q_FUZZ_CHECK(IsSuffix(fileExtension, name) && (fileExtension.IsEmpty() || fileExtension[0] == '.'));

    const qCTString<qChar> folder = GetFolder(path);
    Q_FUZZ_CHECK(IsPrefix(folder, path) && (folder.IsEmpty() || EndsWithBackslash(folder)));
    // Without a trailing backslash a path is its folder followed by its name.
    if (path.GetLength() >= 2 && !EndsWithBackslash(path))
        Q_FUZZ_CHECK(folder + name == path);
    const qCTString<qChar> last = GetLastFolderName(path);
    Q_FUZZ_CHECK(last.IsEmpty() || EndsWithBackslash(last));

    const qCTString<qChar> withoutExtension = RemoveExtension(path);
    Q_FUZZ_CHECK(IsPrefix(withoutExtension, path));
    const qCTString<qChar> bare = GetFileNameWithoutExtension(path);
    Q_FUZZ_CHECK(bare.IndexOf('\\') < 0 && bare.IndexOf('.') < 0 && IsPrefix(bare, name));

    IsAbsolutePath(path);
    IsDotSegment(path.CStr());
}

void CheckClasses(const qCTString<qChar>& path)
{
    qCTString<qCharW> wide;
    for (qChar c : path)
        wide.AppendChar(qCharW(u8(c)));
    Q_FUZZ_CHECK(IsValidPath(path) == IsValidPath(wide));
    const u32 cls = ClassifyPath(path);
    Q_FUZZ_CHECK(cls == ClassifyPath(wide));
    const i32 marked = FindFirstMarked(path);
    const i32 forbidden = FindFirstForbidden(path);
    Q_FUZZ_CHECK(marked == FindFirstMarked(wide) && forbidden == FindFirstForbidden(wide));
    Q_FUZZ_CHECK((cls == 2) == (forbidden >= 0));
    if (cls != 2)
        Q_FUZZ_CHECK((cls == 1) == (marked >= 0));
    for (qChar c : path)
        Q_FUZZ_CHECK(!IsValidPath(path) || IsValidPathChar(u8(c)));
}

void CheckEditing(const qCTString<qChar>& path)
{
    qCTString<qChar> edited(path);
    ToBackslashes(edited);
    Q_FUZZ_CHECK(edited.IndexOf('/') < 0 && edited.GetLength() == path.GetLength());
    AppendSeparator(edited);
    Q_FUZZ_CHECK(EndsWithBackslash(edited));
    qCTString<qChar> unquoted(path);
    StripQuotes(unquoted);
    Q_FUZZ_CHECK(unquoted.GetLength() == path.GetLength() ||
                 (unquoted.GetLength() + 2 == path.GetLength() && path[0] == '"'));

    // Collapsing dot segments is done once for all: doing it again changes nothing.
    for (qChar separator : {'\\', '/'})
    {
        const qCTString<qChar> collapsed = CollapseDotSegments(path, separator);
        Q_FUZZ_CHECK(CollapseDotSegments(collapsed, separator) == collapsed);
        // A path from the root stays one: ".." of the root is the root.
        if (!path.IsEmpty() && path[0] == separator)
            Q_FUZZ_CHECK(!collapsed.IsEmpty() && collapsed[0] == separator);
    }
    qCTString<qChar> normal(path);
    NormalisePath(normal, true);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(false);
    qCFuzzInput input(data, size);
    const qCTString<qChar> path = input.Text();
    const qCTString<qChar> list = input.Rest();
    CheckSplitting(path);
    CheckClasses(path);
    CheckEditing(path);
    if (MatchesExtensionList(path, list))
        Q_FUZZ_CHECK(!list.IsEmpty() && !path.IsEmpty());
    return 0;
}
