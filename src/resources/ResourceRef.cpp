/*
 * Builds, compares, prints and looks up references that name a resource by archive folder and file
 * name. SetFromPath turns a disk path into such a pair, and the path getters hand the pair to the
 * resource database to get a path back, which the existence checks and the editor launch then use.
 * An empty flag stands beside the two strings and is read by equality and the display text, so
 * code that writes the strings directly must bring it up to date. FindLibrary reads the library
 * from the class's user data, so libraries must be attached before references are resolved.
 */
#include "resources/ResourceRef.h"

#include "kernel/files/DocumentOpening.h"
#include "kernel/files/File.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/ExecutablePath.h"
#include "kernel/system/Log.h"
#include "kernel/system/Process.h"
#include "meta/BuiltinReflection.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaItem.h"
#include "resources/ResourceDatabase.h"
#include "serialisation/Stream.h"

#include <string>
#include <vector>

namespace
{
void FillResourceUniqueId(qIMetaClass* meta)
{
    // Either attribute can come back null; its flag is then left out and the other member is still
    // handled.
    if (auto* ref = Q_META_ATTRIBUTE(meta, qCResourceUniqueId, m_oRef, NextMemberId()))
        ref->SetFlags(0x20, true);
    if (auto* id = Q_META_ATTRIBUTE(meta, qCResourceUniqueId, m_oId, NextMemberId()))
        id->SetFlags(0x20, true);
}
} // namespace

Q_META_CLASS_REGISTER(qCResourceRef, qCNullClass, MetaClassOption_ValueType, nullptr)
Q_META_CLASS_REGISTER(qCResourceUniqueId, qCNullClass, MetaClassOption_ValueType, &FillResourceUniqueId)

const qCResourceRef& qCResourceRef::GetDynamicPath()
{
    // Built on the first call and shared afterwards, so global objects of other files can ask for
    // it during their own construction.
    static const qCResourceRef s_Dynamic = [] {
        qCResourceRef ref(">DYN"_qs, qCTStringRef<>());
        ref.m_bEmpty = false;
        return ref;
    }();
    return s_Dynamic;
}

const qCResourceRef& qCResourceRef::GetDefaultResourcePath()
{
    static const qCResourceRef s_Default(">DEFARCHIVE"_qs, ">DEFRSC"_qs);
    return s_Default;
}

const qCResourceRef& qCResourceRef::GetEmptyReference()
{
    static const qCResourceRef s_Empty;
    return s_Empty;
}

void qCResourceRef::Set(const qCTStringRef<>& folder, const qCTStringRef<>& name)
{
    // The resource class is left as it was; the three-argument form calls this one and then
    // replaces the class.
    m_sFolder.Assign(folder);
    m_sName.Assign(name);
    UpdateEmpty();
}

void qCResourceRef::Set(const qCTStringRef<>& folder, const qCTStringRef<>& name, const qIMetaClass* resourceClass)
{
    Set(folder, name);
    m_pResourceClass = resourceClass;
}

void qCResourceRef::Clear()
{
    m_sFolder.Clear();
    m_sName.Clear();
    m_bEmpty = true;
}

bool HasDotDotComponent(const qCTStringRef<>& text)
{
    const u32 n = text.GetLength();
    // Whole components are tested, not substrings: "a\..\b" splits into "a", ".." and "b" and is
    // refused, while "a..b" is one component of four characters and passes. Each round moves start
    // past the separator, so the loop ends even for empty text.
    for (u32 start = 0; start <= n;)
    {
        u32 end = start;
        while (end < n && text[end] != '\\' && text[end] != '/')
            ++end;
        if (end - start == 2 && text[start] == '.' && text[start + 1] == '.')
            return true;
        start = end + 1;
    }
    return false;
}

namespace
{
// An absolute path of either system: a drive colon, a UNC prefix, or this system's leading root.
bool IsAbsoluteResourcePath(const qCTStringRef<>& path)
{
    // The first character is read without a length test, so the caller must have ruled out an
    // empty path, as SetFromPath does.
    return path.IndexOf(':') >= 0 || path.IndexOf("\\\\"_qs) >= 0 || path[0] == '\\' || path[0] == '/';
}
} // namespace

