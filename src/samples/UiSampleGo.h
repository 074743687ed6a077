// The UI sample's mark: placed in a root level, it asks the root state to show the sample's test
// screen, a UI level of the same resource root.
#pragma once

#include "game_objects/GameObject.h"

class qCUiSampleGo : public qIImmaterialGo
{
    Q_META_CLASS(qCUiSampleGo, 0x42A70002u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;
    // The test screen: nested panels, the inner one with an element animation.
    static constexpr const char* kScreenLevel = "Ui\\Menus\\Test_Panels.level.ot";
    // The sentence naming the screen, in the menu texts.
    static constexpr const char* kTitleText = "Texts\\Menus.csv";
    static constexpr const char* kTitleId = "Menu_TestPanels";
};
