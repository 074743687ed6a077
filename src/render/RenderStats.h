// Per-pass record of what a frame drew, turned on request into a text report: the meshes with the
// most triangles, the most drawn meshes and the height-map tile count, for the main view and for
// all shadow passes together. The report goes to the log at Info.
#pragma once

#include "kernel/containers/Vector.h"
#include "kernel/text/String.h"
#include "maths/Box.h"
#include "maths/Matrix.h"
#include "platform/Types.h"

// One drawn mesh (or resource) of a pass.
class qCPrimitiveDebugData
{
public:
    qCTString<> m_sName;
    u32 m_uInstances = 0;
    u32 m_uTriangles = 0;    // instances x triangles per instance
    qCTVector<f32> m_vDistances; // one per instance, from the camera
    f32 m_fSize = 0.0f;      // bounding-box volume

    // (triangles / instances) / size / first distance squared: cheap, big and near scores low.
    f32 GetScore() const;

    // Orders for sorting records: lower score first; nearest first distance first; most
    // triangles first; most instances first.
    static bool IsLowerScore(const qCPrimitiveDebugData& a, const qCPrimitiveDebugData& b);
    static bool IsNearer(const qCPrimitiveDebugData& a, const qCPrimitiveDebugData& b);
    static bool HasMoreTriangles(const qCPrimitiveDebugData& a, const qCPrimitiveDebugData& b);
    static bool HasMoreInstances(const qCPrimitiveDebugData& a, const qCPrimitiveDebugData& b);
};
template <>
struct qSIsRelocatable<qCPrimitiveDebugData> : std::true_type
{
};

struct qSRenderStatsPass
{
    qCTString<> m_sName;
    u32 m_uId = 0;
    u32 m_uValue = 0;
    qCTVector<qCPrimitiveDebugData> m_vPrimitives;
};
template <>
struct qSIsRelocatable<qSRenderStatsPass> : std::true_type
{
};

class qCRenderStatsFrame
{
public:
    // Passes with this id are shadow passes; every other pass counts as the view.
    static constexpr u32 kShadowPassId = 0x141CF0AAu;

    void OpenPass(const qCTStringRef<>& name, u32 id, u32 value);
    // Appends to the current pass; instances below 1 count as 1. Without an open pass the record
    // is dropped (said once).
    void AddPrimitive(const qCTStringRef<>& name, u32 instances, u32 trianglesPerInstance,
                      const qCTVector<f32>& distances, f32 size);
    // A particle object: one instance unless it draws 2 or more, measured from the camera to the
    // box centre (one instance) or to each instance matrix's translation. An empty name reads
    // "Particles"; the size is the box volume.
    void AddParticleObject(const qCTStringRef<>& resourceName, u32 instanceCount, const qCMatrix4* instanceMatrices,
                           const qCBox3& box, u32 trianglesPerInstance, const qCVec3& cameraPosition);

    // The report text; the passes walked are emptied, and the view and shadow lists keep one
    // record per drawn instance, nearest first.
    void BuildReport(qCTString<>& out);
    // Builds the report and writes it to the log at Info.
    void LogReport();

    qCTVector<qSRenderStatsPass> m_vPasses;
    // The current pass by index: opening a pass may move the others.
    u32 m_uCurrent = kNoPass;
    static constexpr u32 kNoPass = 0xFFFFFFFFu;
    bool m_bSaidNoPass = false;
    qCTVector<qCPrimitiveDebugData> m_vView;
    qCTVector<qCPrimitiveDebugData> m_vShadows;
};
