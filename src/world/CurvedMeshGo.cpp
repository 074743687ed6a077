/*
 * Fills a curve with geometries drawn from a distribution, each taking up its own X extent of
 * curve length. Rebuild does the work on every scene change: it drops the old entries, then walks
 * the curve, drawing a value and placing it until the next piece would not fit. Separate mode
 * gives each piece a scene node and shares the drawn geometry; merged mode bends copies of the
 * pieces into the dynamic mesh of a single entry. The entries own their nodes and objects, and
 * ClearEntries frees them on rebuild, scene exit and destruction.
 */
#include "world/CurvedMeshGo.h"

#include "game_framework/GameScene.h"
#include "entity/gameplay/StoredLayout.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "maths/OBox.h"
#include "meta/MetaClass.h"
#include "partitioning/TriangleMesh.h"
#include "render/Mesh.h"
#include "world/DynamicGeometry.h"
#include "render/scenegraph/Graphic3dObject.h"
#include "render/scenegraph/SceneGraph.h"

#include <algorithm>

Q_META_CLASS_REGISTER(qCCurvedMeshGo, qCPosRotGo, MetaClassOption_NoCopy, &qCCurvedMeshGo::_RegisterMembers)

void qCCurvedMeshGo::_RegisterMembers(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("Curved mesh"_qs);
}

qCCurvedMeshGo::~qCCurvedMeshGo()
{
    ClearEntries();
}

bool qCCurvedMeshGo::Serialize(qISerializer& s)
{
    // Savers write the layout of the registered version, readers read the stored one.
    const u32 v = s.IsReleasing() ? kVersionMinor : StoredMinor(s, *GetStaticMetaClass());
    // These five fields are in the stream at every minor version; the material follows from 1 and
    // the separate flag from 2, so new fields belong at the end behind a check of their own.
    if (!qCPosRotGo::Serialize(s) || !m_pCurve.Serialize(s) || !m_pDistribSettings.Serialize(s) ||
        !s.SerializeFloat(m_fSpacing, nullptr) || !s.SerializeUInt(m_uSeed, nullptr))
        return false;
    if (v >= 1 && !m_oMaterial.Serialize(s))
        return false;
    if (v >= 2 && !s.SerializeBool(m_bSeparateObjects, nullptr))
        return false;
    return true;
}

void qCCurvedMeshGo::OnEnterScene()
{
    qCPosRotGo::OnEnterScene();
    m_pCurve.Get(GoPtrReason_Other);
    m_pDistribSettings.Get(GoPtrReason_Other);
    if (!m_oMaterial.IsEmpty())
        m_oMaterial.Resolve();
}

void qCCurvedMeshGo::OnSceneChanged()
{
    qCPosRotGo::OnSceneChanged();
    Rebuild();
}

void qCCurvedMeshGo::OnExitScene()
{
    m_oMaterial.Release();
    m_pCurve.Unresolve();
    ClearEntries();
    qCPosRotGo::OnExitScene();
}

void qCCurvedMeshGo::SetActive(bool active)
{
    qCPosRotGo::SetActive(active);
    for (SEntry* entry : m_oEntries)
        if (entry->m_pObject && entry->m_pNode)
            entry->m_pNode->SetEnabled(active);
}

void qCCurvedMeshGo::GetDebugBox(qCOBox3& out) const
{
    if (const qCGameObject* curve = m_pCurve.GetTarget())
        curve->GetDebugBox(out);
    else
        qCPosRotGo::GetDebugBox(out);
}

// The new entry belongs to m_oEntries from here on and is freed by DestroyEntry. Its object has no
// geometry yet; the caller sets one.
qCCurvedMeshGo::SEntry* qCCurvedMeshGo::CreateEntry()
{
    auto* entry = new SEntry;
    entry->m_pObject = new qCGraphic3dObject;
    entry->m_pObject->SetOwner(this, GetMetaClass());
    entry->m_pNode = new qCMatrix3dGraphNode;
    entry->m_pNode->Attach3dObject(entry->m_pObject);
    // Pieces rebuilt while the object is hidden stay hidden with it.
    entry->m_pNode->SetEnabled(IsActive());
    if (qCGameScene* scene = GetScene())
        scene->GetSceneGraph().GetRoot().AddChild(entry->m_pNode);
    m_oEntries.Append(entry);
    return entry;
}

void qCCurvedMeshGo::DestroyEntry(SEntry* entry)
{
    if (entry->m_pNode)
    {
        // The object lets go of its geometry and leaves the node, and the node leaves its parent,
        // before either is deleted, so nothing in the graph points at freed memory.
        if (entry->m_pObject)
        {
            entry->m_pObject->ClearGeometry();
            entry->m_pNode->Detach3dObject(entry->m_pObject);
        }
        if (entry->m_pNode->GetParent())
            entry->m_pNode->RemoveFromParent();
        delete entry->m_pNode;
    }
    delete entry->m_pObject;
    entry->m_pGeometry.Release();
    entry->m_pMeshBuffer.Release();
    delete entry;
}

void qCCurvedMeshGo::ClearEntries()
{
    qCTVector<SEntry*> entries;
    // The list is emptied first, so m_oEntries never holds an entry that is already deleted.
    entries.TakeFrom(m_oEntries);
    for (SEntry* entry : entries)
        DestroyEntry(entry);
}

bool qCCurvedMeshGo::BuildEntryMesh(SEntry& entry, const qCMaterialPtr& material)
{
    if (!CreateDynamicGeometry(entry.m_pMeshBuffer, entry.m_pGeometry, material))
        return false;
    entry.m_pObject->SetGeometry(entry.m_pGeometry);
    return true;
}

