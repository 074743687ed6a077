/*
 * Checks debug tool windows and the records around them: class identities, memory and network
 * displays, the pad layout, live values and saved tree state. Most tests build an object directly
 * and read its members, while the drawing tests pass in a drawer that records what it receives.
 * The serialisation tests save an object to text and load it into another one, and one of them
 * rewrites that text to get an earlier layout and a body that must be refused. The fixtures start
 * the meta system before their first test, so classes can be found by name.
 */
#include "ui/tools/IconMetaItemUserData.h"
#include "ui/tools/InputPadTestWindow.h"
#include "ui/tools/LiveStat.h"
#include "ui/tools/MonitorWindows.h"

#include "../toolkit/UiDrawTestSupport.h"

#include "game_framework/InputKeyAction.h"
#include "input/PadManager.h"
#include "ui/toolkit/UILabel.h"
#include "ui/toolkit/UIButton.h"
#include "ui/toolkit/UICommandBar.h"
#include "ui/toolkit/UIDrawer.h"
#include "ui/toolkit/UIScrollPanel.h"
#include "ui/toolkit/UITreeView.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"
#include "meta/MetaTestSupport.h"
#include "serialisation/SerializableText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
class ToolWindowsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};
} // namespace

TEST_F(ToolWindowsTest, ClassesHaveTheirIdentities)
{
    // The ids also appear in saved text, in decimal: 0x3656CD9 is 56978649, the number that
    // follows qCEditorMemoTreeViewStatus in the memo test below. Changing an id therefore changes
    // the saved format too.
    const struct
    {
        const char* name;
        u32 id;
        const char* base;
        bool abstract;
    } cases[] = {
        {"qCUIPerformanceWindow", 0x175A, "qCUIWindow", false},
        {"qCUIMemStatWindow", 0x175B, "qCUILayoutWindow", false},
        {"qCUIBasicMemStatWindow", 0x15CB, "qCUIWindow", false},
        {"qCUINetworkDebugWindow", 0x1546E09D, "qCUILayoutWindow", false},
        {"qCUiInputPadTestWindow", 0x1604, "qCUILayoutWindow", false},
        {"qCUIEngineSettingsWindow", 0x2D001, "qCUILayoutWindow", false},
        {"qILiveStatValue", 0x8F5929D, "qISerializable", true},
        {"qCLiveStatFloat", 0x8F59298, "qILiveStatValue", false},
        {"qCLiveStatUInt", 0x8F59294, "qILiveStatValue", false},
        {"qCEditorMemoTreeViewStatus", 0x3656CD9, "qISerializable", false},
        {"qCEditionNoteGo", 0x64543A2, "qCExtentGo", false},
        {"qCNoteGraphNode", 0x92CB325, "qI2dGraphNode", false},
        {"qC2dScrollableClass", 0x85A4E23, "qI2dElementClass", false},
        {"qC2dMultiChoiceClass", 0x79FB174, "qI2dElementClass", false},
    };
    for (const auto& c : cases)
    {
        const qIMetaClass* meta = FindMetaClassByName(c.name, false);
        // Fatal, because the lines below dereference the pointer. The other checks let the loop go
        // on, so one run can report several wrong identities.
        ASSERT_NE(meta, nullptr) << c.name;
        EXPECT_EQ(meta->GetTypeId(), c.id) << c.name;
        ASSERT_NE(meta->GetBaseClass(), nullptr) << c.name;
        EXPECT_STREQ(meta->GetBaseClass()->GetName().CStr(), c.base) << c.name;
        EXPECT_EQ(meta->IsAbstract(), c.abstract) << c.name;
    }
    // The identities the unit keeps for other subsystems' classes.
    const struct
    {
        const char* name;
        u32 id;
        bool abstract;
    } others[] = {{"qC3dBeamEmitterSettings", 0x12479A91, false}, {"qIImageProcessor", 0xCFA24D3, true},
                  {"qIAnimationProcessor", 0xCC635B8, true},     {"qCAnimGraphic3dObject", 0x1600, false},
                  {"qCMatrix3dGraphNode", 0x16FB, false},        {"qCLocalRotation3dGraphNode", 0x111863AE, false}};
    for (const auto& c : others)
    {
        const qIMetaClass* meta = FindMetaClassByName(c.name, false);
        ASSERT_NE(meta, nullptr) << c.name;
        EXPECT_EQ(meta->GetTypeId(), c.id) << c.name;
        EXPECT_EQ(meta->IsAbstract(), c.abstract) << c.name;
    }
    // The display name is separate from the class name, which stays the key for the lookup.
    const qIMetaClass* note = FindMetaClassByName("qCEditionNoteGo", false);
    ASSERT_NE(note, nullptr);
    EXPECT_STREQ(note->GetDisplayName().CStr(), "Edition note");
}

