// Bullet's debug drawing forwarded to the engine's immediate renderer, each request in its own
// colour at full alpha. Attached to the library world only while a drawing runs.
#pragma once

#include "maths/ImRenderer.h"

#include <LinearMath/btIDebugDraw.h>

class qCBulletDebugDrawer : public btIDebugDraw
{
public:
    static constexpr int kInitialMode = 0xC001; // wireframe, normals, frames

    bool m_bHideNormals = false;
    bool m_bHideFrames = false;
    bool m_bDrawBoxes = false;

    // Starts a drawing with the renderer and a copy of the parameters; End clears the renderer.
    void Begin(qCImRenderer* renderer, const qSImDrawParams& params);
    void End() { m_pRenderer = nullptr; }
    // Wireframe from the parameters, boxes, normals and frames from the options.
    void ComputeMode();

    void drawLine(const btVector3& from, const btVector3& to, const btVector3& colour) override;
    void drawSphere(const btVector3& centre, btScalar radius, const btVector3& colour) override;
    void drawSphere(btScalar radius, const btTransform& transform, const btVector3& colour) override;
    // Both around the frame's Y axis, whatever axis the library names.
    void drawCapsule(btScalar radius, btScalar halfHeight, int upAxis, const btTransform& transform,
                     const btVector3& colour) override;
    void drawCylinder(btScalar radius, btScalar halfHeight, int upAxis, const btTransform& transform,
                      const btVector3& colour) override;
    void drawTriangle(const btVector3& a, const btVector3& b, const btVector3& c, const btVector3& colour,
                      btScalar alpha) override;
    void drawAabb(const btVector3& min, const btVector3& max, const btVector3& colour) override;
    void drawBox(const btVector3& min, const btVector3& max, const btVector3& colour) override;
    void drawBox(const btVector3& min, const btVector3& max, const btTransform& transform, const btVector3& colour) override;
    void drawContactPoint(const btVector3& point, const btVector3& normal, btScalar distance, int lifeTime,
                          const btVector3& colour) override;
    void reportErrorWarning(const char*) override {}
    void draw3dText(const btVector3&, const char*) override {}
    void setDebugMode(int mode) override { m_iMode = mode; }
    int getDebugMode() const override { return m_iMode; }

private:
    const qSImDrawParams& Coloured(const btVector3& colour);
    // The coloured parameters with the library frame in front of the caller's transform.
    qSImDrawParams InFrame(const btTransform& transform, const btVector3& colour);

    int m_iMode = kInitialMode;
    qCImRenderer* m_pRenderer = nullptr;
    qSImDrawParams m_oParams;
};
