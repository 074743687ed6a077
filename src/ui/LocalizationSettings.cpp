/*
 * Registers the settings section's metaclass under its base section and gives it the label
 * "Localization".
 */
#include "ui/LocalizationSettings.h"

#include "meta/MetaClass.h"

namespace
{
void FillLocalizationSection(qIMetaClass* meta)
{
    meta->SetLabel("Localization"_qs);
}
} // namespace

Q_META_CLASS_REGISTER(qCLocalizationApplicationSettingsSection, qIApplicationSettingsSection, MetaClassOption_None,
                      &FillLocalizationSection)
