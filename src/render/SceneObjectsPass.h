// The window views' least scene pass: the graphic objects of the scene drawn before the debug
// layer, each mesh part with its material under its node's world matrix, through a look-at camera
// the caller gives. The render pipeline takes its place once it draws the scene itself.
//
// Interim: the scene graph's nodes do not list the objects hung on them yet, so the objects to
// draw join a registry (AddSceneDrawObject / RemoveSceneDrawObject). Once nodes know their
// objects, the pass walks the graph instead and the registry goes.
#pragma once

#include "kernel/containers/Vector.h"
#include "maths/Matrix.h"
#include "maths/Vector.h"

class qCGraphic3dObject;
class qCRenderView;
class qIRenderModule;

// The object joins the drawn objects once (main thread); removing one that is not there does
// nothing. An object must leave before it is destroyed.
void AddSceneDrawObject(qCGraphic3dObject* object);
void RemoveSceneDrawObject(qCGraphic3dObject* object);
const qCTVector<qCGraphic3dObject*>& GetSceneDrawObjects();

class qCSceneObjectsPass
{
public:
    // Ahead of the debug view (-100) and the 2D overlay.
    static constexpr i32 kDrawOrder = -200;

    qCSceneObjectsPass() = default;
    qCSceneObjectsPass(const qCSceneObjectsPass&) = delete;
    qCSceneObjectsPass& operator=(const qCSceneObjectsPass&) = delete;
    ~qCSceneObjectsPass();

    // Joins the module's view steps; nothing without a module.
    void Attach(qIRenderModule* module);
    void Detach();
    bool IsAttached() const { return m_pModule != nullptr; }

    // Vertical field of view in radians.
    void SetCamera(const qCVec3& eye, const qCVec3& target, f32 fieldOfView, f32 nearPlane, f32 farPlane);

    // The registered objects on a view of width x height; answers the mesh parts drawn.
    u32 Draw(u32 width, u32 height);

    // Draws the shown objects of list through module under viewProj (world to clip); answers the
    // mesh parts drawn. A part whose material has no shader, or whose shader variant does not
    // build, is left out.
    static u32 DrawObjects(qIRenderModule& module, const qCTVector<qCGraphic3dObject*>& objects,
                           const qCMatrix4& view, const qCMatrix4& projection);

private:
    static void DrawStep(void* user, qCRenderView& view);

    qIRenderModule* m_pModule = nullptr;
    qCVec3 m_v3Eye{0.0f, 0.0f, 10.0f};
    qCVec3 m_v3Target{0.0f, 0.0f, 0.0f};
    f32 m_fFieldOfView = 1.0f;
    f32 m_fNear = 0.1f;
    f32 m_fFar = 1000.0f;
};
