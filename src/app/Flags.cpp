/*
 * Stores, names and activates the 64 flags of a family. The serializing overrides call their base
 * first and then handle their members in a fixed order, which is the order in the file. Applying
 * the settings section makes its manager current; the active object flags are then computed from
 * the current manager and the section's per-profile table. Two start hooks frame this: one adds
 * the default section at start, the other empties the names of the listed managers at stop.
 */
#include "app/Flags.h"

#include "kernel/serialize/Serializer.h"
#include "kernel/system/StartHook.h"
#include "meta/MetaClass.h"

// ---------------------------------------------------------------------------------------------
// Definitions and managers

bool qCFlagDef::Serialize(qISerializer& s)
{
    if (!qISerializable::Serialize(s))
        return false;
    // SerializeFloat4 gets the address of the red component and reaches the other three from it,
    // so the colour's four floats must stay adjacent and in order.
    return s.SerializeString(m_sName, "m_sName") && s.SerializeBool(m_bOption, "m_bOption") &&
           s.SerializeBool(m_bPerProfile, "m_bPerProfile") && SerializeFloat4(s, &m_oColor.m_fR);
}

qIFlagsMgr::qIFlagsMgr()
{
    for (u32 i = 0; i < kFlagCount; ++i)
        m_aFlagDefs[i].m_sName.AppendFormat("Flag %u", i);
}

qIFlagsMgr::qIFlagsMgr(const qIFlagsMgr& other) : qISerializable(other), qCTGlobalListNode<qIFlagsMgr>(other)
{
    for (u32 i = 0; i < kFlagCount; ++i)
        m_aFlagDefs[i] = other.m_aFlagDefs[i];
}

bool qIFlagsMgr::Serialize(qISerializer& s)
{
    if (!qISerializable::Serialize(s))
        return false;
    return SerializeProfileArray(
        s, m_aFlagDefs, "<array>[%d]",
        [](qISerializer& ser, qCFlagDef& def, const char* label) { return ser.SerializeObject(def, label); },
        [](qCFlagDef&) {});
}

void qIFlagsMgr::ClearNames()
{
    for (qCFlagDef& def : m_aFlagDefs)
        def.m_sName = qCTString<qChar>();
}

// Loads into locals and writes flagSet only after all four values were read, so a failed read
// leaves the mask as it was. Saving never changes flagSet.
bool qIFlagsMgr::SerializeFlagSet(qISerializer& s, qIFlagSet& flagSet, const char* typeName)
{
    // The leading 0 is stored under the owner's type name. Readers match values by position, so
    // files that wrote it unnamed read the same.
    u32 head = 0;
    if (!s.SerializeUInt(head, typeName))
        return false;
    s.Comment("typeof(_qCTBitField)");
    u64 mask = flagSet.m_uMask;
    if (!s.SerializeUInt64(mask, ""))
        return false;
    s.Comment("typeof(_qCTBitField)");
    u64 second = 0;
    if (!s.SerializeUInt64(second, ""))
        return false;
    u32 tail = 0;
    if (!s.SerializeUInt(tail, nullptr))
        return false;
    if (!s.IsSaving())
        flagSet.m_uMask = mask;
    return true;
}

bool qIFlagsMgr::HasPerProfileFlag() const
{
    for (const qCFlagDef& def : m_aFlagDefs)
        if (def.m_bPerProfile)
            return true;
    return false;
}

i32 qIFlagsMgr::FindFlag(const qCTStringRef<qChar>& name) const
{
    for (u32 i = 0; i < kFlagCount; ++i)
        if (m_aFlagDefs[i].m_sName == name)
            return i32(i);
    return -1;
}

qCObjectFlagsMgr* GetCurrentObjectFlagsMgr()
{
    return qCObjectFlagsMgr::GetCurrent();
}

// ---------------------------------------------------------------------------------------------
// The Flags section

