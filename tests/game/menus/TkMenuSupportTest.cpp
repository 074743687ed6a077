// The menus' shared functions: time and number formats, placeholders, the missing-resource text,
// line intersections, the vertical stacking of visible children, label-fitted frames, copied label
// texts, times written to labels, the input actions, the profile's key functions and the back and
// select prompts.
#include "game/menus/TkMenuSupport.h"

#include "game/core/TkGameSceneTestSupport.h"
#include "game/core/TkInputSceneContext.h"
#include "game/progression/TkSettingsProfile.h"
#include "input/PadManager.h"
#include "meta/MetaTestSupport.h"
#include "resources/LocalSentence.h"
#include "ui/elements/Navigation.h"
#include "ui/toolkit/UILabel.h"

#include "ui/localisation/InputDisplay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Checks the menus' shared helpers by calling them directly and comparing exact results. The pure
// formatters and lookups run through tables of cases, while the layout, prompt and label helpers
// work on small window trees that the tests build below one 100 by 100 parent. Listeners and
// delegates bound to local recorders show what was announced and how often. The last test takes a
// root state fixture instead, because input actions come from the game's scene. Texts pass through
// the conversion here to std::string, so that a comparison is by content and a failure prints both
// sides.
std::string S(const qCTString<>& text)
{
    return text.CStr();
}
} // namespace

TEST(TkMenuSupport, TimesFormatAsTheirFieldsWithNegativesAsZeros)
{
    // 3725.5 s is 1 h, 2 min, 5 s and 50 hundredths. The form without hours keeps them in its
    // minutes, hence 62 in the next check.
    EXPECT_EQ(S(qTkMenus::FormatTimeHMSC(3725.5f)), "01:02:05:50");
    EXPECT_EQ(S(qTkMenus::FormatTimeMSC(3725.5f)), "62:05:50");
    EXPECT_EQ(S(qTkMenus::FormatTimeHMSC(-3.0f)), "00:00:00:00");
    EXPECT_EQ(S(qTkMenus::FormatTimeMSC(-0.5f)), "00:00:00");
    // Hundredths are the fraction's first two digits, rounded down.
    EXPECT_EQ(S(qTkMenus::FormatTimeMSC(1.999f)), "00:01:99");
    // Rounding 0 drops the fraction, 1 goes to the nearer second with an exact half going down
    // (59.5 stays 59, 59.75 becomes 60), and 2 goes up to the next whole second. A whole 60.0
    // stays 60 under 2, and a second rounded up carries into the minutes.
    const struct
    {
        f32 m_fTime;
        i32 m_iRounding;
        const char* m_pText;
    } cases[] = {{59.5f, 0, "00:59"}, {59.5f, 1, "00:59"}, {59.75f, 1, "01:00"},
                 {59.25f, 2, "01:00"}, {60.0f, 2, "01:00"}, {-1.0f, 2, "00:00"}};
    for (const auto& c : cases)
        EXPECT_EQ(S(qTkMenus::FormatTimeMS(c.m_fTime, c.m_iRounding)), c.m_pText) << c.m_fTime << " " << c.m_iRounding;
}

TEST(TkMenuSupport, NumbersGroupByThreesAndPlaceholdersCount)
{
    // 1050 checks that a later group keeps its leading zero ("050"), and the last value is the
    // largest a u32 holds.
    const struct
    {
        u32 m_uValue;
        const char* m_pText;
    } numbers[] = {{0, "0"}, {999, "999"}, {1000, "1 000"}, {1050, "1 050"}, {1234567, "1 234 567"},
                   {4294967295u, "4 294 967 295"}};
    for (const auto& n : numbers)
        EXPECT_EQ(S(qTkMenus::FormatGroupedNumber(n.m_uValue)), n.m_pText);
    // Exactly one "{}" counts: two are refused as well as none, and an empty text has none.
    EXPECT_TRUE(qTkMenus::HasOnePlaceholder("Level {} done"_qs));
    EXPECT_FALSE(qTkMenus::HasOnePlaceholder("{} of {}"_qs));
    EXPECT_FALSE(qTkMenus::HasOnePlaceholder(qCTString<>()));
    EXPECT_EQ(S(qTkMenus::FormatMissingUiResource("GAUGE", "Menus\\LoadingScreen.level.ot")),
              "Ui resource 'GAUGE' is missing in level 'Menus\\LoadingScreen.level.ot'.");
    EXPECT_STREQ(qTkMenus::GetUiAnimationKindName(0), "Bouncy");
    EXPECT_STREQ(qTkMenus::GetUiAnimationKindName(3), "NoMoreSelected");
    // An index past the last name gives an empty string and not null, which EXPECT_STREQ tells
    // apart.
    EXPECT_STREQ(qTkMenus::GetUiAnimationKindName(4), "");
}

