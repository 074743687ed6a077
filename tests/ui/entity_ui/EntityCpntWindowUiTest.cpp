/*
 * Tests the entity components that tie a built UI screen to entity values: windows, labels,
 * gauges, pictures, scroll panels, buttons, navigation and input prompts. A shared fixture makes a
 * desktop with one layer and an entity whose game UI component builds a screen from descriptors;
 * the other components find their window in that screen by name or class. Values flow from the
 * settings or from a publishing component onto the windows, and button and navigation changes flow
 * back out to value listeners and picked components. Descriptors and settings are filled in before
 * the entity is built, and activation then pushes the current values. Other tests read settings
 * back under older versions and copy components through their meta class.
 */
#include "ui/entity_ui/EntityCpntButtonUi.h"
#include "ui/entity_ui/EntityCpntGameUi.h"
#include "ui/entity_ui/EntityCpntInputUi.h"
#include "ui/entity_ui/EntityCpntNavigableListenerUi.h"
#include "ui/entity_ui/EntityCpntNavigableZoneUi.h"
#include "ui/entity_ui/EntityCpntGaugeUi.h"
#include "ui/entity_ui/EntityCpntLabelUi.h"
#include "ui/entity_ui/EntityCpntPictureUi.h"
#include "ui/entity_ui/EntityCpntScrollPanelUi.h"
#include "ui/entity_ui/Gauge.h"

#include "entity/EntityCategories.h"
#include "game_framework/CheckReport.h"
#include "entity/EntityCpntCounter.h"
#include "serialisation/RecordingSerializerTestSupport.h"
#include "ui/elements/GameButtonDesc.h"
#include "ui/elements/LabelDesc.h"
#include "ui/localisation/InputDisplay.h"
#include "ui/elements/PictureDesc.h"
#include "ui/elements/ScrollDesc.h"

#include "entity/Entity.h"
#include "game_framework/Game.h"
#include "game_framework/GameScene.h"
#include "game_framework/GameState.h"
#include "meta/MetaClass.h"
#include "meta/MetaTestSupport.h"
#include "ui/game_states/GameUiDesktop.h"
#include "ui/toolkit/UILabel.h"
#include "ui/toolkit/UILayoutWindow.h"
#include "ui/toolkit/UIScrollPanel.h"
#include "ui/toolkit/UIManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
// Used unsigned as the layer's id and cast to i32 for the settings. It lies below 0x80000000, so
// the cast keeps its value.
constexpr u32 kLayer = 0x4755494Cu;

// A 1920 x 1080 game UI desktop with one layer, and an entity whose game UI component builds an
// inline screen (a root with a "Gauge" child) that a window UI component drives.
class EntityWindowUiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        m_pRoot = m_oManager.CreateDesktop(nullptr, "Main");
        // The test of the following screen counts on this width: a projected x of 0.5 lands at 960
        // + 0.5 * 960 = 1440.
        m_pRoot->SetSize(1920, 1080);
        m_oManager.Init();
        m_pDesktop = qCGameUiDesktop::Create(m_pRoot);
        m_pLayer = m_pDesktop->AddLayer(kLayer, "GameUi");
        m_oGameUi.m_iLayerId = i32(kLayer);
        m_oGameUi.m_bFollowLocator = false;
        m_oGameUi.m_oRootDesc.m_sName = qCTString<>("Screen");
        qC2dElementDesc* gauge = m_oGameUi.m_oRootDesc.AddNewChild(qC2dElementDesc::GetStaticMetaClass());
        gauge->m_sName = qCTString<>("Gauge");
        // The plain child is given a size of its own, so a test that drives the size can tell its
        // result from the size the window was built with.
        gauge->m_fSizeX = 0.25f;
        gauge->m_fSizeY = 0.1f;
        m_oWindow.m_sWindowName = qCTString<>("Gauge");
    }
    void TearDown() override
    {
        // The entity goes first, so its screen leaves the layer while the desktop is still there.
        m_pEntity.reset();
        // These pointers are set through a static call and would outlast the fixture, whose
        // manager is about to go. Clearing them keeps the next test from reaching a finished
        // desktop.
        qIGameState::SetUiDesktop(nullptr, nullptr);
    }
    // May be called again within a test. The assignment destroys the previous entity, and its
    // screen with it, before Build makes the new screen, so the layer does not collect old ones.
    // Pointers taken from the earlier entity are stale after that.
    void Build()
    {
        qCTVector<qIEntityCpntSettings*> settings;
        settings.Append(&m_oWindow); // out of order on purpose: the sort puts the game UI first
        settings.Append(&m_oGameUi);
        m_pEntity = std::make_unique<qCEntity>(&m_oScene);
        m_pEntity->Build(settings);
        m_pEntity->EnterScene();
        // The cast does no check of its own and keeps a null pointer null, so the tests assert on
        // the members before they use them.
        m_pGameUiCpnt = static_cast<qCEntityCpntGameUi*>(m_pEntity->FindCpnt(qCEntityCpntGameUi::GetStaticMetaClass()));
        m_pWindowCpnt = static_cast<qCEntityCpntWindowUi*>(m_pEntity->FindCpnt(qCEntityCpntWindowUi::GetStaticMetaClass()));
    }

    qCUIManager m_oManager;
    qCUIDesktop* m_pRoot = nullptr;
    qCGameUiDesktop* m_pDesktop = nullptr;
    qCUIWindow* m_pLayer = nullptr;
    qIGameScene m_oScene;
    // The components refer to these objects instead of copying them: a component's GetSettings
    // gives back the same address, and a setting changed after Build is seen by the component that
    // has it.
    qCEntityCpntGameUiSettings m_oGameUi;
    qCEntityCpntWindowUiSettings m_oWindow;
    std::unique_ptr<qCEntity> m_pEntity;
    qCEntityCpntGameUi* m_pGameUiCpnt = nullptr;
    qCEntityCpntWindowUi* m_pWindowCpnt = nullptr;
};
} // namespace

TEST_F(EntityWindowUiTest, TheScreenGoesIntoItsLayerHiddenShowsOnActivationAndLeavesWithTheEntity)
{
    Build();
    ASSERT_NE(m_pGameUiCpnt, nullptr);
    ASSERT_TRUE(m_pGameUiCpnt->IsBuilt());
    qCUIWindow* screen = m_pGameUiCpnt->GetRootWindow();
    EXPECT_EQ(m_pGameUiCpnt->GetDefaultParent(), m_pLayer);
    EXPECT_EQ(screen->GetParent(), m_pLayer) << "bound persistent data attaches the tree";
    // Attaching and showing are separate steps. Entering the scene hangs the tree in its layer,
    // still hidden, and the game UI component's activation shows it.
    EXPECT_FALSE(screen->IsVisible());
    ASSERT_NE(m_pWindowCpnt, nullptr);
    ASSERT_NE(m_pWindowCpnt->GetWindow(), nullptr);
    EXPECT_EQ(m_pWindowCpnt->GetWindow()->GetName(), qCTString<>("Gauge"));
    EXPECT_EQ(m_pWindowCpnt->GetGameUi(), m_pGameUiCpnt);

    m_pGameUiCpnt->Activate();
    m_pWindowCpnt->Activate();
    EXPECT_TRUE(screen->IsVisible());
    EXPECT_TRUE(m_pWindowCpnt->GetWindow()->IsVisible());
    EXPECT_FALSE(m_pGameUiCpnt->IsFollowing()) << "following is off in these settings";
    // The window component hides just the window it drives. The screen above it is shown and
    // hidden by the game UI component.
    m_pWindowCpnt->Deactivate();
    EXPECT_FALSE(m_pWindowCpnt->GetWindow()->IsVisible());

    m_pEntity.reset();
    EXPECT_EQ(m_pLayer->GetFirstChild(), nullptr) << "the screen left the layer with its entity";
}

TEST_F(EntityWindowUiTest, WindowNamesBindTheRootADescendantOrNothing)
{
    struct SCase
    {
        const char* name;
        const char* bound; // null: nothing
    };
    // The empty name and the root's own name both give the root, so the search has to take in the
    // root itself and not just what lies below it.
    for (const SCase& c : {SCase{"", "Screen"}, SCase{"Screen", "Screen"}, SCase{"Gauge", "Gauge"}, SCase{"Nope", nullptr}})
    {
        SCOPED_TRACE(c.name);
        m_oWindow.m_sWindowName = qCTString<>(c.name);
        Build();
        qCUIWindow* window = m_pWindowCpnt->GetWindow();
        if (!c.bound)
        {
            EXPECT_EQ(window, nullptr);
            m_pWindowCpnt->Activate(); // a missing window disables the feature only
            continue;
        }
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->GetName(), qCTString<>(c.bound));
    }
    // Bound by layer: the layer itself, or the main area for an unknown id.
    m_oWindow.m_bUseLayer = true;
    // The window name is still Nope from the last pass of the loop, and that name binds nothing.
    // Getting a window here shows that the name plays no part when binding by layer.
    m_oWindow.m_iLayerId = i32(kLayer);
    Build();
    EXPECT_EQ(m_pWindowCpnt->GetWindow(), m_pLayer);
    // Bound by layer, the component has no game UI component, although the entity does contain
    // one.
    EXPECT_EQ(m_pWindowCpnt->GetGameUi(), nullptr);
    m_oWindow.m_iLayerId = 12345;
    Build();
    EXPECT_EQ(m_pWindowCpnt->GetWindow(), static_cast<qCUIWindow*>(m_pDesktop->GetMainWindow()));
}

