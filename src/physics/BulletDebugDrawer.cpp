/*
 * Turns Bullet's debug draw callbacks into calls on the engine's renderer. Begin stores the
 * renderer and parameters that every later callback uses, and without a renderer the callbacks
 * draw nothing. Shapes given in world coordinates pass through Coloured, which writes the colour
 * into the shared parameters; spheres, capsules and cylinders given with a transform go through
 * InFrame, which works on a copy.
 */
#include "physics/BulletDebugDrawer.h"

#include "maths/ShapeRecords.h"
#include "physics/BulletObjects.h"

#include <cmath>

void qCBulletDebugDrawer::Begin(qCImRenderer* renderer, const qSImDrawParams& params)
{
    m_pRenderer = renderer;
    m_oParams = params;
    // Must follow the parameter copy, because the wireframe bit is read from it.
    ComputeMode();
}

// Builds the mode from nothing, so it replaces whatever setDebugMode stored. Options changed after
// Begin take effect only when this runs again. With wireframe on and the options at their defaults
// the result equals kInitialMode.
void qCBulletDebugDrawer::ComputeMode()
{
    int mode = 0;
    if (m_oParams.m_bWireframe)
        mode |= DBG_DrawWireframe;
    if (m_bDrawBoxes)
        mode |= DBG_DrawAabb;
    if (!m_bHideNormals)
        mode |= DBG_DrawNormals;
    if (!m_bHideFrames)
        mode |= DBG_DrawFrames;
    m_iMode = mode;
}

// The returned reference is to the shared member, so the next call changes its colour. The
// caller's transform is left alone, but its colour and alpha are overwritten.
const qSImDrawParams& qCBulletDebugDrawer::Coloured(const btVector3& colour)
{
    m_oParams.m_oColor = qCColor(colour.x(), colour.y(), colour.z(), 1.0f);
    return m_oParams;
}

void qCBulletDebugDrawer::drawLine(const btVector3& from, const btVector3& to, const btVector3& colour)
{
    if (!m_pRenderer)
        return;
    // One NaN or infinite coordinate at either end drops the whole line. Contact points are
    // covered too, since they are drawn through here.
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(from[i]) || !std::isfinite(to[i]))
            return;
    m_pRenderer->DrawLine(FromBt(from), FromBt(to), Coloured(colour));
}

void qCBulletDebugDrawer::drawSphere(const btVector3& centre, btScalar radius, const btVector3& colour)
{
    if (!m_pRenderer)
        return;
    qSImSphere sphere;
    sphere.m_v3Centre = FromBt(centre);
    sphere.m_fRadius = radius;
    sphere.m_fRadiusSq = radius * radius;
    m_pRenderer->DrawSphere(sphere, Coloured(colour));
}

qSImDrawParams qCBulletDebugDrawer::InFrame(const btTransform& transform, const btVector3& colour)
{
    // A copy, so that the frame set below doesn't stay in m_oParams and pile up from shape to
    // shape.
    qSImDrawParams params(Coloured(colour));
    qCMatrix4 frame;
    FromBtTransform(transform, frame);
    params.m_m4Transform.SetProduct(m_oParams.m_m4Transform, frame); // the frame first
    return params;
}

void qCBulletDebugDrawer::drawSphere(btScalar radius, const btTransform& transform, const btVector3& colour)
{
    if (!m_pRenderer)
        return;
    // No centre is set here: the position comes from the frame.
    qSImSphere sphere;
    sphere.m_fRadius = radius;
    sphere.m_fRadiusSq = radius * radius;
    m_pRenderer->DrawSphere(sphere, InFrame(transform, colour));
}

// Bullet gives half the height and the renderer call gets twice that: 1.5 becomes 3. The axis
// argument is ignored.
void qCBulletDebugDrawer::drawCapsule(btScalar radius, btScalar halfHeight, int, const btTransform& transform,
                                      const btVector3& colour)
{
    if (m_pRenderer)
        m_pRenderer->DrawCapsule(radius, 2.0f * halfHeight, InFrame(transform, colour));
}

void qCBulletDebugDrawer::drawCylinder(btScalar radius, btScalar halfHeight, int, const btTransform& transform,
                                       const btVector3& colour)
{
    // Unlike the capsule, the half height is passed as two signed values, such as 1.5 and -1.5,
    // and is not doubled.
    if (m_pRenderer)
        m_pRenderer->DrawCylinder(qSImCylinder(qCVec3(), radius, halfHeight, -halfHeight, true, 16, 4),
                                  InFrame(transform, colour));
}

void qCBulletDebugDrawer::drawTriangle(const btVector3& a, const btVector3& b, const btVector3& c,
                                       const btVector3& colour, btScalar)
{
    if (m_pRenderer)
        m_pRenderer->DrawTriangle(FromBt(a), FromBt(b), FromBt(c), Coloured(colour));
}

void qCBulletDebugDrawer::drawAabb(const btVector3& min, const btVector3& max, const btVector3& colour)
{
    drawBox(min, max, colour);
}

void qCBulletDebugDrawer::drawBox(const btVector3& min, const btVector3& max, const btVector3& colour)
{
    if (!m_pRenderer)
        return;
    qSImBox box;
    box.m_v3Min = FromBt(min);
    box.m_v3Max = FromBt(max);
    m_pRenderer->DrawBox(box, Coloured(colour));
}

void qCBulletDebugDrawer::drawBox(const btVector3& min, const btVector3& max, const btTransform& transform,
                                  const btVector3& colour)
{
    // The box's matrix goes to the renderer as its own argument, so the parameters come from
    // Coloured; InFrame would supply the same frame a second time.
    if (!m_pRenderer)
        return;
    qCMatrix4 m;
    FromBtTransform(transform, m);
    m_pRenderer->DrawBoxMinMax(FromBt(min), FromBt(max), m, Coloured(colour));
}

// A negative distance draws against the normal: -0.02 ends 0.02 behind the point for a unit
// normal. The lifetime is ignored.
void qCBulletDebugDrawer::drawContactPoint(const btVector3& point, const btVector3& normal, btScalar distance, int,
                                           const btVector3& colour)
{
    // Along the normal, as long as the penetration or separation.
    drawLine(point, point + normal * distance, colour);
}
