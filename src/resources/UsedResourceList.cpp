/*
 * Turns the text of a used resource list into records, then enters those records in the resource
 * database. Reading is pure text work: lines are cut three at a time, checked, and copied into the
 * output vector. Applying is a separate later step that creates archives and entries, and it does
 * not repeat the path checks, so records built by other means must already satisfy them.
 */
#include "resources/UsedResourceList.h"

#include "kernel/system/Log.h"
#include "resources/ResourceDatabase.h"

#include <utf8.h>

#include <vector>

namespace
{
// One line of text from at; false at the end of the text.
bool NextLine(const qCTStringRef<>& text, u32& at, qCTStringRef<>& outLine)
{
    // "a\r\nb" yields "a" and moves at from 0 to 3, then yields "b" and moves at to 4. A final
    // line feed does not produce an extra empty line. The line returned points into text, so text
    // must outlive it.
    const u32 n = text.GetLength();
    if (at >= n)
        return false;
    u32 end = at;
    while (end < n && text[end] != '\n')
        ++end;
    u32 length = end - at;
    if (length > 0 && text[at + length - 1] == '\r')
        --length;
    outLine = qCTStringRef<>(text.GetData() + at, length);
    at = end < n ? end + 1 : n;
    return true;
}

bool IsArchiveName(const qCTStringRef<>& name)
{
    return name.IndexOf('\\') < 0 && name.IndexOf('/') < 0 && IsSafeResourcePath(name, qCTStringRef<>());
}

// Why the record cannot be taken; null when it can.
const char* CheckRecord(const qCTStringRef<>* lines)
{
    // The length test comes first, so a huge line is refused before its bytes are decoded.
    for (u32 i = 0; i < 3; ++i)
    {
        if (lines[i].GetLength() > kUsedResourceListLineMax)
            return "a line is too long";
        if (!utf8::is_valid(lines[i].begin(), lines[i].end()))
            return "a line is not UTF-8";
        if (lines[i].IndexOf('\0') >= 0)
            return "a line holds a zero byte";
    }
    if (!IsArchiveName(lines[0]))
        return "the archive name is no folder name";
    if (!IsSafeResourcePath(qCTStringRef<>(), lines[1]))
        return "the resource path leaves its archive";
    // One rule for both paths: no "..", even one that would step back in.
    if (!IsSafeResourcePath(qCTStringRef<>(), lines[2]))
        return "the cooked path leaves the _Cooking folder";
    return nullptr;
}
} // namespace

u32 ReadUsedResourceList(const qCTStringRef<>& text, const qCTStringRef<>& fileName,
                         qCTVector<qSUsedResourceRecord>& out)
{
    u32 at = 0;
    u32 lineNumber = 0;
    u32 dropped = 0;
    for (;;)
    {
        qCTStringRef<> lines[3];
        if (!NextLine(text, at, lines[0]) || lines[0].IsEmpty())
            return dropped;
        const u32 firstLine = ++lineNumber;
        for (u32 i = 1; i < 3; ++i)
        {
            if (!NextLine(text, at, lines[i]) || lines[i].IsEmpty())
            {
                qLogError("%.*s: the record of line %u is incomplete: the list ends there", int(fileName.GetLength()),
                          fileName.GetData(), firstLine);
                // The cut-off record counts as dropped too, while the good ones before it stay in
                // out.
                return dropped + 1;
            }
            ++lineNumber;
        }
        if (const char* fault = CheckRecord(lines))
        {
            qLogError("%.*s: the record of line %u is dropped: %s", int(fileName.GetLength()), fileName.GetData(),
                      firstLine, fault);
            ++dropped;
            // All three lines are already consumed, so the next pass begins on a record boundary.
            continue;
        }
        qSUsedResourceRecord* record = out.AppendDefault();
        record->m_sArchive.Assign(lines[0]);
        record->m_sRelativePath.Assign(lines[1]);
        record->m_sCookedPath.Assign(lines[2]);
    }
}

void ApplyUsedResourceRecords(const qCTVector<qSUsedResourceRecord>& records)
{
    const qCTString<>& root = GetResourceRoot();
    for (const qSUsedResourceRecord& record : records)
    {
        // A cooked path starting with '@' puts a new archive in an '@' folder: archive "Foo" gets
        // the root followed by "@Foo\". This matters just when the archive is created, so its
        // first record decides.
        const bool atFolder = record.m_sCookedPath.GetLength() > 0 && record.m_sCookedPath[0] == '@';
        qCArchive* archive =
            IsDefaultArchiveName(record.m_sArchive) ? GetDefaultArchive() : FindArchive(record.m_sArchive, false);
        if (!archive)
        {
            archive = CreateArchive(record.m_sArchive, atFolder);
            qCTString<> folder(root);
            if (atFolder)
                folder.AppendChar('@');
            folder.Append(record.m_sArchive);
            folder.AppendChar('\\');
            archive->SetFolder(folder);
            archive->RecordFolder(archive->GetFolderPath());
        }
        // The first entry for a path wins; a repeated record or an entry already in the database
        // is left untouched.
        if (archive->FindEntry(record.m_sRelativePath))
            continue;
        // Known only by its cooked copy: the full path stays empty (GetReadPath finds the file).
        qCTString<> cookedPath(root);
        cookedPath.Append("_Cooking\\"_qs);
        cookedPath.Append(record.m_sCookedPath);
        qSResourceDbEntry* entry = archive->AddEntry(qCTStringRef<>(), record.m_sRelativePath);
        entry->m_sCookedPath = cookedPath;
    }
}
