/*
 * Feeds terrain heights to the navigation tile builds. While its height map is in a scene, a
 * generator sits in the list of that scene's Detour context, and AddHeightMaps walks the list for
 * a tile request. Gathering takes a fresh view of the map's samples and passes it on with the
 * resolution step and the flags, so a build sees the heights as they are at that moment.
 */
#include "navigation/navmesh/DetourHmGenerator.h"

#include "entity/gameplay/StoredLayout.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "meta/MetaConstraint.h"
#include "meta/MetaField.h"
#include "meta/MetaItem.h"
#include "meta/maths/MathsReflection.h"
#include "navigation/navmesh/DetourSceneContext.h"
#include "game_framework/GameScene.h"
#include "world/BasicHeightMapGo.h"

Q_META_CLASS_REGISTER(qCDetourHmGenerator, qIHmGenerator, MetaClassOption_None, &qCDetourHmGenerator::_RegisterMembers)

const char* const qCDetourHmGenerator::kResolutionHelp =
    "The higher resolution step , the faster the navmesh generation\n"
    "1 : native resolution of the heights layer\n"
    "2 : half of the native resolution of the heights layer\n"
    "...";

void qCDetourHmGenerator::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCDetourHmGenerator;
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("Detour navmesh generator"_qs);
    if (auto* resolution = Q_META_ATTRIBUTE(meta, C, m_u2Resolution, NextMemberId()))
    {
        resolution->SetLabel("Resolution step"_qs);
        resolution->SetDescription(qCTStringRef<qChar>(kResolutionHelp));
        resolution->AddConstraint(new qCTMinMetaConstraint<qCUInt2>(qCUInt2(1, 1)));
    }
    Q_META_ATTRIBUTE(meta, C, m_oFlags, NextMemberId());
}

// The base is default-constructed, so its copied fields are assigned by hand in the body; a field
// added to the base has to be added here too. The height map pointer is left out on purpose of the
// copy being unattached.
qCDetourHmGenerator::qCDetourHmGenerator(const qCDetourHmGenerator& other)
    : qIHmGenerator(), qCTNodeListNode<qCDetourHmGenerator>(), m_oFlags(other.m_oFlags),
      m_u2Resolution(other.m_u2Resolution)
{
    m_bEnabled = other.m_bEnabled;
    m_sName = other.m_sName;
    m_oLayerSelector.m_uLayerIndex = other.m_oLayerSelector.m_uLayerIndex;
    m_oLayerSelector.m_uChannel = other.m_oLayerSelector.m_uChannel;
}

qCDetourHmGenerator::~qCDetourHmGenerator() = default;

bool qCDetourHmGenerator::Serialize(qISerializer& s)
{
    const u32 minor = StoredMinor(s, *s_pMetaClass);
    if (!qIHmGenerator::Serialize(s) || !m_oFlags.Serialize(s))
        return false;
    // Minor 0 flags are still read, to keep the input in step, and then replaced by the full set.
    if (!s.IsSaving() && !s.IsReleasing() && minor == 0)
        m_oFlags.SetAll();
    // Below minor 2 nothing is read and the step keeps its present value, (2, 2) on a new
    // generator.
    if (minor >= 2)
    {
        if (!s.SerializeUInt(m_u2Resolution.m_uX, nullptr) || !s.SerializeUInt(m_u2Resolution.m_uY, nullptr))
            return false;
    }
    return true;
}

void qCDetourHmGenerator::OnEnterScene()
{
    // The scene is reached through the height map, so a generator without one stays unlisted.
    if (m_pHeightMap)
        Attach(static_cast<qIGameScene*>(m_pHeightMap->GetScene()));
}

void qCDetourHmGenerator::OnExitScene()
{
    if (m_pHeightMap)
        Detach(static_cast<qIGameScene*>(m_pHeightMap->GetScene()));
}

void qCDetourHmGenerator::Attach(qIGameScene* scene)
{
    // A node sits in one list at a time: one already in this list keeps its place, one in another
    // context's list is unlinked before it is prepended here.
    if (qCDetourSceneContext* context = FindDetourSceneContext(scene))
        if (GetList() != &context->m_lHmGenerators)
        {
            qCTNodeList<qCDetourHmGenerator>::Unlink(this);
            context->m_lHmGenerators.Prepend(this);
        }
}

void qCDetourHmGenerator::Detach(qIGameScene* scene)
{
    // Only membership of this scene's list is undone; a generator listed in another context stays
    // there.
    if (qCDetourSceneContext* context = FindDetourSceneContext(scene))
        if (context->m_lHmGenerators.Contains(this))
            qCTNodeList<qCDetourHmGenerator>::Unlink(this);
}

void qCDetourHmGenerator::SetResolution(const qCUInt2& resolution)
{
    const qCUInt2 minimum(1, 1);
    // The pair is taken or replaced as a whole; one axis is not clamped by itself.
    m_u2Resolution = minimum < resolution ? resolution : minimum;
}

qSDetourHeightSamples qCDetourHmGenerator::GetSamples() const
{
    qSDetourHeightSamples samples;
    if (!m_pHeightMap)
        return samples;
    samples.m_v3Position = m_pHeightMap->GetPosition();
    samples.m_fSizeX = m_pHeightMap->GetSize().m_fX;
    // The map's size is two-dimensional: its second component runs along world Z.
    samples.m_fSizeZ = m_pHeightMap->GetSize().m_fY;
    GetPointsCount(samples.m_uColumns, samples.m_uRows);
    // Only read: the layer's height range stays as it is.
    const qCTVector<f32>& heights = GetHeightsSource(false);
    // The samples borrow the height storage and own nothing, so they must be used before the
    // heights are changed or freed.
    samples.m_pHeights = heights.GetData();
    samples.m_uHeightCount = heights.GetCount();
    return samples;
}

void qCDetourHmGenerator::Gather(const qSDetourTileBuildRequest& request, qCDetourTileBuildInput& input) const
{
    DetourGather::AddHeightSamples(request, input, GetSamples(), m_u2Resolution.m_uX, m_u2Resolution.m_uY,
                                   m_oFlags.m_u8Flags);
}

namespace DetourGather
{
void AddHeightMaps(qCDetourSceneContext& context, const qSDetourTileBuildRequest& request,
                   qCDetourTileBuildInput& input)
{
    // Attach prepends, so the generator attached last is gathered first. A disabled one stays
    // listed and takes part again once enabled, without a new Attach.
    for (const qCDetourHmGenerator* generator : context.m_lHmGenerators)
        if (generator->IsEnabled())
            generator->Gather(request, input);
}
} // namespace DetourGather
