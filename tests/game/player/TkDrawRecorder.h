// A debug-drawing recorder for the player components' tests: the texts, spheres and lines drawn.
#pragma once

#include "maths/ImRenderer.h"
#include "maths/ShapeRecords.h"

#include <string>
#include <vector>

// Keeps the texts, spheres and lines it is asked to draw in three vectors, in call order, so that
// a test can inspect them afterwards.
class CTkDrawRecorder : public qCImRenderer
{
public:
    struct SLine
    {
        qCVec3 m_v3From;
        qCVec3 m_v3To;
        qCColor m_oColor;
    };
    void DrawText3d(const qCTString<>& text, const qCVec3&, f32, const qSImDrawParams&) override
    {
        // Copies by pointer and length, so the record does not depend on the caller's string;
        // position and size are dropped.
        m_vTexts.emplace_back(text.GetData(), text.GetLength());
    }
    void DrawSphere(const qSImSphere& sphere, const qSImDrawParams&) override { m_vSpheres.push_back(sphere); }
    void DrawLine(const qCVec3& a, const qCVec3& b, const qSImDrawParams& params) override
    {
        m_vLines.push_back({a, b, params.m_oColor});
    }
    std::vector<std::string> m_vTexts;
    std::vector<qSImSphere> m_vSpheres;
    std::vector<SLine> m_vLines;
};
