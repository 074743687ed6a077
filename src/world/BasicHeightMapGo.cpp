/*
 * Holds a rectangular height map in world axes: it owns input layers, generators and layer
 * effectors, and drives them through the scene's life. Layers supply the data, generators turn it
 * into output in Refresh, and effectors are found by the ground channel under a point. Layer
 * positions carry meaning: index 0 affects every generator, and index 1 is the colour layer, whose
 * pixels are copied here so that ground queries still work once the layer frees its own. Size and
 * counts feed a derived cell size and sampler, which must be rebuilt together whenever either
 * changes.
 */
#include "world/BasicHeightMapGo.h"

#include "app/Scheduler.h"
#include "game_framework/GameLevel.h"
#include "game_framework/GameScene.h"
#include "kernel/serialize/Serializer.h"
#include "maths/Line.h"
#include "maths/OBox.h"
#include "meta/MetaClass.h"
#include "meta/MetaMethod.h"
#include "meta/MetaRegistry.h"
#include "render/scenegraph/SceneGraph.h"
#include "world/BasicHeightMapLimiterGo.h"
#include "world/HmGeneratorTiledGeometry.h"
#include "world/HmLayerEffector.h"

#include <cmath>
#include <cstring>

Q_META_CLASS_REGISTER(qCBasicHeightMapGo, qCPosRotGo, MetaClassOption_NoCopy, &qCBasicHeightMapGo::_RegisterMembers)

namespace
{
using HeightMapStep = qCTGameAtomArrayScheduleStep<qCBasicHeightMapGo, &qCBasicHeightMapGo::GameUpdate,
                                                   qCBasicHeightMapGo::kStepPriority, qCBasicHeightMapGo::kTypeId>;

// The stored form of a flag set, as the flags managers write it (no manager state is read).
bool SerializeFlags(qISerializer& s, qIFlagSet& flags)
{
    static qCObjectFlagsMgr s_FormMgr;
    return s_FormMgr.SerializeFlagSet(s, flags, "typeof(_qCTFlagSet)");
}

// The physics filter of files 1.3 to 1.10, read and dropped.
bool SkipLegacyFilter(qISerializer& s)
{
    u32 version = 1;
    if (!s.SerializeUInt(version, nullptr))
        return false;
    u32 preset = 0xFFFFFFFFu;
    // Only the low 16 bits of the version decide whether the preset follows: 0x00010000 has none,
    // 0x00000001 has one. Reading it in the wrong case would shift everything after it in the
    // stream.
    if ((version & 0xFFFFu) >= 1 && !s.SerializeUInt(preset, nullptr))
        return false;
    u64 group = 0;
    u64 mask = 0;
    return s.SerializeUInt64(group, nullptr) && s.SerializeUInt64(mask, nullptr);
}

// Owned children: read references are taken by the map; null ones and repeats are left out.
template <class T>
bool SerializeOwned(qISerializer& s, qCTVector<T*>& children, const char* what)
{
    const bool reading = !s.IsSaving() && !s.IsReleasing();
    const bool listed = SerializeVector(s, children);
    if (!reading)
        return listed;
    // Compacts in place, keeping first occurrences in order: A, null, A, B becomes A, B. A pointer
    // kept twice would be deleted twice by DeleteAll.
    u32 kept = 0;
    for (u32 i = 0; i < children.GetCount(); ++i)
    {
        bool repeat = false;
        for (u32 j = 0; j < kept && !repeat; ++j)
            repeat = children[j] == children[i];
        if (children[i] && !repeat)
            children[kept++] = children[i];
    }
    children.Resize(kept);
    // Runs even when the list failed to read, so that children which did arrive still get their
    // owner. Only then are both results combined.
    const bool taken = TakeOwnedReferences(s, children, what);
    return listed && taken;
}

template <class T>
void DeleteAll(qCTVector<T*>& children)
{
    for (T* child : children)
        delete child;
    children.Clear();
}
} // namespace

