#include "kernel/system/DateTime.h"

#include "kernel/text/FormatTestSupport.h"
#include "app/Scheduler.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>

namespace
{
// 2024-05-06 14:30:15, a Monday.
qSDateTime Sample()
{
    qSDateTime d;
    d.m_uYear = 2024;
    d.m_uMonth = 5;
    d.m_uDayOfWeek = 2;
    d.m_uDay = 6;
    d.m_uHour = 14;
    d.m_uMinute = 30;
    d.m_uSecond = 15;
    d.m_uMillisecond = 999;
    return d;
}
} // namespace

TEST(DateTimeTest, Durations)
{
    struct Case
    {
        i64 seconds;
        const char* want;
    };
    const Case cases[] = {
        {90061, "1d, 1h, 1mn, 1s"}, {86400, "24h, 0s"}, {86460, "1d, 60s"}, {3600, "60mn, 0s"}, {3661, "1h, 1mn, 1s"},
        {61, "1mn, 1s"},            {60, "60s"},        {0, "0s"},         {-1, "4294967295s"},
        // Counts go through 32 bits.
        {86400ll * 5000000000ll + 2, "705032704d, 2s"},
    };
    for (const Case& k : cases)
    {
        qCTString<qChar> out("<");
        FormatDuration(k.seconds, out);
        EXPECT_EQ(Narrow(out), std::string("<") + k.want) << k.seconds;
    }
    qCTString<qChar> between;
    AppendDurationBetween(1000, 1061, between);
    EXPECT_EQ(Narrow(between), "1mn, 1s");
}

TEST(DateTimeTest, TextFormats)
{
    struct Case
    {
        const char* format;
        const char* want;
    };
    const Case cases[] = {
        {"{0:f}", "2024-05-06_14h-30m-15s"},
        {"{0:t}", "2024/05/06 14h:30m:15s"},
        {"{0:d}", "2024/05/06"},
        {"{0:h}", " 14:30"},
        {"{0}", "2024/05/06 14h:30m:15s"},
        {"{0:x}", "2024/05/06 14h:30m:15s"},
        {"{0:ff}", "2024/05/06 14h:30m:15s"},
    };
    const qSDateTime d = Sample();
    for (const Case& k : cases)
    {
        qCTString<qChar> out;
        FormatText(out, k.format, d);
        EXPECT_EQ(Narrow(out), k.want) << k.format;
    }
    qCTString<qCharW> wide;
    FormatTextW(wide, u"{0:f}|{0:h}", d);
    EXPECT_EQ(std::u16string(wide.CStr(), wide.GetLength()), u"2024-05-06_14h-30m-15s| 14:30");

    const qSDateTimeFormat& f = GetDateTimeFormat("f"_qs);
    EXPECT_TRUE(f.m_sName == "f"_qs);
    EXPECT_TRUE(GetDateTimeFormat(""_qs).m_sName == "t"_qs);
    EXPECT_TRUE(GetDateTimeFormat(u"d"_qs).m_sName == "d"_qs);
    // Small years are padded, large ones are not cut.
    qSDateTime early = d;
    early.m_uYear = 7;
    qSDateTime late = d;
    late.m_uYear = 30827;
    qCTString<qChar> years;
    early.AppendDateTime(years, GetDateTimeFormat("d"_qs));
    late.AppendDateTime(years, GetDateTimeFormat("d"_qs));
    EXPECT_EQ(Narrow(years), "0007/05/0630827/05/06");
}

