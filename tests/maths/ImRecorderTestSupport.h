// A renderer that records every shape it is handed: the slot, the parameters and the record's
// points and values, so that tests check what a drawing hands on.
#pragma once

#include "maths/Cone.h"
#include "maths/ImRenderer.h"
#include "maths/OBox.h"

#include <string>
#include <vector>

// Each override flattens its shape into plain points and floats and passes them to Add, so tests
// can compare numbers without knowing the record types. Tests read the values by position, so the
// order inside each braced list must stay as it is.
class CImCallRecorder : public qCImRenderer
{
public:
    // One recorded call. It owns copies of the points and values, so it can be inspected after the
    // shape that was drawn is gone.
    struct SCall
    {
        std::string m_sSlot;
        qSImDrawParams m_oParams;
        std::vector<qCVec3> m_vPoints;
        // The meaning depends on the slot: a sphere stores radius, squared radius, segments, rings
        // and flag, while a line stores nothing here.
        std::vector<f32> m_vValues;
        // Capped for a cylinder, closed for a polyline, apex spokes for a cone; false for the
        // other slots.
        bool m_bFlag = false;
        qCMatrix4 m_m4Transform; // the oriented box's
    };

    void DrawBox(const qSImBoxDesc& b, const qSImDrawParams& p) override
    {
        Add("Box", p, {b.m_v3Min, b.m_v3Max}, {b.m_fSize});
    }
    void DrawSphere(const qSImSphere& s, const qSImDrawParams& p) override
    {
        // Counts become floats to share one list with the radii; whole numbers up to 2^24 survive
        // this exactly.
        Add("Sphere", p, {s.m_v3Centre}, {s.m_fRadius, s.m_fRadiusSq, f32(s.m_uSegments), f32(s.m_uRings), f32(s.m_uFlag)});
    }
    void DrawCylinder(const qSImCylinder& c, const qSImDrawParams& p) override
    {
        Add("Cylinder", p, {c.m_v3Centre}, {c.m_fRadius, c.m_fTop, c.m_fBottom, f32(c.m_uSegments), f32(c.m_uRings)},
            c.m_bCapped);
    }
    void DrawCapsule(f32 radius, f32 height, const qSImDrawParams& p) override { Add("Capsule", p, {}, {radius, height}); }
    void DrawOBox(const qCOBox3& b, const qSImDrawParams& p) override
    {
        Add("OBox", p, {b.m_b3Box.m_v3Min, b.m_b3Box.m_v3Max}, {});
        // Add takes no matrix, so the transform is written into the record that was just appended.
        m_vCalls.back().m_m4Transform = b.m_m4Transform;
    }
    void DrawSolidBox(const qSImBox& b, const qSImDrawParams& p) override
    {
        Add("SolidBox", p, {b.m_v3Min, b.m_v3Max}, {b.m_fSize});
    }
    void DrawLine(const qCVec3& a, const qCVec3& b, const qSImDrawParams& p) override { Add("Line", p, {a, b}, {}); }
    void DrawPolyline(const qSImPointView& v, bool closed, const qSImDrawParams& p) override
    {
        // The view only points at the caller's data, so the points are copied out during the call.
        Add("Polyline", p, std::vector<qCVec3>(v.m_pPoints, v.m_pPoints + v.m_uCount), {}, closed);
    }
    void DrawCircleAxes(const qCVec3& c, f32 r, const qCVec3& a1, const qCVec3& a2, const qSImDrawParams& p) override
    {
        Add("Circle", p, {c, a1, a2}, {r});
    }
    void DrawCone(const qCCone& k, const qSImDrawParams& p, bool apexSpokes) override
    {
        Add("Cone", p, {k.m_v3Apex, k.m_v3At}, {k.m_fHeight, k.m_fHalfAngle}, apexSpokes);
    }
    void DrawTruncatedCone(const qCTruncatedCone& k, const qSImDrawParams& p) override
    {
        Add("TruncatedCone", p, {k.m_v3Apex, k.m_v3At}, {k.m_fHeight, k.m_fHalfAngle, k.m_fApexRadius});
    }

    u32 Count(const char* slot) const
    {
        u32 n = 0;
        // Compares the text, not the pointer, because m_sSlot is a std::string.
        for (const SCall& c : m_vCalls)
            n += c.m_sSlot == slot ? 1u : 0u;
        return n;
    }
    // The pointer refers into m_vCalls, so a later recorded call may invalidate it.
    const SCall* Last() const { return m_vCalls.empty() ? nullptr : &m_vCalls.back(); }

    std::vector<SCall> m_vCalls;

private:
    void Add(const char* slot, const qSImDrawParams& p, std::vector<qCVec3> points, std::vector<f32> values,
             bool flag = false)
    {
        // Aggregate initialisation: the order here must match the member order of SCall.
        m_vCalls.push_back({slot, p, std::move(points), std::move(values), flag, qCMatrix4()});
    }
};
