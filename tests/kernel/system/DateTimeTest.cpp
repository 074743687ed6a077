/*
 * Checks the date and time code: durations as text, named date formats, conversions between
 * calendar records, Unix seconds and file times, clocks, frame time and calendar arithmetic. Most
 * tests run a table of inputs with their expected text, so a failing row prints its own input.
 * Sample gives one fixed moment for the formats, while At and DateText build and print records for
 * the calendar tests. Weekdays count from 1 for Sunday to 7 for Saturday throughout. Clock tests
 * can only check ranges and lengths, because their values change from run to run.
 */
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
    // Weekday 2 is Monday. The 999 milliseconds would show up as second 16 if a format rounded
    // instead of dropping the fraction.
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
    // A unit is used only when the duration is more than exactly one of it: 86400 seconds stay
    // "24h, 0s" and 60 stay "60s", while 61 become "1mn, 1s". With 86460 the day is split off and
    // the remaining 60 seconds again stay seconds. In the last row 5000000000 days minus 2^32
    // leaves 705032704, and -1 wraps to 4294967295 in the same way.
    const Case cases[] = {
        {90061, "1d, 1h, 1mn, 1s"}, {86400, "24h, 0s"}, {86460, "1d, 60s"}, {3600, "60mn, 0s"}, {3661, "1h, 1mn, 1s"},
        {61, "1mn, 1s"},            {60, "60s"},        {0, "0s"},         {-1, "4294967295s"},
        // Counts go through 32 bits.
        {86400ll * 5000000000ll + 2, "705032704d, 2s"},
    };
    for (const Case& k : cases)
    {
        // The text starts non-empty to show that the duration is appended and does not replace
        // what is there.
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
    // An empty, unknown or overlong format name falls back to the "t" form, which the last three
    // rows show. The "h" form begins with a space.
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
    // The lookup also takes a UTF-16 name and finds the same format.
    EXPECT_TRUE(GetDateTimeFormat(u"d"_qs).m_sName == "d"_qs);
    // Small years are padded, large ones are not cut.
    qSDateTime early = d;
    early.m_uYear = 7;
    qSDateTime late = d;
    late.m_uYear = 30827;
    qCTString<qChar> years;
    // Both dates go into one text without a separator, so the expected string reads as
    // "0007/05/06" followed by "30827/05/06".
    early.AppendDateTime(years, GetDateTimeFormat("d"_qs));
    late.AppendDateTime(years, GetDateTimeFormat("d"_qs));
    EXPECT_EQ(Narrow(years), "0007/05/0630827/05/06");
}

TEST(DateTimeTest, Conversions)
{
    // Day of the week counts from 1 (Sunday) in every conversion.
    std::tm sunday{};
    // std::tm counts years from 1900, months from 0 and weekdays from Sunday as 0, so 124, 4 and 0
    // have to become 2024, 5 and 1.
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
    // The system record counts weekdays from 0, so Saturday moves from 6 to 7, while the month is
    // already counted from 1 and stays 5.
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
    // The weekday is printed after the date because the "f" form leaves it out; 2 is Monday.
    FormatText(text, "{0:f} {1}", utc, utc.m_uDayOfWeek);
    EXPECT_EQ(Narrow(text), "2024-05-06_14h-30m-15s 2");
    const qSDateTime epoch = qSDateTime::FromSecondsSystem(0);
    EXPECT_EQ(epoch.m_uYear, 1970);
    EXPECT_EQ(epoch.m_uDayOfWeek, 5); // a Thursday

    // Outside the calendar of file times: the default record.
    const qSDateTime tooEarly = qSDateTime::FromSecondsSystem(-11644473601ll - 86400, &ok);
    // File times begin in 1601, which is -11644473600 in Unix seconds; the input lies a day and a
    // second before that. The year 1970 here is the default record's, not a converted one.
    EXPECT_FALSE(ok);
    EXPECT_EQ(tooEarly.m_uYear, 1970);
    // INT64_MAX seconds cannot be expressed in 100-nanosecond units within 64 bits, so the
    // conversion has to refuse instead of overflowing.
    qSDateTime::FromSecondsLocal(INT64_MAX, &ok);
    EXPECT_FALSE(ok);
    const qSDateTime local = qSDateTime::FromSecondsLocal(1715005815, &ok);
    EXPECT_TRUE(ok);
    // Only the year is checked, because the hour and even the day depend on the time zone of the
    // machine.
    EXPECT_EQ(local.m_uYear, 2024);

    const qSDateTime byDefault;
    EXPECT_EQ(byDefault.m_uYear, 1970);
    EXPECT_EQ(byDefault.m_uMonth, 1);
    EXPECT_EQ(byDefault.m_uDay, 1);
    // The default weekday is a plain 1 and is not worked out from the date: the converted epoch
    // above gives 5 for the same day.
    EXPECT_EQ(byDefault.m_uDayOfWeek, 1);
}