void qCBasicHeightMapGo::_RegisterMembers(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("Basic Heightmap"_qs);
    using C = qCBasicHeightMapGo;
    if (auto* m = RegisterMetaMethod<C>(meta, 0x1085D8CBu, "ChangeState"_qs, &C::Sc_ChangeState))
        m->SetLabel("ChangeState"_qs);
    if (auto* m = RegisterMetaMethod<C>(meta, 0x1085D8CCu, "Spawn"_qs, &C::Sc_Spawn))
        m->SetLabel("SPAWN"_qs);
    if (auto* m = RegisterMetaMethod<C>(meta, 0x1085D8CDu, "Despawn"_qs, &C::Sc_Despawn))
        m->SetLabel("DESPAWN"_qs);
}

qCBasicHeightMapGo::qCBasicHeightMapGo() = default;

qCBasicHeightMapGo::~qCBasicHeightMapGo()
{
    // The scheduler's step list holds a plain pointer to this object, so it must be left before
    // the children that GameUpdate walks are deleted.
    LeaveStep();
    DeleteChildren();
    m_pMaterialInstance.Release();
    m_oMaterial.Release();
    m_pOwnColorTexture.Release();
}

void qCBasicHeightMapGo::DeleteChildren()
{
    DeleteAll(m_vpGenerators);
    DeleteAll(m_vpEffectors);
    DeleteAll(m_vpLayers);
}

bool qCBasicHeightMapGo::Serialize(qISerializer& s)
{
    const bool saving = s.IsSaving();
    const bool reading = !saving && !s.IsReleasing();
    // When saving, the minor is the current one: each "minor >=" block is written, and the blocks
    // guarded by !saving, which only consume retired fields, are skipped. Blocks stand in stream
    // order, not in order of version: the layers of 1.8 come before the size of 1.2.
    const u32 minor = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    if (!qCPosRotGo::Serialize(s) || !m_oMaterial.Serialize(s) || !s.SerializeUInt(m_uCountX, nullptr) ||
        !s.SerializeUInt(m_uCountZ, nullptr))
        return false;
    // Reading into a map that already has children would otherwise overwrite the lists and lose
    // the old objects. It happens for older files too, which then leave the lists without a stored
    // counterpart empty.
    if (reading)
        DeleteChildren();
    if (minor >= 8 && !SerializeOwned(s, m_vpLayers, "a height map's input layers"))
        return false;
    if (!saving && minor >= 1 && minor <= 4)
    {
        qCTString<qChar> dropped;
        if (!s.SerializeString(dropped, nullptr))
            return false;
    }
    if (minor >= 2 && (!s.SerializeFloat(m_v2Size.m_fX, nullptr) || !s.SerializeFloat(m_v2Size.m_fY, nullptr)))
        return false;
    if (!saving && minor >= 3 && minor <= 10 && !SkipLegacyFilter(s))
        return false;
    if (minor >= 4 && !s.SerializeBool(m_bLegacyFlag, nullptr))
        return false;
    if (minor >= 5 && !s.SerializeBool(m_bUsesOwnColorTexture, nullptr))
        return false;
    // Older files carry a word and a float here. Both must be consumed, though unused, to reach
    // the next field.
    if (!saving && minor <= 6)
    {
        u32 droppedWord = 0;
        f32 droppedFloat = 0.0f;
        if (!s.SerializeUInt(droppedWord, nullptr) || !s.SerializeFloat(droppedFloat, nullptr))
            return false;
    }
    if (minor >= 7 && !SerializeOwned(s, m_vpGenerators, "a height map's generators"))
        return false;
    if (!saving && minor >= 7 && minor <= 10)
    {
        bool a = false;
        bool b = false;
        if (!s.SerializeBool(a, nullptr) || !s.SerializeBool(b, nullptr))
            return false;
    }
    if (reading)
    {
        // The back pointer is not part of what is read here, so each child is attached again. Size
        // and counts are known by now, which DeriveCellSize needs.
        for (qIHmGenerator* generator : m_vpGenerators)
            generator->AttachToHeightMap(this);
        for (qIHmInputLayer* layer : m_vpLayers)
            layer->AttachToHeightMap(this);
        DeriveCellSize();
    }
    if (minor >= 9 && !m_oPhysicUserFlags.Serialize(s))
        return false;
    if (minor >= 10 && !SerializeOwned(s, m_vpEffectors, "a height map's layer effectors"))
        return false;
    // Effectors are attached separately because their list comes later in the stream than the
    // generators and layers.
    if (reading)
        for (qIHmLayerEffector* effector : m_vpEffectors)
            effector->AttachToHeightMap(this);
    return minor < 12 || SerializeFlags(s, m_oObjectFlags);
}

