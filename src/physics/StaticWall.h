// A wall along a polyline: a static cylinder at every point and an upright static box along every
// segment, one height and thickness for all, built when the wall enters its scene.
#pragma once

#include "game_framework/physics/PhysicWorld.h"
#include "game_objects/PosRotGo.h"
#include "maths/Line.h"

class qCStaticWallGo : public qCPosRotGo
{
    Q_META_CLASS(qCStaticWallGo, 0x1176175Cu)

public:
    qCStaticWallGo();
    ~qCStaticWallGo() override;

    // The placed part, the line, the height, the thickness, the filter.
    bool Serialize(qISerializer& s) override;
    void OnEnterScene() override;
    void OnExitScene() override;
    void DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params) override;
    // The bounds of the line's points.
    void GetDebugBox(qCOBox3& out) const override;
    // The line moves (or turns about the position) with the wall; its collision does not.
    void SetPosition(const qCVec3& position) override;
    void SetRotation(const qCQuaternion& rotation) override;

    void BuildWallObjects();
    void DestroyWallObjects();
    void RebuildWallObjects()
    {
        DestroyWallObjects();
        BuildWallObjects();
    }
    // Cylinder of point i at 2i, box of segment i at 2i + 1.
    const qCTVector<qIRigidObject*>& GetWallObjects() const { return m_vpObjects; }

    qCLine3d m_oLine;
    f32 m_fHeight = 3.0f;
    f32 m_fThickness = 1.0f;
    qCPhysicFilter m_oFilter{-1, 0, 0};

    static void _RegisterMembers(qIMetaClass* meta);

private:
    // Where the box of the segment from a to b stands, and its half extents.
    static void SegmentBox(const qCVec3& a, const qCVec3& b, f32 height, f32 thickness, qCMatrix4& transform,
                           qCVec3& half);

    qCTVector<qIRigidObject*> m_vpObjects;
};