TEST(TkMenuSupport, CharacterKeysNameTheirTexts)
{
    // The last four rows pin a whole, case-sensitive match: a key's beginning, a key with a letter
    // more, lower case and the empty key give -1.
    const struct
    {
        const char* m_pKey;
        i32 m_iText;
    } cases[] = {{"SPC", 20}, {"TIKLET", 22}, {"WILD", 28}, {"TIL", 29}, {"BET", 33}, {"GEN", 34},
                 {"MRV", 35}, {"SCR", 36},    {"SP", -1},   {"SPCX", -1}, {"spc", -1}, {"", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(qTkMenus::GetCharacterTextIndex(c.m_pKey), c.m_iText) << c.m_pKey;
    EXPECT_EQ(qTkMenus::GetCharacterTextIndex(nullptr), -1);
}

TEST(TkMenuSupport, SentencePlaceholdersTellAMissingIndexFirst)
{
    // The first row lacks both file and index and still shows the index text, so the index is
    // judged first. Only with an index of 3 does the text that isn't loaded come to be reported.
    const struct
    {
        const char* m_pFile;
        i32 m_iIndex;
        const char* m_pShown;
    } cases[] = {{"", -1, "<local sentence index invalid>"},
                 {"Menus.loc", -1, "<local sentence index invalid>"},
                 {"Menus.loc", 3, "<local sentence text not loaded>"}};
    for (const auto& c : cases)
    {
        qCLocalSentence sentence;
        sentence.Set("Texts\\", c.m_pFile, "ID");
        // Written after Set, so the case's index stands whatever Set left there.
        sentence.m_iIndex = c.m_iIndex;
        EXPECT_EQ(S(ShownSentenceText(sentence)), c.m_pShown) << c.m_pFile << " " << c.m_iIndex;
    }
}

TEST(TkMenuSupport, LinesIntersectUnlessParallel)
{
    // a-b is the line y = x and c-d is y = 2 - x, so they meet at (1, 1).
    const f32 a[2] = {0, 0}, b[2] = {2, 2}, c[2] = {0, 2}, d[2] = {2, 0};
    f32 out[2];
    ASSERT_TRUE(qTkMenus::IntersectLines2d(a, b, c, d, out));
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    EXPECT_FLOAT_EQ(out[1], 1.0f);
    // e-f is y = x + 1, parallel to a-b one unit higher.
    const f32 e[2] = {0, 1}, f[2] = {2, 3};
    EXPECT_FALSE(qTkMenus::IntersectLines2d(a, b, e, f, out));
    // out still held (1, 1) from the call before, so this shows that a failure overwrites it with
    // NaN and doesn't leave an old point behind.
    EXPECT_TRUE(std::isnan(out[0]) && std::isnan(out[1]));
}

class TkMenuWindowsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        // The height of 100 is the base of the stacking sums below.
        m_oParent.SetSize(100, 100);
    }
    // Adds a named window to the parent. The order of the calls is the order in which the children
    // are stacked, and no test deletes a child after handing it over.
    qCUIWindow* Child(const char* name, i32 height, bool visible = true)
    {
        auto* child = new qCUIWindow();
        child->SetName(qCTString<>(name));
        child->SetSize(50, height);
        // 77 is a marker: no stacking expected below ends there, so a child still at 77 was left
        // alone.
        child->SetPosition(0, 77);
        m_oParent.AddChild(child);
        child->Show(visible, true);
        return child;
    }
    qCUIWindow m_oParent;
};

