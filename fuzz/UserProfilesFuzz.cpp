// The user profiles reader over a whole file image: a refused image leaves the list as it was; an
// accepted one makes its last profile current and writes back to an image that reads the same.
#include "FuzzSupport.h"

#include "game_framework/UserProfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(true);
    qCTVector<u8> image;
    image.Resize(u32(size));
    for (size_t i = 0; i < size; ++i)
        image[u32(i)] = data[i];

    qCLocalGameInfo info;
    info.CreateProfile();
    info.GetCurrentProfile()->m_sText1 = "kept"_qs;
    if (!info.ReadImage(image, "UserProfiles.ob"))
    {
        Q_FUZZ_CHECK(info.GetProfileCount() == 1 && info.GetCurrentProfile()->m_sText1 == "kept"_qs);
        return 0;
    }
    const u32 count = info.GetProfileCount();
    Q_FUZZ_CHECK(count == 0 ? info.GetCurrentProfile() == nullptr
                            : info.GetCurrentProfile() == &info.GetProfiles()[count - 1]);
    qCTVector<u8> written;
    Q_FUZZ_CHECK(info.WriteImage(written));
    qCLocalGameInfo again;
    Q_FUZZ_CHECK(again.ReadImage(written, "written"));
    Q_FUZZ_CHECK(again.GetProfileCount() == count);
    for (u32 i = 0; i < count; ++i)
    {
        const qCUserProfile& a = info.GetProfiles()[i];
        const qCUserProfile& b = again.GetProfiles()[i];
        Q_FUZZ_CHECK(a.m_sId == b.m_sId && a.m_sUserName == b.m_sUserName && a.m_sText1 == b.m_sText1 &&
                     a.m_sText2 == b.m_sText2 && a.m_sText3 == b.m_sText3 && a.m_uValue1 == b.m_uValue1 &&
                     a.m_uValue2 == b.m_uValue2);
    }
    return 0;
}