TEST_F(ToolWindowsTest, MemoryLinesFormatAndSortByTotal)
{
    EXPECT_STREQ(GetBasicMemStatModeName(0), "Basic MemStat");
    EXPECT_STREQ(GetBasicMemStatModeName(1), "MetaClass Instances");
    EXPECT_STREQ(GetBasicMemStatModeName(2), "Resources");
    // The modes run from 0 to 2, and any caller that passes 3 has to cope with a null name.
    EXPECT_EQ(GetBasicMemStatModeName(3), nullptr);

    qSLibraryMemoryStats record;
    // 1572864 bytes are one and a half times 2 to the power 20, so the shift by 20 drops the half
    // and leaves 1.
    record.m_uVram = 1572864;
    EXPECT_EQ(GetMemStatTotal(record) >> 20, 1u);
    record.m_iFileCount = 3;
    record.m_uFileRam = 5u << 20;
    record.m_iDynamicCount = 7;
    record.m_uDynamicRam = (2u << 20) + 5;
    // The string starts with other text to show that formatting replaces it and does not append.
    // Each printed part is cut to whole units: 2 MiB and 5 bytes print as 2Mo, and 1.5 MiB as 1Mo.
    qCTString<> line = "old";
    FormatMemStatLine(line, record, "qCTexture");
    EXPECT_STREQ(line.CStr(), "11Mo - qCTexture - FILE x3 = 5Mo - DYNA x7 = 2Mo - Installed 1Mo");
    // Counts print unsigned: 3,000,000,000 and 4,294,967,295 held in the library's signed words.
    record.m_iFileCount = i32(-1294967296);
    record.m_iDynamicCount = -1;
    FormatMemStatLine(line, record, "qCTexture");
    EXPECT_STREQ(line.CStr(), "11Mo - qCTexture - FILE x3000000000 = 5Mo - DYNA x4294967295 = 2Mo - Installed 1Mo");

    qCTVector<qSLibraryMemoryStats> records;
    for (u64 installed : {1ull << 20, 9ull << 20, 4ull << 20})
    {
        qSLibraryMemoryStats r;
        r.m_uVram = installed;
        records.Append(r);
    }
    records[0].m_uDynamicRam = 100ull << 20; // dynamic bytes do not count
    // The order is largest first. The record with 1 MiB installed ends up last; had its 100 MiB of
    // dynamic memory counted, it would have come first.
    SortMemStatRecords(records);
    EXPECT_EQ(records[0].m_uVram, 9ull << 20);
    EXPECT_EQ(records[2].m_uVram, 1ull << 20);
}

namespace
{
// A fixture of its own, because this test needs the manager, desktop and font of UiFontFixture,
// which ToolWindowsTest does not have.
struct MemoryTableFontTest : UiFontFixture
{
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};
} // namespace