TEST_F(EntityWindowUiTest, OpacityHidesAtZeroAndSizeFollowsTheFactors)
{
    m_oWindow.m_bUseOpacity = true;
    // The visibility value is left at its default, which shows the window, so it is the opacity of
    // 0 that hides it at activation. Passing 0.4 to ShowWithOpacity brings it back.
    m_oWindow.m_oOpacity.m_oDefault.SetFloat(0.0f);
    m_oWindow.m_bDriveSize = true;
    // Both factors differ from the 0.25 and 0.1 in the descriptor, so a window left at its built
    // size would fail the size checks.
    m_oWindow.m_oWidthFactor.m_oDefault.SetFloat(0.5f);
    m_oWindow.m_oHeightFactor.m_oDefault.SetFloat(0.6f);
    Build();
    m_pGameUiCpnt->Activate();
    m_pWindowCpnt->Activate();
    qCUIWindow* gauge = m_pWindowCpnt->GetWindow();
    ASSERT_NE(gauge, nullptr);
    EXPECT_FALSE(gauge->IsVisible()) << "visible with opacity 0 hides";
    m_pWindowCpnt->ShowWithOpacity(0.4f);
    EXPECT_TRUE(gauge->IsVisible());
    EXPECT_FLOAT_EQ(gauge->GetOpacity(), 0.4f);
    const qCUIWindow* parent = gauge->GetParent();
    // The expected size goes through the component's own RoundSize, so this covers the factor and
    // the choice of parent but not the rounding rule. In a parent 1920 wide the factor 0.5 asks
    // for 960.
    EXPECT_EQ(gauge->Sc_GetWidth(), qCEntityCpntWindowUi::RoundSize(0.5f * f32(parent->Sc_GetWidth())));
    EXPECT_EQ(gauge->Sc_GetHeight(), qCEntityCpntWindowUi::RoundSize(0.6f * f32(parent->Sc_GetHeight())));
}

namespace
{
// The window fixture with a label named "Value" under the screen and a label component on it.
class EntityLabelUiTest : public EntityWindowUiTest
{
protected:
    void SetUp() override
    {
        EntityWindowUiTest::SetUp();
        // The label joins the descriptor tree and not a finished screen, so it has to be added
        // before BuildLabel builds the entity.
        qC2dElementDesc* label = m_oGameUi.m_oRootDesc.AddNewChild(qC2dLabelDesc::GetStaticMetaClass());
        label->m_sName = qCTString<>("Value");
        m_oLabel.m_sWindowName = qCTString<>("Value");
    }
    // Builds the entity from the label and game UI settings and leaves m_oWindow out, so
    // m_pWindowCpnt stays null here. The screen is activated before the label, whose activation
    // pushes its value. The entity owns the returned component, so the next call makes the pointer
    // stale.
    qCEntityCpntLabelUi* BuildLabel()
    {
        qCTVector<qIEntityCpntSettings*> settings;
        settings.Append(&m_oLabel);
        settings.Append(&m_oGameUi);
        m_pEntity = std::make_unique<qCEntity>(&m_oScene);
        m_pEntity->Build(settings);
        m_pEntity->EnterScene();
        m_pGameUiCpnt = static_cast<qCEntityCpntGameUi*>(m_pEntity->FindCpnt(qCEntityCpntGameUi::GetStaticMetaClass()));
        auto* label = static_cast<qCEntityCpntLabelUi*>(m_pEntity->FindCpnt(qCEntityCpntLabelUi::GetStaticMetaClass()));
        m_pGameUiCpnt->Activate();
        label->Activate();
        return label;
    }
    qCEntityCpntLabelUiSettings m_oLabel;
};

std::string Text(const qCUIWindow* w)
{
    // A null window and an empty text both give an empty string, so a failed comparison shows up
    // as a difference in text and not as a crash. The copy goes by length and does not look for a
    // terminator.
    return w && w->GetText().GetLength() ? std::string(w->GetText().CStr(), w->GetText().GetLength()) : std::string();
}
} // namespace

