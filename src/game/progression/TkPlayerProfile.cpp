/*
 * Builds the achievement list from a fixed table and reads and writes the player profile that
 * holds it. The table index is also the position in the value list and in the unique ids, so these
 * three must stay in the same order. Constructing a profile fills and registers the list and only
 * then connects to its progress event; from there on, progress comes back to the profile and
 * raises its changed flag. Serialization picks the blocks it handles by class version and lowers
 * that flag once it succeeds.
 */
#include "game/progression/TkPlayerProfile.h"

#include "game/core/TkEnums.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

namespace
{
void FillAchievementProgression(qIMetaClass* meta)
{
    auto* cls = static_cast<qCMetaClass*>(meta);
    cls->SetLabel("Tk Achievement Progression"_qs);
    cls->SetVersion(qCTkAchievementProgression::kVersionMajor, qCTkAchievementProgression::kVersionMinor);
}
void FillPlayerProfile(qIMetaClass* meta)
{
    auto* cls = static_cast<qCMetaClass*>(meta);
    cls->SetLabel("Tiklins Player Profile"_qs);
    cls->SetVersion(qCTkPlayerProfile::kVersionMajor, qCTkPlayerProfile::kVersionMinor);
}

// The store's identities of the 28 achievements, in table order.
const char* const kUniqueIdTexts[qCTkAchievementProgression::kCount] = {
    "6b1f3c20-8d4e-4a17-9b2c-5e0a71d3c400", "6b1f3c20-8d4e-4a17-9b2c-5e0a71d3c401",
    "6b1f3c20-8d4e-4a17-9b2c-5e0a71d3c402", "6b1f3c20-8d4e-4a17-9b2c-5e0a71d3c403",
    "6b1f3c20-8d4e-4a17-9b2c-5e0a71d3c404", "6b1f3c20-8d4e-4a17-9b2c-5e0a71d3c405",
    "6b1f3c20-8d4e-4a17-9b2c-5e0a71d3c406", "6b1f3c20-8d4e-4a17-9b2c-5e0a71d3c407",
    "6b1f3c20-8d4e-4a17-9b2c-5e0a71d3c408", "6b1f3c20-8d4e-4a17-9b2c-5e0a71d3c409",
    "6b1f3c20-8d4e-4a17-9b2c-5e0a71d3c40a", "6b1f3c20-8d4e-4a17-9b2c-5e0a71d3c40b",
    "6b1f3c20-8d4e-4a17-9b2c-5e0a71d3c40c", "6b1f3c20-8d4e-4a17-9b2c-5e0a71d3c40d",
    "6b1f3c20-8d4e-4a17-9b2c-5e0a71d3c40e", "6b1f3c20-8d4e-4a17-9b2c-5e0a71d3c40f",
    "6b1f3c20-8d4e-4a17-9b2c-5e0a71d3c410", "6b1f3c20-8d4e-4a17-9b2c-5e0a71d3c411",
    "6b1f3c20-8d4e-4a17-9b2c-5e0a71d3c412", "6b1f3c20-8d4e-4a17-9b2c-5e0a71d3c413",
    "6b1f3c20-8d4e-4a17-9b2c-5e0a71d3c414", "6b1f3c20-8d4e-4a17-9b2c-5e0a71d3c415",
    "6b1f3c20-8d4e-4a17-9b2c-5e0a71d3c416", "6b1f3c20-8d4e-4a17-9b2c-5e0a71d3c417",
    "6b1f3c20-8d4e-4a17-9b2c-5e0a71d3c418", "6b1f3c20-8d4e-4a17-9b2c-5e0a71d3c419",
    "6b1f3c20-8d4e-4a17-9b2c-5e0a71d3c41a", "6b1f3c20-8d4e-4a17-9b2c-5e0a71d3c41b",
};

// Holds the parsed ids next to one id that is never assigned, which serves as the answer for an
// index out of range.
struct SUniqueIds
{
    qCUniqueId m_aIds[qCTkAchievementProgression::kCount];
    qCUniqueId m_oNull;
    SUniqueIds()
    {
        // A text in neither form leaves its id null.
        for (u32 i = 0; i < qCTkAchievementProgression::kCount; ++i)
            m_aIds[i].FromString(kUniqueIdTexts[i]);
    }
};
// The local static is parsed once, on the first call, and lives until the program ends, so
// references handed out by GetAchievementUniqueId stay valid during play.
const SUniqueIds& UniqueIds()
{
    static const SUniqueIds ids;
    return ids;
}
} // namespace