bool qCFlagsApplicationSettingsSection::Serialize(qISerializer& s)
{
    if (!qIApplicationSettingsSection::Serialize(s))
        return false;
    if (!s.SerializeObject(m_oFlagsMgr, "m_oFlagsMgr"))
        return false;
    // Older files keep the all-true table.
    if (s.IsSaving() || s.GetClassVersion(kTypeId).m_uMinor >= 1)
        return s.SerializeObject(m_oFlagSetProfile, "m_oFlagSetProfile");
    return true;
}

void qCFlagsApplicationSettingsSection::Apply()
{
    // Only a pointer to the member is kept, so the manager stays current until the section is
    // destroyed or another manager is made current.
    m_oFlagsMgr.MakeCurrent();
}

u64 ComputeActiveFlags(const qIFlagsMgr* manager, const qCFlagSetPerformanceProfileValue* profileTable)
{
    // A single per-profile definition hands the whole family to the table: if only flag 5 has the
    // switch and the table is false for flag 9, flag 9 goes off as well. Without such a definition
    // the table is ignored and all 64 bits are set.
    if (!manager || !profileTable || !manager->HasPerProfileFlag())
        return ~u64(0);
    return profileTable->GetMask();
}

u64 ComputeActiveObjectFlags(const qCObjectFlagsMgr* manager, const qCFlagsApplicationSettingsSection* section)
{
    return ComputeActiveFlags(manager, section ? &section->m_oFlagSetProfile : nullptr);
}

u64 ComputeActiveObjectFlags()
{
    return ComputeActiveObjectFlags(GetCurrentObjectFlagsMgr(),
                                    qGlApplicationSettings.FindSection<qCFlagsApplicationSettingsSection>());
}

void CreateFlagsSectionHook(bool start)
{
    if (start)
        qGlApplicationSettings.AddDefaultSection(qCFlagsApplicationSettingsSection::kTypeId, "Flags");
}

void ClearFlagNamesHook(bool start)
{
    if (start)
        return;
    if (qIFlagsMgr::GlobalList* list = qIFlagsMgr::GetGlobalList())
        for (qIFlagsMgr* manager : *list)
            manager->ClearNames();
}

// ---------------------------------------------------------------------------------------------
// Reflection

namespace
{
qSInitHook gCreateFlagsSectionHook(&CreateFlagsSectionHook, 3200);
qSInitHook gClearFlagNamesHook(&ClearFlagNamesHook, 1750);

// Label is a template argument, so it must be an array with static storage such as the ones below;
// a string literal is not allowed there.
template <const char* Label, u16 Minor = 0>
void FillFlagClass(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel(qCTStringRef<qChar>(Label));
    metaClass->SetVersion(1, Minor);
}

constexpr char kFlagDefLabel[] = "Flag definition";
constexpr char kFlagsMgrLabel[] = "qIFlagsMgr";
constexpr char kObjectFlagsMgrLabel[] = "Object Flags Manager";
constexpr char kFlagsSectionLabel[] = "Flags";
} // namespace

// The template callbacks stand in parentheses because the comma between two template arguments
// would otherwise split one macro argument in two. The section registers minor version 1, the
// value its Serialize checks for when loading.
Q_META_CLASS_REGISTER(qIFlagSet, qCNullClass, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qCObjectFlagSet, qIFlagSet, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCFlagDef, qISerializable, MetaClassOption_None, (&FillFlagClass<kFlagDefLabel>))
Q_META_CLASS_REGISTER(qIFlagsMgr, qISerializable, MetaClassOption_None, (&FillFlagClass<kFlagsMgrLabel>))
Q_META_CLASS_REGISTER(qCObjectFlagsMgr, qIFlagsMgr, MetaClassOption_None, (&FillFlagClass<kObjectFlagsMgrLabel>))
Q_META_CLASS_REGISTER(qCFlagsApplicationSettingsSection, qIApplicationSettingsSection, MetaClassOption_None,
                      (&FillFlagClass<kFlagsSectionLabel, qCFlagsApplicationSettingsSection::kVersionMinor>))
