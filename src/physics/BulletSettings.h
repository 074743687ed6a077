// The "Bullet" settings section: time stepping, broad-phase updates and shape sharing of the
// Bullet worlds. Each world reads it once, when it is built.
#pragma once

#include "app/ApplicationSettings.h"

class qCBulletApplicationSettingsSection : public qIApplicationSettingsSection
{
    Q_META_CLASS(qCBulletApplicationSettingsSection, 0x131AB0AEu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 3;
    static constexpr u32 kShapeTypeCount = 36;

    bool m_bForceUpdateAllAabbs = true;
    bool m_bConvexMeshesAsHulls = false;
    bool m_bKeepCollisionMeshSources = true;
    bool m_bShareScaledTriangleMeshes = false;
    bool m_bShapeCacheEnabled = true;
    bool m_abShareByShapeType[kShapeTypeCount];
    bool m_bStretchTimeStep = false;
    f32 m_fFixedTimeStep = 1.0f / 60.0f;
    i32 m_iMaxSubSteps = 0;

    qCBulletApplicationSettingsSection();

    // Unnamed values; fields newer than the stored version keep their defaults, and share flags
    // the stored array does not reach become false.
    bool Serialize(qISerializer& s) override;
    // Copies the hull choice into the module; the worlds read the rest when they are built.
    void Apply() override;

    // The display name of a library shape type, 0 to 35; empty outside.
    static const char* GetShapeTypeName(u32 type);
};

// Start hook 3200: a default "Bullet" section when the settings lack one.
void CreateBulletSectionHook(bool start);
// Hook 3000: at shutdown, the library's global profiling state would be released here.
void BulletProfilingHook(bool start);