// The table is written in the UI manager's default font (none here), not in the font its desktop sets.
TEST_F(MemoryTableFontTest, DrawsWithTheManagersDefaultFontNotItsDesktops)
{
    // The test rests on the two fonts being different: the manager has none, while the window gets
    // the desktop's. If they were the same, the batch count could not tell which one was used.
    ASSERT_EQ(manager.GetDefaultFont().Get(), nullptr);
    auto* window = new qCUIBasicMemStatWindow();
    desktop->AddChild(window);
    ASSERT_EQ(window->GetFontSettings().Get(), &font);

    // Glyph quads wait in the drawer's batch.
    DrawRecorder drawer;
    window->DrawMemoryStats(drawer);
    EXPECT_EQ(drawer.GetBatchCount(), 0u);
    ASSERT_EQ(drawer.fills.size(), 1u); // the table's backing is drawn all the same

    // A counter-check with the same drawer and the window's own font: the five letters of TOTAL
    // add five quads, so the zero above comes from the missing font and not from the drawer.
    drawer.DrawTextWithFont("TOTAL", qCVec2(0, 0), qCColor::White, window->GetFontSettings(), 1.0f);
    EXPECT_EQ(drawer.GetBatchCount(), 5u); // the desktop's font does reach the drawer
}

TEST_F(ToolWindowsTest, BasicMemStatCyclesItsModes)
{
    qCUIBasicMemStatWindow window;
    EXPECT_STREQ(window.GetText().CStr(), "BasicMemStatWindow");
    EXPECT_FALSE(window.IsMouseTarget());
    std::vector<u32> modes;
    // Starting from mode 0, three steps give 1, 2 and then 0 again, so the cycle wraps after the
    // last mode.
    for (int i = 0; i < 3; ++i)
    {
        window.CycleMeasureMode();
        modes.push_back(window.GetMode());
    }
    EXPECT_EQ(modes, (std::vector<u32>{1, 2, 0}));
}

// Built with its title, its title label and one key action per direction; each key steps the mode
// within sessions (0) and replicated objects (1).
TEST_F(ToolWindowsTest, NetworkDebugWindowHasItsTitleLabelAndModeKeys)
{
    qCUINetworkDebugWindow window;
    EXPECT_STREQ(window.GetText().CStr(), "Network Debug");
    ASSERT_NE(window.m_pTitle, nullptr);
    EXPECT_STREQ(window.m_pTitle->GetText().CStr(), "NETWORK DEBUG");
    EXPECT_EQ(window.m_pTitle->m_fTextScale, 2.0f);
    EXPECT_EQ(window.m_pTitle->m_cTextColor.m_fB, 0.6f);
    struct SCase
    {
        // A plain pointer; the window's smart pointer keeps ownership, so the table must not be
        // used after the window is gone.
        qCInputKeyAction* m_pAction;
        const char* m_pName;
        u32 m_uKey;
    };
    const SCase keys[] = {{window.m_pNextModeKey.get(), "Next Display Mode", 147},
                          {window.m_pPreviousModeKey.get(), "Previous Display Mode", 146}};
    for (const SCase& key : keys)
    {
        EXPECT_STREQ(key.m_pAction->GetName().CStr(), key.m_pName);
        EXPECT_EQ(key.m_pAction->GetKeyCode(), key.m_uKey);
        EXPECT_TRUE(key.m_pAction->IsRegistered()) << key.m_pName;
    }
    qSTime time;
    std::vector<u32> modes;
    for (qCInputKeyAction* action : {keys[0].m_pAction, keys[0].m_pAction, keys[1].m_pAction, keys[1].m_pAction})
    {
        // No manager runs in this test, so it updates the action itself and moves the clock on
        // before each update.
        action->RequestSimulatedPress();
        time.Advance(0.1f);
        action->Update(time);
        time.Advance(0.1f);
        action->Update(time);
        modes.push_back(window.GetDisplay().GetMode());
    }
    // The mode stops at both ends and does not wrap: the second Next stays at 1, and the second
    // Previous stays at 0.
    EXPECT_EQ(modes, (std::vector<u32>{1, 1, 0, 0}));
}

