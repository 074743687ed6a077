#include "entity/graphics/EntityCpntShadowController.h"

#include "meta/MetaClass.h"

namespace
{
void FillShadowControllerSettings(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetLabel("Shadow Controller"_qs);
    AddCategory(meta, GetEntityCpntCategory("Graphic"));
}

void FillCascadedShadowControllerSettings(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetLabel("Cascaded shadow controller"_qs);
    AddCategory(meta, GetEntityCpntCategory("Graphic"));
}
} // namespace

Q_META_CLASS_REGISTER(qIEntityCpntShadowControllerSettings, qIEntityCpntSettings, MetaClassOption_Abstract,
                      &FillShadowControllerSettings)
Q_META_CLASS_REGISTER(qIEntityCpntShadowController, qIEntityCpnt, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qCEntityCpntCascadedShadowControllerSettings, qIEntityCpntShadowControllerSettings,
                      MetaClassOption_None, &FillCascadedShadowControllerSettings)
Q_META_CLASS_REGISTER(qCEntityCpntCascadedShadowController, qIEntityCpntShadowController, MetaClassOption_None,
                      nullptr)

const qIMetaClass* qCEntityCpntCascadedShadowControllerSettings::GetCpntMetaClass() const
{
    return qCEntityCpntCascadedShadowController::s_pMetaClass;
}