TEST(DateTimeTest, FileTimes)
{
    const qSFileTime epoch = SecondsToFileTime(0);
    // Together the halves are 0x019DB1DED53E8000, the number of 100-nanosecond units from the
    // start of 1601 to the start of 1970.
    EXPECT_EQ(epoch.m_uHigh, 0x019DB1DEu);
    EXPECT_EQ(epoch.m_uLow, 0xD53E8000u);
    // The values include 2^32, which no longer fits 32 bits, and the last second of the year 9999.
    for (i64 s : {i64(0), i64(1), i64(1715005815), i64(4294967296), i64(253402300799)})
        EXPECT_EQ(FileTimeToSeconds(SecondsToFileTime(s)), s) << s;
    // Fractions of a second are dropped, rounding down also before 1970.
    EXPECT_EQ(FileTimeToSeconds({0xD53E8000u + 9999999u, 0x019DB1DEu}), 0);
    // One unit before 1970 gives -1. A division that truncates towards zero would give 0 and merge
    // the seconds on both sides of the epoch.
    EXPECT_EQ(FileTimeToSeconds({0xD53E8000u - 1u, 0x019DB1DEu}), -1);
    EXPECT_EQ(FileTimeToSeconds({0, 0}), -11644473600ll);
}

TEST(DateTimeTest, TimeStampsAndClocks)
{
    // One year after 1970 is 1971 in every time zone.
    qCTString<qChar> year("y=");
    // 365 days and 43200 seconds is noon UTC on 1 January 1971, far enough from midnight that a
    // zone offset does not move it back into 1970.
    EXPECT_TRUE(AppendTimeStamp(86400ll * 365 + 43200, year, "%Y"));
    EXPECT_EQ(Narrow(year), "y=1971");

    qCTString<qChar> stamp;
    EXPECT_TRUE(AppendTimeStamp(1715005815, stamp));
    const std::string s = Narrow(stamp);
    // "Mon 06/05/2024 14:30:15" in some zone: weekday, day/month/year and the time with seconds.
    ASSERT_EQ(s.size(), 23u) << s;
    // The positions below rely on the length of 23 asserted just before, so that check has to stay
    // ahead of the indexing.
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
    // The wall time is cut to whole seconds and can lag by almost one second; two seconds leave
    // room for that and for the time between the two reads.
    EXPECT_LT(std::llabs(now - wall), 2000000);
    // The timer value is in microseconds but moves in whole milliseconds, so its last three digits
    // are zero.
    EXPECT_EQ(MicrosecondsFromTimer() % 1000, 0);

    qCTString<qChar> stampNow;
    AppendNowSystem(stampNow);
    // 22 is the length of a form such as "2024/05/06 14h:30m:15s": 10 for the date, 1 for the
    // space and 11 for the time.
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
    // All the values are sums of powers of two, so float holds them exactly and the plain equality
    // checks below are sound.
    time.Advance(0.5f);
    time.Advance(0.25f);
    EXPECT_EQ(time.m_fElapsed, 0.25f);
    EXPECT_EQ(time.m_fTotal, 0.75f);
    // SetTotal returns the step it made and stores it as elapsed: 2.0 - 0.75 = 1.25. Going back to
    // 1.0 gives a step of -1.0, not clamped to zero.
    EXPECT_EQ(time.SetTotal(2.0f), 1.25f);
    EXPECT_EQ(time.m_fElapsed, 1.25f);
    EXPECT_EQ(time.m_fTotal, 2.0f);
    EXPECT_EQ(time.SetTotal(1.0f), -1.0f);
}

namespace
{
// The weekday defaults to 1 whatever the date is. The tests rely on this to see how far a
// calculation moves the weekday, not whether it fits the date.
qSDateTime At(u16 year, u16 month, u16 day, u16 hour = 0, u16 minute = 0, u16 weekday = 1)
{
    qSDateTime d;
    d.m_uYear = year;
    d.m_uMonth = month;
    d.m_uDay = day;
    d.m_uHour = hour;
    d.m_uMinute = minute;
    d.m_uDayOfWeek = weekday;
    return d;
}

// Adds the weekday as " w2" because the "t" format does not print it.
std::string DateText(const qSDateTime& d)
{
    qCTString<qChar> out;
    d.AppendDateTime(out, GetDateTimeFormat("t"_qs));
    FormatText(out, " w{0}", d.m_uDayOfWeek);
    return Narrow(out);
}
} // namespace

