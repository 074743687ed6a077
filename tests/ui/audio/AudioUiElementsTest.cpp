// The menus' audio links: the button action starts one 2D instance per press (a 3D event stays
// silent), and the driver row walks from the system default (-1) through the reported drivers,
// a stored index that no longer exists falling back to -1.
#include "ui/audio/AudioUiElements.h"

#include "audio_video/fmod/EventBankTestSupport.h"
#include "audio_video/fmod/EventProject.h"
#include "game_objects/RoundTripTestSupport.h"
#include "ui/audio/AudioDriversTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace AudioUiElementsTest
{
struct SValueCounter
{
    void OnValue(qCOptionsMenuElementGameUi*) { ++m_uCount; }
    u32 m_uCount = 0;
};

TEST(AudioDriverElement, WalksFromTheDefaultThroughTheDriversAndDropsAStoredIndexThatIsGone)
{
    EnsureMetaStarted();
    qCFModModule module;
    module.SetOutputObject(std::make_unique<CThreeDriversOutput>());
    module.Init();
    i32 value = 5;
    qFModOptionsMenuAudioDriverElementGameUi element;
    SValueCounter counter;
    element.m_dValueListeners.ConnectMember<&SValueCounter::OnValue>(&counter);
    element.Setup("Driver"_qs, &value, "System default"_qs);
    EXPECT_EQ(value, -1);
    EXPECT_EQ(counter.m_uCount, 0u); // no notice for a driver that is gone
    EXPECT_STREQ(element.GetCaption().CStr(), "System default");
    EXPECT_FALSE(element.CanSelectPrevious());
    std::string walked;
    while (element.CanSelectNext())
    {
        element.SelectNext();
        walked += std::to_string(value) + ":" + element.GetCaption().CStr() + " ";
    }
    EXPECT_EQ(walked, "0:Speakers 1:Headphones 2:HDMI ");
    EXPECT_GT(counter.m_uCount, 0u);
    for (int i = 0; i < 3; ++i)
        element.SelectPrevious();
    EXPECT_EQ(value, -1);
    EXPECT_STREQ(element.GetCaption().CStr(), "System default");
    EXPECT_FALSE(element.CanSelectPrevious());
    element.SelectPrevious(); // not offered: nothing
    EXPECT_EQ(value, -1);
    value = 1;
    element.Setup("Driver"_qs, &value, "System default"_qs);
    EXPECT_EQ(element.GetIndex(), 1);
    EXPECT_STREQ(element.GetCaption().CStr(), "Headphones");
    module.Exit();

    // Without the audio layer's system only the default is offered.
    EXPECT_FALSE(element.CanSelectNext());
    element.SetDriver(0);
    EXPECT_EQ(value, -1);
}

TEST_F(EventBankFixture, TheButtonActionStartsA2dEventPerPressAndA3dOneStaysSilent)
{
    const std::string path = Make("Audio/Bank/Flat.bankset", "[BANKSET]\nB=Flat.bank\n");
    Make("Audio/Bank/Flat.bank", "[Bank]\n[event:/UI/Click]\nId={00000000-0000-0000-0000-0000000000EB}\nMode=2D\n"
                                 "Clip0=tone.wav,1,1,1\n");
    qCFModEventProject flat;
    ASSERT_TRUE(flat.LoadFile(qCTString<>(qCTStringRef<qChar>(path.c_str()))));
    qCUIGameButtonFModEventAction click;
    click.m_oEvent.SetResolvedProject(&flat);
    click.m_oEvent.SetEventByPath("UI/Click"_qs);
    click.LoadResources();
    click.Execute(nullptr);
    click.Execute(nullptr);
    EXPECT_EQ(flat.GetPooledCount(), 2u);

    qCUIGameButtonFModEventAction spatial;
    Use(spatial.m_oEvent);
    spatial.Execute(nullptr);
    EXPECT_EQ(m_oProject.GetPooledCount(), 0u);
    qCUIGameButtonFModEventAction none;
    none.Execute(nullptr);

    // The trigger and the event are stored.
    click.m_uTriggerState = 2;
    qCUIGameButtonFModEventAction read;
    ASSERT_TRUE(LoadFromText(read, SaveAsText(click)));
    EXPECT_EQ(read.m_uTriggerState, 2u);
    EXPECT_EQ(read.m_oEvent.m_oId, click.m_oEvent.m_oId);
    click.UnloadResources();
    flat.Unload();
    spatial.UnloadResources();
}
} // namespace AudioUiElementsTest