bool qCResourceRef::SetFromPath(const qCTStringRef<>& path)
{
    if (path.IsEmpty())
    {
        Clear();
        return false;
    }
    qCTStringRef<> remainder(path.GetData(), path.GetLength());
    const qCTString<>& root = GetResourceRoot();
    const qCTStringRef<> common("CommonResources"_qs);
    const i32 commonAt = path.IndexOf(common);
    // The root is compared byte for byte, so a path that spells it in another letter case falls
    // through to the branches below.
    if (!root.IsEmpty() && path.GetLength() >= root.GetLength() &&
        std::memcmp(path.GetData(), root.GetData(), root.GetLength()) == 0)
    {
        remainder.SkipFront(root.GetLength());
    }
    else if (commonAt >= 0)
    {
        // The extra one steps over the separator after the folder:
        // "CommonResources\Chars\hero.tga" gives 0 + 15 + 1 = 16 and leaves "Chars\hero.tga". When
        // nothing follows, the remainder becomes empty and the separator test below answers false.
        const u32 skip = u32(commonAt) + common.GetLength() + 1;
        if (skip >= path.GetLength())
            remainder = qCTStringRef<>();
        else
            remainder = qCTStringRef<>(path.GetData() + skip, path.GetLength() - skip);
    }
    else if (IsAbsoluteResourcePath(path))
    {
        // A file outside the root does not show its archive in its path, so the database entry
        // supplies both names and no splitting follows.
        const qSResourceDbEntry* entry = FindEntryByFullPath(path);
        if (!entry || !entry->m_pArchive)
        {
            Clear();
            return false;
        }
        m_sFolder.Assign(entry->m_pArchive->GetName());
        m_sName.Assign(entry->GetRelativePath());
        m_bEmpty = false;
        return true;
    }

    // The first backslash decides the split; "/" is tried only when there is no backslash at all.
    i32 separator = remainder.IndexOf('\\');
    if (separator < 0)
        separator = remainder.IndexOf('/');
    if (separator < 0)
        return false;
    qCTStringRef<> folder(remainder.GetData(), u32(separator));
    // The "@" belongs to the folder on disk and not to the archive name, so "@Chars\hero.tga" and
    // "Chars\hero.tga" give equal references.
    if (!folder.IsEmpty() && folder[0] == '@')
        folder.SkipFront(1);
    // The name is held to a stricter test than the folder: two dots anywhere refuse it, even in
    // "a..b.tga".
    const qCTStringRef<> name(remainder.GetData() + separator + 1, remainder.GetLength() - u32(separator) - 1);
    // Neither part may climb out of its archive.
    if (name.IndexOf(".."_qs) >= 0 || HasDotDotComponent(folder))
    {
        Clear();
        return false;
    }
    m_sFolder.Assign(folder);
    m_sName.Assign(name);
    m_bEmpty = false;
    return true;
}

bool qCResourceRef::IsDynamic() const
{
    // Only the folder is compared, so a reference with this folder counts as dynamic whatever its
    // name is.
    return m_sFolder == ">DYN"_qs;
}

bool qCResourceRef::IsListedFolder() const
{
    return IsListedArchiveName(m_sFolder);
}

void qCResourceRef::GetFullPath(qCTString<>& out) const
{
    GetResourceFullPath(m_sFolder, m_sName, out);
}

bool qCResourceRef::FileExists() const
{
    qCTString<> path;
    GetFullPath(path);
    // The leading "::" reaches the file function; without it the lookup would stop at this member
    // of the same name.
    return !path.IsEmpty() && ::FileExists(path);
}

void qCResourceRef::GetReadPath(qCTString<>& out) const
{
    GetResourceReadPath(m_sFolder, m_sName, out);
}

bool qCResourceRef::ReadPathExists() const
{
    qCTString<> path;
    GetReadPath(path);
    return !path.IsEmpty() && ::FileExists(path);
}

bool qCResourceRef::CheckFileExists(qCTString<>& error) const
{
    if (m_sFolder.IsEmpty())
        return true;
    qCTString<> path;
    GetFullPath(path);
    if (path.IsEmpty() || ::FileExists(path))
        return true;
    // The caller's text is replaced only on failure. With a class named Foo and the name hero.tga
    // it reads "FooRef 'hero.tga' not found"; without a class it begins at "Ref".
    error.Clear();
    if (m_pResourceClass)
        error.Append(m_pResourceClass->GetName());
    error.Append("Ref '"_qs);
    error.Append(m_sName);
    error.Append("' not found"_qs);
    return false;
}

