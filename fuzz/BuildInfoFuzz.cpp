// The qBuild.nfo reader over any bytes: every line either sets a value or is skipped, and the
// version text can always be made. A label line of at most 256 characters keeps its text.
#include "FuzzSupport.h"

#include "kernel/system/BuildInfo.h"
#include "resources/BuildInformation.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(false);
    SetBuildBranch(qCTStringRef<>());
    SetBuildNumber(0);
    SetBuildLabel(qCTStringRef<>(), 0);
    ApplyBuildInfoText(data, size, "fuzz"_qs);
    qCTString<> version;
    FormatBuildVersion(version);
    Q_FUZZ_CHECK(version.IndexOf("  Master"_qs) >= 0);
    Q_FUZZ_CHECK(GetBuildLabel().GetLength() <= kBuildInfoMaxLine);
    Q_FUZZ_CHECK(GetBuildJobName().GetLength() <= kBuildInfoMaxLine);
    return 0;
}
