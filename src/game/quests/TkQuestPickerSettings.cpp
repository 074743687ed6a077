#include "game/quests/TkQuestPickerSettings.h"

#include "game/quests/TkQuestController.h"

void qCTkQuestPickerSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    LoadQuestPicker(GetQuestPicker(), *this, owner);
}

void qCTkQuestPickerSettings::UnloadResources()
{
    GetQuestPicker().Release();
    qIEntityCpntSettings::UnloadResources();
}