TEST_F(TkMenuWindowsTest, VisibleChildrenStackBySpacingMode)
{
    // The hidden child stands between the visible two, so any room given to it would push B down.
    qCUIWindow* a = Child("A", 20);
    qCUIWindow* hidden = Child("Hidden", 30, false);
    qCUIWindow* b = Child("B", 10);
    // Spread: (100 - 30) / 3 = 23 between and around them.
    qTkMenus::StackVisibleChildren(&m_oParent, -1, false);
    EXPECT_EQ(a->GetRect().m_iY, 23);
    // 23 above A, A's 20 and another 23 make 66. The division drops a remainder of 1, which stays
    // below B.
    EXPECT_EQ(b->GetRect().m_iY, 66);
    EXPECT_EQ(hidden->GetRect().m_iY, 77);
    // Centred with a spacing of 4: (100 - 4 - 30) / 2 = 33.
    qTkMenus::StackVisibleChildren(&m_oParent, 4, false);
    EXPECT_EQ(a->GetRect().m_iY, 33);
    // A's top at 33, its height of 20 and the spacing of 4 make 57.
    EXPECT_EQ(b->GetRect().m_iY, 57);
    // Resized to them.
    qTkMenus::StackVisibleChildren(&m_oParent, 4, true);
    // 20 + 4 + 10 = 34: spacing goes between the children only, so A starts at 0 and B at 24.
    EXPECT_EQ(m_oParent.GetRect().m_iHeight, 34);
    EXPECT_EQ(a->GetRect().m_iY, 0);
    EXPECT_EQ(b->GetRect().m_iY, 24);
}

TEST_F(TkMenuWindowsTest, NoVisibleHeightChangesNothing)
{
    // Visible but without height, and the hidden child's 30 doesn't count, so the sum is 0. The
    // parent then keeps its 100 although the call asks for a resize.
    qCUIWindow* flat = Child("Flat", 0);
    Child("Hidden", 30, false);
    qTkMenus::StackVisibleChildren(&m_oParent, 2, true);
    EXPECT_EQ(m_oParent.GetRect().m_iHeight, 100);
    EXPECT_EQ(flat->GetRect().m_iY, 77);
}

namespace
{
// The names of the rows validated, in order.
struct SValidatedRows
{
    void OnValidated(qCUINavigable* row) { m_vNames.push_back(row->GetName().GetData()); }
    std::vector<std::string> m_vNames;
};
} // namespace

