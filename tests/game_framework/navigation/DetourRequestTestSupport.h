// A request mesh whose queries follow a script, for the components that compute paths: every
// point lies on polygon 1 (but the end when no path is wanted), the corridor is that one polygon,
// and the straight path runs from the start to the end, or half way to it.
#pragma once

#include "game_framework/navigation/DetourRequest.h"

#include <vector>

class CScriptedRequestMesh : public qIDetourRequestMesh
{
public:
    // The status the next computations end with: no polygon at the end for PathNotFound, the whole way for
    // PathFound, half way for PathFoundNearEndNode, half way on a partial search for
    // PathFoundCantReach.
    qSDetourRequestStatus::EType m_eOutcome = qSDetourRequestStatus::PathFound;
    std::vector<u32> m_vDrawnPolys;
    // When set, the straight path itself (PathFound then compares its last point with the end).
    std::vector<qCVec3> m_vPath;
    // The points looked up, start and end of each computation in turn.
    std::vector<qCVec3> m_vLookups;

    // As the navigation meshes do: requests still attached are detached first.
    ~CScriptedRequestMesh() override
    {
        while (!m_vpRequests.IsEmpty())
            m_vpRequests[0]->Detach();
    }

    const qCTVector<qCDetourRequest*>& GetRequests() const { return m_vpRequests; }
    void AddRequest(qCDetourRequest& request) override { m_vpRequests.Append(&request); }
    void RemoveRequest(qCDetourRequest& request) override { m_vpRequests.Remove(&request); }
    u32 QueryNearestPoly(const qCVec3& centre, const qCVec3&, const qSDetourQueryFilter&, u32& ref) override
    {
        m_vLookups.push_back(centre);
        const bool isEnd = m_vLookups.size() % 2 == 0;
        ref = isEnd && m_eOutcome == qSDetourRequestStatus::PathNotFound ? 0 : 1;
        return kStatusSuccess;
    }
    u32 QueryPath(u32 startRef, u32, const qCVec3&, const qCVec3&, const qSDetourQueryFilter&, u32* path, i32& count,
                  i32) override
    {
        path[0] = startRef;
        count = 1;
        return kStatusSuccess | (m_eOutcome == qSDetourRequestStatus::PathFoundCantReach ? kStatusPartialResult : 0);
    }
    u32 QueryStraightPath(const qCVec3& start, const qCVec3& end, const u32*, i32, f32* points, u8* flags, i32& count,
                          i32, i32) override
    {
        std::vector<qCVec3> out = m_vPath;
        if (out.empty())
            out = {start, m_eOutcome == qSDetourRequestStatus::PathFound ? end : (start + end) * 0.5f};
        count = 0;
        for (const qCVec3& p : out)
        {
            for (u32 k = 0; k < 3; ++k)
                points[count * 3 + i32(k)] = p[k];
            flags[count] = u8(count == 0 ? 0x01 : (size_t(count) + 1 == out.size() ? 0x02 : 0x00));
            ++count;
        }
        return kStatusSuccess;
    }
    bool ProjectPoint(const qCVec3& point, qCVec3& closest) const override
    {
        closest = point;
        return true;
    }
    void DrawPoly(qCImRenderer&, const qSImDrawParams&, u32 ref, bool) const override
    {
        const_cast<CScriptedRequestMesh*>(this)->m_vDrawnPolys.push_back(ref);
    }

private:
    qCTVector<qCDetourRequest*> m_vpRequests;
};