TEST(DateTimeTest, Conversions)
{
    // Day of the week counts from 1 (Sunday) in every conversion.
    std::tm sunday{};
    sunday.tm_year = 124;
    sunday.tm_mon = 4;
    sunday.tm_mday = 5;
    sunday.tm_wday = 0;
    sunday.tm_hour = 23;
    const qSDateTime fromTm = qSDateTime::FromTm(sunday);
    EXPECT_EQ(fromTm.m_uYear, 2024);
    EXPECT_EQ(fromTm.m_uMonth, 5);
    EXPECT_EQ(fromTm.m_uDay, 5);
    EXPECT_EQ(fromTm.m_uDayOfWeek, 1);
    EXPECT_EQ(fromTm.m_uHour, 23);
    EXPECT_EQ(fromTm.m_uMillisecond, 0);

    qSSystemTime system;
    system.m_uYear = 2024;
    system.m_uMonth = 5;
    system.m_uDayOfWeek = 6;
    system.m_uDay = 11;
    system.m_uMilliseconds = 250;
    const qSDateTime fromSystem = qSDateTime::FromSystemTime(system);
    EXPECT_EQ(fromSystem.m_uDayOfWeek, 7);
    EXPECT_EQ(fromSystem.m_uMillisecond, 250);

    bool ok = false;
    const qSDateTime utc = qSDateTime::FromSecondsSystem(1715005815, &ok);
    EXPECT_TRUE(ok);
    qCTString<qChar> text;
    FormatText(text, "{0:f} {1}", utc, utc.m_uDayOfWeek);
    EXPECT_EQ(Narrow(text), "2024-05-06_14h-30m-15s 2");
    const qSDateTime epoch = qSDateTime::FromSecondsSystem(0);
    EXPECT_EQ(epoch.m_uYear, 1970);
    EXPECT_EQ(epoch.m_uDayOfWeek, 5); // a Thursday

    // Outside the calendar of file times: the default record.
    const qSDateTime tooEarly = qSDateTime::FromSecondsSystem(-11644473601ll - 86400, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(tooEarly.m_uYear, 1970);
    qSDateTime::FromSecondsLocal(INT64_MAX, &ok);
    EXPECT_FALSE(ok);
    const qSDateTime local = qSDateTime::FromSecondsLocal(1715005815, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(local.m_uYear, 2024);

    const qSDateTime byDefault;
    EXPECT_EQ(byDefault.m_uYear, 1970);
    EXPECT_EQ(byDefault.m_uMonth, 1);
    EXPECT_EQ(byDefault.m_uDay, 1);
    EXPECT_EQ(byDefault.m_uDayOfWeek, 1);
}

TEST(DateTimeTest, FileTimes)
{
    const qSFileTime epoch = SecondsToFileTime(0);
    EXPECT_EQ(epoch.m_uHigh, 0x019DB1DEu);
    EXPECT_EQ(epoch.m_uLow, 0xD53E8000u);
    for (i64 s : {i64(0), i64(1), i64(1715005815), i64(4294967296), i64(253402300799)})
        EXPECT_EQ(FileTimeToSeconds(SecondsToFileTime(s)), s) << s;
    // Fractions of a second are dropped, rounding down also before 1970.
    EXPECT_EQ(FileTimeToSeconds({0xD53E8000u + 9999999u, 0x019DB1DEu}), 0);
    EXPECT_EQ(FileTimeToSeconds({0xD53E8000u - 1u, 0x019DB1DEu}), -1);
    EXPECT_EQ(FileTimeToSeconds({0, 0}), -11644473600ll);
}

TEST(DateTimeTest, TimeStampsAndClocks)
{
    // One year after 1970 is 1971 in every time zone.
    qCTString<qChar> year("y=");
    EXPECT_TRUE(AppendTimeStamp(86400ll * 365 + 43200, year, "%Y"));
    EXPECT_EQ(Narrow(year), "y=1971");

    qCTString<qChar> stamp;
    EXPECT_TRUE(AppendTimeStamp(1715005815, stamp));
    const std::string s = Narrow(stamp);
    // "Mon 06/05/2024 14:30:15" in some zone: weekday, day/month/year and the time with seconds.
    ASSERT_EQ(s.size(), 23u) << s;
    EXPECT_TRUE(std::isupper(static_cast<unsigned char>(s[0])) && s[3] == ' ' && s[6] == '/' && s[9] == '/') << s;
    EXPECT_EQ(s.substr(10, 4), "2024");
    EXPECT_EQ(s[17], ':');
    EXPECT_EQ(s[20], ':');

    // A text past 255 characters appends nothing.
    const std::string longFormat(300, 'x');
    qCTString<qChar> none("keep");
    EXPECT_FALSE(AppendTimeStamp(0, none, longFormat.c_str()));
    EXPECT_EQ(Narrow(none), "keep");

    const i64 wall = i64(std::time(nullptr)) * 1000000;
    const i64 now = MicrosecondsNow();
    EXPECT_LT(std::llabs(now - wall), 2000000);
    EXPECT_EQ(MicrosecondsFromTimer() % 1000, 0);

    qCTString<qChar> stampNow;
    AppendNowSystem(stampNow);
    EXPECT_EQ(stampNow.GetLength(), 22u);
    qCTString<qCharW> localNow;
    AppendNowLocal(localNow);
    EXPECT_EQ(localNow.GetLength(), 22u);
    const qSDateTime utc = qSDateTime::NowSystem();
    EXPECT_GE(utc.m_uYear, 2024);
    EXPECT_LT(utc.m_uMillisecond, 1000);
    EXPECT_GE(utc.m_uDayOfWeek, 1);
    EXPECT_LE(utc.m_uDayOfWeek, 7);
}

TEST(DateTimeTest, FrameTime)
{
    qSTime time;
    time.Advance(0.5f);
    time.Advance(0.25f);
    EXPECT_EQ(time.m_fElapsed, 0.25f);
    EXPECT_EQ(time.m_fTotal, 0.75f);
    EXPECT_EQ(time.SetTotal(2.0f), 1.25f);
    EXPECT_EQ(time.m_fElapsed, 1.25f);
    EXPECT_EQ(time.m_fTotal, 2.0f);
    EXPECT_EQ(time.SetTotal(1.0f), -1.0f);
}