TEST(DateTimeTest, CalendarMonthsAndLeapYears)
{
    struct Case
    {
        u16 year;
        bool leap;
    };
    // Years divisible by 100 are leap years only if 400 divides them too: 2000 and 1600 are, 1900
    // and 2100 are not.
    for (const Case& k : {Case{2024, true}, Case{2023, false}, Case{2000, true}, Case{1900, false}, Case{2100, false},
                          Case{1600, true}, Case{4, true}})
    {
        EXPECT_EQ(IsLeapYear(k.year), k.leap) << k.year;
        EXPECT_EQ(DaysInMonth(k.year, 2), k.leap ? 29 : 28) << k.year;
    }
    const u16 lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (u16 month = 1; month <= 12; ++month)
        EXPECT_EQ(DaysInMonth(2023, month), lengths[month - 1]) << month;
    // Months outside 1 to 12 have 0 days, which gives callers a value to recognise an invalid
    // month by.
    EXPECT_EQ(DaysInMonth(2024, 0), 0);
    EXPECT_EQ(DaysInMonth(2024, 13), 0);
}

TEST(DateTimeTest, AddDaysAndMinutesCarryAcrossMonthsAndYears)
{
    struct Case
    {
        qSDateTime start;
        i32 days;
        i32 minutes;
        const char* want;
    };
    // The weekday moves with the days and wraps within 1 to 7: 366 days are 52 weeks and 2 days,
    // so 1 becomes 3, and -366 makes it 6. The last two rows use the ends of the i16 range: 32767
    // minutes are 22 days, 18 hours and 7 minutes, which takes 00:30 on 6 May to 18:37 on 28 May
    // and weekday 1 to 2.
    const Case cases[] = {
        {At(2024, 2, 28), 1, 0, "2024/02/29 00h:00m:00s w2"},
        {At(2023, 2, 28), 1, 0, "2023/03/01 00h:00m:00s w2"},
        {At(2024, 3, 1), -1, 0, "2024/02/29 00h:00m:00s w7"},
        {At(2000, 3, 1), -1, 0, "2000/02/29 00h:00m:00s w7"},
        {At(1900, 3, 1), -1, 0, "1900/02/28 00h:00m:00s w7"},
        {At(2024, 12, 31), 1, 0, "2025/01/01 00h:00m:00s w2"},
        {At(2025, 1, 1), -1, 0, "2024/12/31 00h:00m:00s w7"},
        {At(2024, 1, 31), 366, 0, "2025/01/31 00h:00m:00s w3"},
        {At(2024, 1, 31), -366, 0, "2023/01/30 00h:00m:00s w6"},
        {At(2024, 5, 6, 0, 0, 3), 0, 0, "2024/05/06 00h:00m:00s w3"},
        {At(2024, 5, 6, 0, 0, 3), 7, 0, "2024/05/13 00h:00m:00s w3"},
        {At(2024, 5, 6, 0, 0, 3), -10, 0, "2024/04/26 00h:00m:00s w7"},
        {At(2024, 12, 31, 23, 0), 0, 90, "2025/01/01 00h:30m:00s w2"},
        {At(2024, 5, 6, 10, 0), 0, -60, "2024/05/06 09h:00m:00s w1"},
        {At(2024, 3, 1, 0, 0), 0, -1440, "2024/02/29 00h:00m:00s w7"},
        {At(2024, 3, 1, 0, 0), 0, -1, "2024/02/29 23h:59m:00s w7"},
        {At(2024, 5, 6, 0, 30), 0, 32767, "2024/05/28 18h:37m:00s w2"},
        {At(2024, 5, 6, 0, 30), 0, -32768, "2024/04/13 06h:22m:00s w6"},
    };
    for (const Case& k : cases)
    {
        qSDateTime d = k.start;
        if (k.days)
            d.AddDays(i16(k.days));
        if (k.minutes)
            d.AddMinutes(i16(k.minutes));
        // A row with both counts zero would otherwise call nothing; adding 0 days must leave the
        // record as it was.
        if (!k.days && !k.minutes)
            d.AddDays(0);
        EXPECT_EQ(DateText(d), k.want) << DateText(k.start) << " +" << k.days << "d +" << k.minutes << "min";
    }

    // A record without a valid month is left as it is instead of being walked through nonsense.
    qSDateTime broken = At(2024, 13, 40, 5, 5);
    broken.AddDays(3);
    broken.AddMinutes(-2000);
    EXPECT_TRUE(broken.Equals(At(2024, 13, 40, 5, 5)));
    // Checked separately because Equals does not look at the weekday.
    EXPECT_EQ(broken.m_uDayOfWeek, 1);
}