TEST_F(TkMenuWindowsTest, PromptsAreFoundAndTheSelectClickValidates)
{
    qCUIWindow* back = Child("BACK_INPUT", 10);
    auto* button = new qCUIGameButton();
    button->SetName("BUTTON"_qs);
    back->AddChild(button);
    auto* label = new qCUILabel();
    label->SetName("LABEL"_qs);
    back->AddChild(label);
    // The prompt's "INPUT" counts only as an input display.
    auto* plain = new qCUIWindow();
    plain->SetName("INPUT"_qs);
    back->AddChild(plain);

    qSTkBackSelectPrompts prompts;
    prompts.Init(&m_oParent);
    EXPECT_EQ(prompts.m_pBack, back);
    EXPECT_EQ(prompts.m_pBackInput, nullptr);
    EXPECT_EQ(prompts.m_pBackButton, button);
    EXPECT_EQ(prompts.m_pBackLabel, label);
    EXPECT_EQ(prompts.m_pSelect, nullptr);
    EXPECT_EQ(prompts.m_pSelectButton, nullptr);
    // Without a select prompt nothing is connected.
    struct Counter
    {
        void Hit() { ++m_iHits; }
        int m_iHits = 0;
    } counter;
    // The select button is null at this point, so the call has to cope with that. The single hit
    // counted further down shows that nothing of it lingers.
    prompts.ConnectSelectAction(qSTkBackSelectPrompts::Validate::FromMember<&Counter::Hit>(&counter));

    // Nested below another window, the select prompt is still found; its click validates once.
    qCUIWindow* bar = Child("Bar", 10);
    auto* select = new qCUIWindow();
    select->SetName("SELECT_INPUT"_qs);
    bar->AddChild(select);
    auto* selectButton = new qCUIGameButton();
    selectButton->SetName("BUTTON"_qs);
    select->AddChild(selectButton);
    auto* display = new qCUIGameInputDisplay();
    display->SetName("INPUT"_qs);
    select->AddChild(display);
    // The select prompt was added after the first Init, so the tree has to be searched again
    // before its pointers can be used.
    prompts.Init(&m_oParent);
    ASSERT_EQ(prompts.m_pSelectButton, selectButton);
    EXPECT_EQ(prompts.m_pSelectInput, display);
    prompts.ConnectSelectAction(qSTkBackSelectPrompts::Validate::FromMember<&Counter::Hit>(&counter));
    selectButton->m_dActivated.Invoke(qCUIGameButton::SEvent());
    EXPECT_EQ(counter.m_iHits, 1);
    prompts.Disconnect();
    selectButton->m_dActivated.Invoke(qCUIGameButton::SEvent());
    EXPECT_EQ(counter.m_iHits, 1);

    // Owned by a zone, the click validates the zone's focused item, as the validate key does.
    auto* zone = new qCUINavigableZone();
    m_oParent.AddChild(zone);
    SValidatedRows validated;
    for (const char* name : {"ROW_0", "ROW_1"})
    {
        auto* row = new qCUINavigable();
        row->SetName(qCTString<>(name));
        // A row goes in twice: as a child window, and in the zone's list of navigables, which
        // GetNavigables and the focus below work on.
        zone->AddChild(row);
        zone->AddNavigable(row);
        row->m_dValidated.ConnectMember<&SValidatedRows::OnValidated>(&validated);
    }
    prompts.ConnectSelect(zone);
    selectButton->m_dActivated.Invoke(qCUIGameButton::SEvent());
    EXPECT_TRUE(validated.m_vNames.empty()) << "nothing focused";
    // The second row is focused, so a click that simply took the first one would record ROW_0 and
    // fail.
    zone->SetFocus(zone->GetNavigables()[1], true);
    selectButton->m_dActivated.Invoke(qCUIGameButton::SEvent());
    EXPECT_EQ(validated.m_vNames, std::vector<std::string>{"ROW_1"});
    EXPECT_EQ(counter.m_iHits, 1) << "the action went with the zone's owning";
}

namespace
{
// Counts the resize announcements of a window.
struct qSMenuResizeCount
{
    void OnResize(const qSUIResizeEvent&) { ++m_iCount; }
    int m_iCount = 0;
};
// The list comes first because ConnectFunction hands back the pointer it was connected with ahead
// of the event's own argument.
void RecordMenuBinding(std::vector<u32>* list, u32 action)
{
    list->push_back(action);
}
} // namespace

