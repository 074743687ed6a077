// The forward-light sample level's objects ("Game\Sample_ForwardLights.level.ot", written by qrsc
// mklevels): a white, blended sphere ("Meshes\Sphere.ogeo", forward-lit), seen from above by the
// sample's own camera (the root's player sample stays out of its view), between a red light on its
// left and a green one on its right as that camera sees them, and a blue light above it whose
// range ends short of it. Game-object lights are drawn
// deferred only, so the three are entity lights, whose render path includes forward lighting;
// the sphere is an entity's graphic object too. The lit sample's lantern, the nearest other
// forward light, does not reach the sphere.
#include "entity/graphics/EntityCpnt3dGraphicObjectSettings.h"
#include "entity/graphics/EntityCpntLight.h"
#include "game_framework/GameLevel.h"
#include "SampleEntities.h"
#include "SampleView.h"

void AddForwardLightsSampleObjects(qCGameLevel& level);

namespace
{
// Where the sample stands in for the root's origin, away from the root's other objects, over an
// unlit checker ground as the root's: the sphere is blended, the ground seen through it.
const qCVec3 kForwardLightsViewPlace(0.0f, 0.0f, -1300.0f);
const qCVec3 kSpherePlace = kForwardLightsViewPlace + qCVec3(0.0f, 1.5f, -4.8f);

void AddLamp(qCGameLevel& level, const char* name, const qCVec3& at, f32 range, const qCColor& colour)
{
    qCEntitySettings& entity = AddEntity(level, name, at);
    auto* light = AddCpnt<qCEntityCpntOmniLightSettings>(entity, "Lamp", true);
    light->m_oRange.m_oDefault.SetFloat(range);
    light->m_oColor.m_oDefault.SetColor(colour);
}
} // namespace

void AddForwardLightsSampleObjects(qCGameLevel& level)
{
    // Down on the sphere from the player sample's side, the player behind the camera.
    AddSampleView(level, "SampleForwardLights", kSpherePlace + qCVec3(0.0f, 2.4f, 0.8f), kSpherePlace);
    AddSampleGround(level, "SampleForwardLights", kSpherePlace - qCVec3(0.0f, 1.5f, 0.0f), 12.0f, nullptr);
    qCEntitySettings& sphere = AddEntity(level, "SampleForwardSphere", kSpherePlace);
    auto* body = AddCpnt<qCEntityCpnt3dGraphicObjectSettings>(sphere, "Body", true);
    qC3dGraphicObjectSettings entry;
    entry.m_oGeometry.Set("Meshes"_qs, "Sphere.ogeo"_qs);
    body->m_oProfile.SetAll(entry);
    // The camera looks down along -z with +x on its right.
    AddLamp(level, "SampleForwardRed", kSpherePlace + qCVec3(-1.5f, 0.0f, 0.0f), 2.5f, qCColor(1.0f, 0.0f, 0.0f, 1.0f));
    AddLamp(level, "SampleForwardGreen", kSpherePlace + qCVec3(1.5f, 0.0f, 0.0f), 2.5f, qCColor(0.0f, 1.0f, 0.0f, 1.0f));
    // Its range ends 0.5 above the sphere's top (and box).
    AddLamp(level, "SampleForwardBlue", kSpherePlace + qCVec3(0.0f, 2.5f, 0.0f), 1.5f, qCColor(0.0f, 0.0f, 1.0f, 1.0f));
}