Q_META_CLASS_REGISTER(qCTkAchievementProgression, qIAchievementProgression, MetaClassOption_NoCopy, &FillAchievementProgression)
Q_META_CLASS_REGISTER(qCTkPlayerProfile, qISerializable, MetaClassOption_NoCopy, &FillPlayerProfile)

const char* qCTkAchievementProgression::GetAchievementKey(u32 index)
{
    // An index without a table entry is expected to give null, which becomes an empty key, so the
    // result can always be turned into a string.
    const qSTkAchievementInfo* info = qSTkAchievement::GetInfo(index);
    return info ? info->m_pKey : "";
}

const qCUniqueId& qCTkAchievementProgression::GetAchievementUniqueId(u32 index)
{
    return index < kCount ? UniqueIds().m_aIds[index] : UniqueIds().m_oNull;
}

// The name given out is the table key itself, not a translated text.
void qCTkAchievementProgression::GetAchievementName(u32 index, qCTString<qChar>& out)
{
    out = qCTString<qChar>(GetAchievementKey(index));
}

// Appends one value per table entry in index order; later lookups by index rely on that. The
// entries are used without a null test, so the table must cover every index below kCount.
void qCTkAchievementProgression::CreateAchievements()
{
    for (u32 i = 0; i < kCount; ++i)
    {
        const qSTkAchievementInfo* info = qSTkAchievement::GetInfo(i);
        qCAchievement achievement{qCTString<qChar>(info->m_pKey)};
        achievement.m_uNumericId1 = info->m_auPair[0];
        achievement.m_uNumericId2 = info->m_auPair[1];
        achievement.m_iTrophyIndex = i32(info->m_uId);
        achievement.m_sText1 = qCTString<qChar>(info->m_pIdText);
        achievement.m_oUniqueId = GetAchievementUniqueId(i);
        // The kind decides which value class is attached, and with it which calls act on the
        // achievement later. GetTargetInt gives 100 for index kCounted and 0 for others, so a
        // second counter would need a target there too.
        switch (info->m_uKind)
        {
        case qSTkAchievement::KindCounter:
            AddUIntValue(achievement, GetTargetInt(i));
            break;
        case qSTkAchievement::KindProgress:
            AddFloatValue(achievement, GetTargetFloat(i));
            break;
        default:
            AddBoolValue(achievement);
            break;
        }
    }
}

// Dispatches on the kind of the value actually held, not on the table. The float and counter paths
// go through the wrappers that stop at a reached achievement.
void qCTkAchievementProgression::Progress(u32 index)
{
    switch (GetValueKind(index))
    {
    case ValueKind_Float:
        AddProgress(index, 1.0f);
        break;
    case ValueKind_UInt:
        IncrementCounter(index);
        break;
    default:
        Achieve(index);
        break;
    }
}

// Flattens the three value classes to one float: a counter at 37 reads 37.0, a set flag 1.0.
// Counters above 16777216 can be rounded, as a float no longer holds every integer there.
f32 qCTkAchievementProgression::GetValue(u32 index, f32 fallback) const
{
    // The base class must be named: this two-argument overload hides the inherited one-argument
    // GetValue.
    const qIAchievedValue* value = qIAchievementProgression::GetValue(index);
    if (!value)
        return fallback;
    if (const auto* count = dynamic_cast<const qCAchievedUInt*>(value))
        return f32(count->m_uCount);
    if (const auto* amount = dynamic_cast<const qCAchievedFloat*>(value))
        return amount->m_fValue;
    const auto* flag = dynamic_cast<const qCAchievedBool*>(value);
    return flag && flag->m_bValue ? 1.0f : 0.0f;
}

