// The application settings section "Resources": present when the settings file holds one; it has
// no members beyond the base section's.
#pragma once

#include "app/ApplicationSettings.h"

class qCResourceApplicationSettingsSection : public qIApplicationSettingsSection
{
    Q_META_CLASS(qCResourceApplicationSettingsSection, 0x001DA09Du)
};
