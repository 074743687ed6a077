// The window view's debug pass: the root scene's debug shapes (contexts, then objects; shown only
// while a debug-draw flag is on, so play pictures stay clean), the immediate render module's callbacks and timed spheres, drawn
// through an immediate renderer of the render module under a fixed look-at camera that frames the
// sample levels' objects, before the 2D overlay.
#pragma once

#include "platform/Types.h"
#include "maths/Vector.h"

#include <memory>

class qCCamera;
class qCGameScene;
class qCImRenderer;
class qCRenderView;
class qIRenderModule;

class qCTkDebugView
{
public:
    // Ahead of the 2D overlay's steps.
    static constexpr i32 kDrawOrder = -100;
    // The fixed camera: eye, target, vertical field of view (radians), near and far distances.
    static constexpr qCVec3 kEye{8.0f, 6.0f, 12.0f};
    static constexpr qCVec3 kTarget{0.0f, 0.0f, 0.0f};
    static constexpr f32 kFieldOfView = 1.0f;
    static constexpr f32 kNear = 0.1f;
    static constexpr f32 kFar = 1000.0f;

    qCTkDebugView();
    qCTkDebugView(const qCTkDebugView&) = delete;
    qCTkDebugView& operator=(const qCTkDebugView&) = delete;
    ~qCTkDebugView();

    // Joins the module's view steps; nothing without a module.
    void Attach(qIRenderModule* module, qCGameScene& scene);
    void Detach();
    bool IsAttached() const { return m_pModule != nullptr; }
    // The timed spheres age by the frame time.
    void Update(f32 frameTime);
    // The pass on a view of size width x height (what the step runs).
    void Draw(u32 width, u32 height);
    // Once the main view draws the scene through a camera, the shapes follow that camera so that
    // they lie over what they describe; null returns to the fixed camera.
    void SetCamera(const qCCamera* camera) { m_pCamera = camera; }

private:
    static void DrawStep(void* user, qCRenderView& view);

    qIRenderModule* m_pModule = nullptr;
    qCGameScene* m_pScene = nullptr;
    const qCCamera* m_pCamera = nullptr;
    std::unique_ptr<qCImRenderer> m_pRenderer;
};
