// Records what debug drawing asks of the immediate renderer: the colour and wire flag of each
// oriented box (extents draw boxes as such) and the colour of each triangle.
#pragma once

#include "maths/ImRenderer.h"
#include "maths/OBox.h"

#include <vector>

class CBoxDrawRecorder : public qCImRenderer
{
public:
    void DrawOBox(const qCOBox3&, const qSImDrawParams& params) override
    {
        m_vBoxColours.push_back(params.m_oColor);
        m_vBoxWire.push_back(params.m_bWireframe);
    }
    void DrawTriangle(const qCVec3&, const qCVec3&, const qCVec3&, const qSImDrawParams& params) override
    {
        m_vTriangleColours.push_back(params.m_oColor);
    }

    std::vector<qCColor> m_vBoxColours;
    std::vector<u32> m_vBoxWire;
    std::vector<qCColor> m_vTriangleColours;
};
