// A physics world for the gameplay tests: rays meet a ground plane and spheres standing for
// entities, each kind answering only rays whose filter mask has its bit; every ray is recorded.
#pragma once

#include "physics/FakePhysicWorldTestSupport.h"

#include <cmath>
#include <utility>
#include <vector>

class CGameplayWorld : public qCFakePhysicWorld
{
public:
    static constexpr u64 kGroundBit = 1;
    static constexpr u64 kEntityBit = 2;

    struct Sphere
    {
        qIPhysicObject* m_pObject;
        qCVec3 m_v3Center;
        f32 m_fRadius;
    };

    void RayCast(const qCPhysicFilter& filter, const qCVec3& from, const qCVec3& to, qFnPhysicRayHit hit, void* user,
                 bool) override
    {
        m_vRays.emplace_back(from, to);
        // The plane is hit from either side.
        if (m_bGround && (filter.m_uMask & kGroundBit) && (from.m_fY - m_fGroundY) * (to.m_fY - m_fGroundY) <= 0.0f &&
            from.m_fY != to.m_fY)
            hit(&m_oGround, qCVec3(0.0f, 1.0f, 0.0f), (from.m_fY - m_fGroundY) / (from.m_fY - to.m_fY), user);
        if (!(filter.m_uMask & kEntityBit))
            return;
        const qCVec3 d = to - from;
        for (const Sphere& sphere : m_vSpheres)
        {
            // The first crossing of the sphere along the segment.
            const qCVec3 o = from - sphere.m_v3Center;
            const f32 a = d.Dot(d), b = 2.0f * o.Dot(d), c = o.Dot(o) - sphere.m_fRadius * sphere.m_fRadius;
            const f32 disc = b * b - 4.0f * a * c;
            if (a <= 0.0f || disc < 0.0f)
                continue;
            const f32 t = (-b - std::sqrt(disc)) / (2.0f * a);
            if (t < 0.0f || t > 1.0f)
                continue;
            qCVec3 normal = o + d * t;
            normal.Normalize();
            hit(sphere.m_pObject, normal, t, user);
        }
    }

    bool m_bGround = false;
    f32 m_fGroundY = 0.0f;
    qCFakePhysicObject m_oGround;
    std::vector<Sphere> m_vSpheres;
    std::vector<std::pair<qCVec3, qCVec3>> m_vRays;
};