TEST_F(TkMenuWindowsTest, FramesFitTheirLabelAndTheCentredOneKeepsItsCentre)
{
    qCUIWindow* frame = Child("FRAME", 20);
    frame->SetPosition(10, 0);
    frame->SetWidth(100);
    qCUIWindow* second = Child("FRAME2", 20);
    auto* label = new qCUILabel();
    frame->AddChild(label);
    label->SetPosition(6, 2);
    label->SetMargins(3, 0, 4, 0);
    // No font here: the text measures nothing and the minimum width rules.
    label->m_iMinWidth = 40;
    // Wider than the fitted 3 + 40 + 4 = 47, so the label's own width doesn't limit the result
    // yet.
    label->SetWidth(200);
    qSUIPoint fitted = qTkMenus::GetLabelFittedSize(label);
    EXPECT_EQ(fitted.m_iX, 47) << "margins and the minimum, narrower than the label";
    qSMenuResizeCount resized;
    frame->m_vResizeListeners.ConnectMember<&qSMenuResizeCount::OnResize>(&resized);

    qTkMenus::FitFrameToLabelCentred(label, frame, second);
    EXPECT_EQ(label->m_iWidth, 47);
    // The label's x of 6 inside the frame is taken as the border on both sides: 47 + 12 = 59.
    EXPECT_EQ(frame->m_iWidth, 47 + 2 * 6);
    EXPECT_EQ(second->m_iWidth, frame->m_iWidth);
    // Doubled centres avoid halves: the old one is 2 * 10 + 100 = 120. With a width of 59 the
    // frame lands on x = 30, and 60 + 59 = 119, one short because the width is odd.
    EXPECT_EQ(2 * frame->m_iX + frame->m_iWidth, 2 * 10 + 100 - 1) << "the centre stays (within the odd pixel)";
    EXPECT_GE(resized.m_iCount, 1) << "the frame's new width is announced";

    label->SetWidth(20);
    fitted = qTkMenus::GetLabelFittedSize(label);
    EXPECT_EQ(fitted.m_iX, 20) << "never wider than the label is";
    qTkMenus::FitFrameToLabel(label, frame);
    // The label was only 20 wide, yet it is set to the full 47: the cap seen in GetLabelFittedSize
    // doesn't hold for the fitting itself.
    EXPECT_EQ(label->m_iWidth, 47);
    // The counter is a local of this test while the frame hangs on the fixture's parent and
    // outlives it, so the listener must go before the test ends.
    frame->m_vResizeListeners.RemoveMember<&qSMenuResizeCount::OnResize>(&resized);
    // A null label or window has to be accepted. Neither call has a result to check, so getting
    // past them is the test.
    qTkMenus::FitFrameToLabel(nullptr, frame, second);
    qTkMenus::ShowOptionalWindow(nullptr, true);
}

TEST_F(TkMenuWindowsTest, LabelTextsAndSplitsCopyByNameWhereBothHoldThem)
{
    qCUIWindow* target = Child("TARGET", 10);
    qCUIWindow* source = Child("SOURCE", 10);
    // Returns the plain window type, so the callers cast back to the type they have just created.
    const auto add = [](qCUIWindow* parent, qCUIWindow* window, const char* name) {
        window->SetName(qCTString<>(name));
        parent->AddChild(window);
        return window;
    };
    auto* toA = static_cast<qCUILabel*>(add(target, new qCUILabel(), "A"));
    auto* toB = static_cast<qCUILabel*>(add(target, new qCUILabel(), "B"));
    auto* toSplit = static_cast<qCUISplitPicture*>(add(target, new qCUISplitPicture(), "S"));
    auto* fromA = static_cast<qCUILabel*>(add(source, new qCUILabel(), "A"));
    auto* fromSplit = static_cast<qCUISplitPicture*>(add(source, new qCUISplitPicture(), "S"));
    // Given a text beforehand, so that clearing B for want of a source would show.
    toB->SetText("kept"_qs);
    fromA->SetText("copied"_qs);
    fromSplit->m_aSourceA[0] = 1;
    fromSplit->m_aSourceA[1] = 2;
    fromSplit->m_aSourceB[0] = 3;
    fromSplit->m_aSourceB[1] = 4;

    qTkMenus::CopyLabelTexts(target, source, {"A", "B", "S", "MISSING"});
    EXPECT_EQ(S(toA->GetText()), "copied");
    EXPECT_EQ(S(toB->GetText()), "kept") << "the source has no B";
    // Four different numbers, so a swapped pair or a swapped A and B source would be noticed.
    EXPECT_EQ(std::vector<i32>({toSplit->m_aSourceA[0], toSplit->m_aSourceA[1], toSplit->m_aSourceB[0],
                                toSplit->m_aSourceB[1]}),
              std::vector<i32>({1, 2, 3, 4}));
    qTkMenus::CopyLabelTexts(nullptr, source, {"A"});
}