// Cell size and sampler both depend on counts and size, so every change of those ends here. An
// extent of 512 over 256 cells gives a cell size of 2. Nothing is regenerated; that takes a
// Refresh.
void qCBasicHeightMapGo::DeriveCellSize()
{
    // A count of 0 gives cell size 0, never a division.
    m_v2CellSize = qCVec2(m_uCountX ? m_v2Size.m_fX / f32(m_uCountX) : 0.0f,
                          m_uCountZ ? m_v2Size.m_fY / f32(m_uCountZ) : 0.0f);
    m_oSampler = qSHmGridSampler::Make(m_uCountX, m_uCountZ, m_v2CellSize.m_fX, m_v2CellSize.m_fY);
}

void qCBasicHeightMapGo::SetSize(const qCVec2& size)
{
    m_v2Size = size;
    DeriveCellSize();
}

void qCBasicHeightMapGo::SetCounts(u32 countX, u32 countZ)
{
    m_uCountX = countX;
    m_uCountZ = countZ;
    DeriveCellSize();
}

// The map owns the layer from here on and deletes it in DeleteChildren. Null and repeats are
// ignored, the latter because a second entry would be deleted twice. The order of adding matters,
// since the index decides the layer's role: the second one added is the colour layer.
void qCBasicHeightMapGo::AddLayer(qIHmInputLayer* layer)
{
    if (!layer || m_vpLayers.Contains(layer))
        return;
    m_vpLayers.Append(layer);
    layer->AttachToHeightMap(this);
}

void qCBasicHeightMapGo::AddGenerator(qIHmGenerator* generator)
{
    if (!generator || m_vpGenerators.Contains(generator))
        return;
    m_vpGenerators.Append(generator);
    generator->AttachToHeightMap(this);
}

void qCBasicHeightMapGo::AddEffector(qIHmLayerEffector* effector)
{
    if (!effector || m_vpEffectors.Contains(effector))
        return;
    m_vpEffectors.Append(effector);
    effector->AttachToHeightMap(this);
}

bool qCBasicHeightMapGo::IsInsideAnyLimiter(const qCBox3& box) const
{
    for (const qCBasicHeightMapLimiterGo* limiter : m_vpLimiters)
        if (limiter->IsLimited(box))
            return true;
    return false;
}

// Looks for an effector whose selector names layer 1 and the channel found at the point, and takes
// the first match in list order. The class test must come before the static_cast, because other
// effector kinds can carry the same selector. Returns null when none fits.
qCHmCharacterInteractionLayerEffector* qCBasicHeightMapGo::FindEffectorForChannel(f32 x, f32 z) const
{
    const u32 channel = GetGroundChannelAt(x, z);
    for (qIHmLayerEffector* effector : m_vpEffectors)
    {
        const qCHmInputLayerSelector& selector = effector->GetLayerSelector();
        if (selector.m_uLayerIndex == 1 && selector.m_uChannel == channel &&
            effector->GetMetaClass()->IsKindOf(qCHmCharacterInteractionLayerEffector::GetStaticMetaClass()))
            return static_cast<qCHmCharacterInteractionLayerEffector*>(effector);
    }
    return nullptr;
}

void qCBasicHeightMapGo::OnEnterScene()
{
    qCPosRotGo::OnEnterScene();
    // Collected afresh before the generators run, so that IsInsideAnyLimiter can already answer
    // during the Refresh below. The pointers are borrowed from the level and dropped in
    // OnExitScene.
    m_vpLimiters.Clear();
    if (qCGameLevel* level = GetLevel())
        for (qCGameObject* object : level->GetGameObjects())
            if (object && object->GetTypeId() == kLimiterTypeId)
                m_vpLimiters.Append(static_cast<qCBasicHeightMapLimiterGo*>(object));
    // Its "u_mixmap" stands in for a missing colour layer: without loading it here nothing would,
    // and GetColorTexture would find no material.
    if (!m_oMaterial.IsEmpty())
        m_oMaterial.Resolve();
    for (qIHmGenerator* generator : m_vpGenerators)
        generator->OnEnterScene();
    for (qIHmLayerEffector* effector : m_vpEffectors)
        effector->OnEnterScene();
    // Asks OnSceneChanged for one more generation, besides the one made at the end of this method.
    m_bRefreshPending = true;
    // The step list is remembered both to leave the same one later and to prevent joining twice if
    // the scene is entered again without leaving.
    if (!m_pSteps)
        if (qCGameScene* scene = GetScene())
        {
            m_pSteps = &scene->GetSceneGraph().GetLocalSteps();
            HeightMapStep::Join(*m_pSteps, this);
        }
    Refresh(qSHmGenerateFlags{false, true});
}

