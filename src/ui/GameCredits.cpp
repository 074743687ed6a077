/*
 * Registers, reads, writes and frees the end credits and their lines. Loading first deletes the
 * old lines, then reads the new references and reduces them to pointers the credits alone own,
 * because the destructor deletes whatever the vector holds. Texts are acquired and released in a
 * separate step, so a line can exist while its text is not loaded.
 */
#include "ui/GameCredits.h"

#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"

#include <cstring>

namespace
{
void FillLineType(qIMetaClass* meta)
{
    static const qSMetaEnumValueDesc kValues[] = {
        {qSGameCreditsLineType::BigTitle, "BigTitle", nullptr},
        {qSGameCreditsLineType::Title, "Title", nullptr},
        {qSGameCreditsLineType::Name, "Name", nullptr},
    };
    // The 3 is the length of kValues: a new kind needs a row here, a higher count, and its enum
    // value and name in GetName.
    FillEnumMetaClass(meta, "qSGameCreditsLineType", "Game credits line type", kValues, 3);
}

void FillLine(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Credits line"_qs);
    metaClass->SetVersion(qCGameCreditsLine::kVersionMajor, qCGameCreditsLine::kVersionMinor);
}

void FillCredits(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetLabel("Game Credits"_qs);
}
} // namespace

Q_META_ENUM_REGISTER(qSGameCreditsLineType::EType, &FillLineType)
Q_META_CLASS_REGISTER(qCGameCreditsLine, qISerializable, MetaClassOption_None, &FillLine)
Q_META_CLASS_REGISTER(qCGameCredits, qISerializable, MetaClassOption_NoCopy, &FillCredits)

const char* qSGameCreditsLineType::GetName(u32 type)
{
    // Indexed by the enum's number, so the names must stay in enum order.
    static const char* const kNames[Count] = {"BigTitle", "Title", "Name"};
    return type < Count ? kNames[type] : "";
}

// ---------------------------------------------------------------------------------------------

bool qCGameCreditsLine::Serialize(qISerializer& s)
{
    // Data of minor version 0 holds a number, so 1 becomes "Title", and 3 or more becomes an empty
    // kind. Saving takes the string branch whatever the version.
    if (!s.IsSaving() && s.GetClassVersion(kTypeId).m_uMinor < 1)
    {
        u32 type = 0;
        if (!s.SerializeUInt(type, nullptr))
            return false;
        m_sKind = qCTString<>(qSGameCreditsLineType::GetName(type));
    }
    else if (!s.SerializeString(m_sKind, nullptr))
        return false;
    return m_oText.Serialize(s);
}

void qCGameCreditsLine::GetClassLabel(qCTString<qChar>& out) const
{
    if (!m_oText.m_oText.IsEmpty())
    {
        out = m_oText.m_sId;
        return;
    }
    qISerializable::GetClassLabel(out);
}

qCTString<> qCGameCreditsLine::GetDisplayText() const
{
    static const qCTString<> s_Invalid("<local sentence index invalid>");
    if (m_oText.m_iIndex == -1)
        return s_Invalid;
    return m_oText.IsTextLoaded() ? m_oText.GetText() : GetLocalSentenceNotLoadedText();
}

// ---------------------------------------------------------------------------------------------

qCGameCredits::~qCGameCredits()
{
    DeleteLines();
}

void qCGameCredits::DeleteLines()
{
    for (qCGameCreditsLine* line : m_vpLines)
        delete line;
    // Leaves no stale pointers, so the destructor can run after an earlier call without deleting a
    // line twice.
    m_vpLines.Clear();
}

bool qCGameCredits::Serialize(qISerializer& s)
{
    // A releasing pass (the loader letting an unreached object go) only drops the references: the
    // lines it read are the loader's own objects and it destroys them itself.
    const bool loading = !s.IsSaving() && !s.IsReleasing();
    if (loading)
        DeleteLines();
    if (!m_oTextFile.Serialize(s) || !m_oSentence.Serialize(s))
        return false;
    // The result is kept until the end: even after a failed read the holes and repeats have to go,
    // since the destructor still runs over the vector. Holes are removed from the back, so an
    // index not yet visited never shifts.
    const bool ok = SerializeVector(s, m_vpLines);
    // A reference that named no line leaves a hole: nothing to show, nothing to own.
    for (u32 i = m_vpLines.GetCount(); i-- > 0;)
        if (!m_vpLines[i])
            m_vpLines.RemoveAt(i);
    // The credits delete their lines: one listed twice is kept once, and one that another holder
    // of the file took is not theirs.
    if (loading && RemoveRepeatedPointers(m_vpLines) != 0)
        qLogWarn("qCGameCredits: a line listed more than once in the data is kept once");
    // Comes after the repeats are gone, so each line is claimed once. Saving and releasing passes
    // claim nothing and count as success here.
    const bool taken = !loading || TakeOwnedReferences(s, m_vpLines, "the credits' lines");
    return ok && taken;
}

void qCGameCredits::LoadResources()
{
    m_oSentence.AcquireResource();
    // Entries are used without a null check, which relies on Serialize having removed the holes;
    // code that fills the public vector must keep to that.
    for (qCGameCreditsLine* line : m_vpLines)
        line->LoadResources();
}

void qCGameCredits::UnloadResources()
{
    // Matches LoadResources release for acquire as long as m_vpLines has not changed in between.
    for (qCGameCreditsLine* line : m_vpLines)
        line->UnloadResources();
    m_oSentence.ReleaseResource();
}
