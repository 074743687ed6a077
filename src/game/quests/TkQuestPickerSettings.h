// What the settings of the components acting on a quest or an objective through a picker share:
// they come after the quest controllers, and their picker is loaded and released with their
// resources.
#pragma once

#include "entity/EntityCpntSettings.h"
#include "game/quests/TkQuestPickers.h"

class qCTkQuestPickerSettings : public qIEntityCpntSettings
{
public:
    i32 GetOrderPriority() const override { return 1000; }
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    // The picker of the quest or objective acted on.
    virtual qCTkQuestPicker& GetQuestPicker() = 0;
};