void qCResourceRef::GetDisplayText(qCTString<>& out) const
{
    if (m_bEmpty)
    {
        out.Assign("(Empty)"_qs);
        return;
    }
    out.Assign(m_sFolder);
    out.AppendChar('/');
    out.Append(m_sName);
}

void qCResourceRef::GetFileName(qCTStringRef<>& out) const
{
    const i32 slash = m_sName.LastIndexOf('\\');
    if (slash < 0 || u32(slash) + 1 == m_sName.GetLength())
    {
        out = qCTStringRef<>();
        return;
    }
    // The view points into m_sName and holds only while that string is unchanged. "chars\hero.tga"
    // gives "hero.tga".
    out = qCTStringRef<>(m_sName.GetData() + slash + 1, m_sName.GetLength() - u32(slash) - 1);
}

void qCResourceRef::AppendBracketed(qCTString<>& out) const
{
    out.AppendChar('[');
    out.Append(m_sFolder);
    out.AppendChar('\\');
    out.Append(m_sName);
    out.AppendChar(']');
}

void qCResourceRef::AppendBracketed(qIWriteTextStream& out) const
{
    out.Printf("[%.*s\\%.*s]", int(m_sFolder.GetLength()), m_sFolder.GetData(), int(m_sName.GetLength()),
               m_sName.GetData());
}

bool qCResourceRef::OpenInEditor() const
{
    if (IsHeadless())
        return false;
    qCTString<> path;
    GetFullPath(path);
    if (path.IsEmpty())
        return false;
    qCTString<> executable;
    GetExecutablePath(executable);
    if (executable.IsEmpty())
    {
        qLogError("Resource %s/%s: the program's own path cannot be read to open it in the editor", m_sFolder.CStr(),
                  m_sName.CStr());
        return false;
    }
    // One argument, quoted, and no shell: the path cannot be read as further switches (a quote in
    // it would end the argument early).
    if (path.IndexOf('"') >= 0)
    {
        qLogError("Resource %s/%s: a path holding a quote cannot be handed to the editor", m_sFolder.CStr(),
                  m_sName.CStr());
        return false;
    }
    std::string argument("-ed=\"");
    argument.append(path.GetData(), path.GetLength());
    argument.push_back('"');
    return ShellOpen(executable, argument.c_str());
}

bool qCResourceRef::Serialize(qISerializer& s)
{
    if (!s.SerializeString(m_sFolder, nullptr) || !s.SerializeString(m_sName, nullptr))
        return false;
    // The flag is not part of the stream, so it is derived again from the strings just read.
    if (!s.IsSaving())
        UpdateEmpty();
    return true;
}

qILibrary* qCResourceRef::FindLibrary(const qIMetaClass* resourceClass)
{
    if (!resourceClass)
    {
        qLogError("A resource reference is resolved without a resource class");
        return nullptr;
    }
    // The user data holds a pointer to the library, so both a missing value and a stored null
    // count as no library.
    qILibrary* const* library = resourceClass->FindUserDataValue<qILibrary*>(MetaUserData_Library);
    if (!library || !*library)
    {
        qLogError("Resource class %s has no library: its references stay unresolved",
                  resourceClass->GetName().CStr());
        return nullptr;
    }
    return *library;
}

// ---------------------------------------------------------------------------------------------

bool qCResourceUniqueId::Serialize(qISerializer& s)
{
    u32 version = 1;
    // The order of this chain is the stream layout, and the first failure stops it.
    return s.SerializeUInt(version, nullptr) && m_oRef.Serialize(s) && SerializeUniqueId(s, m_oId);
}

void qCResourceUniqueId::Assign(const qCResourceRef& ref)
{
    // A failed id is logged, and the reference is still taken over.
    if (!m_oId.Generate())
        qLogError("Resource %s/%s: no unique id could be made (the system gave no randomness)", ref.m_sFolder.CStr(),
                  ref.m_sName.CStr());
    m_oRef = ref;
}