void qCBasicHeightMapGo::OnSceneChanged()
{
    qCPosRotGo::OnSceneChanged();
    // Must come before the pixels are freed below: Refresh copies them through UpdateColorTexture,
    // and that copy is what later ground queries read.
    if (m_bRefreshPending)
    {
        Refresh(qSHmGenerateFlags{false, true});
        m_bRefreshPending = false;
    }
    if (qCHmInputLayerColor* color = GetColorLayer())
        if (color->GetPixels().GetCount())
            color->FreePixels();
}

// Can be called repeatedly: both OnExitScene and the destructor use it, and the cleared pointer
// makes the second call do nothing.
void qCBasicHeightMapGo::LeaveStep()
{
    if (m_pSteps)
    {
        HeightMapStep::Leave(*m_pSteps, this);
        m_pSteps = nullptr;
    }
}

void qCBasicHeightMapGo::OnExitScene()
{
    LeaveStep();
    m_pMaterialInstance.Release();
    m_oMaterial.Release();
    // Effectors are told twice, once while the generators are still in the scene and once after
    // they have left it. The generators' content is cleared only after that second notice, so keep
    // the four loops in this order.
    for (qIHmLayerEffector* effector : m_vpEffectors)
        effector->OnLeavingScene();
    for (qIHmGenerator* generator : m_vpGenerators)
        generator->OnExitScene();
    for (qIHmLayerEffector* effector : m_vpEffectors)
        effector->OnLeftScene();
    for (qIHmGenerator* generator : m_vpGenerators)
        generator->Clear();
    m_vpLimiters.Clear();
    qCPosRotGo::OnExitScene();
}

void qCBasicHeightMapGo::GameUpdate(const qSTime& time)
{
    for (qIHmGenerator* generator : m_vpGenerators)
        generator->GameUpdate(time);
}

void qCBasicHeightMapGo::SetActive(bool active)
{
    qCPosRotGo::SetActive(active);
    // Set on every call, so Spawn, Despawn and ChangeState stay in step with direct calls to
    // SetActive.
    m_bSpawned = active;
    for (qIHmGenerator* generator : m_vpGenerators)
        generator->SetVisible(active);
}

void qCBasicHeightMapGo::Spawn()
{
    if (!m_bSpawned)
        SetActive(true);
}

void qCBasicHeightMapGo::Despawn()
{
    if (m_bSpawned)
        SetActive(false);
}

void qCBasicHeightMapGo::ChangeState()
{
    if (m_bSpawned)
        Despawn();
    else
        Spawn();
}


// The result tells whether an enabled tiled generator has tiles at all, not whether one was
// revealed: with 10 tiles and none inside the line, it is still true. Tiles are tested by their
// box corners in XZ, so one that the line only crosses, with no corner inside, is left as it was.
bool qCBasicHeightMapGo::RevealTilesInside(const qCLine3d& line)
{
    bool any = false;
    for (qIHmGenerator* generator : m_vpGenerators)
    {
        auto* tiled = dynamic_cast<qIHmGeneratorTiledGeometry*>(generator);
        if (!tiled || !tiled->IsEnabled())
            continue;
        any = any || tiled->GetTileCount() > 0;
        for (u32 i = 0; i < tiled->GetTileCount(); ++i)
            if (IsAnyBoxCornerInsideXZ(line, tiled->GetTileWorldBox(tiled->GetTile(i))))
                tiled->RevealTile(tiled->GetTile(i));
    }
    return any;
}