void qCCurvedMeshGo::Rebuild()
{
    auto* curve = static_cast<qCCurve3dGo*>(m_pCurve.GetTarget());
    auto* settings = static_cast<qCDistribSettingsGo*>(m_pDistribSettings.GetTarget());
    // Nothing has been cleared at this point, so without a curve or any values the pieces of the
    // last build stay.
    if (!curve || !settings || settings->m_oValues.IsEmpty())
        return;
    // The draws advance this copy; the stored seed stays as it is for the next build.
    u32 state = m_uSeed;
    const qCLine3d& line = curve->m_oCurve;
    qCTVector<f32> segments;
    // A line of fewer than two points has length 0, so the first piece with extent already fails
    // the fit test and nothing is placed.
    const f32 total = line.GetPointCount() >= 2 ? line.GetSegmentLengths(&segments) : 0.0f;
    ClearEntries();

    SEntry* merged = nullptr;
    qSTriangleMesh* target = nullptr;
    if (!m_bSeparateObjects)
    {
        merged = CreateEntry();
        qCMaterialPtr material = m_oMaterial.Get();
        if (!material)
            material = static_cast<qCMaterial*>(GetMaterialLibrary().GetDefaultResource());
        if (!BuildEntryMesh(*merged, material))
        {
            qLogError("Curved mesh '%s': its dynamic mesh resources cannot be made", GetName().GetData());
            return;
        }
        // Stays locked while the loop adds pieces; the unlock comes after the last one.
        merged->m_pMeshBuffer->Lock();
        target = merged->m_pMeshBuffer->m_oMeshSet.GetFirstMesh();
        target->Clear();
    }

    qSLinePathCache cache;
    f32 used = 0.0f;
    u32 skipped = 0;
    for (;;)
    {
        qCDistribValue* value = settings->PickValue(state);
        if (value->m_oGeometry.IsEmpty())
            break;
        if (!value->m_oGeometry.Get())
            value->m_oGeometry.Load();
        qCGeometry* g = value->m_oGeometry.Get();
        if (!g || !g->IsLoaded() || g->IsMissing())
            break;
        const qCBox3& box = g->m_oBounds;
        // A box flat on even one axis is skipped. The negated comparisons also catch bounds that
        // are not numbers.
        if (!(box.m_v3Min.m_fX < box.m_v3Max.m_fX) || !(box.m_v3Min.m_fY < box.m_v3Max.m_fY) ||
            !(box.m_v3Min.m_fZ < box.m_v3Max.m_fZ))
        {
            if (++skipped >= kMaxSkippedDraws)
            {
                qLogWarn("Curved mesh '%s': %u geometries without extent drawn in a row: the build ends",
                         GetName().GetData(), skipped);
                break;
            }
            continue;
        }
        skipped = 0;
        const f32 len = box.m_v3Max.m_fX - box.m_v3Min.m_fX;
        // Only whole pieces are placed: with a total of 10, pieces of 3 and no spacing, they start
        // at 0, 3 and 6, and 9 + 3 = 12 ends the build with 1 left bare.
        if (used + len > total)
            break;
        if (m_bSeparateObjects)
        {
            const qCVec3 p0 = line.GetPointAtDistance(used);
            const qCVec3 p1 = line.GetPointAtDistance(used + len);
            qCMatrix4 placement = qCMatrix4::Identity;
            placement.SetTranslation((p0 + p1) * 0.5f);
            qCVec3 x = p1 - p0;
            // The limit is on the squared length, so a chord shorter than about 0.0017 has no
            // usable direction and keeps the identity rotation.
            if (x.GetSquaredNorm() > 3e-6f)
            {
                x.Normalize();
                // The rows form a right-handed frame with local X on the chord: for a chord along
                // (1, 0, 0) the side is (0, 0, 1) and the up row (0, 1, 0), the identity.
                qCVec3 z = x.Cross(qCVec3(0.0f, 1.0f, 0.0f));
                // A vertical chord has no horizontal side: world X stands in.
                if (!z.Normalize())
                    z = qCVec3(1.0f, 0.0f, 0.0f);
                placement.SetRow(0, x);
                placement.SetRow(1, z.Cross(x));
                placement.SetRow(2, z);
            }
            SEntry* entry = CreateEntry();
            entry->m_pObject->SetGeometry(value->m_oGeometry.GetPointer());
            entry->m_pNode->SetLocalMatrix(placement);
            entry->m_pNode->_MarkDirty();
        }
        else
        {
            // The shift puts the piece's lowest X at the used length: with a minimum of -1 and 3
            // used it is 4, and a vertex at -1 lands at 3.
            for (const qCMeshPtr& part : g->m_vMeshes)
                if (part && part->m_pMeshBuffer && !part->m_pMeshBuffer->m_oMeshSet.m_vMeshes.IsEmpty())
                    target->BendAlongLine(*part->m_pMeshBuffer->m_oMeshSet.m_vMeshes[0], line, used - box.m_v3Min.m_fX,
                                          &cache);
        }
        // The step is the larger of length plus spacing and 0.1. A piece of 2 with spacing -0.5
        // advances 1.5 and overlaps the next; with spacing -3 it still advances 0.1, so the loop
        // always gets nearer to its end.
        used += std::max(m_fSpacing, 0.1f - len) + len;
    }
    if (merged && target)
    {
        m_uVertexCount = target->GetNbVertices();
        m_uTriangleCount = target->GetNbTriangles();
        merged->m_pMeshBuffer->Invalidate();
        merged->m_pMeshBuffer->Unlock();
        // The object's bounds come after those of its geometry, which in turn need the finished
        // mesh.
        merged->m_pGeometry->UpdateBounds();
        merged->m_pObject->RefreshBounds();
    }
}
