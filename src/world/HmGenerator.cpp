/*
 * Holds what height-map generators share: the stored settings and the choice of where height data
 * comes from. AttachToHeightMap supplies the map and registers the layer selector. The queries try
 * the selected height layer first; heights, counts and cell size then fall back on the map, or on
 * empty or zero values without one.
 */
#include "world/HmGenerator.h"

#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"
#include "world/BasicHeightMapGo.h"

Q_META_CLASS_REGISTER(qIHmGenerator, qISerializable, MetaClassOption_Abstract, [](qIMetaClass* meta) {
    static_cast<qCMetaClass*>(meta)->SetVersion(qIHmGenerator::kVersionMajor, qIHmGenerator::kVersionMinor);
})

bool qIHmGenerator::Serialize(qISerializer& s)
{
    const bool saving = s.IsSaving();
    const u32 minor = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    if (!s.SerializeBool(m_bEnabled, nullptr))
        return false;
    if ((saving || minor >= 1) && !s.SerializeObject(m_oLayerSelector, nullptr))
        return false;
    // Data older than 1.2 ends here and leaves the name as it was.
    return minor < 2 || s.SerializeString(m_sName, nullptr);
}

void qIHmGenerator::GetClassLabel(qCTString<qChar>& out) const
{
    if (!m_sName.IsEmpty())
        out.Assign(m_sName);
    else
        qISerializable::GetClassLabel(out);
}

void qIHmGenerator::AttachToHeightMap(qCBasicHeightMapGo* map)
{
    // The list gets its map and owner before a selector registers in it; derived classes can add
    // their own selectors to it after this call.
    m_pHeightMap = map;
    m_oSelectors.m_pHeightMap = map;
    m_oSelectors.m_pOwner = this;
    m_oLayerSelector.Register(m_oSelectors, qCHmInputLayerHeight::GetStaticMetaClass());
}

qCHmInputLayerHeight* qIHmGenerator::GetSelectedHeightLayer() const
{
    return m_oLayerSelector.ResolveAs<qCHmInputLayerHeight>();
}

const qCTVector<f32>& qIHmGenerator::GetHeightsSource(bool markRangeDirty) const
{
    if (qCHmInputLayerHeight* layer = GetSelectedHeightLayer())
    {
        if (markRangeDirty)
            layer->MarkRangeDirty();
        return layer->GetHeights();
    }
    // The result is a reference, so the case without layer or map needs a vector that outlives the
    // call.
    static const qCTVector<f32> s_None;
    return m_pHeightMap ? m_pHeightMap->GetOwnHeights() : s_None;
}

void qIHmGenerator::GetPointsCount(u32& countX, u32& countZ) const
{
    // GetHeightsSource makes the same choice between layer and map, so these counts belong to the
    // heights it returns.
    if (qCHmInputLayerHeight* layer = GetSelectedHeightLayer())
    {
        countX = layer->GetCountX();
        countZ = layer->GetCountZ();
        return;
    }
    countX = m_pHeightMap ? m_pHeightMap->GetCountX() : 0;
    countZ = m_pHeightMap ? m_pHeightMap->GetCountZ() : 0;
}

qCVec2 qIHmGenerator::GetCellSize() const
{
    if (qCHmInputLayerHeight* layer = GetSelectedHeightLayer())
        return layer->GetCellSize();
    return m_pHeightMap ? m_pHeightMap->GetCellSize() : qCVec2(0.0f, 0.0f);
}

qCVec2 qIHmGenerator::GetHeightRange() const
{
    if (qCHmInputLayerHeight* layer = GetSelectedHeightLayer())
        return layer->GetHeightRange();
    return qCVec2(0.0f, 0.0f);
}
