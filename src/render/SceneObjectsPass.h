// The window views' least scene pass: the graphic objects hung in a scene graph drawn before the
// debug layer, each mesh part with its material under its node's world matrix, through a look-at
// camera the caller gives. The render pipeline takes its place once it draws the scene itself.
#pragma once

#include "kernel/containers/Vector.h"
#include "maths/Matrix.h"
#include "maths/Vector.h"

class qCGraphic3dObject;
class qCRenderView;
class qCSceneGraph;
class qI3dGraphNode;
class qIRenderModule;

// Appends the graphic objects (of any graphic class) hung under node's active subtree, parents
// before children.
void CollectGraphicObjects(const qI3dGraphNode& node, qCTVector<qCGraphic3dObject*>& out);

class qCSceneObjectsPass
{
public:
    // Ahead of the debug view (-100) and the 2D overlay.
    static constexpr i32 kDrawOrder = -200;

    qCSceneObjectsPass() = default;
    qCSceneObjectsPass(const qCSceneObjectsPass&) = delete;
    qCSceneObjectsPass& operator=(const qCSceneObjectsPass&) = delete;
    ~qCSceneObjectsPass();

    // Joins the module's view steps to draw graph's objects; nothing without a module. The graph
    // must outlive the attachment.
    void Attach(qIRenderModule* module, qCSceneGraph* graph);
    void Detach();
    bool IsAttached() const { return m_pModule != nullptr; }

    // Vertical field of view in radians.
    void SetCamera(const qCVec3& eye, const qCVec3& target, f32 fieldOfView, f32 nearPlane, f32 farPlane);

    // The graph's objects on a view of width x height; answers the mesh parts drawn.
    u32 Draw(u32 width, u32 height);

    // Draws the shown objects of list through module under viewProj (world to clip); answers the
    // mesh parts drawn. A part whose material has no shader, or whose shader variant does not
    // build, is left out.
    static u32 DrawObjects(qIRenderModule& module, const qCTVector<qCGraphic3dObject*>& objects,
                           const qCMatrix4& view, const qCMatrix4& projection);

private:
    static void DrawStep(void* user, qCRenderView& view);

    qIRenderModule* m_pModule = nullptr;
    qCSceneGraph* m_pGraph = nullptr;
    // Kept between frames.
    qCTVector<qCGraphic3dObject*> m_vObjects;
    qCVec3 m_v3Eye{0.0f, 0.0f, 10.0f};
    qCVec3 m_v3Target{0.0f, 0.0f, 0.0f};
    f32 m_fFieldOfView = 1.0f;
    f32 m_fNear = 0.1f;
    f32 m_fFar = 1000.0f;
};
