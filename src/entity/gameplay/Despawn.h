// The despawn component: each activation asks, after the running phase, for its own entity's
// despawn; deactivating withdraws nothing.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"

class qCEntityCpntDespawnSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntDespawnSettings, 0x0FCC3DA1u)

public:
    const qIMetaClass* GetCpntMetaClass() const override;
};

class qCEntityCpntDespawn : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntDespawn, 0x0FCC3DB3u)

public:
    qCEntityCpntDespawn() = default;
    explicit qCEntityCpntDespawn(qIEntityCpntSettings* settings) : qIEntityCpnt(settings) {}

    void OnActivate() override;
};
