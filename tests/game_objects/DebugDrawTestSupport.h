// Debug drawing in tests: a renderer that records what it is asked to draw, and a debug-draw flag
// switched for one scope (the registry gets back the state it had).
#pragma once

#include "maths/DebugDrawFlags.h"
#include "maths/ImRenderer.h"

#include <gtest/gtest.h>

#include <vector>

class CImRecorder : public qCImRenderer
{
public:
    struct SLines
    {
        std::vector<qCVec3> m_vPoints;
        qSImDrawParams m_oParams;
    };
    struct SBox
    {
        qSImBoxDesc m_oBox;
        qSImDrawParams m_oParams;
    };

    void DrawLineStrip(const qSImPointView& points, const qSImDrawParams& params) override
    {
        m_vLines.push_back({std::vector<qCVec3>(points.m_pPoints, points.m_pPoints + points.m_uCount), params});
    }
    void DrawBox(const qSImBoxDesc& box, const qSImDrawParams& params) override { m_vBoxes.push_back({box, params}); }
    // A box in a frame m is kept as the box under P x m, as the batching renderer draws it.
    void DrawBoxMinMax(const qCVec3& min, const qCVec3& max, const qCMatrix4& m, const qSImDrawParams& params) override
    {
        qSImDrawParams combined = params;
        combined.m_m4Transform.SetProduct(m, params.m_m4Transform);
        m_vBoxes.push_back({qSImBoxDesc(min, max), combined});
    }
    void DrawSphere(const qSImSphere&, const qSImDrawParams&) override { ++m_uSpheres; }

    size_t GetCount() const { return m_vLines.size() + m_vBoxes.size() + m_uSpheres; }
    void Clear()
    {
        m_vLines.clear();
        m_vBoxes.clear();
        m_uSpheres = 0;
    }

    std::vector<SLines> m_vLines;
    std::vector<SBox> m_vBoxes;
    u32 m_uSpheres = 0;
};

class CDebugDrawFlagScope
{
public:
    CDebugDrawFlagScope(u32 id, bool on) : m_uId(id)
    {
        qIDebugDrawFlags* flags = qIDebugDrawFlags::GetInstance();
        EXPECT_NE(flags, nullptr) << "the render layer's manager is the registry";
        if (!flags)
            return;
        m_bExisted = flags->IsFlagRegistered(id) || flags->IsFlagActive(id);
        m_bWasOn = flags->IsFlagActive(id);
        if (!flags->IsFlagRegistered(id))
            flags->RegisterFlag(id, "Test flag"_qs, ""_qs);
        flags->SetFlagActive(id, on);
    }
    ~CDebugDrawFlagScope()
    {
        qIDebugDrawFlags* flags = qIDebugDrawFlags::GetInstance();
        if (!flags)
            return;
        if (m_bExisted)
            flags->SetFlagActive(m_uId, m_bWasOn);
        else
            flags->RemoveFlag(m_uId);
    }
    CDebugDrawFlagScope(const CDebugDrawFlagScope&) = delete;
    CDebugDrawFlagScope& operator=(const CDebugDrawFlagScope&) = delete;

private:
    u32 m_uId;
    bool m_bExisted = false;
    bool m_bWasOn = false;
};
