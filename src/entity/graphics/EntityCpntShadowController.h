// The shadow-controller component family: entity components that steer the shadows of their
// entity's lights, and the cascaded controller. Registered here; their behaviour comes with the
// shadow pipeline.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"

class qIEntityCpntShadowControllerSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qIEntityCpntShadowControllerSettings, 0x14BDE00Du)
};

class qIEntityCpntShadowController : public qIEntityCpnt
{
    Q_META_CLASS(qIEntityCpntShadowController, 0x14BDE00Eu)
};

class qCEntityCpntCascadedShadowControllerSettings : public qIEntityCpntShadowControllerSettings
{
    Q_META_CLASS(qCEntityCpntCascadedShadowControllerSettings, 0x14BDED0Eu)

public:
    const qIMetaClass* GetCpntMetaClass() const override;
};

class qCEntityCpntCascadedShadowController : public qIEntityCpntShadowController
{
    Q_META_CLASS(qCEntityCpntCascadedShadowController, 0x14BDED0Fu)
};
