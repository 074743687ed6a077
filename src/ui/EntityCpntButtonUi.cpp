/*
 * Registers the button component and its settings with the meta system. The settings carry the
 * label, version and category and name the component's meta class as theirs; the component
 * registers without a fill function.
 */
#include "ui/EntityCpntButtonUi.h"

#include "meta/MetaClass.h"

namespace
{
void FillButtonUiSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Button Ui"_qs);
    metaClass->SetVersion(1, 4);
    AddCategory(meta, GetEntityCpntCategory("Game UI"));
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntButtonUiSettings, qIEntityCpntSettings, MetaClassOption_NoCopy, &FillButtonUiSettings)
Q_META_CLASS_REGISTER(qCEntityCpntButtonUi, qIEntityCpnt, MetaClassOption_NoCopy, nullptr)

const qIMetaClass* qCEntityCpntButtonUiSettings::GetCpntMetaClass() const
{
    return qCEntityCpntButtonUi::s_pMetaClass;
}
