/*
 * Loads the settings that give particles trails and runs the renderer that feeds them. SetSettings
 * builds the strip renderer and hands its pool to m_oGraphic; Update creates no emit points until
 * that pool holds a renderer with a material. m_oEmitPoints maps particle ids to heads made by
 * m_oGraphic, so the two change together: a head released in the graphic also leaves the map.
 * Update also keeps m_oGraphic on the node of the effect's holder, and _Detach undoes all of this.
 */
#include "effects/trails/TrailParticleRenderer.h"

#include "effects/PartHolder3dObject.h"
#include "effects/framework/VisualEffect.h"
#include "game_framework/GameScene.h"
#include "kernel/serialize/Serializer.h"
#include "maths/ImRenderer.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/Units.h"
#include "render/particles/ParticleTank.h"
#include "render/scenegraph/SceneGraph.h"

#include <algorithm>
#include <vector>

namespace
{
void FillTrailParticleRendererSettings(qIMetaClass* meta)
{
    using C = qC3dTrailParticleRendererSettings;
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Trail Fx"_qs);
    metaClass->SetVersion(C::kVersionMajor, C::kVersionMinor);
    if (auto* segment = RegisterMetaAttribute<C, &C::m_fSegmentLengthMax>(meta, 0x07EDAAC3u, "m_fSegmentLengthMax"_qs))
        segment->SetUnit(qUnits::Meters);
    if (auto* persistence = RegisterMetaAttribute<C, &C::m_fPersistence>(meta, 0x07EDAF8Au, "m_fPersistence"_qs))
        persistence->SetUnit(qUnits::Seconds);
    if (auto* size = RegisterMetaAttribute<C, &C::m_fSizeFactor>(meta, 0x07EDAF8Bu, "m_fSizeFactor"_qs))
        size->SetUnit(qUnits::RatioUnit);
    RegisterMetaAttribute<C, &C::m_oTrailSettings>(meta, 0x07ED8AB8u, "m_oTrailSettings"_qs);
}
} // namespace

Q_META_CLASS_REGISTER(qC3dTrailParticleRendererSettings, qI3dParticleRendererSetting, MetaClassOption_NoCopy,
                      &FillTrailParticleRendererSettings)
Q_META_CLASS_REGISTER(qC3dTrailParticleRenderer, qI3dParticleRenderer, MetaClassOption_None, nullptr)

// ---- settings -----------------------------------------------------------------------------------

bool qC3dTrailParticleRendererSettings::Serialize(qISerializer& s)
{
    if (!qI3dParticleRendererSetting::Serialize(s))
        return false;
    const bool saving = s.IsSaving() || s.IsReleasing();
    // The order of the calls below is the stored format. A new field needs a higher minor version
    // and a test here, or older data would be read out of step.
    const u32 minor = GetEffectClassMinor(s, GetStaticMetaClass());
    if (minor <= 1)
    {
        // Older data name the trail material alone.
        qCResourceRef material = m_oTrailSettings.m_oMaterial;
        if (!material.Serialize(s))
            return false;
        // SetMaterial also resolves the reference, which a plain assignment to m_oMaterial would
        // not do.
        if (!saving)
            m_oTrailSettings.SetMaterial(material);
    }
    else if (!s.SerializeObject(m_oTrailSettings, nullptr))
        return false;
    if (!s.SerializeFloat(m_fSegmentLengthMax, nullptr))
        return false;
    if (minor <= 1)
    {
        for (u32 i = 0; i < 3; ++i)
        {
            // Read to move on to the persistence that follows; when written, the three values are
            // zeros.
            f32 dropped = 0.0f;
            if (!s.SerializeFloat(dropped, nullptr))
                return false;
        }
    }
    if (!s.SerializeFloat(m_fPersistence, nullptr))
        return false;
    return minor < 1 || s.SerializeFloat(m_fSizeFactor, nullptr);
}

qIMetaClass* qC3dTrailParticleRendererSettings::GetRuntimeMetaClass() const
{
    return qC3dTrailParticleRenderer::GetStaticMetaClass();
}

// ---- runtime ------------------------------------------------------------------------------------

// Copying is not supported: a copy takes the base fields only.
qC3dTrailParticleRenderer::qC3dTrailParticleRenderer(const qC3dTrailParticleRenderer& other)
    : qI3dParticleRenderer(other)
{
}

qC3dTrailParticleRenderer::~qC3dTrailParticleRenderer()
{
    // The node refers to the member m_oGraphic, so the object comes off it before the members are
    // destroyed.
    _Detach();
    m_oTrailRenderers.Clear();
}

// The pool is cleared before the null test, so null settings leave no renderer and Update stops
// feeding trails. Trails already in m_oGraphic are not touched here.
void qC3dTrailParticleRenderer::SetSettings(qIRsSettings* settings)
{
    qI3dParticleRenderer::SetSettings(settings);
    m_oTrailRenderers.Clear();
    if (!settings)
        return;
    auto* s = static_cast<qC3dTrailParticleRendererSettings*>(settings);
    qIRsRuntime* runtime = s->m_oTrailSettings.CreateRuntime();
    if (!runtime)
        return;
    m_oTrailRenderers.AddRuntime(runtime);
    m_oGraphic.m_pRenderers = &m_oTrailRenderers;
    static_cast<qI3dTrailRenderer*>(runtime)->Start();
}

void qC3dTrailParticleRenderer::Reset(bool clear)
{
    if (!clear)
        return;
    m_oGraphic.ReleaseAllEmitPoints();
    m_oEmitPoints.RemoveAll();
}

