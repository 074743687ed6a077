// What the settings of the components acting on a quest or an objective through a picker share:
// they come after the quest controllers, their picker is loaded and released with their
// resources, and checked on the object that owns them.
#pragma once

#include "entity/EntityCpntSettings.h"
#include "game/quests/TkQuestPickers.h"

class qCGameObject;

class qCTkQuestPickerSettings : public qIEntityCpntSettings
{
public:
    i32 GetOrderPriority() const override { return 1000; }
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;
    // The picker, on every pass.
    void Check(u32 pass, qCCheckReport& report, qCEntitySettings* owner) override;

    // The picker of the quest or objective acted on.
    virtual qCTkQuestPicker& GetQuestPicker() = 0;

protected:
    static const qCGameObject* OwnerGo(const qCEntitySettings* owner);
    // Whether the settings belong to an entity spawner's entity.
    static bool IsSpawnerOwned(const qCEntitySettings* owner);
};