// Each value kind reaches the label once on activation, formatted by its rule; the colour only when asked.
TEST_F(EntityLabelUiTest, EachValueKindIsFormattedOntoTheLabel)
{
    struct SCase
    {
        i32 kind;
        u32 display;
        f32 number;
        const char* text;
    };
    // The times are cut down to whole seconds, not rounded: 75.9 is 1 minute and 15 seconds, where
    // rounding would give 01:16. 3725 is 3600 + 120 + 5, so one hour, two minutes and five
    // seconds. The Hello case shows that a text passes through unchanged.
    const SCase cases[] = {
        {qSLabelValueType::Float, qSFloatDisplay::TimeMinutes, 75.9f, "01:15"},
        {qSLabelValueType::Float, qSFloatDisplay::TimeHours, 3725.0f, "01:02:05"},
        {qSLabelValueType::Int, 0, 42.0f, "42"},
        {qSLabelValueType::String, 0, 0.0f, "Hello"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        m_oLabel.m_eValueType = c.kind;
        m_oLabel.m_eFloatDisplay = c.display;
        // The float, integer and text sources are filled in on each pass whatever the kind is, so
        // the text on the label shows that m_eValueType alone picks between them.
        m_oLabel.m_oFloat.m_oDefault.SetFloat(c.number);
        m_oLabel.m_oInt.m_oDefault.SetInt(i32(c.number));
        m_oLabel.m_oText.m_oDefault.SetString(qCTStringRef<qChar>("Hello"_qs));
        m_oLabel.m_bUseColor = c.kind == qSLabelValueType::Int;
        m_oLabel.m_oColor.m_oDefault.SetColor(qCColor(1.0f, 0.0f, 0.0f, 1.0f));
        qCEntityCpntLabelUi* label = BuildLabel();
        ASSERT_NE(label->GetLabel(), nullptr);
        EXPECT_EQ(Text(label->GetLabel()), c.text);
        // Green tells the two cases apart: the red value has a green of 0, while a label that
        // keeps its own colour has 1.
        EXPECT_EQ(label->GetLabel()->m_cTextColor.m_fG, m_oLabel.m_bUseColor ? 0.0f : 1.0f);
    }
}

TEST(EntityLabelUiSettings, OldFlagsBecomeTheFloatDisplayAndOldDataReadsWithoutTheWindowBase)
{
    EnsureMetaStarted();
    struct SCase
    {
        bool percent, integer;
        u32 expected;
    };
    // With both old flags set, percent wins over integer; with neither, the display is Raw.
    for (const SCase& c : {SCase{true, false, qSFloatDisplay::Percent}, SCase{false, true, qSFloatDisplay::Int},
                           SCase{true, true, qSFloatDisplay::Percent}, SCase{false, false, qSFloatDisplay::Raw}})
    {
        qCEntityCpntLabelUiSettings written;
        CRecords records;
        // The fields below are saved one at a time without the saver's SerializeRoot, so the
        // record that stands for the root object is put in by hand ahead of them.
        records.emplace_back().m_cKind = 'N';
        CRecordingSaver s(records);
        // The qualified name switches off virtual dispatch, so only the part common to component
        // settings is written. The window base's part is left out, as the old layout did not have
        // it.
        ASSERT_TRUE(written.qIEntityCpntSettings::Serialize(s));
        qCTString<> name("Value");
        // From here the order is that of the old layout: window name, game UI picker, kind, the
        // three value sources, the percent, integer and colour flags, then the colour. Records are
        // read back in the order they were saved, so moving one of these lines would feed a field
        // the wrong record.
        ASSERT_TRUE(s.SerializeString(name, ""));
        ASSERT_TRUE(s.SerializeObject(written.m_oGameUiPicker, ""));
        i32 kind = qSLabelValueType::Float;
        ASSERT_TRUE(s.SerializeInt(kind, ""));
        for (qCEntityCpntValuePicker* p : {&written.m_oText, &written.m_oFloat, &written.m_oInt})
            ASSERT_TRUE(s.SerializeObject(*p, ""));
        bool percent = c.percent, integer = c.integer, colour = true;
        ASSERT_TRUE(s.SerializeBool(percent, ""));
        ASSERT_TRUE(s.SerializeBool(integer, ""));
        ASSERT_TRUE(s.SerializeBool(colour, ""));
        ASSERT_TRUE(s.SerializeObject(written.m_oColor, ""));
        CRecordingLoader loader(records);
        // Reports the data as version 1.3, which makes the settings take their path for the old
        // layout. Under a newer version the same records would not match the fields being read.
        loader.m_FileVersions[qCEntityCpntLabelUiSettings::s_pMetaClass->GetTypeId()] = {1, 3};
        qCEntityCpntLabelUiSettings read;
        ASSERT_TRUE(loader.SerializeRoot(&read, "Root"));
        EXPECT_EQ(read.m_eFloatDisplay, c.expected);
        EXPECT_EQ(read.m_sWindowName, name);
        EXPECT_EQ(read.m_eValueType, qSLabelValueType::Float);
        EXPECT_TRUE(read.m_bUseColor);
    }
    // A new kind forgets the sources the old kind used.
    qCEntityCpntLabelUiSettings settings;
    settings.m_oFloat.SetSource("Health"_qs, 5);
    // The float source set just above is cleared even though Float is the kind being chosen. A
    // caller therefore sets the kind first and the source after it.
    settings.SetValueType(qSLabelValueType::Float);
    EXPECT_EQ(settings.m_oFloat.m_iValueId, qCEntityCpntValuePicker::kNoValue);
}

// Values go into the fills unchanged; visibility follows the deciding value at exactly 0 and 1.
TEST_F(EntityWindowUiTest, GaugeFillsAndHidesWhenFullOrEmptyAsTold)
{
    qC2dElementDesc* bar = m_oGameUi.m_oRootDesc.AddNewChild(qCUIGaugeDesc::GetStaticMetaClass());
    bar->m_sName = qCTString<>("Bar");
    qCEntityCpntGaugeUiSettings gauge;
    gauge.m_sWindowName = qCTString<>("Bar");
    // A value above 1 shows two things at once: the fill is not clamped, and more than full does
    // not count as full.
    gauge.m_oValue.m_oDefault.SetFloat(2.0f);
    gauge.m_bVisibleWhenFull = false;
    // Unused, the second value names the game UI component's "is active" value: it stays unbound.
    m_oGameUi.m_oName = qCHashId("Ui"_qs);
    gauge.m_oSecondValue.m_oCpntName = qCHashId("Ui"_qs);
    gauge.m_oSecondValue.m_iValueId = 265454378;
    qCTVector<qIEntityCpntSettings*> settings;
    settings.Append(&gauge);
    settings.Append(&m_oGameUi);
    m_pEntity = std::make_unique<qCEntity>(&m_oScene);
    m_pEntity->Build(settings);
    m_pEntity->EnterScene();
    auto* cpnt = static_cast<qCEntityCpntGaugeUi*>(m_pEntity->FindCpnt(qCEntityCpntGaugeUi::GetStaticMetaClass()));
    ASSERT_NE(cpnt, nullptr);
    ASSERT_NE(cpnt->GetGauge(), nullptr);
    EXPECT_EQ(cpnt->GetCircularGauge(), nullptr);
    EXPECT_FALSE(cpnt->GetSecondValue().IsBound()) << "the second value is bound only while it is used";
    cpnt->UpdateGauges(1.0f, 0.0f);
    EXPECT_FALSE(cpnt->GetGauge()->IsVisible()) << "inactive: the fill moves, the visibility does not";
    EXPECT_EQ(cpnt->GetGauge()->m_fPrimaryFill, 1.0f);
    cpnt->Activate();
    EXPECT_EQ(cpnt->GetGauge()->m_fPrimaryFill, 2.0f) << "no clamping";
    // 2 is not exactly 1, so the rule for a full gauge does not apply and the gauge shows although
    // m_bVisibleWhenFull is off.
    EXPECT_TRUE(cpnt->GetGauge()->IsVisible());
    struct SCase
    {
        bool useSecond;
        f32 value, second;
        bool shown;
    };
    // Only hiding when full is switched on, so 0 still shows and 0.999 does too, since the
    // comparison with 1 is exact. In the last two cases the second value decides: 0.5 with a
    // second value of 1 is hidden, though the first value alone would show it.
    for (const SCase& c : {SCase{false, 1.0f, 0.3f, false}, SCase{false, 0.999f, 0.0f, true}, SCase{false, 0.0f, 0.0f, true},
                           SCase{true, 0.0f, 0.5f, true}, SCase{true, 0.5f, 1.0f, false}})
    {
        SCOPED_TRACE(testing::Message() << c.value << " " << c.second);
        // Changed on the settings after the component was built. The component reads the flag
        // through its settings at each update, so the next call already follows it.
        gauge.m_bUseSecondValue = c.useSecond;
        cpnt->UpdateGauges(c.value, c.second);
        EXPECT_EQ(cpnt->GetGauge()->IsVisible(), c.shown);
        EXPECT_EQ(cpnt->GetGauge()->m_fSecondaryFill, c.second);
    }
}

TEST(EntityGaugeUiSettings, OldDataReadsWithoutTheWindowBaseAndEachFieldFromItsVersion)
{
    EnsureMetaStarted();
    // Each version adds to the end of the one before: 1.0 has the name, the picker and the value,
    // 1.1 the flag for a full gauge, 1.2 the second value and the flag for an empty gauge, 1.3 the
    // flag that uses the second value.
    for (u16 minor : {u16(0), u16(2), u16(3)})
    {
        SCOPED_TRACE(minor);
        qCEntityCpntGaugeUiSettings written;
        written.m_oValue.m_oDefault.SetFloat(0.5f);
        CRecords records;
        records.emplace_back().m_cKind = 'N';
        CRecordingSaver s(records);
        ASSERT_TRUE(written.qIEntityCpntSettings::Serialize(s));
        qCTString<> name("Bar");
        ASSERT_TRUE(s.SerializeString(name, ""));
        ASSERT_TRUE(s.SerializeObject(written.m_oGameUiPicker, ""));
        ASSERT_TRUE(s.SerializeObject(written.m_oValue, ""));
        // Each flag is saved as the opposite of what is expected when it is absent, so a flag that
        // was read can be told from one left alone. Under 1.2 both visibility flags come back
        // false while the second value stays unused.
        bool off = false, on = true;
        if (minor >= 1)
        {
            ASSERT_TRUE(s.SerializeBool(off, ""));
        }
        if (minor >= 2)
        {
            ASSERT_TRUE(s.SerializeObject(written.m_oSecondValue, ""));
            ASSERT_TRUE(s.SerializeBool(off, ""));
        }
        if (minor >= 3)
        {
            ASSERT_TRUE(s.SerializeBool(on, ""));
        }
        CRecordingLoader loader(records);
        loader.m_FileVersions[qCEntityCpntGaugeUiSettings::s_pMetaClass->GetTypeId()] = {1, minor};
        qCEntityCpntGaugeUiSettings read;
        ASSERT_TRUE(loader.SerializeRoot(&read, "Root"));
        EXPECT_EQ(read.m_sWindowName, name);
        EXPECT_EQ(read.m_oValue.m_oDefault.GetFloat(), 0.5f);
        EXPECT_EQ(read.m_bVisibleWhenFull, minor < 1);
        EXPECT_EQ(read.m_bVisibleWhenEmpty, minor < 2);
        EXPECT_EQ(read.m_bUseSecondValue, minor >= 3);
    }
}

namespace
{
// The least a game needs to exist here: a root state class, which may be null because no state is
// ever started. The test wants just its camera.
class CTestGame : public qIGame
{
public:
    qIMetaClass* GetRootStateClass() const override { return nullptr; }
};
} // namespace

// A following screen is centred over the locator's projection at activation and on each last update,
// and stops following when deactivated. The camera's eye on its target projects with the identity.
TEST_F(EntityWindowUiTest, AFollowingScreenStaysOverItsLocator)
{
    // The current instance is kept and put back at the end. The inner block bounds the life of the
    // test's game, and the entity is reset inside it, so the component goes while that game and
    // its camera still exist.
    qIGame* before = qIGame::GetInstance();
    {
        CTestGame game;
        *qIGame::GetInstanceAddress() = &game;
        game.GetGameCamera().SetEye(qCVec3(0, 0, 0));
        game.GetGameCamera().SetTarget(qCVec3(0, 0, 0));
        m_oGameUi.m_bFollowLocator = true;
        m_oGameUi.m_oRootDesc.m_fSizeX = 0.1f;
        m_oGameUi.m_oRootDesc.m_fSizeY = 0.1f;
        Build();
        m_pEntity->SetPositionRaw(qCVec3(0.5f, 0.0f, 0.0f), "");
        m_pGameUiCpnt->Activate();
        EXPECT_TRUE(m_pGameUiCpnt->IsFollowing());
        const qCUIWindow* screen = m_pGameUiCpnt->GetRootWindow();
        const i32 half = screen->GetRect().m_iWidth / 2;
        // The desktop is 1920 wide, so 0.5 projects to 960 + 480 = 1440. Half the screen's width
        // is taken off because the rectangle is placed by its left edge: a screen 192 wide would
        // start at 1344.
        EXPECT_EQ(screen->GetRect().m_iX, 1440 - half);
        m_pEntity->SetPositionRaw(qCVec3(-0.5f, 0.0f, 0.0f), "");
        // No frame loop runs here, so the last update is called by hand. It projects the new
        // position, 960 - 480 = 480, and centres the screen there again.
        m_pGameUiCpnt->LastUpdate(qSTime());
        EXPECT_EQ(screen->GetRect().m_iX, 480 - half);
        m_pGameUiCpnt->Deactivate();
        EXPECT_FALSE(m_pGameUiCpnt->IsFollowing());
        m_pEntity.reset();
        *qIGame::GetInstanceAddress() = nullptr;
    }
    *qIGame::GetInstanceAddress() = before;
}

// Unnamed, an element component takes the first window of its class below the root; by layer, none.
TEST_F(EntityWindowUiTest, UnnamedElementComponentsTakeTheFirstWindowOfTheirClass)
{
    // The plain child named Gauge comes before this one in the screen, so taking the first child
    // would give the wrong window. It is the class that picks Bar.
    qC2dElementDesc* bar = m_oGameUi.m_oRootDesc.AddNewChild(qCUIGaugeDesc::GetStaticMetaClass());
    bar->m_sName = qCTString<>("Bar");
    for (bool byLayer : {false, true})
    {
        SCOPED_TRACE(byLayer);
        qCEntityCpntGaugeUiSettings gauge;
        gauge.m_bUseLayer = byLayer;
        gauge.m_iLayerId = i32(kLayer);
        qCTVector<qIEntityCpntSettings*> settings;
        settings.Append(&gauge);
        settings.Append(&m_oGameUi);
        m_pEntity = std::make_unique<qCEntity>(&m_oScene);
        m_pEntity->Build(settings);
        m_pEntity->EnterScene();
        auto* cpnt = static_cast<qCEntityCpntGaugeUi*>(m_pEntity->FindCpnt(qCEntityCpntGaugeUi::GetStaticMetaClass()));
        ASSERT_NE(cpnt, nullptr);
        if (byLayer)
        {
            // The layer is what gets bound, and it is no gauge. The search by class does not go on
            // below it, although the entity's screen hangs there with a gauge inside.
            EXPECT_EQ(cpnt->GetGauge(), nullptr);
            continue;
        }
        ASSERT_NE(cpnt->GetGauge(), nullptr);
        EXPECT_EQ(cpnt->GetGauge()->GetName(), qCTString<>("Bar"));
    }
}

// The scroll value moves the panel's bar, clamped to [0, 1], only when the settings use it.
TEST_F(EntityWindowUiTest, ScrollValueSetsTheClampedBarPosition)
{
    qC2dElementDesc* panel = m_oGameUi.m_oRootDesc.AddNewChild(qCUIScrollPanelDesc::GetStaticMetaClass());
    panel->m_sName = qCTString<>("List");
    for (bool use : {false, true})
    {
        SCOPED_TRACE(use);
        qCEntityCpntScrollPanelUiSettings scroll;
        // The flag covers the push at activation: without it the bar stays at 0 although the
        // default value is 0.25.
        scroll.m_bUseScroll = use;
        scroll.m_oScroll.m_oDefault.SetFloat(0.25f);
        qCTVector<qIEntityCpntSettings*> settings;
        settings.Append(&scroll);
        settings.Append(&m_oGameUi);
        m_pEntity = std::make_unique<qCEntity>(&m_oScene);
        m_pEntity->Build(settings);
        m_pEntity->EnterScene();
        auto* cpnt =
            static_cast<qCEntityCpntScrollPanelUi*>(m_pEntity->FindCpnt(qCEntityCpntScrollPanelUi::GetStaticMetaClass()));
        ASSERT_NE(cpnt, nullptr);
        qCUIScrollPanel* found = cpnt->GetScrollPanel();
        ASSERT_NE(found, nullptr);
        ASSERT_NE(found->m_pBar, nullptr);
        cpnt->Activate();
        EXPECT_EQ(found->m_pBar->m_fPosition, use ? 0.25f : 0.0f);
        // SetScroll is called directly and takes effect under either flag: -1 becomes 0, 3 becomes
        // 1 and 0.5 is kept. Coming last, 0.5 also shows that the bar leaves its end again.
        for (const f32 v : {-1.0f, 3.0f, 0.5f})
        {
            cpnt->SetScroll(qCEntityValueUnion(v));
            EXPECT_EQ(found->m_pBar->m_fPosition, v < 0 ? 0.0f : v > 1 ? 1.0f : v);
        }
    }
}

// The colour reaches the picture when asked; picture data older than 1.3 reads without the window base.
TEST_F(EntityWindowUiTest, PictureTakesTheColourAndOldDataReads)
{
    qC2dElementDesc* picture = m_oGameUi.m_oRootDesc.AddNewChild(qC2dPictureDesc::GetStaticMetaClass());
    picture->m_sName = qCTString<>("Icon");
    qCEntityCpntPictureUiSettings settingsPicture;
    settingsPicture.m_bUseColor = true;
    // A green of 0.5 is neither 0 nor 1, so a picture left black or white could not pass for one
    // that took the colour.
    settingsPicture.m_oColor.m_oDefault.SetColor(qCColor(0.0f, 0.5f, 1.0f, 1.0f));
    qCTVector<qIEntityCpntSettings*> settings;
    settings.Append(&settingsPicture);
    settings.Append(&m_oGameUi);
    m_pEntity = std::make_unique<qCEntity>(&m_oScene);
    m_pEntity->Build(settings);
    m_pEntity->EnterScene();
    auto* cpnt = static_cast<qCEntityCpntPictureUi*>(m_pEntity->FindCpnt(qCEntityCpntPictureUi::GetStaticMetaClass()));
    ASSERT_NE(cpnt, nullptr);
    ASSERT_NE(cpnt->GetPicture(), nullptr);
    cpnt->Activate();
    EXPECT_EQ(cpnt->GetPicture()->m_cColor.m_fG, 0.5f);
    // m_oTexture of the settings has no source and no default texture here, so activation has an
    // empty value to hand over.
    EXPECT_EQ(cpnt->GetPicture()->m_oTexture.Get(), nullptr) << "an empty texture value clears the picture";

    qCEntityCpntPictureUiSettings written;
    CRecords records;
    records.emplace_back().m_cKind = 'N';
    CRecordingSaver s(records);
    ASSERT_TRUE(written.qIEntityCpntSettings::Serialize(s));
    qCTString<> name("Icon");
    // The layout of 1.2 is window name, picker, texture, colour flag and colour. It has no flag
    // for the texture, so m_bUseTexture cannot come from the data.
    ASSERT_TRUE(s.SerializeString(name, ""));
    ASSERT_TRUE(s.SerializeObject(written.m_oGameUiPicker, ""));
    ASSERT_TRUE(s.SerializeObject(written.m_oTexture, ""));
    bool colour = true;
    ASSERT_TRUE(s.SerializeBool(colour, ""));
    ASSERT_TRUE(s.SerializeObject(written.m_oColor, ""));
    CRecordingLoader loader(records);
    // Both the change at 1.3, which brought the window base, and the one at 1.4, which brought the
    // texture flag, lie after this version, so one read covers the two.
    loader.m_FileVersions[qCEntityCpntPictureUiSettings::s_pMetaClass->GetTypeId()] = {1, 2};
    qCEntityCpntPictureUiSettings read;
    ASSERT_TRUE(loader.SerializeRoot(&read, "Root"));
    EXPECT_EQ(read.m_sWindowName, name);
    EXPECT_TRUE(read.m_bUseColor);
    EXPECT_TRUE(read.m_bUseTexture) << "before 1.4 the texture is always used";
}

namespace
{
// A screen with two game buttons; the button component drives the first it finds (or the named
// one), with a counter component picked for each of the six slots.
class EntityButtonUiTest : public EntityWindowUiTest
{
protected:
    void SetUp() override
    {
        EntityWindowUiTest::SetUp();
        // The order matters: with no window name set, the component takes the first game button it
        // meets, and the tests expect that to be Play.
        for (const char* name : {"Play", "Quit"})
            m_oGameUi.m_oRootDesc.AddNewChild(qCUIGameButtonDesc::GetStaticMetaClass())->m_sName = qCTString<>(name);
        const char* names[qCEntityCpntButtonUiSettings::Cpnt_Count] = {"OnActivated", "OnHovered", "OnPressed",
                                                                       "OnActive",    "OnEnabled", "OnDisabled"};
        // Both tables follow the slot numbers that GetPickedCpnt takes, from activated to
        // disabled. A new slot has to go into the same place in each, or a picker would be paired
        // with another slot's counter.
        qCEntityCpntPicker* pickers[] = {&m_oButton.m_oActivatedCpnt, &m_oButton.m_oHoveredCpnt, &m_oButton.m_oPressedCpnt,
                                         &m_oButton.m_oActiveCpnt,    &m_oButton.m_oEnabledCpnt, &m_oButton.m_oDisabledCpnt};
        for (u32 i = 0; i < qCEntityCpntButtonUiSettings::Cpnt_Count; ++i)
        {
            m_aoCalls[i].m_oName.SetNameString(qCTString<qChar>(names[i]));
            // The picker gets the very id the counter is named with, which is how it finds that
            // counter among the entity's components.
            pickers[i]->m_oMainId = m_aoCalls[i].m_oName;
        }
    }
    // Builds the entity with the button, the six counters and the game UI, and activates nothing;
    // each test does that itself, the screen first. As in the label fixture, m_oWindow is left out
    // and m_pWindowCpnt stays null.
    qCEntityCpntButtonUi* BuildButton()
    {
        qCTVector<qIEntityCpntSettings*> settings;
        settings.Append(&m_oButton);
        for (qCEntityCpntCounterSettings& call : m_aoCalls)
            settings.Append(&call);
        settings.Append(&m_oGameUi);
        m_pEntity = std::make_unique<qCEntity>(&m_oScene);
        m_pEntity->Build(settings);
        m_pEntity->EnterScene();
        m_pGameUiCpnt = static_cast<qCEntityCpntGameUi*>(m_pEntity->FindCpnt(qCEntityCpntGameUi::GetStaticMetaClass()));
        auto* cpnt = static_cast<qCEntityCpntButtonUi*>(m_pEntity->FindCpnt(qCEntityCpntButtonUi::GetStaticMetaClass()));
        // The listeners join before a test activates the button, so m_sValues starts with what
        // activation publishes. One handler serves the five ids, so the characters stand in the
        // order the values are sent, not in the order of this list.
        for (u32 id : {qCEntityCpntButtonUi::kHoveredValueId, qCEntityCpntButtonUi::kPressedValueId,
                       qCEntityCpntButtonUi::kActiveValueId, qCEntityCpntButtonUi::kEnabledValueId,
                       qCEntityCpntButtonUi::kDisabledValueId})
            cpnt->GetValueListeners(id)->Append(qCEntityValueListener::FromMember<&EntityButtonUiTest::OnValue>(this));
        return cpnt;
    }
    void OnValue(const qCEntityValueUnionArg& value) { m_sValues += value.GetBool() ? '1' : '0'; }
    // Which of the six picked components are active, as 0/1 in slot order.
    std::string ActiveCpnts(const qCEntityCpntButtonUi& cpnt) const
    {
        std::string out;
        // A slot whose picker found nothing counts as 0, the same as a component that is not
        // active.
        for (u32 i = 0; i < qCEntityCpntButtonUiSettings::Cpnt_Count; ++i)
            out += cpnt.GetPickedCpnt(i) && cpnt.GetPickedCpnt(i)->IsActive() ? '1' : '0';
        return out;
    }

    qCEntityCpntButtonUiSettings m_oButton;
    qCEntityCpntCounterSettings m_aoCalls[qCEntityCpntButtonUiSettings::Cpnt_Count];
    std::string m_sValues;
};
} // namespace

// Activation publishes the state at once: five values in table order (hovered, pressed, active,
// enabled, disabled) and the matching components; each state change sends all five again.
TEST_F(EntityButtonUiTest, TheButtonsStateGoesOutAsValuesAndComponentActivations)
{
    qCEntityCpntButtonUi* cpnt = BuildButton();
    ASSERT_NE(cpnt->GetButton(), nullptr);
    EXPECT_EQ(cpnt->GetButton()->GetName(), qCTString<>("Play")) << "unnamed: the first game button";
    m_pGameUiCpnt->Activate();
    cpnt->Activate();
    // Only Enabled is true for a button at rest. The component string has one more place in front,
    // for the Activated slot, so the same state reads 000010 there.
    EXPECT_EQ(m_sValues, "00010");
    EXPECT_EQ(ActiveCpnts(*cpnt), "000010");

    struct SCase
    {
        i32 state;
        const char* values;
        const char* cpnts;
    };
    // Hovered, pressed and active exclude one another, while enabled stays 1 through all four. The
    // first component slot stays 0, because a change of state is not an activation of the button.
    const SCase cases[] = {
        {qSUIGameButtonState::Hovered, "10010", "010010"},
        {qSUIGameButtonState::Pressed, "01010", "001010"},
        {qSUIGameButtonState::Active, "00110", "000110"},
        {qSUIGameButtonState::Standard, "00010", "000010"},
    };
    struct SCount
    {
        u32 m_uChanges = 0;
        void On(qCUIGameButton*) { ++m_uChanges; }
    } count;
    // Connected after the activation, so the state sent at that moment is not counted and the
    // total below is one for each case.
    cpnt->m_oStateChangedSignal.ConnectMember<&SCount::On>(&count);
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.state);
        m_sValues.clear();
        cpnt->GetButton()->ApplyState(c.state, true);
        EXPECT_EQ(m_sValues, c.values);
        EXPECT_EQ(ActiveCpnts(*cpnt), c.cpnts);
    }
    EXPECT_EQ(count.m_uChanges, 4u);

    // Inactive, the button's changes go nowhere; the components keep what they last received.
    cpnt->Deactivate();
    m_sValues.clear();
    cpnt->GetButton()->ApplyState(qSUIGameButtonState::Hovered, true);
    EXPECT_EQ(m_sValues, "");
    EXPECT_EQ(ActiveCpnts(*cpnt), "000010");
}

