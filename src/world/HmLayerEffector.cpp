/*
 * Versions and stores layer effectors, and ties their layer choice to a height map. On both save
 * and load the derived Serialize runs the base first, so the selector precedes the two values and
 * the switch in the stream. A copy needs its own AttachToHeightMap call before its selector
 * belongs to a list.
 */
#include "world/HmLayerEffector.h"

#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"

Q_META_CLASS_REGISTER(qIHmLayerEffector, qISerializable, MetaClassOption_Abstract, [](qIMetaClass* meta) {
    static_cast<qCMetaClass*>(meta)->SetVersion(qIHmLayerEffector::kVersionMajor, qIHmLayerEffector::kVersionMinor);
})
Q_META_CLASS_REGISTER(qCHmCharacterInteractionLayerEffector, qIHmLayerEffector, MetaClassOption_None,
                      [](qIMetaClass* meta) {
                          static_cast<qCMetaClass*>(meta)->SetVersion(
                              qCHmCharacterInteractionLayerEffector::kVersionMajor,
                              qCHmCharacterInteractionLayerEffector::kVersionMinor);
                          meta->SetLabel("Character interaction"_qs);
                      })

qIHmLayerEffector::qIHmLayerEffector(const qIHmLayerEffector& other) : qISerializable(other)
{
    m_oLayerSelector.m_uLayerIndex = other.m_oLayerSelector.m_uLayerIndex;
    m_oLayerSelector.m_uChannel = other.m_oLayerSelector.m_uChannel;
}

bool qIHmLayerEffector::Serialize(qISerializer& s)
{
    // Saving writes the layout of the registered version (older ones for the fuzz seeds).
    const u32 minor =
        s.IsSaving() ? GetStaticMetaClass()->GetClassVersion().m_u16Minor : s.GetClassVersion(kTypeId).m_uMinor;
    // Data of minor 0 holds no selector, so nothing is read and the selector keeps the choice it
    // had.
    return minor < 1 || s.SerializeObject(m_oLayerSelector, nullptr);
}

void qIHmLayerEffector::AttachToHeightMap(qCBasicHeightMapGo* map)
{
    m_pHeightMap = map;
    // The list gets its map before Register runs, because the selector takes the map from the
    // list.
    m_oSelectors.m_pHeightMap = map;
    m_oSelectors.m_pOwner = this;
    m_oLayerSelector.Register(m_oSelectors, qCHmInputLayerColor::GetStaticMetaClass());
}

qCHmCharacterInteractionLayerEffector::qCHmCharacterInteractionLayerEffector(
    const qCHmCharacterInteractionLayerEffector& other)
    : qIHmLayerEffector(other), m_bEnabled(other.m_bEnabled), m_iFirstValue(other.m_iFirstValue),
      m_sFirstValueText(other.m_sFirstValueText), m_iSecondValue(other.m_iSecondValue),
      m_sSecondValueText(other.m_sSecondValueText)
{
}

bool qCHmCharacterInteractionLayerEffector::Serialize(qISerializer& s)
{
    const bool saving = s.IsSaving();
    const u32 minor =
        saving ? GetStaticMetaClass()->GetClassVersion().m_u16Minor : s.GetClassVersion(kTypeId).m_uMinor;
    // The second value comes before the first in the stream; swapping the calls would exchange the
    // two in stored data.
    if (!qIHmLayerEffector::Serialize(s) || !s.SerializeInt(m_iSecondValue, nullptr) ||
        !s.SerializeInt(m_iFirstValue, nullptr))
        return false;
    if (minor >= 1)
        return s.SerializeBool(m_bEnabled, nullptr);
    // A new effector starts switched off, but minor 0 data has no switch to read, so loading it
    // turns the effector on.
    if (!s.IsReleasing())
        m_bEnabled = true;
    return true;
}
