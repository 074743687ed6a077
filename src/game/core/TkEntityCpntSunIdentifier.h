// The sun identifier: marks the entity that stands for the sun; while active, every post-update
// turns the entity's orientation (its rotated z axis) into the depth fog's sun direction of the
// main view's game pipeline.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"

class qCTkRenderPipeline;

class qCTkEntityCpntSunIdentifierSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntSunIdentifierSettings, 0x13DD61A5u)

public:
    const qIMetaClass* GetCpntMetaClass() const override;
};

class qCTkEntityCpntSunIdentifier : public qIEntityCpnt
{
    Q_META_CLASS(qCTkEntityCpntSunIdentifier, 0x13DD61A6u)

public:
    static constexpr i32 kPostUpdatePriority = 950;

    void OnActivate() override;
    void OnDeactivate() override;
    void PostUpdate(const qSTime& time) override;

    // The unit direction the sun shines along for a rotation (x, y, z, w): its rotated z axis.
    static qCVec3 GetSunDirection(const qCQuaternion& rotation);
    qCTkRenderPipeline* GetPipeline() const { return m_pPipeline; }

private:
    bool m_bSunActive = false;
    qCTkRenderPipeline* m_pPipeline = nullptr;
};
