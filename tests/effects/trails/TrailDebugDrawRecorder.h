// Records what trail debug drawing asks the immediate renderer for.
#pragma once

#include "maths/ImRenderer.h"

#include <string>
#include <utility>
#include <vector>

// What debug drawing asked for: kind, where (markers, spheres, line starts; a mesh buffer's
// transform translation) and, for lines, where to.
struct SDebugDrawn
{
    std::string m_sKind;
    qCVec3 m_v3At;
    qCVec3 m_v3To;
    bool operator==(const SDebugDrawn&) const = default;
};

class CDebugDrawRecorder : public qCImRenderer
{
public:
    // A marker's two sizes in the x and y of the second slot.
    void DrawMarker(const qCVec3& at, f32 size, f32 secondSize, const qSImDrawParams&) override
    {
        m_vDrawn.push_back({"marker", at, qCVec3(size, secondSize, 0)});
    }
    void DrawLine(const qCVec3& from, const qCVec3& to, const qSImDrawParams&) override
    {
        m_vDrawn.push_back({"line", from, to});
    }
    void DrawSphere(const qSImSphere& sphere, const qSImDrawParams&) override
    {
        m_vDrawn.push_back({"sphere", sphere.m_v3Centre, qCVec3(sphere.m_fRadius, 0, 0)});
    }
    void DrawMeshBuffer(qCMeshBuffer* buffer, const qSImDrawParams& params) override
    {
        if (buffer)
            m_vDrawn.push_back({"mesh", params.m_m4Transform.GetTranslation(), {}});
    }
    std::vector<SDebugDrawn> Take() { return std::exchange(m_vDrawn, {}); }

    std::vector<SDebugDrawn> m_vDrawn;
};