// A copy of an active button component takes its button and picked components but joins none of
// the button's lists: the button's changes reach only the original, and the copy goes after the
// entity and its button without touching them.
TEST_F(EntityButtonUiTest, ACopyThroughTheMetaClassJoinsNoneOfTheButtonsLists)
{
    qCEntityCpntButtonUi* cpnt = BuildButton();
    m_pGameUiCpnt->Activate();
    cpnt->Activate();
    // The copy is made in raw memory on the stack with the component's size and alignment. Nothing
    // destroys it by itself, hence the explicit destructor call at the end of the test.
    alignas(qCEntityCpntButtonUi) unsigned char storage[sizeof(qCEntityCpntButtonUi)];
    ASSERT_TRUE(qCEntityCpntButtonUi::GetStaticMetaClass()->CopyConstruct(storage, cpnt));
    auto* copy = reinterpret_cast<qCEntityCpntButtonUi*>(storage);
    EXPECT_EQ(copy->GetButton(), cpnt->GetButton());
    // Slot 4 is the Enabled component, the one that the button's resting state has activated.
    EXPECT_EQ(copy->GetPickedCpnt(4), cpnt->GetPickedCpnt(4));
    struct SCount
    {
        u32 m_uChanges = 0;
        void On(qCUIGameButton*) { ++m_uChanges; }
    } original, copied;
    // Each object has its own signal with its own counter, so a copy that had joined the button's
    // lists would show up as a count of 1 on the second.
    cpnt->m_oStateChangedSignal.ConnectMember<&SCount::On>(&original);
    copy->m_oStateChangedSignal.ConnectMember<&SCount::On>(&copied);
    cpnt->GetButton()->ApplyState(qSUIGameButtonState::Hovered, true);
    EXPECT_EQ(original.m_uChanges, 1u);
    EXPECT_EQ(copied.m_uChanges, 0u);

    m_pEntity.reset();
    copy->~qCEntityCpntButtonUi();
}

