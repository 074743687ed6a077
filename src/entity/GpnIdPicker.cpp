/*
 * Stores which navigation layer and flag states a component selects, and turns a filter into the
 * tester that applies them. A filter finds its scene context through its owner, the entity
 * settings and the game object, and uses it to size both state lists to the layer's flag count.
 * SetupTester then copies those lists and the custom flags into a tester; it does no resizing, so
 * UpdateFlagCount has to run beforehand when the layer changes.
 */
#include "entity/GpnIdPicker.h"

#include "entity/EntityCpntSettings.h"
#include "entity/EntitySettings.h"
#include "entity/gameplay/StoredLayout.h"
#include "game_framework/GameScene.h"
#include "game_framework/navigation/Gpn.h"
#include "game_objects/GameObject.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

namespace
{
template <class T>
void FillVersioned(qIMetaClass* meta, const char* label)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel(qCTStringRef<qChar>(label));
    metaClass->SetVersion(T::kVersionMajor, T::kVersionMinor);
}

void FillIdPicker(qIMetaClass* meta)
{
    FillVersioned<qCGpnIdPicker>(meta, "Gpn Picker");
}
void FillFilter(qIMetaClass* meta)
{
    FillVersioned<qCGpnFilter>(meta, "Gpn Filter");
}
void FillCustomFlag(qIMetaClass* meta)
{
    FillVersioned<qCGpnFilterCustomFlag>(meta, "Gpn Filter Custom Flag");
}
} // namespace

Q_META_CLASS_REGISTER(qCGpnIdPicker, qISerializable, MetaClassOption_None, &FillIdPicker)
Q_META_CLASS_REGISTER(qCGpnFilter, qISerializable, MetaClassOption_None, &FillFilter)
Q_META_CLASS_REGISTER(qCGpnFilterCustomFlag, qISerializable, MetaClassOption_None, &FillCustomFlag)

bool qCGpnIdPicker::Serialize(qISerializer& s)
{
    return qISerializable::Serialize(s) && s.SerializeInt(m_iLayerId, "");
}

void qCGpnIdPicker::GetClassLabel(qCTString<qChar>& out) const
{
    // Without a scene context the layer id cannot be turned into a name, so the class's general
    // label is used.
    if (!m_pSceneContext)
    {
        qISerializable::GetClassLabel(out);
        return;
    }
    out = qCTString<qChar>(qCTStringRef<qChar>(m_pSceneContext->GetWorldName(u32(m_iLayerId))));
}

bool qCGpnFilterCustomFlag::Serialize(qISerializer& s)
{
    return qISerializable::Serialize(s) && s.SerializeHashId(m_oName) && s.SerializeBool(m_bValue, "");
}

bool qCGpnFilter::Serialize(qISerializer& s)
{
    if (!qISerializable::Serialize(s) || !s.SerializeInt(m_iValue, "") || !SerializeVector(s, m_viFirstIds) ||
        !SerializeVector(s, m_viSecondIds))
        return false;
    // Data stored with minor version 0 ends after the two id lists; reading then succeeds and
    // leaves the custom flags as they were.
    return StoredMinor(s, *s_pMetaClass) < 1 || SerializeVector(s, m_voCustomFlags);
}

qCGpnSceneContext* qCGpnFilter::GetSceneContext() const
{
    const qCEntitySettings* entity = m_pOwner ? m_pOwner->GetOwner() : nullptr;
    const qCGameObject* object = entity ? entity->GetOwnerGo() : nullptr;
    return object ? FindGpnSceneContext(object->GetScene()) : nullptr;
}

void qCGpnFilter::UpdateFlagCount()
{
    UpdateFlagCount(GetSceneContext());
}

void qCGpnFilter::UpdateFlagCount(const qCGpnSceneContext* context)
{
    // With no context the flag count is unknown, so both lists stay untouched instead of being cut
    // to zero.
    if (!context)
        return;
    const u32 count = context->GetFlagCount(u32(m_iValue));
    for (qCTVector<i32>* states : {&m_viFirstIds, &m_viSecondIds})
    {
        while (states->GetCount() > count)
            states->RemoveAt(states->GetCount() - 1);
        // Trimming and padding happen at the end, so surviving entries keep their index. With a
        // count of 3, {1, 0, 1, 1} becomes {1, 0, 1} and {0} becomes {0, 2, 2}.
        while (states->GetCount() < count)
            states->Append(2);
    }
}

void qCGpnFilter::SetupTester(qCGpnFlagTester& tester) const
{
    tester.Setup(m_viFirstIds, m_viSecondIds);
    // Clearing first keeps custom flags from an earlier setup of the same tester out of this one.
    tester.ClearCustomFlags();
    for (const qCGpnFilterCustomFlag& flag : m_voCustomFlags)
    {
        if (flag.m_bValue)
            tester.AddRequiredCustomFlag(flag.m_oName.GetId());
        else
            tester.AddForbiddenCustomFlag(flag.m_oName.GetId());
    }
}
