// Records the arrows and circles a path follower's debug drawing asks the renderer for.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "maths/ImRenderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct SPathDrawn
{
    std::string m_sKind;
    qCVec3 m_v3At;
    // An arrow's end; a circle's radius as x.
    qCVec3 m_v3To;
};

class CPathDrawRecorder : public qCImRenderer
{
public:
    void DrawArrow(const qCVec3& from, const qCVec3& to, f32, const qSImDrawParams&) override
    {
        m_vDrawn.push_back({"arrow", from, to});
    }
    void DrawCircleAxes(const qCVec3& centre, f32 r, const qCVec3&, const qCVec3&, const qSImDrawParams&) override
    {
        m_vDrawn.push_back({"circle", centre, qCVec3(r, 0.0f, 0.0f)});
    }

    std::vector<SPathDrawn> m_vDrawn;
};

// What the component draws once its settings' debug flag is set; before, it must draw nothing.
inline std::vector<SPathDrawn> DrawnUnderFlag(qIEntityCpnt& cpnt, qIEntityCpntSettings& settings)
{
    CPathDrawRecorder off;
    cpnt.DebugDraw(&off, nullptr);
    EXPECT_TRUE(off.m_vDrawn.empty());
    settings.m_bDebugDraw = true;
    CPathDrawRecorder on;
    cpnt.DebugDraw(&on, nullptr);
    return on.m_vDrawn;
}
