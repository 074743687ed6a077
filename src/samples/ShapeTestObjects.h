// Test objects for maths value types and shape tests: a 3D line, spherical coordinates, the
// portal frustum through a quad with point and box tests, the sphere-cone overlap with bounding
// shapes, and angular steering toward the object's heading.
#pragma once

#include "entity/gameplay/SteeringAngle.h"
#include "game_objects/GameObject.h"
#include "game_objects/PosRotGo.h"
#include "maths/Box.h"
#include "maths/Cone.h"
#include "maths/Coordinates.h"
#include "maths/Line.h"
#include "maths/Sphere.h"

class qCLine3dTestGo : public qCPosRotGo
{
    Q_META_CLASS(qCLine3dTestGo, 952u)

public:
    static constexpr u32 kPointCount = 10;

    // Ten points on the horizontal unit circle, open.
    qCLine3dTestGo();

    bool Serialize(qISerializer& s) override;

    qCLine3d m_oWorldLine;
};

class qCSphericalTestGo : public qCPosRotGo
{
    Q_META_CLASS(qCSphericalTestGo, 958u)

public:
    qCSphericalTestGo() = default;

    bool Serialize(qISerializer& s) override;
    // The sphere, the ray to the surface point and the arrow back to the centre in blue; the
    // tangent toward growing latitude in green.
    void DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params) override;

    qCVec3 GetSurfacePoint() const;

    qCSpherical m_oVal;
};

// Side planes (through the eye and each quad edge) then the quad's plane: (normal, w), a point
// p outside when normal . p > w.
struct qSQuadFrustum
{
    qCVec3 m_av3Normals[5];
    f32 m_afW[5] = {};

    // False when the eye lies on the quad's plane or the quad has no area. Mirrored: one of the
    // quad's two half sizes is negative (its corners wind the other way).
    bool Build(const qCVec3& eye, const qCVec3 corners[4], const qCVec3& quadNormal, const qCVec3& quadCentre,
               bool mirrored);
    bool IsOutside(const qCVec3& p) const;
    // Every plane's farthest box corner strictly inside.
    bool ContainsBox(const qCBox3& box) const;
    qCVec3 Project(u32 plane, const qCVec3& p) const;
    void Negate(u32 plane);
};

class qCFrustumTestGo : public qIImmaterialGo
{
    Q_META_CLASS(qCFrustumTestGo, 947u)

public:
    qCFrustumTestGo() = default;

    bool Serialize(qISerializer& s) override;
    // The frustum outline, the eye, the tested point and box coloured by their tests.
    void DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params) override;
    // Corners C1..C4 and the quad's normal.
    void GetQuad(qCVec3 corners[4], qCVec3& a, qCVec3& b, qCVec3& normal) const;
    bool BuildFrustum(qSQuadFrustum& out) const;
    static qCVec3 GetTinySize() { return qCVec3(0.1f, 0.1f, 0.1f); }

    qCVec3 m_v3EyePos{1.0f, 1.0f, 1.0f};
    qCVec3 m_v3QuadPos{0.0f, 0.0f, 0.0f};
    qCQuaternion m_qQuadRot;
    qCVec2 m_v2QuadSize{1.0f, 1.0f};
    qCVec3 m_v3InsideTestedPoint{-1.0f, -1.0f, -1.0f};
    qCBox3 m_b3InsideTestedBox{-1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
};

class qCGeomtryIntersectTestGo : public qIImmaterialGo
{
    Q_META_CLASS(qCGeomtryIntersectTestGo, 941u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    qCGeomtryIntersectTestGo() = default;

    bool Serialize(qISerializer& s) override;
    void DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params) override;
    bool Overlaps() const;

    qCCone m_oCone1{qCVec3(1.0f, 0.0f, 0.0f), qCVec3(0.0f, 0.0f, 1.0f), 1.0f, 0.7853982f};
    bool m_bDisplayBoundingSphere1 = false;
    bool m_bDisplayBoundingAABox1 = false;
    qCSphere m_oSphere2{qCVec3(-1.0f, 0.0f, 0.0f), 1.0f};
    bool m_bDisplayBoundingSphere2 = false;
};

class qCSteeringTestGo : public qCPosRotGo
{
    Q_META_CLASS(qCSteeringTestGo, 212918475u)

public:
    qCSteeringTestGo();

    bool Serialize(qISerializer& s) override;
    // Both headings start at the object's.
    void OnGameStart() override;
    // The target follows the object's heading; the steered heading advances by the step.
    void GameUpdate(const qSTime& time) override;
    // The target heading in green, the steered one in red, one unit long.
    void DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params) override;
    // The yaw of the world rotation in [-pi, pi).
    f32 GetHeading() const;

    qCSteeringAngleSettings m_oSteeringAngleSettings;
    qCSteeringAngle m_oSteering;
};