// Mirrors RevealTilesInside, with the same corner test and the same meaning of the result: true
// means there were tiles to look at, even if none was hidden.
bool qCBasicHeightMapGo::HideTilesInside(const qCLine3d& line)
{
    bool any = false;
    for (qIHmGenerator* generator : m_vpGenerators)
    {
        auto* tiled = dynamic_cast<qIHmGeneratorTiledGeometry*>(generator);
        if (!tiled || !tiled->IsEnabled())
            continue;
        any = any || tiled->GetTileCount() > 0;
        for (u32 i = 0; i < tiled->GetTileCount(); ++i)
            if (IsAnyBoxCornerInsideXZ(line, tiled->GetTileWorldBox(tiled->GetTile(i))))
                tiled->HideTile(tiled->GetTile(i));
    }
    return any;
}

void qCBasicHeightMapGo::DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params)
{
    qCPosRotGo::DebugDraw(renderer, params);
    for (qIHmGenerator* generator : m_vpGenerators)
        if (generator->IsEnabled())
            generator->DebugDraw(renderer, params);
}

// The box starts at the object's position and extends along positive X and Z; it is not centred.
// The second component of the size is the Z extent, and only the translation is used, in keeping
// with GetRotateAxes, which offers no axis.
void qCBasicHeightMapGo::GetDebugBox(qCOBox3& out) const
{
    out.m_m4Transform = qCMatrix4::Identity;
    out.m_m4Transform.SetTranslation(GetWorldPosition());
    out.m_b3Box = qCBox3(0.0f, -100.0f, 0.0f, m_v2Size.m_fX, 100.0f, m_v2Size.m_fY);
}

void qCBasicHeightMapGo::GetRotateAxes(bool out[3]) const
{
    out[0] = out[1] = out[2] = false;
}

void qCBasicHeightMapGo::SetPosition(const qCVec3& position)
{
    qCPosRotGo::SetPosition(position);
    for (qIHmGenerator* generator : m_vpGenerators)
        generator->OnPositionChanged();
}

// The colour copy is renewed first, so generators that ask for ground channels see the present
// pixels. A disabled generator is cleared, not skipped, so that what it made while enabled does
// not remain. The dirty marks go last, once every generator has had its turn.
void qCBasicHeightMapGo::Refresh(const qSHmGenerateFlags& flags)
{
    UpdateColorTexture();
    for (qIHmGenerator* generator : m_vpGenerators)
    {
        if (generator->IsEnabled())
            generator->Generate(flags);
        else
            generator->Clear();
    }
    for (qIHmInputLayer* layer : m_vpLayers)
        layer->ClearDirty();
}

// Index 0 goes through the full Refresh, whatever the selectors say. For another index only
// generators whose selectors name it are run or cleared; index 1 also renews the colour copy
// beforehand, as the full path does.
void qCBasicHeightMapGo::RefreshLayer(u32 index)
{
    if (index == 0)
    {
        Refresh(qSHmGenerateFlags{false, false});
        return;
    }
    if (index == 1)
        UpdateColorTexture();
    for (qIHmGenerator* generator : m_vpGenerators)
    {
        if (!generator->GetSelectorList().HasLayerIndex(index))
            continue;
        if (generator->IsEnabled())
            generator->Generate(qSHmGenerateFlags{false, false});
        else
            generator->Clear();
    }
}

void qCBasicHeightMapGo::MarkAllDirty()
{
    for (qIHmInputLayer* layer : m_vpLayers)
        layer->MarkAllDirty();
}

qCHmInputLayerColor* qCBasicHeightMapGo::GetColorLayer() const
{
    if (m_vpLayers.GetCount() < 2)
        return nullptr;
    // The position alone proves nothing about the type, so another kind of layer at index 1 gives
    // null, and callers must check for it.
    return dynamic_cast<qCHmInputLayerColor*>(m_vpLayers[1]);
}

const qCHashId& qCBasicHeightMapGo::FloorOffsetParam()
{
    static const qCHashId s_Name("u_flooroffset"_qs);
    return s_Name;
}

const qCHashId& qCBasicHeightMapGo::FloorScaleParam()
{
    static const qCHashId s_Name("u_floorscale"_qs);
    return s_Name;
}

const qCHashId& qCBasicHeightMapGo::MixMapParam()
{
    static const qCHashId s_Name("u_mixmap"_qs);
    return s_Name;
}