void qC3dTrailParticleRenderer::_TakeOffNode()
{
    if (qI3dGraphNode* node = m_oGraphic.GetNode())
        node->Detach3dObject(&m_oGraphic);
}

void qC3dTrailParticleRenderer::_Detach()
{
    // The map holds bare pointers to the graphic's emit points. It is emptied together with them,
    // or the next Update would write through stale heads.
    m_oGraphic.Clear();
    m_oEmitPoints.RemoveAll();
    _TakeOffNode();
}

void qC3dTrailParticleRenderer::DebugDraw(qCImRenderer& renderer, u32 view, const qI3dGraphNode* parent)
{
    if (!parent)
        return;
    const qCMatrix4& world = parent->GetWorldMatrix();
    for (auto* entry = m_oEmitPoints.GetFirst(); entry; entry = m_oEmitPoints.GetNext(entry))
    {
        const qCVec3 at = world.TransformPoint(entry->m_Value->m_oPoint.m_v3Position);
        renderer.DrawSphere(qSImSphere(at, 0.1f, 0.01f), qSImDrawParams::GetDefault());
    }
    for (u32 i = 0; i < m_oTrailRenderers.GetCount(); ++i)
        m_oTrailRenderers.Get(i)->DebugDraw(renderer, view, parent, qCMatrix4::Identity);
}

void qC3dTrailParticleRenderer::Update(const qSParticleUpdateContext& context, const qSTime&)
{
    const auto* s = static_cast<const qC3dTrailParticleRendererSettings*>(GetSettings());
    qCParticleTank* tank = context.m_pTank;
    const qI3dTrailRenderer* trailRenderer = m_oTrailRenderers.GetCount() ? m_oTrailRenderers.Get(0) : nullptr;
    // Without a material no trail is fed or released, but the node check at the end still runs.
    if (s && tank && trailRenderer && trailRenderer->m_pMaterial)
    {
        std::vector<u32> live;
        const u32 records = std::min(tank->GetCount(), tank->GetSlotCount());
        for (u32 i = 0; i < records; ++i)
        {
            const qSParticle& particle = tank->m_vParticles[i];
            EmitPoint** found = m_oEmitPoints.Find(particle.m_uId);
            const f32 size = particle.m_afHalfSize[0];
            // A living particle of size zero counts as dead: its trail is released, and a new one
            // starts if it grows again.
            if (particle.m_fLife > 0.0f && size > 0.0f)
            {
                live.push_back(particle.m_uId);
                EmitPoint* head = found ? *found : nullptr;
                if (!head)
                {
                    // Persistence is handed over when the head is made. Unlike the segment length
                    // below, a later change is not passed on to existing heads.
                    head = m_oGraphic.CreateEmitPoint(s->m_fPersistence, 1.0f);
                    if (!m_oEmitPoints.Set(particle.m_uId, head))
                    {
                        m_oGraphic.ReleaseEmitPoint(head);
                        continue;
                    }
                }
                head->m_fMinSegmentLength = s->m_fSegmentLengthMax;
                qSTrailPoint& point = head->m_oPoint;
                qCVec3 move = particle.m_v3Position - point.m_v3Position;
                // A step shorter than about 0.0003 units is too small to give a direction, so a
                // resting particle keeps its last one.
                if (move.GetSquaredNorm() >= 1e-7f)
                {
                    move.Normalize();
                    point.m_v3Direction = move;
                }
                point.m_v3Position = particle.m_v3Position;
                head->SetStartIfUnset(particle.m_v3Position);
                // A half size of 0.5, a frame factor of 2 and a size factor of 1.5 give a width of
                // 1.5, and the strip puts 0.75 on either side.
                point.m_fSize = size * particle.m_afFrameFactor[0] * s->m_fSizeFactor;
                point.m_oColor = qCColor(particle.m_afColor[0], particle.m_afColor[1], particle.m_afColor[2],
                                         particle.m_afColor[3]);
                head->AddPoint();
            }
            else if (found)
            {
                m_oGraphic.ReleaseEmitPoint(*found);
                m_oEmitPoints.Remove(particle.m_uId);
            }
        }
        // Catches particles that left the tank without being seen dead. With 3 live ids and 5
        // entries, the search in the sorted list finds the 2 entries to drop.
        if (live.size() != m_oEmitPoints.GetCount())
        {
            std::sort(live.begin(), live.end());
            for (auto* entry = m_oEmitPoints.GetFirst(); entry;)
            {
                // Fetched before the removal below, which ends the life of the current entry.
                auto* next = m_oEmitPoints.GetNext(entry);
                if (!std::binary_search(live.begin(), live.end(), entry->m_Key))
                {
                    m_oGraphic.ReleaseEmitPoint(entry->m_Value);
                    m_oEmitPoints.RemoveEntry(&entry->m_Key);
                }
                entry = next;
            }
        }
    }
    // The strip renderer is never updated: a camera-facing one keeps its construction axes.
    qI3dGraphNode* node = context.m_pHolder ? context.m_pHolder->GetNode() : nullptr;
    // The object follows a holder that changes or loses its node. It leaves the old node before
    // joining the new one, and a null node leaves it detached.
    if (node != m_oGraphic.GetNode())
    {
        _TakeOffNode();
        m_oGraphic.RefreshBounds();
        if (node)
            node->Attach3dObject(&m_oGraphic);
    }
}