TEST_F(ToolWindowsTest, PerformanceChoicesAreExclusive)
{
    qCUIWindow parent;
    auto* window = new qCUIPerformanceWindow();
    parent.AddChild(window);
    ASSERT_NE(window->m_pMainLoop, nullptr);
    ASSERT_NE(window->m_pMemStatWindow, nullptr);
    EXPECT_TRUE(window->IsMainLoopChosen());
    window->m_pMemStats->Toggle();
    EXPECT_EQ(window->m_pMemStats->m_uChecked, 1);
    EXPECT_EQ(window->m_pMainLoop->m_uChecked, 0);
    // Toggling the ticked box leaves it ticked, as with a radio button, so one choice stays in
    // force. It is unticked by choosing the other one.
    window->m_pMemStats->Toggle();
    EXPECT_EQ(window->m_pMemStats->m_uChecked, 1);
    window->m_pMainLoop->Toggle();
    EXPECT_TRUE(window->IsMainLoopChosen());
    EXPECT_EQ(window->m_pMemStats->m_uChecked, 0);
}

TEST_F(ToolWindowsTest, MemStatWindowBuildsItsBarTreeAndGraphAgainOnEachParent)
{
    qCUIWindow first;
    qCUIWindow second;
    auto* window = new qCUIMemStatWindow();
    first.AddChild(window);
    // The same window goes through two parents, and both passes make the same checks, so
    // everything built for the first parent has to be there again under the second.
    for (int pass = 0; pass < 2; ++pass)
    {
        // Adds the pass number to failure messages, which would otherwise look the same for both
        // parents.
        SCOPED_TRACE(pass);
        ASSERT_NE(window->m_pCommandBar, nullptr);
        const qCUICommandCategory* timers = window->m_pCommandBar->FindCategory("Timers");
        ASSERT_NE(timers, nullptr);
        ASSERT_EQ(timers->m_vCommands.GetCount(), 1u);
        EXPECT_STREQ(timers->m_vCommands[0]->GetName().CStr(), "Text dump");
        // Nothing is checked after this call; the command has only to run under each parent.
        timers->m_vCommands[0]->RunFromUi();
        // The bar's window comes first, then the content holding the scrolled tree and the graph.
        ASSERT_NE(window->m_pCommandBar->m_pBarWindow, nullptr);
        EXPECT_EQ(window->GetFirstChild(), window->m_pCommandBar->m_pBarWindow);
        ASSERT_NE(window->m_pTreeView, nullptr);
        EXPECT_EQ(window->m_pTreeView->GetParent(), window->m_pScroll);
        EXPECT_EQ(window->m_pScroll->GetParent(), window->m_pContent);
        EXPECT_GE(window->m_pTreeView->m_iWidth, 300);
        EXPECT_GE(window->m_pTreeView->m_iHeight, 200);
        EXPECT_FALSE(window->m_pTreeView->m_bDrawFrame);
        EXPECT_EQ(window->m_pTreeView->OnChange({window->m_pTreeView, true}), nullptr);
        EXPECT_EQ(window->m_pGraph->GetParent(), window->m_pContent);
        // The graph begins 10 beyond the tree's least width of 300.
        EXPECT_EQ(window->m_pGraph->m_iX, 310);
        // The move happens after the first pass only, so the window is still attached to the
        // second parent when Close is tested.
        if (pass == 0)
        {
            first.RemoveChild(window);
            second.AddChild(window);
        }
    }
    // Close drops the command bar but leaves the window itself readable. The pointer is not used
    // after CloseAndDelete.
    window->Close();
    EXPECT_EQ(window->m_pCommandBar, nullptr);
    window->CloseAndDelete();
}