void qCTkAchievementProgression::ReleaseValuesTo(qISerializer& s)
{
    for (qIAchievedValue* value : m_vpValues)
        s._ReleaseReference(value);
    // Emptying the list drops the pointers just handed over, so this progression no longer refers
    // to values that the load will destroy.
    m_vpValues.Clear();
}

// ---------------------------------------------------------------------------------------------

qCTkPlayerProfile::qCTkPlayerProfile()
{
    m_oAchievements.ResetValues();
    m_oAchievements.CreateAchievements();
    m_oAchievements.RegisterAll();
    // Connected last, so nothing done while the list is built reaches OnAchievementChanged or
    // marks a new profile as changed.
    m_oAchievements.GetOnProgress().ConnectMember<&qCTkPlayerProfile::OnAchievementChanged>(this);
}

qCTkPlayerProfile::~qCTkPlayerProfile()
{
    // Undoes the constructor in reverse: the handler is disconnected first, so unregistering can't
    // call into a profile being destroyed.
    m_oAchievements.GetOnProgress().RemoveMember<&qCTkPlayerProfile::OnAchievementChanged>(this);
    m_oAchievements.UnregisterAll();
}

// Limits how often progress asks for a write. Counts 11 to 19 return early and leave the flag as
// it was, 20 raises it; the target of 100 is a multiple of ten, so completion is marked too.
void qCTkPlayerProfile::OnAchievementChanged(u32 index)
{
    // The counted achievement is written at every tenth count only.
    if (index == qCTkAchievementProgression::kCounted)
        if (const auto* count = dynamic_cast<const qCAchievedUInt*>(m_oAchievements.qIAchievementProgression::GetValue(index));
            count && count->m_uCount % 10 != 0)
            return;
    m_bChanged = true;
}

void qCTkPlayerProfile::AppendImageClasses(qCTVector<const qIMetaClass*>& out)
{
    for (const qIMetaClass* meta :
         {qCTkAchievementProgression::GetStaticMetaClass(), qCAchievement::GetStaticMetaClass(),
          qCAchievedBool::GetStaticMetaClass(), qCAchievedUInt::GetStaticMetaClass(), qCAchievedFloat::GetStaticMetaClass()})
        out.Append(meta);
}

void qCTkPlayerProfile::ResetAll()
{
    m_uProfileWord = m_uLastSlot = 0;
    for (u32& word : m_auProfileWords)
        word = 0;
    m_oAchievements.ResetValues();
}

// One routine serves loading, saving and releasing, so the order of the calls is the file layout
// and must not change within a version.
bool qCTkPlayerProfile::Serialize(qISerializer& s)
{
    // Only a load takes the version from the data. A save follows the registered class version,
    // and a release uses the current one so that it visits every block.
    const bool loading = !s.IsSaving() && !s.IsReleasing();
    // Written at the registered version, so that older files can be made for tests and seeds.
    const u32 minor = loading       ? s.GetClassVersion(kTypeId).m_uMinor
                      : s.IsSaving() ? GetStaticMetaClass()->GetClassVersion().m_u16Minor
                                     : kVersionMinor;
    if (!s.SerializeUInt(m_uProfileWord, "") || !s.SerializeUInt(m_uLastSlot, ""))
        return false;
    // Applies to loading only: a save at minor 3 takes the next branch and writes the real
    // achievements. Below minor 3 there is no achievement block at all.
    if (minor == 3 && loading)
    {
        // That version's achievement block is read and dropped: the achievements stay as built.
        qCTkAchievementProgression dropped;
        const bool ok = s.SerializeObject(dropped, "");
        // Done before the result is tested, because a read that failed midway may already have put
        // values into the temporary, which is destroyed at the end of this block.
        dropped.ReleaseValuesTo(s);
        if (!ok)
            return false;
    }
    else if (minor >= 3 && !s.SerializeObject(m_oAchievements, ""))
        return false;
    if (minor >= 5 && !SerializeArray(s, m_auProfileWords))
        return false;
    // Reached on success only; a failed read or write leaves the flag as it was, so a pending
    // change is not forgotten.
    m_bChanged = false;
    return true;
}
