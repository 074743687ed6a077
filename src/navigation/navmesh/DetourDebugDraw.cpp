#include "navigation/navmesh/DetourDebugDraw.h"

#include "game_framework/navigation/DetourFlags.h"
#include "maths/ImRenderer.h"

qCDetourDebugDraw::~qCDetourDebugDraw()
{
    Flush();
}

void qCDetourDebugDraw::begin(duDebugDrawPrimitives primitive, float size)
{
    if (m_ePrimitive == DU_DRAW_TRIS && primitive == DU_DRAW_LINES)
        Flush();
    m_fSize = size;
    m_ePrimitive = primitive;
}

void qCDetourDebugDraw::vertex(const float x, const float y, const float z, unsigned int colour, const float u,
                               const float v)
{
    SVertex out{{x, y + m_fVerticalOffset, z},
                {u, v},
                {f32(colour & 0xFFu) / 255.0f, f32((colour >> 8) & 0xFFu) / 255.0f,
                 f32((colour >> 16) & 0xFFu) / 255.0f, 0.5f}};
    m_vVertices.push_back(out);
}

void qCDetourDebugDraw::end()
{
    if (m_ePrimitive == DU_DRAW_LINES)
    {
        for (size_t i = 0; i + 1 < m_vVertices.size(); i += 2)
        {
            const SVertex& a = m_vVertices[i];
            const SVertex& b = m_vVertices[i + 1];
            qSImDrawParams params(qCColor(a.m_afColour[0], a.m_afColour[1], a.m_afColour[2], a.m_afColour[3]));
            params.m_fSize = m_fSize;
            m_rRenderer.DrawLine(qCVec3(a.m_afPosition[0], a.m_afPosition[1], a.m_afPosition[2]),
                                 qCVec3(b.m_afPosition[0], b.m_afPosition[1], b.m_afPosition[2]), params);
        }
    }
    else if (m_ePrimitive == DU_DRAW_TRIS)
    {
        for (size_t i = 0; i + 2 < m_vVertices.size(); i += 3)
        {
            const u32 base = m_oTriangles.GetNbVertices();
            for (size_t k = 0; k < 3; ++k)
            {
                const SVertex& in = m_vVertices[i + k];
                qSVertex v;
                v.m_v3Position = qCVec3(in.m_afPosition[0], in.m_afPosition[1], in.m_afPosition[2]);
                v.m_v2TexCoord = qCVec2(in.m_afUv[0], in.m_afUv[1]);
                v.m_cColor = qCColor(in.m_afColour[0], in.m_afColour[1], in.m_afColour[2], in.m_afColour[3]);
                m_oTriangles.m_vVertices.Append(v);
            }
            m_oTriangles.m_vTriangles.Append(qSTriangle{{base, base + 1, base + 2}});
        }
    }
    m_vVertices.clear();
}

void qCDetourDebugDraw::Flush()
{
    if (m_oTriangles.GetNbTriangles() == 0)
        return;
    qSImDrawParams params;
    params.m_fSize = m_fSize;
    params.m_bDepthTest = !m_bDepthTestOff;
    params.m_bAlphaBlend = true;
    // Filled: the immediate renderer draws a mesh as its wireframe by default.
    params.m_bWireframe = 0;
    m_rRenderer.DrawTriangleMesh(m_oTriangles, params);
    m_oTriangles.m_vVertices.Clear();
    m_oTriangles.m_vTriangles.Clear();
}

unsigned int qCDetourDebugDraw::areaToCol(unsigned int area)
{
    // The library keeps its own colour for unwalkable polygons.
    if (area == 0)
        return duDebugDraw::areaToCol(area);
    return qCDetourFlagsMgr::GetInstance().GetAreaColour(u8(area), 64);
}
