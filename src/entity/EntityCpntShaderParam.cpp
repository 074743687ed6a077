/*
 * Registers the shader-parameter settings and component classes, neither with a fill callback.
 */
#include "entity/EntityCpntShaderParam.h"

Q_META_CLASS_REGISTER(qCEntityCpntShaderParamSettings, qIEntityCpntSettings, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCEntityCpntShaderParam, qIEntityCpnt, MetaClassOption_None, nullptr)