void qCBasicHeightMapGo::UpdateColorTexture()
{
    qCHmInputLayerColor* color = GetColorLayer();
    if (!color)
        return;
    // Widened before multiplying: 65536 by 65536 would wrap to 0 in 32 bits and could match an
    // empty pixel list. A mismatch returns early and leaves the earlier copy and texture in use.
    const qCTVector<u32>& pixels = color->GetPixels();
    // A layer whose pixels were freed already left its copy here.
    const u64 count = u64(color->GetCountX()) * color->GetCountZ();
    if (u64(pixels.GetCount()) != count)
        return;
    const qCUInt2 size(color->GetCountX(), color->GetCountZ());
    // Sizes a texture cannot take keep the queries' copy only.
    if (count && size.m_uX <= qCTexture::kMaxSize && size.m_uY <= qCTexture::kMaxSize)
    {
        if (!m_pOwnColorTexture)
        {
            const u32 flags = kColorTextureFlags;
            GetTextureLibrary().GetResource(qCResourceRef::GetDynamicPath(), &flags, m_pOwnColorTexture);
        }
        if (qCTexture* texture = m_pOwnColorTexture.Get())
        {
            // Format and size have to be set before the pixels are locked, since the copy below
            // writes count * 4 bytes, four for each pixel.
            texture->Lock();
            texture->SetFormat(TextureFormat_RGBA8);
            texture->SetSize(size);
            if (u8* target = texture->LockPixels(4))
                std::memcpy(target, pixels.GetData(), count * 4);
            texture->Unlock();
        }
    }
    // Kept with its own counts because the colour grid may be finer or coarser than the height
    // grid.
    m_vColorPixels = pixels;
    m_uColorCountX = color->GetCountX();
    m_uColorCountZ = color->GetCountZ();
    m_bUsesOwnColorTexture = true;
}

// The map's own texture comes first. Otherwise the material's mix map is used, and null is
// returned when the material is not loaded or has no texture parameter of that name.
qCTexture* qCBasicHeightMapGo::GetColorTexture() const
{
    if (m_bUsesOwnColorTexture && m_pOwnColorTexture)
        return m_pOwnColorTexture.Get();
    const qCMaterial* material = m_oMaterial.Get();
    const auto* mix =
        material ? dynamic_cast<const qCTextureShaderParam*>(material->m_oParams.FindParam(MixMapParam())) : nullptr;
    return mix ? mix->GetValue().Get() : nullptr;
}

// Returns a bit for each value the instance accepted: 1 for the offset, 2 for the scale, so 3
// means both. The offset is the negated position: a map at x 10, z 20 gives (-10, -20), which
// brings its corner to zero when added to world coordinates.
u32 qCBasicHeightMapGo::WriteFloorParameters(qCMaterial& instance) const
{
    const qCVec3 p = GetWorldPosition();
    u32 written = 0;
    if (instance.m_oParams.SetValue<qCVec2ShaderParam>(FloorOffsetParam(), qCVec2(-p.m_fX, -p.m_fZ)))
        written |= 1u;
    if (instance.m_oParams.SetValue<qCVec2ShaderParam>(FloorScaleParam(), GetFloorScale()))
        written |= 2u;
    return written;
}

// Only accepted values are mirrored in the members, so these keep describing what was last written
// to an instance.
void qCBasicHeightMapGo::ApplyFloorParameters(qCMaterial& instance)
{
    const u32 written = WriteFloorParameters(instance);
    if (written & 1u)
    {
        const qCVec3 p = GetWorldPosition();
        m_v2UvOffset = qCVec2(-p.m_fX, -p.m_fZ);
    }
    if (written & 2u)
        m_v2UvScale = GetFloorScale();
}

// One over the extent, so that a distance of the whole map becomes 1: an extent of 200 gives
// 0.005.
qCVec2 qCBasicHeightMapGo::GetFloorScale() const
{
    // A zero extent has no scale rather than an infinite one.
    return qCVec2(m_v2Size.m_fX != 0.0f ? 1.0f / m_v2Size.m_fX : 0.0f, m_v2Size.m_fY != 0.0f ? 1.0f / m_v2Size.m_fY : 0.0f);
}

