/*
 * Reads and writes mastering options and configs as a fixed sequence of values, and holds the
 * process's one local option. Each Serialize serves both directions, so the order of its calls is
 * the file layout and moving a call changes the format. In the options a version number decides
 * which values take part, and the first call that fails ends the method with false.
 */
#include "resources/MasteringOptions.h"

#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"

namespace
{
// The minor number set here must be the one Serialize assumes when saving, which is why both use
// kVersionMinor.
void FillMasteringOptions(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(qCMasteringOptions::kVersionMajor, qCMasteringOptions::kVersionMinor);
    meta->SetLabel("Mastering options"_qs);
}
} // namespace

Q_META_CLASS_REGISTER(qCMasteringOptions, qISerializable, MetaClassOption_None, &FillMasteringOptions)
Q_META_CLASS_REGISTER(qCMasteringConfig, qISerializable, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCLocalMasteringOption, qCNullClass, MetaClassOption_ValueType,
                      &qCLocalMasteringOption::_RegisterMembers)

bool qCMasteringOptions::Serialize(qISerializer& s)
{
    // Saving takes part in the newest layout, while reading follows the file. A version 4 file,
    // for example, holds the option string and flags 2 and 14, but not set D or flags 15 and 16,
    // which keep the values they had.
    const u32 version = s.IsSaving() ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    if (!s.SerializeObject(m_oSkuGroup, nullptr))
        return false;
    if (version >= 2 && !s.SerializeString(m_sOptionString, nullptr))
        return false;
    // Files up to version 4 hold one more bool at this place. It has to be consumed, or each value
    // after it would be read from the wrong position.
    if (!s.IsSaving() && version <= 4)
    {
        bool obsolete = false;
        if (!s.SerializeBool(obsolete, ""))
            return false;
    }
    if (!s.SerializeBool(m_bFlag1, nullptr) || !s.SerializeBool(m_bFlag3, nullptr) ||
        !s.SerializeBool(m_bFlag4, nullptr))
        return false;
    if (!SerializeArray(s, m_abFlagSetA) || !SerializeArray(s, m_abFlagSetB) || !SerializeArray(s, m_abFlagSetC))
        return false;
    if (version >= 5 && !SerializeArray(s, m_abFlagSetD))
        return false;
    // On reading, this second copy overwrites the first, so its values are the ones that remain.
    if (!SerializeArray(s, m_abFlagSetB))
        return false;
    for (bool* flag : {&m_bFlag5, &m_bFlag10, &m_bFlag11, &m_bFlag12, &m_bFlag13})
    {
        if (!s.SerializeBool(*flag, nullptr))
            return false;
    }
    if (version >= 1 && !s.SerializeBool(m_bFlag2, nullptr))
        return false;
    if (version >= 3 && !s.SerializeBool(m_bFlag14, nullptr))
        return false;
    // This is the stored order. Sorting the list would put the stored flag 9 into flag 7 when an
    // existing file is read.
    for (bool* flag : {&m_bFlag6, &m_bFlag9, &m_bFlag7, &m_bFlag8})
    {
        if (!s.SerializeBool(*flag, nullptr))
            return false;
    }
    if (version >= 5 && !s.SerializeBool(m_bFlag16, nullptr))
        return false;
    return version < 6 || s.SerializeBool(m_bFlag15, nullptr);
}

bool qCMasteringConfig::Serialize(qISerializer& s)
{
    if (!s.SerializeObject(m_oOptions, nullptr))
        return false;
    // On reading, string 3 keeps what it held before. Adding its index here would shift strings 4
    // to 7 in existing files.
    for (u32 i : {0u, 1u, 2u, 4u, 5u, 6u, 7u})
    {
        if (!s.SerializeString(m_asConfigStrings[i], nullptr))
            return false;
    }
    return true;
}

qCLocalMasteringOption::qCLocalMasteringOption()
{
    m_oMasteringOptions.m_oSkuGroup.m_ePlatform = qSPlatform::Win32;
}

// Registers accessor pairs, not fields, so setting the id by reflection runs SetSkuId, which can
// replace the options. Options meant to differ from the SKU's must be set after the id.
void qCLocalMasteringOption::_RegisterMembers(qIMetaClass* meta)
{
    meta->SetLabel(" Local Mastering "_qs);
    RegisterMetaProperty<qCLocalMasteringOption>(meta, 0x15331AD9u, "GetSkuId/SetSkuId"_qs,
                                                 &qCLocalMasteringOption::GetSkuId,
                                                 &qCLocalMasteringOption::SetSkuId);
    RegisterMetaProperty<qCLocalMasteringOption>(meta, 0x15331ADDu, "GetMasteringOptions/SetMasteringOptions"_qs,
                                                 &qCLocalMasteringOption::GetMasteringOptions,
                                                 &qCLocalMasteringOption::SetMasteringOptions);
}

qCLocalMasteringOption& GetLocalMasteringOption()
{
    // Built on the first call and then shared: a change made through the reference is seen by
    // every caller.
    static qCLocalMasteringOption s_Option;
    return s_Option;
}
