/*
 * Draws the graphic objects of a scene graph into a view, one mesh part at a time. Attach
 * registers DrawStep with the render module, which calls it with a view; Draw then collects the
 * objects, builds the camera matrices and hands both to DrawObjects. DrawObjects can also be
 * called alone with a list and matrices of the caller's, as it uses no member. The module keeps a
 * raw pointer to the pass between Attach and Detach, so the destructor detaches.
 */
#include "render/SceneObjectsPass.h"

#include "render/DrawItem.h"
#include "render/Material.h"
#include "render/MeshBuffer.h"
#include "render/RenderModule.h"
#include "render/RenderState.h"
#include "render/RenderView.h"
#include "render/shadergraph/ShaderVariantKey.h"
#include "render/ViewUtils.h"
#include "meta/MetaClass.h"
#include "render/scenegraph/Graphic3dObject.h"
#include "render/scenegraph/SceneGraph.h"

namespace
{
// Shown: on an enabled node, active when the node hangs in a graph.
bool IsShown(const qCGraphic3dObject& object)
{
    const qI3dGraphNode* node = object.GetNode();
    if (!node || !object.m_bVisible)
        return false;
    return node->IsInSceneGraph() ? node->IsActive() : node->IsEnabled();
}

// Answers whether the part was drawn. The order matters: the program is bound before the material
// pass, whose context says so, and parameters and render state are in place before the draw.
bool DrawPart(qIRenderModule& module, const qSGraphicDraw& draw, const qCMatrix4& world, const qCMatrix4& view,
              const qCMatrix4& projection)
{
    qCMaterial* material = draw.m_pMaterial;
    qCMeshBuffer* buffer = draw.m_pMeshBuffer;
    qCShader* shader = material ? material->UiGetShader() : nullptr;
    if (!shader || !buffer || buffer->GetTriangleCount() == 0)
        return false;
    // A buffer made before the module started gets its GPU object here, once.
    if (!buffer->HasApiObject() && !buffer->CreateApiObject())
        return false;
    // The variant key comes from the material alone. With no pending flag given, GetVariant
    // answers null for a variant not yet made when called off the main thread, and the part is
    // left out of this draw.
    u64 key = 0;
    AddMaterialVariantFields(*material, key, false, false);
    const qCShaderVariantPtr* slot = shader->GetVariant(key, nullptr);
    if (!slot || !*slot || !(*slot)->GetGpuObject())
        return false;
    qCShaderVariant& variant = *slot->Get();
    module.BindShaderProgram(variant);
    qSDrawContext context;
    context.m_bProgramBound = true;
    context.m_pVariant = &variant;
    context.m_uVariantKey = key;
    module.ApplyMaterialPass(*material, context);

    // Blended parts are tested against the depth buffer but do not write to it, so what is drawn
    // later behind them is not hidden. An additive material gets blend mode 2 and no depth write;
    // an opaque one keeps the default blend state and writes depth.
    const bool blended = material->m_eTransparency == MaterialTransparency_Blend ||
                         material->m_eTransparency == MaterialTransparency_Additive;
    qSRenderState state;
    state.m_iDepthTest = 2;
    state.m_bDepthWrite = !blended;
    if (blended)
    {
        qSBlendDescription blend;
        blend.m_aSlots[0].m_iBlendMode = material->m_eTransparency == MaterialTransparency_Additive ? 2 : 1;
        state.m_uBlendState = qCBlendStateTable::RegisterBlendState(blend);
    }
    module.ApplyRenderState(state);

    // The override's parameters follow the material pass, and are skipped when the set is empty.
    if (draw.m_pOverride && !draw.m_pOverride->m_oPxParams.IsEmpty())
        module.ApplyShaderParams(variant, draw.m_pOverride->m_oPxParams, qSShaderParamsOptions{0, true});
    qCMatrix4 modelViewProj;
    modelViewProj.SetProduct3(projection, view, world);
    qCMatrix4 normalWorld;
    // Normals need a matrix of their own: under a non-uniform scale the world matrix would tilt
    // them off their surface.
    normalWorld.SetNormalMatrix(world);
    qCShaderParamSet transform;
    transform.AddMatrix4Param(qCHashId("modelViewProj"_qs))->SetValue(modelViewProj);
    transform.AddMatrix4Param(qCHashId("normalWorld"_qs))->SetValue(normalWorld);
    module.ApplyShaderParams(variant, transform, {});

    qSDrawItem item;
    item.m_pMeshBuffer = buffer;
    item.m_pMaterial = material;
    item.m_pOverride = draw.m_pOverride;
    module.Draw(item);
    module.QueueDrawnGpuObject(item);
    return true;
}
} // namespace