// An Enabled value of false disables the button at activation, which publishes Disabled; the title
// and its colour come from their values only when overridden.
TEST_F(EntityButtonUiTest, EnabledTitleAndColourValues)
{
    // Quit is the second button in the screen, so finding it shows that a name goes before the
    // rule of the first button.
    m_oButton.m_sWindowName = qCTString<>("Quit");
    m_oButton.m_oEnabled.m_oDefault.SetBool(false);
    m_oButton.m_bOverrideTitle = true;
    m_oButton.m_oTitle.m_oDefault.SetString("Leave"_qs);
    // The colour value is set but its override flag is not, so red must not reach the title.
    m_oButton.m_oTitleColor.m_oDefault.SetColor(qCColor(1.0f, 0.0f, 0.0f, 1.0f));
    qCEntityCpntButtonUi* cpnt = BuildButton();
    ASSERT_NE(cpnt->GetButton(), nullptr);
    EXPECT_EQ(cpnt->GetButton()->GetName(), qCTString<>("Quit"));
    // Taken before the activation, the moment when a colour would be pushed.
    const qCColor before = cpnt->GetButton()->m_cTextColor;
    m_pGameUiCpnt->Activate();
    cpnt->Activate();
    EXPECT_TRUE(cpnt->GetButton()->IsDisabled());
    // Only the last five characters are compared, so the check holds however often the state is
    // sent on the way to Disabled. They read from hovered to disabled, and just the last one is 1.
    EXPECT_EQ(m_sValues.substr(m_sValues.size() - 5), "00001");
    EXPECT_EQ(ActiveCpnts(*cpnt), "000001");
    EXPECT_EQ(Text(cpnt->GetButton()), "Leave");
    EXPECT_EQ(cpnt->GetButton()->m_cTextColor.m_fG, before.m_fG) << "the colour is not overridden";
}

// Each activation of the button fires the signal, then asks the Activated component to activate.
TEST_F(EntityButtonUiTest, ActivationFiresTheSignalThenActivatesItsComponent)
{
    qCEntityCpntButtonUi* cpnt = BuildButton();
    m_pGameUiCpnt->Activate();
    cpnt->Activate();
    std::vector<qCUIGameButton*> told;
    struct SLog
    {
        std::vector<qCUIGameButton*>* m_pTold;
        void On(qCUIGameButton* button) { m_pTold->push_back(button); }
    } log{&told};
    cpnt->m_oActivatedSignal.ConnectMember<&SLog::On>(&log);
    // Calls the button's delegate directly, in place of a user's input. The signal and the picked
    // component hang on this one delegate, so a single call exercises both.
    cpnt->GetButton()->m_dActivated.Invoke({cpnt->GetButton(), true});
    EXPECT_EQ(told, std::vector<qCUIGameButton*>{cpnt->GetButton()});
    EXPECT_TRUE(cpnt->GetPickedCpnt(qCEntityCpntButtonUiSettings::Cpnt_Activated)->IsActive());
    cpnt->Deactivate();
    cpnt->GetButton()->m_dActivated.Invoke({cpnt->GetButton(), true});
    EXPECT_EQ(told.size(), 1u) << "inactive: no listener on the button";
}

