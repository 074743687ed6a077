// Shared by the samples loaded with -withlevel=: a camera of the sample's own, made current from the
// start by a staging zone round a dummy beside it (it outranks the root's sample cameras and the
// player's), a look for an entity, a sample mesh in one flat material, and a grey ground that
// the deferred lights light.
#pragma once

#include "cameras/CameraGameObject.h"
#include "effects/beams/BeamEmitter.h"
#include "cameras/CameraInterface.h"
#include "entity/graphics/EntityCpnt3dGraphicObjectSettings.h"
#include "game_framework/GameLevel.h"
#include "game_objects/DummyGo.h"
#include "SampleEntities.h"
#include "world/StaticMeshGo.h"

#include <string>

inline void AddSampleView(qCGameLevel& level, const std::string& prefix, const qCVec3& eye, const qCVec3& lookAt,
                          i32 priority = 10)
{
    auto* activator = new qCDummyGo();
    activator->SetName(qCTStringRef<qChar>((prefix + "ViewActivator").c_str()));
    activator->SetPosition(lookAt);
    level.AddGameObject(activator);
    auto* camera = new qCCameraGameObject();
    camera->SetName(qCTStringRef<qChar>((prefix + "Camera").c_str()));
    camera->m_v3Position = eye;
    camera->m_v3FixedLookAt = lookAt;
    level.AddGameObject(camera);
    auto* staging = new qCCameraStagingGO();
    staging->SetName(qCTStringRef<qChar>((prefix + "CameraStaging").c_str()));
    staging->SetPosition(lookAt);
    staging->m_oActivatorPtr.SetPath(qCTStringRef<qChar>((prefix + "ViewActivator").c_str()));
    staging->m_oCameraPtr.SetPath(qCTStringRef<qChar>((prefix + "Camera").c_str()));
    staging->m_v3BoxMin = qCVec3(-2.0f, -2.0f, -2.0f);
    staging->m_v3BoxMax = qCVec3(2.0f, 2.0f, 2.0f);
    staging->m_iPriority = priority;
    staging->m_bDetectionAtStart = true;
    level.AddGameObject(staging);
}

inline qCEntityCpnt3dGraphicObjectSettings* AddSampleBody(qCEntitySettings& entity, const char* mesh, f32 scale,
                                                          const char* material, const char* name = "Body")
{
    auto* body = AddCpnt<qCEntityCpnt3dGraphicObjectSettings>(entity, name, true);
    body->m_fUniformScale = scale;
    qC3dGraphicObjectSettings entry;
    entry.m_oGeometry.Set("Meshes"_qs, qCTStringRef<qChar>(mesh));
    entry.m_vrMaterialRef.AppendDefault()->Set("Materials"_qs, qCTStringRef<>(material));
    body->m_oProfile.SetAll(entry);
    return body;
}

// The sample capsule (2 m high round its centre) at that scale, standing on its entity's place.
inline void AddStandingCapsule(qCEntitySettings& entity, f32 scale, const char* material, const char* name = "Body")
{
    AddSampleBody(entity, "Capsule.ogeo", scale, material, name)
        ->m_oOffset.m_aoValues[qCEntity3dTransformPicker::PositionY]
        .m_oDefault.SetFloat(scale);
}

// The sample plane (2 by 2) scaled to side by side, its top at centre; without a material, the
// plane's own unlit checker.
inline void AddSampleGround(qCGameLevel& level, const std::string& prefix, const qCVec3& centre, f32 side,
                            const char* material = "SampleDeferredGround.mat.ot")
{
    auto* ground = new qCStaticMeshGO();
    ground->SetName(qCTStringRef<qChar>((prefix + "Ground").c_str()));
    level.AddGameObject(ground);
    ground->GetGeometry().m_oGeometry.Set("Meshes"_qs, "Plane.ogeo"_qs);
    if (material)
    {
        ground->GetGeometry().SetMaterialReferenceCount(1);
        ground->GetGeometry().GetMaterialReferenceForWrite(0).Set("Materials"_qs, qCTStringRef<>(material));
    }
    ground->GetGeometry().SetScale(qCVec3(0.5f * side, 1.0f, 0.5f * side));
    ground->SetPosition(centre);
}

// The sample cube (1 m, lit rock) stretched from min to max; with a material, in that one.
inline void AddSampleBlock(qCGameLevel& level, const char* name, const qCVec3& min, const qCVec3& max,
                           const char* material = nullptr)
{
    auto* block = new qCStaticMeshGO();
    block->SetName(qCTStringRef<qChar>(name));
    level.AddGameObject(block);
    block->GetGeometry().m_oGeometry.Set("Meshes"_qs, "Cube.ogeo"_qs);
    // Stretched on each axis: a uniform scale would take x's for all three.
    block->GetGeometry().m_bFlagU = false;
    if (material)
    {
        block->GetGeometry().SetMaterialReferenceCount(1);
        block->GetGeometry().GetMaterialReferenceForWrite(0).Set("Materials"_qs, qCTStringRef<>(material));
    }
    block->GetGeometry().SetScale(max - min);
    block->SetPosition((min + max) * 0.5f);
}

// A beam of a VFX instance ends on its target, the world's origin, and its emitter scales the
// default handles by the start's distance from it. For a beam whose sample stands at home in for
// the origin, the handles, set in world axes, bend it as the defaults did at the origin.
inline void KeepBeamBend(qC3dBeamEmitterSettings& emitter, const qCVec3& start, const qCVec3& home)
{
    const f32 reach = start.GetNorm();
    const f32 homeReach = (start - home).GetNorm();
    emitter.m_bStartFollowsOrientation = true;
    emitter.m_v3StartTangent = (home - start) * (emitter.m_v3StartTangent.m_fZ / reach);
    emitter.m_v3EndTangent = emitter.m_v3EndTangent * (homeReach / reach);
}