void CollectGraphicObjects(const qI3dGraphNode& node, qCTVector<qCGraphic3dObject*>& out)
{
    // A disabled node hides its whole subtree.
    if (!node.IsEnabled() || (node.IsInSceneGraph() && !node.IsActive()))
        return;
    const qIMetaClass* graphic = qCGraphic3dObject::GetStaticMetaClass();
    for (qI3dObject* object : node.GetObjects())
    {
        // The cast below rests on the IsKindOf check, which also lets classes derived from the
        // graphic object through. An object without a meta class is passed over.
        const qIMetaClass* meta = object->GetMetaClass();
        if (meta && meta->IsKindOf(graphic))
            out.Append(static_cast<qCGraphic3dObject*>(object));
    }
    for (qI3dGraphNode* child : node.GetChildren())
        CollectGraphicObjects(*child, out);
}

qCSceneObjectsPass::~qCSceneObjectsPass()
{
    Detach();
}

void qCSceneObjectsPass::Attach(qIRenderModule* module, qCSceneGraph* graph)
{
    // Detaching first keeps a second Attach from registering the step twice. It also means that a
    // null module leaves the pass detached.
    Detach();
    if (!module)
        return;
    m_pModule = module;
    m_pGraph = graph;
    m_pModule->AddViewDrawStep(kDrawOrder, &qCSceneObjectsPass::DrawStep, this);
}

void qCSceneObjectsPass::Detach()
{
    // A module that is gone took its steps with it.
    if (m_pModule && qIRenderModule::HasInstance() && qIRenderModule::GetInstance() == m_pModule)
        m_pModule->RemoveViewDrawStep(&qCSceneObjectsPass::DrawStep, this);
    // Both pointers are cleared even when the module is gone, so a repeated Detach does nothing
    // and Draw answers 0.
    m_pModule = nullptr;
    m_pGraph = nullptr;
}

void qCSceneObjectsPass::SetCamera(const qCVec3& eye, const qCVec3& target, f32 fieldOfView, f32 nearPlane,
                                   f32 farPlane)
{
    m_v3Eye = eye;
    m_v3Target = target;
    m_fFieldOfView = fieldOfView;
    m_fNear = nearPlane;
    m_fFar = farPlane;
}

void qCSceneObjectsPass::DrawStep(void* user, qCRenderView& view)
{
    // user is the pass that Attach gave to the module along with this function; RemoveViewDrawStep
    // needs the same pair.
    static_cast<qCSceneObjectsPass*>(user)->Draw(view.m_oViewport.m_uWidth, view.m_oViewport.m_uHeight);
}

u32 qCSceneObjectsPass::Draw(u32 width, u32 height)
{
    // A zero height must not get past here, as the aspect ratio divides by it: 1920 x 1080 gives
    // about 1.78.
    if (!m_pModule || !m_pGraph || width == 0 || height == 0)
        return 0;
    // CollectGraphicObjects appends, so last frame's pointers have to go first; they may point to
    // deleted objects.
    m_vObjects.Resize(0);
    CollectGraphicObjects(m_pGraph->GetRoot(), m_vObjects);
    if (m_vObjects.IsEmpty())
        return 0;
    qCMatrix4 view, projection;
    SetLookAt(view, m_v3Eye, m_v3Target, qCVec3(0.0f, 1.0f, 0.0f));
    projection.SetPerspective(m_fFieldOfView, f32(width) / f32(height), m_fNear, m_fFar);
    return DrawObjects(*m_pModule, m_vObjects, view, projection);
}

u32 qCSceneObjectsPass::DrawObjects(qIRenderModule& module, const qCTVector<qCGraphic3dObject*>& objects,
                                    const qCMatrix4& view, const qCMatrix4& projection)
{
    u32 drawn = 0;
    qCTVector<qSGraphicDraw> draws;
    for (qCGraphic3dObject* object : objects)
    {
        // Null entries and hidden objects are allowed in the list. Visibility is checked here as
        // well because CollectGraphicObjects looks at the nodes, not at m_bVisible.
        if (!object || !IsShown(*object))
            continue;
        qI3dGraphNode* node = object->GetNode();
        // The world matrix is read for each part below, so the node's transform is brought up to
        // date first.
        node->UpdateTransformNow();
        draws.Clear();
        object->CollectDraws(draws, 0, nullptr, false);
        for (const qSGraphicDraw& draw : draws)
            if (DrawPart(module, draw, node->GetWorldMatrix(), view, projection))
                ++drawn;
    }
    // DrawPart turns a part down before it binds a program or applies a state, so with nothing
    // drawn there is nothing to put back.
    if (drawn > 0)
    {
        module.UnbindShaderProgram();
        // The steps after this one start from the default states.
        qSRenderState defaults;
        module.ApplyRenderState(defaults);
    }
    return drawn;
}
