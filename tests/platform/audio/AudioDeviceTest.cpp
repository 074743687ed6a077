// The sound output under SDL's dummy driver, as in CI: one device that opens in float32 stereo at
// 48 kHz and takes queued frames.
#include "platform/audio/AudioDevice.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace AudioDeviceTest
{
TEST(AudioDevice, TheDummyDriverOffersOneDeviceThatTakesQueuedFrames)
{
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    if (!driver || std::strcmp(driver, "dummy") != 0)
        GTEST_SKIP() << "runs under SDL_AUDIODRIVER=dummy";
    ASSERT_EQ(qCAudioDevice::GetDriverCount(), 1u);
    std::string name;
    EXPECT_TRUE(qCAudioDevice::GetDriverName(0, name));
    EXPECT_FALSE(qCAudioDevice::GetDriverName(1, name));

    qCAudioDevice device;
    EXPECT_FALSE(device.Queue(nullptr, 0));
    ASSERT_TRUE(device.Open(0, 48000, 2)) << device.GetError();
    const std::vector<float> frames(4800 * 2, 0.0f);
    EXPECT_TRUE(device.Queue(frames.data(), 4800));
    EXPECT_LE(device.GetQueuedFrames(), 4800u);
    device.Close();
    EXPECT_FALSE(device.IsOpen());
    EXPECT_EQ(device.GetQueuedFrames(), 0u);
}
} // namespace AudioDeviceTest
