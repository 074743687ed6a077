// Level seeds of the entity UI components (Q_SEED_DIR: the fuzz corpus folder): one entity with a
// game UI screen (label, gauges, picture, scroll, button and VFX window descriptions inline) and
// every window UI component over it, a render-to-texture component and a network session
// controller; each class written at each of its stored minors in both level formats. Then the
// controller under its two former class names, which the reader still takes.
#include "entity/EntityCategories.h"
#include "entity/EntityCpntCounter.h"
#include "EntityUiOldChainSupport.h"
#include "entity/SeedSpawnerTestSupport.h"
#include "game_framework/LevelSeedTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "ui/NetworkSessionUiController.h"
#include "ui/elements/GameButtonDesc.h"
#include "ui/elements/LabelDesc.h"
#include "ui/elements/PictureDesc.h"
#include "ui/elements/ScrollDesc.h"
#include "ui/entity_ui/EntityCpntButtonUi.h"
#include "ui/entity_ui/EntityCpntGameUi.h"
#include "ui/entity_ui/EntityCpntGaugeUi.h"
#include "ui/entity_ui/EntityCpntInputUi.h"
#include "ui/entity_ui/EntityCpntLabelUi.h"
#include "ui/entity_ui/EntityCpntNavigableListenerUi.h"
#include "ui/entity_ui/EntityCpntNavigableZoneUi.h"
#include "ui/entity_ui/EntityCpntPictureUi.h"
#include "ui/entity_ui/EntityCpntRenderUiToTexture.h"
#include "ui/entity_ui/EntityCpntScrollPanelUi.h"
#include "ui/entity_ui/Gauge.h"
#include "ui/entity_ui/VfxWindow.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace EntityUiSeeds
{
template <class T>
T* Named(T* desc, const char* name)
{
    desc->m_sName = qCTString<>(name);
    return desc;
}

template <class T>
T* AddWindowCpnt(qCEntitySpawnerGo& spawner, const char* name, const char* window)
{
    T* settings = AddSeedCpnt<T>(spawner, name);
    settings->m_sWindowName = qCTString<>(window);
    settings->m_oGameUiPicker.m_oMainId.SetNameString("Screen"_qs);
    return settings;
}

// The objects of the level AddSeedObjects built last whose members the older layouts vary.
struct SSeedHandles
{
    qCUIGaugeDesc* m_pGauge;
    qCUICircularGaugeDesc* m_pRing;
    qCEntityCpntWindowUiSettings* m_pWindow;
    qCEntityCpntNetworkSessionUiControllerSettings* m_pSession;
} s_oSeedHandles;

// With windowOnly, the window UI component is the only one reading the window base.
void AddSeedObjects(qCGameLevel& level, bool windowOnly = false)
{
    qCEntitySpawnerGo& spawner = AddSeedSpawner(level, "UiEntity");
    auto* counter = AddSeedCpnt<qCEntityCpntCounterSettings>(spawner, "Count");
    counter->m_oMaximum.m_oDefault.SetInt(4);

    auto* screen = AddSeedCpnt<qCEntityCpntGameUiSettings>(spawner, "Screen");
    screen->m_iLayerId = 0x14D1AF4D;
    screen->m_oLocator.m_ePositionOverride = qSEntityLocatorPositionOverride::WorldPositionValue;
    screen->m_oLocator.m_oPositionValue.m_oDefault.SetVec3(qCVec3(0.0f, 4.0f, 0.0f));
    screen->m_oRootDesc.m_sName = qCTString<>("Root");
    auto* label = Named(new qC2dLabelDesc(), "Value");
    label->m_sText = qCTString<>("--");
    screen->m_oRootDesc.AddChild(label);
    auto* gauge = Named(new qCUIGaugeDesc(), "Gauge");
    gauge->m_iDirection = 3;
    gauge->m_bCrop = true;
    screen->m_oRootDesc.AddChild(gauge);
    s_oSeedHandles.m_pGauge = gauge;
    s_oSeedHandles.m_pRing = Named(new qCUICircularGaugeDesc(), "Ring");
    screen->m_oRootDesc.AddChild(s_oSeedHandles.m_pRing);
    screen->m_oRootDesc.AddChild(Named(new qC2dPictureDesc(), "Picture"));
    screen->m_oRootDesc.AddChild(Named(new qCUIScrollPanelDesc(), "Scroll"));
    auto* button = Named(new qCUIGameButtonDesc(), "Button");
    button->m_sRawText = qCTString<>("Go");
    screen->m_oRootDesc.AddChild(button);
    auto* vfx = Named(new qCUIVfxWindowDesc(), "Vfx");
    vfx->m_oVfxSettingsGo.SetPath("level:Missing"_qs);
    screen->m_oRootDesc.AddChild(vfx);

    auto* window = AddWindowCpnt<qCEntityCpntWindowUiSettings>(spawner, "Window", "Root");
    window->m_bUseOpacity = true;
    window->m_oOpacity.m_oDefault.SetFloat(0.5f);
    window->m_bDriveSize = true;
    s_oSeedHandles.m_pWindow = window;
    if (windowOnly)
        return;
    auto* valueLabel = AddWindowCpnt<qCEntityCpntLabelUiSettings>(spawner, "Label", "Value");
    valueLabel->SetValueType(qSLabelValueType::Float);
    valueLabel->m_oFloat.SetSource("Count"_qs, i32(qCEntityCpntCounter::kRatioValueId));
    valueLabel->m_eFloatDisplay = qSFloatDisplay::Percent;
    AddWindowCpnt<qCEntityCpntGaugeUiSettings>(spawner, "GaugeUi", "Gauge")
        ->m_oValue.SetSource("Count"_qs, i32(qCEntityCpntCounter::kRatioValueId));
    AddWindowCpnt<qCEntityCpntButtonUiSettings>(spawner, "ButtonUi", "Button");
    auto* zone = AddWindowCpnt<qCEntityCpntNavigableZoneUiSettings>(spawner, "Zone", "Root");
    zone->m_oFocusChangedCpnt.m_oMainId.SetNameString("Listener"_qs);
    zone->m_oZoneEnabled.m_oDefault.SetBool(false);
    auto* listener = AddWindowCpnt<qCEntityCpntNavigableListenerUiSettings>(spawner, "Listener", "Button");
    listener->m_oHoverCpnt.m_oMainId.SetNameString("Count"_qs);
    listener->m_oValidateCpnt.m_oMainId.SetNameString("Missing"_qs);
    AddWindowCpnt<qCEntityCpntInputUiSettings>(spawner, "Input", "Value")
        ->m_oActionName.m_oDefault.SetString("Jump"_qs);
    auto* picture = AddWindowCpnt<qCEntityCpntPictureUiSettings>(spawner, "PictureUi", "Picture");
    picture->m_bUseColor = true;
    picture->m_bUseTexture = false;
    auto* scroll = AddWindowCpnt<qCEntityCpntScrollPanelUiSettings>(spawner, "ScrollUi", "Scroll");
    scroll->m_bUseScroll = true;
    scroll->m_oScroll.m_oDefault.SetFloat(2.0f); // past the end, clamped
    auto* texture = AddSeedCpnt<qCEntityCpntRenderUiToTextureSettings>(spawner, "Snapshot");
    texture->m_uWidth = 64;
    texture->m_uHeight = 0; // refused by the component, kept by the data
    texture->m_sWindowName = qCTString<>("Value");
    auto* session = AddSeedCpnt<qCEntityCpntNetworkSessionUiControllerSettings>(spawner, "Session");
    session->m_oGameUiPicker.m_oMainId.SetNameString("Screen"_qs);
    session->m_oNavigableZoneUiPicker.m_oMainId.SetNameString("Zone"_qs);
    session->m_aoButtonPickers[0].m_oMainId.SetNameString("ButtonUi"_qs);
    s_oSeedHandles.m_pSession = session;
}

// These classes write their newest layout whatever version the file names: their older seeds are
// the newest files with the newer members taken out (or the dropped one put back).
struct SOlderLayout
{
    const qIMetaClass* m_pMeta;
    u16 m_uMinor;
    bool m_bWindowOnly;
    void (*m_pVary)(const SSeedHandles& handles, bool second);
    SLevelSeedEdit m_oEdit;
};

// Built on first use: the meta classes exist once the reflection has started.
const std::vector<SOlderLayout>& OlderLayouts()
{
    // Three colours (four floats each), the direction and the crop flag; from 1.2 the last two.
    const auto colours = [](const SSeedHandles& h, bool b) { h.m_pGauge->m_acColors[0].m_fR = b ? 0.1f : 1.0f; };
    static const std::vector<SOlderLayout> s_vLayouts = {
        {qCUIGaugeDesc::GetStaticMetaClass(), 0, false, colours, {0, 14, 0, 53, nullptr, {}}},
        {qCUIGaugeDesc::GetStaticMetaClass(), 1, false, colours, {0, 14, 0, 53, nullptr, {}}},
        {qCUIGaugeDesc::GetStaticMetaClass(), 2, false,
         [](const SSeedHandles& h, bool b) { h.m_pGauge->m_iDirection = b ? 2 : 3; }, {0, 2, 0, 5, nullptr, {}}},
        {qCUICircularGaugeDesc::GetStaticMetaClass(), 0, false,
         [](const SSeedHandles& h, bool b) { h.m_pRing->m_bMirror = !b; }, {0, 1, 0, 1, nullptr, {}}},
        // The three button pickers: open tag, class, two counted strings, close tag each; the first
        // one's name differs.
        {qCEntityCpntNetworkSessionUiControllerSettings::GetStaticMetaClass(), 0, false,
         [](const SSeedHandles& h, bool b) {
             h.m_pSession->m_aoButtonPickers[0].m_oMainId.SetNameString(b ? ""_qs : "ButtonUi"_qs);
         },
         {2, 15, 8, 28 + 20 + 20, nullptr, {}}},
        // 1.0 holds a float after the visibility picker, past its value's and its own ends.
        {qCEntityCpntWindowUiSettings::GetStaticMetaClass(), 0, true,
         [](const SSeedHandles& h, bool b) { h.m_pWindow->m_oVisible.m_oDefault.SetBool(b); },
         {0, 3, 0, 1 + 4 + 4, "f|=0", std::string(4, '\0')}},
    };
    return s_vLayouts;
}

// Run by hand with --gtest_also_run_disabled_tests and Q_SEED_DIR set to fuzz/corpus: both level
// corpora get EntityUi_Cpnts_<class>_1_<minor> for each listed class and stored minor, the same
// files of the element classes from before the window UI base with that base left out of their
// class chain (EntityUi_Cpnts_<class>OldChain_1_<minor>), and the text corpus
// EntityUi_Cpnts_SessionAs<former name>.
TEST(EntityUiSeeds, DISABLED_WriteFuzzSeeds)
{
    EnsureMetaStarted();
    const char* dir = std::getenv("Q_SEED_DIR");
    ASSERT_NE(dir, nullptr);
    const SLevelSeedClass classes[] = {
            {qCEntityCpntGameUiSettings::GetStaticMetaClass(), "GameUi"},
            {qCEntityCpntWindowUiSettings::GetStaticMetaClass(), "WindowUi"},
            {qCEntityCpntLabelUiSettings::GetStaticMetaClass(), "LabelUi"},
            {qCEntityCpntGaugeUiSettings::GetStaticMetaClass(), "GaugeUi"},
            {qCEntityCpntButtonUiSettings::GetStaticMetaClass(), "ButtonUi"},
            {qCEntityCpntNavigableZoneUiSettings::GetStaticMetaClass(), "NavigableZoneUi"},
            {qCEntityCpntNavigableListenerUiSettings::GetStaticMetaClass(), "NavigableListenerUi"},
            {qCEntityCpntInputUiSettings::GetStaticMetaClass(), "InputUi"},
            {qCEntityCpntPictureUiSettings::GetStaticMetaClass(), "PictureUi"},
            {qCEntityCpntScrollPanelUiSettings::GetStaticMetaClass(), "ScrollPanelUi"},
            {qCEntityCpntRenderUiToTextureSettings::GetStaticMetaClass(), "RenderUiToTexture"},
            {qCEntityCpntNetworkSessionUiControllerSettings::GetStaticMetaClass(), "NetworkSession"},
            {qCUIGaugeDesc::GetStaticMetaClass(), "GaugeDesc"},
            {qCUICircularGaugeDesc::GetStaticMetaClass(), "CircularGaugeDesc"},
            {qCUIVfxWindowDesc::GetStaticMetaClass(), "VfxWindowDesc"},
    };
    for (const SLevelSeedClass& c : classes)
        for (u16 minor = 0; minor <= c.m_pMeta->GetClassVersion().m_u16Minor; ++minor)
        {
            const std::string name = std::string("EntityUi_Cpnts_") + c.m_pName + "_1_" + std::to_string(minor);
            const SOlderLayout* older = nullptr;
            for (const SOlderLayout& layout : OlderLayouts())
                if (layout.m_pMeta == c.m_pMeta && layout.m_uMinor == minor)
                    older = &layout;
            if (older)
            {
                WriteEditedLevelSeeds(
                    dir, name, c.m_pMeta, minor,
                    [older](qCGameLevel& level, bool second) {
                        AddSeedObjects(level, older->m_bWindowOnly);
                        older->m_pVary(s_oSeedHandles, second);
                    },
                    older->m_oEdit);
                continue;
            }
            qCGameLevel level;
            AddSeedObjects(level);
            WriteLevelSeeds(dir, name, level, c.m_pMeta, minor);
        }

    // Label, picture and gauge data older than their window base, and the input settings' only
    // version, as files of that time name their classes.
    const struct
    {
        const qIMetaClass* m_pMeta;
        const char* m_pName;
        u16 m_uLastMinor;
    } oldChains[] = {
        {qCEntityCpntLabelUiSettings::GetStaticMetaClass(), "LabelUi", 3},
        {qCEntityCpntPictureUiSettings::GetStaticMetaClass(), "PictureUi", 2},
        {qCEntityCpntGaugeUiSettings::GetStaticMetaClass(), "GaugeUi", 3},
        {qCEntityCpntInputUiSettings::GetStaticMetaClass(), "InputUi", 0},
    };
    for (const auto& c : oldChains)
        for (u16 minor = 0; minor <= c.m_uLastMinor; ++minor)
            for (const bool binary : {false, true})
            {
                const std::string folder = std::string(dir) + (binary ? "/LevelBinaryFuzz/" : "/LevelTextFuzz/");
                const std::string suffix = "_1_" + std::to_string(minor);
                std::string file = ReadSeedFile(folder + "EntityUi_Cpnts_" + c.m_pName + suffix);
                ASSERT_TRUE(ToOldChain(file, c.m_pMeta->GetName().CStr(), binary)) << c.m_pName << suffix;
                const std::string path = folder + "EntityUi_Cpnts_" + c.m_pName + "OldChain" + suffix;
                std::ofstream(path, std::ios::binary) << file;
                qCGameLevel read;
                EXPECT_TRUE(binary ? ReadLevelBinaryFile(&read, path.c_str(), nullptr, nullptr)
                                   : ReadLevelTextFile(&read, path.c_str(), nullptr, nullptr))
                    << path;
            }

    const std::string text = ReadSeedFile(std::string(dir) + "/LevelTextFuzz/EntityUi_Cpnts_NetworkSession_1_1");
    const std::string name = "=qCEntityCpntNetworkSessionUiControllerSettings[";
    for (const char* former :
         {"qCTpEntityCpntNetworkSessionUiControllerSettings", "qCWvEntityCpntNetworkSessionUiControllerSettings"})
    {
        std::string edited = text;
        const size_t at = edited.find(name);
        ASSERT_NE(at, std::string::npos);
        edited.replace(at + 1, name.size() - 2, former);
        const std::string path = std::string(dir) + "/LevelTextFuzz/EntityUi_Cpnts_SessionAs" + std::string(former).substr(0, 4);
        std::ofstream(path, std::ios::binary) << edited;
        qCGameLevel read;
        EXPECT_TRUE(ReadLevelTextFile(&read, path.c_str(), nullptr, nullptr)) << former;
    }
}
} // namespace EntityUiSeeds
