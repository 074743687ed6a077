/*
 * Stores the editor's scene-view cameras as a list of named slots and brings older layouts into
 * that list while reading. The class version picks which blocks are present, and the floats of a
 * single old camera are parked in a local until the list is in. Only then are they copied into the
 * main slot, which is added if the list lacks it.
 */
#include "cameras/EditorMemoCamera.h"

#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

#include <cstring>

namespace
{
void FillSlot(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(qCEditorMemoCameraSlot::kVersionMajor,
                                                 qCEditorMemoCameraSlot::kVersionMinor);
}
void FillMemo(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(qCEditorMemoCamera::kVersionMajor, qCEditorMemoCamera::kVersionMinor);
}

bool SerializeSix(qISerializer& s, f32 (&values)[6])
{
    for (f32& value : values)
        if (!s.SerializeFloat(value, nullptr))
            return false;
    return true;
}
} // namespace

Q_META_CLASS_REGISTER(qCEditorMemoCameraSlot, qISerializable, MetaClassOption_None, &FillSlot)
Q_META_CLASS_REGISTER(qCEditorMemoCamera, qISerializable, MetaClassOption_None, &FillMemo)

bool qCEditorMemoCameraSlot::Serialize(qISerializer& s)
{
    return s.SerializeString(m_sName, nullptr) && SerializeSix(s, m_afView);
}

qCEditorMemoCameraSlot* qCEditorMemoCamera::FindMainSlot()
{
    // The lengths are compared first, so a name that merely starts with the constant does not
    // match and memcmp stays within both strings.
    const u32 length = u32(std::strlen(kMainSceneViewSlot));
    for (qCEditorMemoCameraSlot& slot : m_vSlots)
        if (slot.m_sName.GetLength() == length && std::memcmp(slot.m_sName.CStr(), kMainSceneViewSlot, length) == 0)
            return &slot;
    return nullptr;
}

qCEditorMemoCameraSlot& qCEditorMemoCamera::FindOrAddMainSlot()
{
    if (qCEditorMemoCameraSlot* slot = FindMainSlot())
        return *slot;
    qCEditorMemoCameraSlot* slot = m_vSlots.AppendDefault();
    slot->m_sName = qCTString<qChar>(kMainSceneViewSlot);
    return *slot;
}

bool qCEditorMemoCamera::Serialize(qISerializer& s)
{
    // Saving and releasing keep the current minor, and so does data whose major is not 1.
    u32 minor = kVersionMinor;
    if (!s.IsSaving() && !s.IsReleasing())
    {
        const qSClassInfo version = s.GetClassVersion(kTypeId);
        if (version.m_uMajor == 1)
            minor = version.m_uMinor;
    }
    f32 single[6] = {};
    // Minor 0 holds six floats; 1 adds fifteen more; 2 adds the slot list after those; 3 holds the
    // list alone.
    if (minor <= 2 && !SerializeSix(s, single))
        return false;
    if (minor == 1 || minor == 2)
        for (u32 i = 0; i < 15; ++i)
        {
            f32 dropped = 0.0f;
            if (!s.SerializeFloat(dropped, nullptr))
                return false;
        }
    if (minor >= 2 && !SerializeVector(s, m_vSlots))
        return false;
    // Done after the list is read, so a main slot already in minor 2 data is overwritten instead
    // of a second one being added.
    if (minor <= 2)
        std::memcpy(FindOrAddMainSlot().m_afView, single, sizeof(single));
    return true;
}