TEST(DateTimeTest, ComparisonsIgnoreTheDayOfWeek)
{
    const qSDateTime base = At(2024, 5, 6, 14, 30, 2);
    qSDateTime otherWeekday = base;
    otherWeekday.m_uDayOfWeek = 6;
    EXPECT_TRUE(base.Equals(otherWeekday));
    EXPECT_FALSE(base.Differs(otherWeekday));
    EXPECT_TRUE(base.IsBeforeOrEqual(otherWeekday));
    EXPECT_TRUE(base.IsAfterOrEqual(otherWeekday));
    EXPECT_FALSE(base.IsBefore(otherWeekday));
    EXPECT_FALSE(base.IsAfter(otherWeekday));

    // Each field outranks every later one.
    u16 qSDateTime::*fields[] = {&qSDateTime::m_uYear,   &qSDateTime::m_uMonth,  &qSDateTime::m_uDay,
                                 &qSDateTime::m_uHour,   &qSDateTime::m_uMinute, &qSDateTime::m_uSecond,
                                 &qSDateTime::m_uMillisecond};
    // For each field, later is raised by one there and zeroed in the fields after it, while
    // earlier gets 999 in those fields. For the month that compares month 6 with zeros against
    // month 5 with 999s, so a comparison that let a lesser field decide would fail. The 999s need
    // not form a real date, since the fields are compared as numbers.
    for (u32 i = 0; i < 7; ++i)
    {
        qSDateTime later = base;
        later.*fields[i] += 1;
        for (u32 j = i + 1; j < 7; ++j)
            later.*fields[j] = 0;
        qSDateTime earlier = base;
        for (u32 j = i + 1; j < 7; ++j)
            earlier.*fields[j] = 999;
        EXPECT_TRUE(earlier.IsBefore(later)) << i;
        EXPECT_TRUE(later.IsAfter(earlier)) << i;
        EXPECT_FALSE(later.IsBeforeOrEqual(earlier)) << i;
        EXPECT_TRUE(later.Differs(earlier)) << i;
    }

    EXPECT_TRUE(At(2024, 5, 6, 1).IsSameDate(At(2024, 5, 6, 23)));
    EXPECT_FALSE(At(2024, 5, 6).IsSameDate(At(2023, 5, 6)));
}

TEST(DateTimeTest, IsDayAfter)
{
    struct Case
    {
        qSDateTime day;
        qSDateTime before;
        bool want;
    };
    // Only the date counts: 7 May at 00:00 is the day after 6 May at 23:00, though one hour apart.
    // The rows also cover month and year ends, the leap day, and pairs that look adjacent but skip
    // a day, a month or a year.
    const Case cases[] = {
        {At(2025, 1, 1), At(2024, 12, 31), true},  {At(2025, 3, 1), At(2025, 2, 28), true},
        {At(2024, 3, 1), At(2024, 2, 29), true},   {At(2024, 3, 1), At(2024, 2, 28), false},
        {At(2024, 5, 7), At(2024, 5, 6, 23), true}, {At(2024, 5, 6), At(2024, 5, 6), false},
        {At(2024, 5, 6), At(2024, 5, 7), false},   {At(2025, 1, 1), At(2023, 12, 31), false},
        {At(2025, 1, 2), At(2024, 12, 31), false}, {At(2024, 6, 1), At(2024, 4, 30), false},
    };
    for (const Case& k : cases)
        EXPECT_EQ(k.day.IsDayAfter(k.before), k.want) << DateText(k.day) << " after " << DateText(k.before);
}

TEST(DateTimeTest, FileNameTextAndFormatNames)
{
    qCTString<qChar> name("crash_");
    Sample().AppendForFileName(name);
    EXPECT_EQ(Narrow(name), "crash_2024-05-06_14h-30m-15s");
    qCTString<qCharW> wide;
    Sample().AppendForFileName(wide);
    EXPECT_EQ(Wide(wide), u"2024-05-06_14h-30m-15s");

    // Names match in full and by case, so "F" and "ff" do not find "f" and end up at "t" like an
    // unknown name.
    for (const char* other : {"", "t", "x", "F", "ff", "dd"})
        EXPECT_TRUE(FindDateTimeFormat(qCTStringRef<qChar>(other)).m_sName == "t"_qs) << other;
    EXPECT_TRUE(FindDateTimeFormat("h"_qs).m_sName == "h"_qs);

    const qSFileTime fileTime = UnixSecondsToFileTime(1715005815);
    // The high half is widened to 64 bits before the shift; shifting a 32-bit value by 32 would be
    // undefined.
    EXPECT_EQ((u64(fileTime.m_uHigh) << 32) | fileTime.m_uLow, 1715005815ull * 10000000ull + kFileTimeOf1970);
    EXPECT_EQ(FileTimeToUnixSeconds(fileTime), 1715005815);
}
