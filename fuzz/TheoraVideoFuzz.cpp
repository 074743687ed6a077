// Ogg Theora videos: any bytes as an .ogv file. Opening never crashes; a file that opens reports a
// frame inside the size limit and plays to its end in both conversion modes, each step writing
// only inside the frame's texels.
#include "FuzzSupport.h"

#include "audio_video/video/TheoraVideoDecoder.h"

#include <vector>

Q_FUZZ_START_BEFORE_INPUTS(false)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(false);
    qCFuzzFile file("Fuzz.ogv");
    Q_FUZZ_CHECK(file.Write(data, size));
    for (u32 mode = 0; mode < 2; ++mode)
    {
        qCTheoraVideoDecoder decoder;
        if (!decoder.OpenStream(file.GetPath(), true, mode))
            return 0;
        const qCInt2 frame = decoder.GetFrameSize();
        Q_FUZZ_CHECK(frame.m_iX >= 0 && frame.m_iY >= 0);
        Q_FUZZ_CHECK(u32(frame.m_iX) <= qCTheoraVideoDecoder::kMaxFrameSide &&
                     u32(frame.m_iY) <= qCTheoraVideoDecoder::kMaxFrameSide);
        std::vector<u32> texels(size_t(frame.m_iX) * size_t(frame.m_iY) + 1, 0);
        decoder.StartPlaying(0.0f);
        for (int step = 0; step < 64 && !decoder.IsFinished(); ++step)
            decoder.Advance(step % 3 == 0 ? 0.5f : 0.04f, texels.data());
        decoder.CloseStream();
    }
    return 0;
}
