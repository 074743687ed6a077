// The draw context cinematic blocs are given in their debug-drawing tests, and recorders that
// keep the parameters each shape was drawn with.
#pragma once

#include "game_framework/GoDebugDrawParams.h"
#include "maths/ImRenderer.h"
#include <gtest/gtest.h>
#include <vector>

// Parameters no default carries: lines 3 wide, no depth test, colour (0.25, 0.5, 0.75, 1); the
// context's own colour is 0xFF3366CC.
inline qSGoDebugDrawParams MakeCineBlocDrawContext()
{
    qSGoDebugDrawParams context;
    context.m_uColor = 0xFF3366CCu;
    context.m_oDrawParams.m_oColor = qCColor(0.25f, 0.5f, 0.75f, 1.0f);
    context.m_oDrawParams.m_fSize = 3.0f;
    context.m_oDrawParams.m_bDepthTest = false;
    return context;
}

class CDrawnParamsRecorder : public qCImRenderer
{
public:
    std::vector<qSImDrawParams> m_vDrawn;

protected:
    void Keep(const qSImDrawParams& params) { m_vDrawn.push_back(params); }
};

// Every shape drawn with the context's line width and depth test, in the given colour.
inline void ExpectDrawnWithContext(const std::vector<qSImDrawParams>& drawn, const qCColor& colour)
{
    ASSERT_FALSE(drawn.empty());
    for (size_t i = 0; i < drawn.size(); ++i)
    {
        EXPECT_EQ(drawn[i].m_fSize, 3.0f) << "shape " << i;
        EXPECT_FALSE(drawn[i].m_bDepthTest) << "shape " << i;
        EXPECT_NEAR(drawn[i].m_oColor.m_fR, colour.m_fR, 1e-6f) << "shape " << i;
        EXPECT_NEAR(drawn[i].m_oColor.m_fG, colour.m_fG, 1e-6f) << "shape " << i;
        EXPECT_NEAR(drawn[i].m_oColor.m_fB, colour.m_fB, 1e-6f) << "shape " << i;
        EXPECT_NEAR(drawn[i].m_oColor.m_fA, colour.m_fA, 1e-6f) << "shape " << i;
    }
}