void qCBasicHeightMapGo::GetNormalAt(u32 i, u32 j, qCVec3& normal, qCVec3& tangentZ, qCVec3& tangentX) const
{
    HmGridNormal(GetGrid(), m_vOwnHeights.GetData(), m_vOwnHeights.GetCount(), i, j, normal, tangentZ, tangentX);
}

u32 qCBasicHeightMapGo::GetGroundChannelAt(f32 x, f32 z) const
{
    // The colour texture's pixels as the map kept them: the texture itself drops its CPU copy once
    // uploaded, and a material's stand-in texture has no colour layer grid to be sampled over.
    if (!m_bUsesOwnColorTexture || m_vColorPixels.IsEmpty())
        return 0;
    const qCVec3 origin = GetWorldPosition();
    // Covers the same extent as the height map but with the colour layer's counts: 100 units over
    // 50 pixels makes cells of 2. The sample point is made local by subtracting the origin.
    const qSHmGrid grid{m_uColorCountX, m_uColorCountZ,
                        m_uColorCountX ? m_v2Size.m_fX / f32(m_uColorCountX) : 0.0f,
                        m_uColorCountZ ? m_v2Size.m_fY / f32(m_uColorCountZ) : 0.0f};
    const u32 c = HmSampleRgba8(grid, m_vColorPixels.GetData(), m_vColorPixels.GetCount(), x - origin.m_fX,
                                z - origin.m_fZ);
    // The highest non-zero byte wins, not the strongest one: 0x00010080 gives 3, although the
    // lowest byte is larger. Channels count from 1, and 0 means no colour at that point, or no
    // copy to sample.
    if (c >> 24)
        return 4;
    if ((c >> 16) & 0xFFu)
        return 3;
    if ((c >> 8) & 0xFFu)
        return 2;
    return (c & 0xFFu) ? 1 : 0;
}

// The height is a fixed margin of 1000 above and below the position, not taken from the height
// data. X and Z run from the position to the far corner.
qCBox3 qCBasicHeightMapGo::GetWorldBox() const
{
    const qCVec3 p = GetWorldPosition();
    return qCBox3(p.m_fX, p.m_fY - 1000.0f, p.m_fZ, p.m_fX + m_v2Size.m_fX, p.m_fY + 1000.0f, p.m_fZ + m_v2Size.m_fY);
}

// Turns a channel number counted across all layers into a layer and its own channel. With layers
// of 1 and 4 channels, channel 3 passes the first, becomes 2 and ends as layer 1, channel 2. The
// subtraction cannot wrap, because it is reached only when channel is at least count. A number
// past the end, such as 5 here, gives layer 0, channel 0, the same answer as channel 0 itself.
void qCBasicHeightMapGo::FindLayerChannel(u32 channel, u32& layer, u32& layerChannel) const
{
    for (u32 i = 0; i < m_vpLayers.GetCount(); ++i)
    {
        const u32 count = m_vpLayers[i]->GetChannelCount();
        if (channel < count)
        {
            layer = i;
            layerChannel = channel;
            return;
        }
        channel -= count;
    }
    layer = 0;
    layerChannel = 0;
}

// The first enabled generator in list order to report a hit decides the result; distances are not
// compared between generators. Use hit and box only when this returns true.
bool qCBasicHeightMapGo::RayCast(const qCVec3& from, const qCVec3& to, qCVec3& hit, qCBox3& box) const
{
    for (qIHmGenerator* generator : m_vpGenerators)
    {
        if (!generator->IsEnabled())
            continue;
        f32 distance = 0.0f;
        if (generator->RayCast(from, to, distance, hit, box) == qIHmGenerator::Ray_Hit)
            return true;
    }
    return false;
}

// Asks each enabled tiled generator only whether its first tile is built, so true does not mean
// that every tile is ready. Other generators and disabled ones do not hold it back, and a map
// without generators counts as built.
bool qCBasicHeightMapGo::IsAllGeometryBuilt() const
{
    for (qIHmGenerator* generator : m_vpGenerators)
    {
        const auto* tiled = dynamic_cast<const qIHmGeneratorTiledGeometry*>(generator);
        if (tiled && tiled->IsEnabled() && !tiled->IsFirstTileBuilt())
            return false;
    }
    return true;
}