TEST(EntityButtonUiSettings, EachPickerFromItsVersion)
{
    EnsureMetaStarted();
    qCEntityCpntButtonUiSettings written;
    written.m_bOverrideTitle = true;
    const char* names[6] = {"A", "H", "P", "Ac", "E", "D"};
    for (u32 i = 0; i < 6; ++i)
        const_cast<qCEntityCpntPicker&>(written.GetCpntPicker(i)).m_oMainId.SetNameString(qCTString<qChar>(names[i]));
    written.m_oEnabled.m_oDefault.SetBool(false);
    struct SCase
    {
        u16 minor;
        const char* named; // which of the six pickers came back named
        bool enabled;
    };
    // The digits follow the slots activated, hovered, pressed, active, enabled and disabled.
    // Version 1.0 has the first alone, 1.1 adds hovered, pressed and enabled, 1.2 active and 1.3
    // disabled. The Enabled value comes with 1.4: it was saved as false, so reading true means
    // that it was left at its default.
    const SCase cases[] = {{0, "100000", true}, {1, "111010", true}, {2, "111110", true}, {3, "111111", true}, {4, "111111", false}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.minor);
        // The stored layout of that version: what a writer of then put down.
        CRecords records;
        CRecordingSaver saver(records);
        ASSERT_TRUE(saver.SerializeRoot(&written, "Root"));
        CRecordingLoader loader(records);
        // The saver runs alike on each pass, so the version given here is what makes the passes
        // differ.
        loader.m_FileVersions[qCEntityCpntButtonUiSettings::s_pMetaClass->GetTypeId()] = {1, c.minor};
        qCEntityCpntButtonUiSettings read;
        loader.SerializeRoot(&read, "Root");
        EXPECT_TRUE(read.m_bOverrideTitle);
        std::string named;
        // A picker that was not read has a main id of 0, so a nonzero id shows that its name came
        // back.
        for (u32 i = 0; i < 6; ++i)
            named += read.GetCpntPicker(i).m_oMainId.GetId() != 0 ? '1' : '0';
        EXPECT_EQ(named, c.named);
        EXPECT_EQ(read.m_oEnabled.m_oDefault.GetBool(), c.enabled);
    }
}

namespace
{
// A zone holding "Top" over "Bottom" (linked both ways); zone and listener components with counter
// components as their targets. Values are logged as 0/1 per list, in the order they come.
class EntityNavigationUiTest : public EntityWindowUiTest
{
protected:
    void SetUp() override
    {
        EntityWindowUiTest::SetUp();
        qC2dElementDesc* zone = m_oGameUi.m_oRootDesc.AddNewChild(qCUINavigableZoneDesc::GetStaticMetaClass());
        zone->m_sName = qCTString<>("Zone");
        const char* names[2] = {"Top", "Bottom"};
        for (u32 i = 0; i < 2; ++i)
        {
            auto* navigable = static_cast<qCUINavigableDesc*>(zone->AddNewChild(qCUINavigableDesc::GetStaticMetaClass()));
            navigable->m_sName = qCTString<>(names[i]);
            // Each of the two names the other: for i = 0, Top gets Bottom as its Down link, and
            // for i = 1, Bottom gets Top as its Up link. The left and right links stay empty, so
            // those directions are closed in the tests.
            navigable->m_asLinkNames[i == 0 ? qCUINavigable::Down : qCUINavigable::Up] = qCTString<>(names[1 - i]);
        }
        m_oZone.m_sWindowName = qCTString<>("Zone");
        m_oZone.m_oFocusChangedCpnt.m_oMainId.SetNameString("OnFocusChange"_qs);
        m_oListener.m_sWindowName = qCTString<>("Bottom");
        m_oListener.m_oFocusCpnt.m_oMainId.SetNameString("OnFocus"_qs);
        m_oListener.m_oEnabledCpnt.m_oMainId.SetNameString("OnEnabled"_qs);
        m_oListener.m_oValidateCpnt.m_oMainId.SetNameString("OnValidate"_qs);
        // The names repeat those given to the pickers above, which is how each picker finds its
        // counter. The index is the one TargetActive takes: 0 focus change, 1 focus, 2 enabled, 3
        // validate.
        const char* targets[4] = {"OnFocusChange", "OnFocus", "OnEnabled", "OnValidate"};
        for (u32 i = 0; i < 4; ++i)
            m_aoTargets[i].m_oName.SetNameString(qCTString<qChar>(targets[i]));
    }
    void BuildNavigation()
    {
        qCTVector<qIEntityCpntSettings*> settings;
        settings.Append(&m_oZone);
        settings.Append(&m_oListener);
        for (qCEntityCpntCounterSettings& target : m_aoTargets)
            settings.Append(&target);
        settings.Append(&m_oGameUi);
        m_pEntity = std::make_unique<qCEntity>(&m_oScene);
        m_pEntity->Build(settings);
        m_pGameUiCpnt = static_cast<qCEntityCpntGameUi*>(m_pEntity->FindCpnt(qCEntityCpntGameUi::GetStaticMetaClass()));
        m_pZoneCpnt = static_cast<qCEntityCpntNavigableZoneUi*>(m_pEntity->FindCpnt(qCEntityCpntNavigableZoneUi::GetStaticMetaClass()));
        m_pListenerCpnt =
            static_cast<qCEntityCpntNavigableListenerUi*>(m_pEntity->FindCpnt(qCEntityCpntNavigableListenerUi::GetStaticMetaClass()));
        using L = qCEntityValueListener;
        // The four ids are consecutive, running up, down, left, right, and the values are sent in
        // that order. A log of 0100 therefore means that only down is open.
        for (u32 id = qCEntityCpntNavigableZoneUi::kCanMoveUpValueId; id <= qCEntityCpntNavigableZoneUi::kCanMoveRightValueId; ++id)
            m_pZoneCpnt->GetValueListeners(id)->Append(L::FromMember<&EntityNavigationUiTest::OnMove>(this));
        m_pListenerCpnt->GetValueListeners(qCEntityCpntNavigableListenerUi::kFocusedValueId)
            ->Append(L::FromMember<&EntityNavigationUiTest::OnFocused>(this));
        m_pListenerCpnt->GetValueListeners(qCEntityCpntNavigableListenerUi::kDisabledValueId)
            ->Append(L::FromMember<&EntityNavigationUiTest::OnDisabled>(this));
        // The scene is entered after the listeners have joined, because binding a zone already
        // publishes its moves. Entered any earlier, that first 0000 would go unheard.
        m_pEntity->EnterScene();
    }
    // The screen shown and both components active: their windows show, so the navigables can
    // take the focus.
    void ActivateAll()
    {
        m_pGameUiCpnt->Activate();
        m_pZoneCpnt->Activate();
        m_pListenerCpnt->Activate();
    }
    // The four targets share one class, so a search by class cannot tell them apart. Each
    // component is known by the address of its settings instead, which is that of the matching
    // entry in m_aoTargets.
    bool TargetActive(u32 i) const
    {
        const qIEntityCpnt* cpnt = m_pEntity->FindCpnt(qCEntityCpntCounter::GetStaticMetaClass());
        for (qIEntityCpnt* c : m_pEntity->GetCpnts())
            if (c->GetSettings() == &m_aoTargets[i])
                cpnt = c;
        return cpnt->IsActive();
    }
    // Looks in the screen that was built, not in the descriptors, so it needs BuildNavigation to
    // have run and the game UI component to be there.
    qCUINavigable* Navigable(const char* name) const
    {
        return m_pGameUiCpnt->GetRootWindow()->FindDescendantOf<qCUINavigable>(qCTString<>(name));
    }
    // One character is added for each value and nothing is dropped, so a log shows the order as
    // well as the number of changes: 10 in m_sFocused is a focus gained and then lost.
    void OnMove(const qCEntityValueUnionArg& v) { m_sMoves += v.GetBool() ? '1' : '0'; }
    void OnFocused(const qCEntityValueUnionArg& v) { m_sFocused += v.GetBool() ? '1' : '0'; }
    void OnDisabled(const qCEntityValueUnionArg& v) { m_sDisabled += v.GetBool() ? '1' : '0'; }

    qCEntityCpntNavigableZoneUiSettings m_oZone;
    qCEntityCpntNavigableListenerUiSettings m_oListener;
    qCEntityCpntCounterSettings m_aoTargets[4];
    qCEntityCpntNavigableZoneUi* m_pZoneCpnt = nullptr;
    qCEntityCpntNavigableListenerUi* m_pListenerCpnt = nullptr;
    std::string m_sMoves, m_sFocused, m_sDisabled;
};
} // namespace

// The zone's four directions go out at binding and at every focus change; each change also
// activates the picked component and calls the signal with the new focus.
TEST_F(EntityNavigationUiTest, TheZonePublishesItsMovesAtBindingAndOnEveryFocusChange)
{
    BuildNavigation();
    ASSERT_NE(m_pZoneCpnt->GetZone(), nullptr);
    EXPECT_EQ(m_sMoves, "0000") << "no focus yet";
    ActivateAll();
    // Cleared after activation, so that the strings below hold nothing but the focus changes that
    // follow.
    m_sMoves.clear();
    std::vector<qCUINavigable*> told;
    struct SLog
    {
        std::vector<qCUINavigable*>* m_pTold;
        void On(qCUINavigable* n) { m_pTold->push_back(n); }
    } log{&told};
    m_pZoneCpnt->m_oFocusChangedSignal.ConnectMember<&SLog::On>(&log);
    // With no navigable given, the focus goes to Top, the first in the zone. The true passed here
    // ends up as the zone's click-to-focus flag.
    m_pZoneCpnt->ResetNavigation(true, nullptr);
    EXPECT_EQ(m_sMoves, "0100") << "on Top: down only";
    EXPECT_TRUE(m_pZoneCpnt->GetZone()->m_bClickToFocus);
    EXPECT_TRUE(TargetActive(0));
    m_sMoves.clear();
    m_pZoneCpnt->GetZone()->MoveDown();
    // Bottom has just its Up link, so the picture is reversed once the focus has moved.
    EXPECT_EQ(m_sMoves, "1000");
    // The signal was called once for each change with the navigable that took the focus, first by
    // the reset and then by the move.
    EXPECT_EQ(told, (std::vector<qCUINavigable*>{Navigable("Top"), Navigable("Bottom")}));
}

