// Pad description files applied to report bytes: the input's first two bytes give the length of the
// description file's text, the rest are reports of random lengths applied one after another (each
// report's buttons may read the analog values the previous one left). The values must stay finite.
#include "FuzzSupport.h"

#include "input/PadDescription.h"
#include "input/PadManager.h"

#include <cmath>
#include <vector>

Q_FUZZ_START_BEFORE_INPUTS(false)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(false);
    if (size < 2)
        return 0;
    size_t textLength = size_t(data[0]) | (size_t(data[1]) << 8);
    if (textLength > size - 2)
        textLength = size - 2;
    static qCFuzzFile s_File("PadHidFuzz.ini");
    if (!s_File.Write(data + 2, textLength))
        return 0;
    qSInputPadDescription description;
    if (!ParsePadDescriptionFile(s_File.GetPath(), description))
        return 0;
    Q_FUZZ_CHECK(description.m_oDirectional.m_uShift <= 8 && description.m_oDirectional.m_uBase <= 7);

    qSInputPadState state;
    const uint8_t* reports = data + 2 + textLength;
    size_t left = size - 2 - textLength;
    while (left > 0)
    {
        // Each report starts with its own length byte; copies keep the sanitizer watching its end.
        const size_t length = std::min<size_t>(reports[0], left - 1);
        std::vector<u8> report(reports + 1, reports + 1 + length);
        ApplyPadReport(description, report.data(), u32(report.size()), state);
        reports += 1 + length;
        left -= 1 + length;
        const qCVec2 sticks[3] = {state.m_oLeftStick.Get(), state.m_oRightStick.Get(), state.m_oTriggerAxis.Get()};
        for (const qCVec2& stick : sticks)
            Q_FUZZ_CHECK(std::isfinite(stick.m_fX) && std::isfinite(stick.m_fY) &&
                         stick.m_fX * stick.m_fX + stick.m_fY * stick.m_fY <= 1.0001f);
        Q_FUZZ_CHECK(state.m_uButtons < (1u << 24));
    }
    return 0;
}