TEST_F(ToolWindowsTest, PadLayoutTableFollowsTheCentres)
{
    // The outer positions are offsets from a centre. Entry 16 lies 42 above the centre at entry
    // 10, 250 - 42 = 208, and entry 19 lies 42 to its right, 50 + 42 = 92. Entries 20 and 23 do
    // the same round entry 11, while 12 and 15 lie 40 from (115, 320).
    const qCVec2* layout = GetPadTestLayout();
    const struct
    {
        u32 index;
        f32 x, y;
    } cases[] = {{0, 297, 266}, {9, 200, 230}, {10, 50, 250}, {11, 220, 320}, {12, 115, 280},
                 {15, 155, 320}, {16, 50, 208}, {19, 92, 250}, {20, 220, 278}, {23, 262, 320}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(layout[c.index].m_fX, c.x) << c.index;
        EXPECT_EQ(layout[c.index].m_fY, c.y) << c.index;
    }
}

TEST_F(ToolWindowsTest, LiveValuesShareTheirNameAndSaveTheValueAlone)
{
    // The check on the copy's name compares addresses: a value refers to this array and does not
    // copy the text, so a name has to outlive the values that use it.
    static const char kName[] = "Frames";
    qCLiveStatFloat value(kName, 7);
    value.Add(1.5f);
    value.Add(2.0f);
    // 1.5, 2.0 and 3.5 are exact in binary floating point, so the sum can be compared for
    // equality.
    EXPECT_EQ(value.GetValue(), 3.5f);
    qCLiveStatFloat copy(value);
    EXPECT_EQ(copy.GetName().GetData(), kName);
    EXPECT_EQ(copy.GetTag(), 7);
    EXPECT_EQ(copy.GetValue(), 3.5f);
    EXPECT_FALSE(copy.IsLinked());
    copy.Reset();
    EXPECT_EQ(copy.GetValue(), 0.0f);

    qCLiveStatUInt count("Count", 1);
    count.Set(42);
    qCTString<qChar> text;
    ASSERT_TRUE(SaveObjectToTextString(&count, text));
    qCLiveStatUInt back;
    ASSERT_TRUE(LoadObjectFromTextString(&back, text));
    EXPECT_EQ(back.GetValue(), 42u);
    qCLiveStatFloat fresh;
    ASSERT_TRUE(SaveObjectToTextString(&fresh, text));
    qCLiveStatFloat zero;
    // A value other than zero is set first, so the final 0 has to come from the loaded text and
    // not from the object's initial state.
    zero.Set(9.0f);
    ASSERT_TRUE(LoadObjectFromTextString(&zero, text));
    EXPECT_EQ(zero.GetValue(), 0.0f);
}