// A false enabling value disables the zone at activation: the next focus change publishes no moves.
TEST_F(EntityNavigationUiTest, AFalseEnablingValueDisablesTheZone)
{
    m_oZone.m_oZoneEnabled.m_oDefault.SetBool(false);
    BuildNavigation();
    ActivateAll();
    EXPECT_FALSE(m_pZoneCpnt->GetZone()->IsEnabled());
    m_sMoves.clear();
    m_pZoneCpnt->GetZone()->SetFocus(Navigable("Bottom"), true);
    // On an enabled zone the focus on Bottom gives 1000, as its Up link is set. The four values
    // are still sent, and the disabled zone makes each of them false.
    EXPECT_EQ(m_sMoves, "0000");
}

// The listener under "Bottom": focus, enabling and validation of that navigable become values and
// activation requests; activation pushes the current focus and enabled state.
TEST_F(EntityNavigationUiTest, TheListenerFollowsItsNavigable)
{
    BuildNavigation();
    qCUINavigable* bottom = Navigable("Bottom");
    ASSERT_NE(bottom, nullptr);
    // The window the listener is bound to is itself a navigable, so that one is taken. A window of
    // another kind leads to the navigable above it.
    EXPECT_EQ(m_pListenerCpnt->m_pNavigable, bottom);
    ActivateAll();
    // A single character also shows that entering the scene published no focus, since the log has
    // been open from before that.
    EXPECT_EQ(m_sFocused, "0") << "activation pushes the focus";
    EXPECT_EQ(m_sDisabled, "0") << "and the enabled state";
    m_sFocused.clear();
    m_sDisabled.clear();
    m_pZoneCpnt->ResetNavigation(false, bottom);
    EXPECT_EQ(m_sFocused, "1");
    EXPECT_TRUE(TargetActive(1));
    m_pZoneCpnt->GetZone()->MoveUp();
    EXPECT_EQ(m_sFocused, "10");
    // The focus component follows in both directions: losing the focus asks it to deactivate.
    EXPECT_FALSE(TargetActive(1));

    bottom->SetEnabled(false);
    // The value says disabled, the reverse of the argument: SetEnabled(false) logs 1 and
    // SetEnabled(true) logs 0.
    EXPECT_EQ(m_sDisabled, "1");
    bottom->SetEnabled(true);
    EXPECT_EQ(m_sDisabled, "10");
    EXPECT_TRUE(TargetActive(2));

    // Validate is called on the navigable without any input, and its effect is read from the
    // picked component alone.
    bottom->Validate();
    EXPECT_TRUE(TargetActive(3));


    // Leaving the scene detaches it.
    m_pEntity->LeaveScene();
    EXPECT_EQ(m_pListenerCpnt->m_pNavigable, nullptr);
}

TEST(EntityNavigationUiSettings, ZoneEnablingFromVersionFiveListenerPickersAlways)
{
    EnsureMetaStarted();
    qCEntityCpntNavigableZoneUiSettings zone;
    zone.m_oZoneEnabled.m_oDefault.SetBool(false);
    zone.m_oFocusChangedCpnt.m_oMainId.SetNameString("F"_qs);
    // 1.4 is the last version without the enabling value and 1.5 the first with it. It is saved as
    // false, so true under 1.4 means that the default stood. The focus picker comes back under
    // both.
    for (const u16 minor : {u16(4), u16(5)})
    {
        SCOPED_TRACE(minor);
        CRecords records;
        CRecordingSaver saver(records);
        ASSERT_TRUE(saver.SerializeRoot(&zone, "Root"));
        CRecordingLoader loader(records);
        loader.m_FileVersions[qCEntityCpntNavigableZoneUiSettings::s_pMetaClass->GetTypeId()] = {1, minor};
        qCEntityCpntNavigableZoneUiSettings read;
        loader.SerializeRoot(&read, "Root");
        EXPECT_EQ(read.m_oFocusChangedCpnt.m_oMainId.GetId(), zone.m_oFocusChangedCpnt.m_oMainId.GetId());
        EXPECT_EQ(read.m_oZoneEnabled.m_oDefault.GetBool(), minor < 5);
    }
    qCEntityCpntNavigableListenerUiSettings listener;
    listener.m_oValidateCpnt.m_oMainId.SetNameString("V"_qs);
    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(saver.SerializeRoot(&listener, "Root"));
    // No version is set for this loader, as the listener's picker does not depend on one.
    CRecordingLoader loader(records);
    qCEntityCpntNavigableListenerUiSettings read;
    ASSERT_TRUE(loader.SerializeRoot(&read, "Root"));
    EXPECT_EQ(read.m_oValidateCpnt.m_oMainId.GetId(), listener.m_oValidateCpnt.m_oMainId.GetId());
}

// The action name goes to the first input display on activation; each new value replaces it.
TEST_F(EntityWindowUiTest, InputNamesTheDisplaysAction)
{
    m_oGameUi.m_oRootDesc.AddNewChild(qCUIGameInputDisplayDesc::GetStaticMetaClass())->m_sName = qCTString<>("Prompt");
    qCEntityCpntInputUiSettings input;
    // No window name is given, so the component finds the prompt by its class, as the gauge and
    // scroll panel components do.
    input.m_oActionName.m_oDefault.SetString("UI_Validate"_qs);
    qCTVector<qIEntityCpntSettings*> settings;
    settings.Append(&input);
    settings.Append(&m_oGameUi);
    m_pEntity = std::make_unique<qCEntity>(&m_oScene);
    m_pEntity->Build(settings);
    m_pEntity->EnterScene();
    auto* cpnt = static_cast<qCEntityCpntInputUi*>(m_pEntity->FindCpnt(qCEntityCpntInputUi::GetStaticMetaClass()));
    ASSERT_NE(cpnt->GetInputDisplay(), nullptr);
    EXPECT_TRUE(cpnt->GetInputDisplay()->m_sActionName.IsEmpty()) << "inactive: nothing yet";
    cpnt->Activate();
    EXPECT_EQ(cpnt->GetInputDisplay()->m_sActionName, qCTString<>("UI_Validate"));
    // Called directly, in place of a value arriving from a source. The new name takes the place of
    // the old one and is not added to it.
    cpnt->SetActionName(qCEntityValueUnion(qCTStringRef<qChar>("UI_Back"_qs)));
    EXPECT_EQ(cpnt->GetInputDisplay()->m_sActionName, qCTString<>("UI_Back"));
}

// A layer id the desktop lacks is a warning naming the component and the id; its own layer is not.
TEST_F(EntityWindowUiTest, TheCheckNamesAMissingLayer)
{
    m_oGameUi.m_oName.SetNameString("Screen"_qs);
    qCCheckReport report;
    // The layer id is still the one SetUp gave to the desktop, so nothing is reported. The check
    // works on the settings alone, with no entity built.
    m_oGameUi.Check(0, report, nullptr);
    EXPECT_EQ(report.GetEntryCount(), 0u);
    m_oGameUi.m_iLayerId = 7;
    // The same missing layer is left out in this pass, which keeps a check run in several passes
    // from reporting it more than once.
    m_oGameUi.Check(1, report, nullptr);
    EXPECT_EQ(report.GetEntryCount(), 0u) << "pass 0 only";
    m_oGameUi.Check(0, report, nullptr);
    ASSERT_EQ(report.GetEntryCount(), 1u);
    // The message starts with a backslash and the component's name, which is why the settings were
    // named at the top.
    EXPECT_EQ(report.GetEntry(0)->m_sMessage, "\\Screen : Cannot find a GameUi Layer with id 7"_qs);
}

