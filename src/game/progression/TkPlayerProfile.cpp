#include "game/progression/TkPlayerProfile.h"

#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"

namespace
{
void FillProfile(qIMetaClass* meta)
{
    auto* cls = static_cast<qCMetaClass*>(meta);
    cls->SetLabel("Tiklins Player Profile"_qs);
    cls->SetVersion(qCTkPlayerProfile::kVersionMajor, qCTkPlayerProfile::kVersionMinor);
}
} // namespace

Q_META_CLASS_REGISTER(qCTkPlayerProfile, qISerializable, MetaClassOption_NoCopy, &FillProfile)

bool qCTkPlayerProfile::Serialize(qISerializer& s)
{
    const u32 minor = s.IsSaving() ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    u32 word = m_uProfileWord, slot = m_uLastSlot;
    if (!s.SerializeUInt(word, "") || !s.SerializeUInt(slot, ""))
        return false;
    if (!s.IsSaving() && minor >= kAchievementsMinor)
    {
        qLogError("qCTkPlayerProfile: version 1.%u holds achievements, which this version does not keep; the profile "
                  "is not read",
                  minor);
        return false;
    }
    m_uProfileWord = word;
    m_uLastSlot = slot;
    m_bChanged = false;
    return true;
}