TEST_F(ToolWindowsTest, MemoStatusRoundTripsAndDropsTheOldLayout)
{
    qCEditorMemoTreeViewStatus memo;
    memo.m_mFirst.Set("Root|Child"_qs, true);
    memo.m_mFirst.Set("Other"_qs, false);
    memo.m_mSecond.Set("Sel"_qs, true);
    qCEditorMemoTreeViewStatus copy(memo);
    // Added after the copy was made; the copy still counts two entries, so it has its own map and
    // does not share the original's.
    memo.m_mFirst.Set("Late"_qs, true);
    EXPECT_EQ(copy.m_mFirst.GetCount(), 2u);

    qCTString<qChar> text;
    ASSERT_TRUE(SaveObjectToTextString(&copy, text));
    qCEditorMemoTreeViewStatus back;
    ASSERT_TRUE(LoadObjectFromTextString(&back, text));
    ASSERT_EQ(back.m_mFirst.GetCount(), 2u);
    EXPECT_TRUE(*back.m_mFirst.Find("Root|Child"_qs));
    EXPECT_FALSE(*back.m_mFirst.Find("Other"_qs));
    EXPECT_EQ(back.m_mSecond.GetCount(), 1u);
    // Each map is stored as a map storage object.
    const std::string saved = text.CStr();
    EXPECT_NE(saved.find("qIMapStorage[32651106](1.0)"), std::string::npos) << saved;
    size_t maps = 0;
    // Each search starts one character past the last hit, so no header is counted twice; there is
    // one for each of the two maps.
    for (size_t at = saved.find("(null)=C"); at != std::string::npos; at = saved.find("(null)=C", at + 1))
        ++maps;
    EXPECT_EQ(maps, 2u) << saved;


    // A status recorded at 1.0 holds one map from numbers to flags: read, dropped, both maps empty.
    std::string old = text.CStr();
    const size_t version = old.find("qCEditorMemoTreeViewStatus[56978649](1.1)");
    ASSERT_NE(version, std::string::npos) << old;
    // The search starts at the class name, so the version replaced is the one of this object. Old
    // and new are both five characters long, so the rest of the text keeps its place.
    old.replace(old.find("(1.1)", version), 5, "(1.0)");
    // The line ending is taken from the saved text, so the hand-made parts match whichever one the
    // writer uses.
    const std::string eol = old.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    // The text is cut after the first opening brace and before the last closing one. That keeps
    // the object's header and its end, and lets another body be put between them.
    const size_t open = old.find("{" + eol);
    const size_t close = old.rfind("}");
    ASSERT_TRUE(open != std::string::npos && close != std::string::npos);
    const std::string head = old.substr(0, open + 1 + eol.size());
    const std::string tail = old.substr(close);
    // An entry that is not in the text, so the empty map below shows that loading clears what was
    // there.
    back.m_mFirst.Set("Stale"_qs, true);
    // Takes the eight characters searched for and the one after them from the real output, so the
    // hand-made map starts like a saved one.
    const std::string map = saved.substr(saved.find("(null)=C"), 9);
    // A map with a count of 1, then its single pair: the number 7 and a flag that is set.
    const std::string entry =
        map + eol + "{" + eol + "u|(null)=1" + eol + "u|(null)=7" + eol + "b|(null)=1" + eol + "}" + eol;
    ASSERT_TRUE(LoadObjectFromTextString(&back, qCTString<qChar>((head + entry + tail).c_str())));
    EXPECT_TRUE(back.m_mFirst.IsEmpty());
    EXPECT_TRUE(back.m_mSecond.IsEmpty());
    // A count the rest of the text cannot hold is refused before anything is read for it.
    const std::string huge = map + eol + "{" + eol + "u|(null)=4000000000" + eol + "}" + eol;
    EXPECT_FALSE(LoadObjectFromTextString(&back, qCTString<qChar>((head + huge + tail).c_str())));
}

namespace
{
// Keeps the texts in the order they are drawn, so a test can find the header by index. Position
// and colour are ignored.
struct TextRecorder : qCUiDrawer
{
    std::vector<std::string> texts;
    void DrawText(const qCTString<>& text, const qCInt2&, const qCColor&) override { texts.emplace_back(text.CStr()); }
};
} // namespace

// The header counts the pads of the list, the count asked for and the count in use (none while
// pads are ignored).
TEST_F(ToolWindowsTest, PadTestHeaderCountsListedRequiredAndActivePads)
{
    qCInputPadManager& pads = qCInputPadManager::Get();
    // Ignoring the pads keeps connected hardware out of the active count, so the header shows 2
    // required but 0 active.
    pads.SetIgnorePads(true);
    pads.SetPadCount(2);
    qCUiInputPadTestWindow window;
    window.m_bShowKeyList = false;
    TextRecorder drawer;
    window.DrawContent(drawer);
    // The manager is shared by the whole process, so the pads are closed before the checks; a
    // fatal failure below would leave the function early and skip a later clean-up.
    pads.CloseAllPads();
    ASSERT_FALSE(drawer.texts.empty());
    EXPECT_EQ(drawer.texts[0], "Pads : 0 actually, 2 required, 0 active");
    EXPECT_EQ(drawer.texts[1], "<no pad driver>");
    EXPECT_EQ(drawer.texts[2], "[Union pad]");
}