// Copies through the meta class: the window base and the six element components copy; a copy
// shows the same windows and the current values, and it listens to nothing, so it may outlive the
// entity whose values it was bound to.
TEST_F(EntityLabelUiTest, MetaClassCopiesKeepWindowsAndValuesAndListenToNothing)
{
    for (const qIMetaClass* meta :
         {qCEntityCpntWindowUi::GetStaticMetaClass(), qCEntityCpntLabelUi::GetStaticMetaClass(),
          qCEntityCpntPictureUi::GetStaticMetaClass(), qCEntityCpntScrollPanelUi::GetStaticMetaClass(),
          qCEntityCpntNavigableListenerUi::GetStaticMetaClass(), qCEntityCpntInputUi::GetStaticMetaClass(),
          qCEntityCpntGaugeUi::GetStaticMetaClass()})
        EXPECT_TRUE(static_cast<const qCMetaClass*>(meta)->CanCopy()) << meta->GetName().CStr();
    // The game UI component, which builds the screen the others refer to, is the one whose class
    // refuses to be copied.
    EXPECT_FALSE(static_cast<const qCMetaClass*>(qCEntityCpntGameUi::GetStaticMetaClass())->CanCopy());

    qCEntityCpntCounterSettings counter;
    counter.m_oName.SetNameString("Count"_qs);
    // The kind is set before the source, since choosing a kind clears the sources.
    m_oLabel.SetValueType(qSLabelValueType::Float);
    m_oLabel.m_eFloatDisplay = qSFloatDisplay::Percent;
    // The source names the counter component and its ratio value, so the label listens to a value
    // that another component publishes and does not rely on a default.
    m_oLabel.m_oFloat.SetSource("Count"_qs, i32(qCEntityCpntCounter::kRatioValueId));
    qCTVector<qIEntityCpntSettings*> settings;
    settings.Append(&m_oLabel);
    settings.Append(&counter);
    settings.Append(&m_oGameUi);
    m_pEntity = std::make_unique<qCEntity>(&m_oScene);
    m_pEntity->Build(settings);
    m_pEntity->EnterScene();
    auto* label = static_cast<qCEntityCpntLabelUi*>(m_pEntity->FindCpnt(qCEntityCpntLabelUi::GetStaticMetaClass()));
    qIEntityCpnt* source = m_pEntity->FindCpnt(qCEntityCpntCounter::GetStaticMetaClass());
    ASSERT_TRUE(label && source && label->GetLabel());
    label->Activate();
    // Sends a value straight to the listeners of the counter's ratio, without counting anything,
    // so the test decides what the label receives. As a percentage, 0.25 reads 25 %.
    const auto publish = [&](f32 v) { PublishEntityValue(*source->GetValueListeners(qCEntityCpntCounter::kRatioValueId), qCEntityValueUnionArg(v)); };
    publish(0.25f);
    EXPECT_EQ(Text(label->GetLabel()), "25 %");

    alignas(qCEntityCpntLabelUi) unsigned char storage[sizeof(qCEntityCpntLabelUi)];
    ASSERT_TRUE(qCEntityCpntLabelUi::GetStaticMetaClass()->CopyConstruct(storage, label));
    auto* copy = reinterpret_cast<qCEntityCpntLabelUi*>(storage);
    EXPECT_EQ(copy->GetLabel(), label->GetLabel());
    EXPECT_EQ(copy->GetWindow(), label->GetWindow());
    EXPECT_EQ(copy->GetGameUi(), label->GetGameUi());
    // The copied pickers carry the values themselves, so the copy knows its visibility without
    // being bound to a source.
    EXPECT_EQ(copy->GetPicker(qCEntityCpntWindowUi::Visible).GetValue().GetBool(), true);
    publish(0.5f);
    EXPECT_EQ(Text(label->GetLabel()), "50 %") << "the original still follows its value";

    // The entity and its value lists go first; the copy's end touches none of them.
    m_pEntity.reset();
    // The copy still has the addresses of the label and of its windows, which went with the
    // entity, so its destructor must not follow them.
    copy->~qCEntityCpntLabelUi();

    // A listener copy is attached to no navigable.
    qCEntityCpntNavigableListenerUi listener;
    alignas(qCEntityCpntNavigableListenerUi) unsigned char listenerStorage[sizeof(qCEntityCpntNavigableListenerUi)];
    qCUINavigable navigable;
    // Joins the two by hand, with no entity or zone: the navigable gets the listener in its list,
    // and the listener gets the pointer back. Both halves are needed to stand for an attached
    // component.
    navigable.AddListener(&listener);
    listener.m_pNavigable = &navigable;
    ASSERT_TRUE(qCEntityCpntNavigableListenerUi::GetStaticMetaClass()->CopyConstruct(listenerStorage, &listener));
    auto* listenerCopy = reinterpret_cast<qCEntityCpntNavigableListenerUi*>(listenerStorage);
    // The pointer is dropped and not copied. The navigable's list holds just the original, so a
    // copy that had kept the pointer would try to leave a list it is not in.
    EXPECT_EQ(listenerCopy->m_pNavigable, nullptr);
    listenerCopy->~qCEntityCpntNavigableListenerUi();
    // The navigable is declared after the listener and so is destroyed before it. Detaching here
    // ends the link while both still exist.
    listener.Detach();
}

// Moving an ancestor re-applies the window's transform: a scale about the centre depends on where
// the window is. Re-parenting the screen, a scroll of a panel above it and a plain NotifyMoved all
// reach it while the component is active; after deactivation the callback is gone.
TEST_F(EntityWindowUiTest, TheTransformFollowsMovesOfAnAncestor)
{
    m_oWindow.m_oScaleX.m_oDefault.SetFloat(2.0f);
    Build();
    m_pGameUiCpnt->Activate();
    m_pWindowCpnt->Activate();
    qCUIWindow* gauge = m_pWindowCpnt->GetWindow();
    ASSERT_NE(gauge, nullptr);
    // Scale 2 about the centre: x' = 2x - cx, so the translation is minus the centre's x.
    const auto centreX = [&] { return f32(gauge->GetPositionInRoot().m_iX) + f32(gauge->Sc_GetWidth()) * 0.5f; };
    // Element 4 is the translation in x. For a centre at 300 it is -300, and the centre stays in
    // place: 2 * 300 - 300 = 300. The lambda works the centre out anew at each call, so the later
    // checks compare with where the window is then.
    EXPECT_FLOAT_EQ(gauge->m_aTransform[4], -centreX());

    qCUIWindow* root = m_pGameUiCpnt->GetRootWindow();
    root->SetPosition(root->GetRect().m_iX + 100, root->GetRect().m_iY);
    EXPECT_NE(gauge->m_aTransform[4], -centreX()) << "a move alone tells nobody";
    // Called on the screen's root, while the transform belongs to a window below it, so the notice
    // has to travel down the tree.
    root->NotifyMoved();
    EXPECT_FLOAT_EQ(gauge->m_aTransform[4], -centreX());

    // The game UI component tells its tree after re-parenting it.
    qCUIWindow* holder = m_pLayer->AddWindow();
    // The holder gets its place before the screen is hung in it, so the notice sent by
    // SetParentWindow already finds the final position.
    holder->SetPosition(300, 40);
    m_pGameUiCpnt->SetParentWindow(holder);
    EXPECT_FLOAT_EQ(gauge->m_aTransform[4], -centreX());

    // A scroll panel tells what it scrolled.
    auto* panel = new qCUIScrollPanel();
    m_pLayer->AddChild(panel);
    panel->SetSize(400, 100);
    panel->Setup(false, 0.0f, false, false);
    m_pGameUiCpnt->SetParentWindow(panel->m_pContent);
    // The content is four times as wide as the panel, which leaves 1200 to scroll; with nothing to
    // scroll, position 1 would move no window. UpdateBar lets the bar take in the new size before
    // the position is set.
    panel->m_pContent->SetSize(1600, 100);
    panel->UpdateBar();
    const f32 before = gauge->m_aTransform[4];
    panel->SetPosition(1.0f);
    // Shows that the scroll did move the window. Without this, the next check would also pass if
    // nothing had happened at all.
    EXPECT_NE(gauge->m_aTransform[4], before);
    EXPECT_FLOAT_EQ(gauge->m_aTransform[4], -centreX());

    m_pWindowCpnt->Deactivate();
    EXPECT_FALSE(gauge->m_dMoved.IsBound());
    // Takes the screen out of the panel made for this test and puts it back into its own layer
    // before the fixture is torn down.
    m_pGameUiCpnt->SetParentWindow(m_pGameUiCpnt->GetDefaultParent());
}

// The listener's window moved under another navigable attaches to that one at the window's
// refresh; once unbound, moves no longer concern it.
TEST_F(EntityNavigationUiTest, TheListenerReattachesWhenItsWindowMovesUnderAnotherNavigable)
{
    qC2dElementDesc* zone = m_oGameUi.m_oRootDesc.FindChild(qCTString<>("Zone"));
    ASSERT_NE(zone, nullptr);
    // Badge is a plain element below Top, so the listener's window is not a navigable itself. It
    // goes into the descriptors before the entity is built.
    qC2dElementDesc* badge = zone->FindChild(qCTString<>("Top"))->AddNewChild(qC2dElementDesc::GetStaticMetaClass());
    badge->m_sName = qCTString<>("Badge");
    m_oListener.m_sWindowName = qCTString<>("Badge");
    BuildNavigation();
    qCUINavigable* top = Navigable("Top");
    qCUINavigable* bottom = Navigable("Bottom");
    // The listener found its navigable by going up from the badge to Top.
    EXPECT_EQ(m_pListenerCpnt->m_pNavigable, top);
    ActivateAll();

    qCUIWindow* window = m_pListenerCpnt->GetWindow();
    ASSERT_NE(window, nullptr);
    // Adding the window to Bottom takes it from Top, and that alone makes the listener change
    // over; the test asks for no refresh itself.
    bottom->AddChild(window);
    EXPECT_EQ(m_pListenerCpnt->m_pNavigable, bottom);
    m_sFocused.clear();
    m_pZoneCpnt->ResetNavigation(false, bottom);
    // One value only: the focus on Bottom is heard, and nothing arrives from the navigable that
    // was left behind.
    EXPECT_EQ(m_sFocused, "1") << "the focus of the navigable it moved under";

    m_pEntity->LeaveScene();
    EXPECT_EQ(m_pListenerCpnt->m_pNavigable, nullptr);
    // The window moves under a navigable again, which would have attached the listener while it
    // was bound.
    top->AddChild(window);
    EXPECT_EQ(m_pListenerCpnt->m_pNavigable, nullptr) << "unbound: its handler left the window";
}
