/*
 * Registers the resources section of the application settings with the meta system under the label
 * "Resources".
 */
#include "resources/ResourceApplicationSettingsSection.h"

#include "meta/MetaClass.h"

namespace
{
void FillResourceSection(qIMetaClass* meta)
{
    meta->SetLabel("Resources"_qs);
}
} // namespace

Q_META_CLASS_REGISTER(qCResourceApplicationSettingsSection, qIApplicationSettingsSection, MetaClassOption_None,
                      &FillResourceSection)
