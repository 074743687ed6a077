// The entity shader-parameter component and its settings: their reflected identities. What the
// component gives the entity's graphic objects comes with the entity render components.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"

class qCEntityCpntShaderParamSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntShaderParamSettings, 0x107342BFu)
};

class qCEntityCpntShaderParam : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntShaderParam, 0x107342C3u)

public:
    qCEntityCpntShaderParam() = default;
    explicit qCEntityCpntShaderParam(qIEntityCpntSettings* settings) : qIEntityCpnt(settings) {}
};
