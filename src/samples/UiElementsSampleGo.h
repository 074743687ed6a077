// The screen-elements sample's mark: placed in a root level, it asks the root state to show the
// elements test screen, a UI level of the same resource root, with its shared styles level.
#pragma once

#include "game_objects/GameObject.h"

class qCUiElementsSampleGo : public qIImmaterialGo
{
    Q_META_CLASS(qCUiElementsSampleGo, 0x42A70003u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;
    // Three game buttons in a navigation zone, with the other element kinds around them.
    static constexpr const char* kScreenLevel = "Ui\\Menus\\Test_Elements.level.ot";
    // The button style and element animations the screen names.
    static constexpr const char* kStylesLevel = "Ui\\Menus\\Test_Styles.level.ot";
    // The zone's window name.
    static constexpr const char* kZoneName = "Buttons";
    // The glyph atlases of the keyboard and of every pad kind: 4 x 4 cells of a quarter each,
    // the first holding the validate key's glyph (Return, or pad button 0).
    static constexpr const char* kKeyboardGlyphs = "Ui\\Glyphs_Keyboard.png";
    static constexpr const char* kPadGlyphs = "Ui\\Glyphs_Pad.png";
};