TEST(TkMenuSupport, ProfileKeysStoreAndTellTheirAction)
{
    qCTkSettingsProfile profile;
    std::vector<u32> told;
    // Connected before the first change, so told holds each announcement in order.
    profile.m_vListeners.ConnectFunction<&RecordMenuBinding>(&told);
    qTkMenus::SetKey(profile, 3, 17);
    qTkMenus::SetSecondKey(profile, 4, 18);
    qTkMenus::SetKey(profile, qCTkSettingsProfile::kAllActions, 19); // past the table: ignored
    qTkMenus::NotifyAllBindings(profile, nullptr);
    EXPECT_EQ(profile.m_auPrimaryBindings[3], 17u);
    EXPECT_EQ(profile.m_auSecondaryBindings[4], 18u);
    // kAllActions appears once, from NotifyAllBindings. The ignored SetKey used the same number
    // and would have added a second entry had it been announced.
    EXPECT_EQ(told, (std::vector<u32>{3, 4, qCTkSettingsProfile::kAllActions}));
}

TEST(TkMenuSupport, TheBindingFlagGoesToTheProfileAndThePads)
{
    qCTkSettingsProfile profile;
    qCInputPadManager& pads = qCInputPadManager::Get();
    // The pad manager is shared beyond this test, so its state is kept here and put back at the
    // end. The checks between are EXPECTs, which carry on after a failure and so reach the
    // restore.
    const bool before = pads.IsVibrationEnabled();
    qTkMenus::SetBindingFlag(profile, false);
    EXPECT_FALSE(profile.m_bVibration);
    EXPECT_FALSE(pads.IsVibrationEnabled());
    qTkMenus::SetBindingFlag(profile, true);
    EXPECT_TRUE(profile.m_bVibration);
    EXPECT_TRUE(pads.IsVibrationEnabled());
    pads.EnableVibration(before);
}

TEST_F(TkMenuWindowsTest, TimesAreWrittenToTheNamedDescendantLabel)
{
    qCUIWindow* frame = Child("FRAME", 10);
    // An unnamed window in between puts the label three levels below the parent, so a search of
    // direct children alone would miss it.
    auto* inner = new qCUIWindow();
    frame->AddChild(inner);
    auto* label = new qCUILabel();
    label->SetName("TIME"_qs);
    inner->AddChild(label);
    qTkMenus::SetLabelTimeHMSC(3725.5f, &m_oParent, "TIME");
    EXPECT_EQ(S(label->GetText()), "01:02:05:50");
    qTkMenus::SetLabelTimeMSC(3725.5f, &m_oParent, "TIME");
    EXPECT_EQ(S(label->GetText()), "62:05:50");
    qTkMenus::SetLabelTimeMS(59.5f, &m_oParent, "TIME", 2);
    EXPECT_EQ(S(label->GetText()), "01:00");
    // Another name, a window that is no label, or no window leave the text alone.
    qTkMenus::SetLabelTimeMS(5.0f, &m_oParent, "OTHER", 0);
    qTkMenus::SetLabelTimeMS(5.0f, &m_oParent, "FRAME", 0);
    qTkMenus::SetLabelTimeMS(5.0f, nullptr, "TIME", 0);
    // A stray write of 5 s would have left "00:05".
    EXPECT_EQ(S(label->GetText()), "01:00");
}

class TkMenuInputActionTest : public TkRootStateFixture
{
};

TEST_F(TkMenuInputActionTest, ActionsComeFromTheSceneInputContext)
{
    // Asked before Push, since without a game there is no scene to look in.
    EXPECT_EQ(qTkMenus::GetInputAction(nullptr, 0), nullptr);
    Push();
    qCTkInputSceneContext* input = Scene().GetInputSceneContext();
    ASSERT_NE(input, nullptr);
    // With at least two actions, the first and the last checked below are different ones.
    ASSERT_GT(input->GetActionCount(), 1u);
    EXPECT_EQ(qTkMenus::GetInputAction(&m_oGame, 0), input->GetAction(0));
    const u32 last = input->GetActionCount() - 1;
    EXPECT_EQ(qTkMenus::GetInputAction(&m_oGame, last), input->GetAction(last));
    // The comparison before would also pass if both sides were null, which this rules out.
    EXPECT_NE(qTkMenus::GetInputAction(&m_oGame, last), nullptr);
    // last + 1 equals the count, the first index out of range, and gives null.
    EXPECT_EQ(qTkMenus::GetInputAction(&m_oGame, last + 1), nullptr);
}
