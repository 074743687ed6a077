// The application settings section "Localization": present when the settings file holds one; it
// has no members beyond the base section's.
#pragma once

#include "app/ApplicationSettings.h"

class qCLocalizationApplicationSettingsSection : public qIApplicationSettingsSection
{
    Q_META_CLASS(qCLocalizationApplicationSettingsSection, 0x001D9CB5u)
};
