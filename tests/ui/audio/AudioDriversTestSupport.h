// An audio output offering three named drivers, for the rows that pick one.
#pragma once

#include "audio_video/studio/CoreSystem.h"

#include <string>

class CThreeDriversOutput : public qStudio::Output
{
public:
    u32 GetDriverCount() override { return 3; }
    bool GetDriverName(u32 index, std::string& out) override
    {
        const char* const names[] = {"Speakers", "Headphones", "HDMI"};
        if (index >= 3)
            return false;
        out = names[index];
        return true;
    }
    bool Open(u32, qStudio::PullFrames, void*) override { return true; }
    void Close() override {}
};
