// The component pickers of the cutscene settings name the settings class of what they pick, which
// is what the editor shows beside each picker.
#include "game/cutscenes/TkCutsceneCharacters.h"
#include "game/cutscenes/TkCutsceneDialog.h"
#include "game/cutscenes/TkCutsceneGrimoire.h"
#include "game/cutscenes/TkCutsceneSecurity.h"
#include "game/cutscenes/TkCutsceneUi.h"
#include "game/cutscenes/TkQuickBubbleCpnt.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// The label is copied out into a std::string because the qCTString it is read into dies with this
// function; the callers then use it both for the comparison and in the failure text.
std::string LabelOf(const qCEntityCpntPicker& picker)
{
    qCTString<qChar> label;
    picker.GetClassLabel(label);
    return label.CStr();
}

// The size check has to come first: sizes are unsigned, so a text of 3 characters and an end of 5
// would give a huge start position, and compare would throw instead of returning false.
bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST(CutscenePickersTest, EachPickerNamesTheSettingsClassOfWhatItPicks)
{
    EnsureMetaStarted();
    qCTkEntityCpntCutsceneCharactersAnimationsHandlerSettings handler;
    qCTkEntityCpntCutsceneUISettings ui;
    qCTkEntityCpntCutsceneDialogCoreSettings core;
    qCTkEntityCpntQuickBubbleSettings bubble;
    qCTkEntityCpntCutsceneSecuritySettings security;
    qCTkEntityCpntCutsceneGrimoireSettings grimoire;
    grimoire.m_vPagePickers.AppendDefault();
    grimoire.LoadResources(nullptr);

    // The table holds references, so the settings above must outlive it, and m_vPagePickers must
    // not grow once its element 0 is bound here.
    const struct
    {
        const char* m_pName;
        const qCEntityCpntPicker& m_rPicker;
        const char* m_pClassLabel;
        bool m_bAcceptAny;
    } cases[] = {
        {"handler core", handler.m_oDialogCorePicker, "Cutscene Dialog Core", false},
        {"ui core", ui.m_oDialogCorePicker, "Cutscene Dialog Core", false},
        {"core data", core.m_oDialogDataPicker, "Cutscene Dialog Data", false},
        {"bubble ui", bubble.m_oUiPicker, "Game Ui", false},
        {"bubble actor", bubble.m_oActorPicker, "Tiklins Dialog Actor", false},
        {"security core", security.m_oDialogCorePicker, "Cutscene Dialog Core", false},
        {"security running state", security.m_oRunningStatePicker, "State", false},
        {"security abort state", security.m_oAbortStatePicker, "State", false},
        {"grimoire page", grimoire.m_vPagePickers[0], "Entity Spawner", true},
    };
    for (const auto& c : cases)
    {
        // Only the tail of the label is compared, so the text before it stays free. The space and
        // opening bracket belong to the tail: a label ending in "(Game State)" does not pass for
        // "State".
        EXPECT_TRUE(EndsWith(LabelOf(c.m_rPicker), std::string(" (") + c.m_pClassLabel + ")"))
            << c.m_pName << ": " << LabelOf(c.m_rPicker);
        EXPECT_EQ(c.m_rPicker.m_bAcceptAny, c.m_bAcceptAny) << c.m_pName;
    }
    EXPECT_EQ(grimoire.m_vPagePickers[0].m_pOwner, &grimoire);
}
} // namespace
