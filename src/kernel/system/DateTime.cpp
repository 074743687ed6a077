/*
 * Turns clock readings, second counts and file times into calendar records, does arithmetic on
 * those records and writes them as text. Clock and second counts pass through the C library's tm
 * into FromTm, which shifts its bases to the record's. Text output runs through AppendDateTime,
 * steered by one of four shared formats that FindFormat picks by name. Day arithmetic rests on
 * DaysInMonth, and AddMinutes hands whole days on to AddDays.
 */
#include "kernel/system/DateTime.h"

#include "kernel/text/FormatSupport.h"
#include "kernel/text/ValueWriters.h"
#include "platform/Clock.h"

#include <ctime>

namespace
{
// The order f, t, d, h is fixed: FindFormat picks the entries by index, not by m_sName.
struct qSFormatTable
{
    qSDateTimeFormat m_aFormats[4];

    qSFormatTable()
    {
        Set(m_aFormats[0], "-"_qs, "_"_qs, "-"_qs, true, true, true, true, true, "f"_qs);
        Set(m_aFormats[1], "/"_qs, " "_qs, ":"_qs, true, true, true, true, true, "t"_qs);
        Set(m_aFormats[2], "/"_qs, " "_qs, ":"_qs, true, true, false, false, false, "d"_qs);
        // The date-time separator is written although there is no date, hence the leading space in
        // " 14:30".
        Set(m_aFormats[3], "/"_qs, " "_qs, ":"_qs, false, false, true, true, false, "h"_qs);
    }

    static void Set(qSDateTimeFormat& f, qCTStringRef<qChar> date, qCTStringRef<qChar> dateTime,
                    qCTStringRef<qChar> time, bool units, bool hasDate, bool hours, bool minutes, bool seconds,
                    qCTStringRef<qChar> name)
    {
        f.m_sDateSeparator = date;
        f.m_sDateTimeSeparator = dateTime;
        f.m_sTimeSeparator = time;
        f.m_bUnitLetters = units;
        f.m_bDate = hasDate;
        f.m_bHours = hours;
        f.m_bMinutes = minutes;
        f.m_bSeconds = seconds;
        f.m_sName = name;
    }
};

// Built by the first caller, never changed afterwards; the separators share their literals.
const qSFormatTable& Formats()
{
    static const qSFormatTable s_Table;
    return s_Table;
}

template <class C>
const qSDateTimeFormat& FindFormat(const qCTStringRef<C>& name)
{
    const qSFormatTable& table = Formats();
    if (name.GetLength() == 1)
    {
        if (name[0] == C('f'))
            return table.m_aFormats[0];
        if (name[0] == C('d'))
            return table.m_aFormats[2];
        if (name[0] == C('h'))
            return table.m_aFormats[3];
    }
    // Reached by names of any other length and by single letters not listed above, "t" among them.
    return table.m_aFormats[1];
}

// Decimal digits, zero-padded to at least width.
template <class C>
void AppendPadded(qCTString<C>& out, u32 value, u32 width)
{
    // Ten places hold the largest u32, 4294967295. Digits come out lowest first and are written
    // back to front: 7 with width 2 stores one digit, gets one '0' of padding and gives "07". The
    // loop runs at least once, so 0 still gives a digit.
    C digits[10];
    u32 n = 0;
    do
    {
        digits[n++] = C('0' + value % 10);
        value /= 10;
    } while (value);
    for (; width > n; --width)
        out.AppendChar(C('0'));
    while (n)
        out.AppendChar(digits[--n]);
}

template <class C>
void AppendSeparator(qCTString<C>& out, const qCTString<qChar>& separator)
{
    // Through u8, so that a character above 127 is not sign-extended when C is wider.
    for (qChar c : separator)
        out.AppendChar(C(u8(c)));
}

// The calendar of the system API covers the years 1601 to 30827.
bool InFileTimeRange(const tm& t)
{
    // Widened before the addition, since tm_year may lie close to the end of its int range.
    const i64 year = i64(t.tm_year) + 1900;
    return year >= 1601 && year <= 30827;
}

// The range check also keeps the year within the u16 that FromTm narrows it to. On failure the
// caller gets the default record, 1970-01-01, which only ok tells apart from a real result.
qSDateTime FromSeconds(i64 seconds, bool local, bool* ok)
{
    const time_t t = time_t(seconds);
    tm parts{};
    const bool converted = (local ? localtime_r(&t, &parts) : gmtime_r(&t, &parts)) != nullptr && InFileTimeRange(parts);
    if (ok)
        *ok = converted;
    return converted ? qSDateTime::FromTm(parts) : qSDateTime{};
}

qSDateTime Now(bool local)
{
    const i64 us = GetWallClockMicroseconds();
    // Floored, so that a time before 1970 still splits into a second and a positive remainder.
    i64 seconds = us / 1000000;
    i64 remainder = us % 1000000;
    // One microsecond before 1970 divides into second 0 and remainder -1, which becomes second -1
    // and remainder 999999, so millisecond 999.
    if (remainder < 0)
    {
        --seconds;
        remainder += 1000000;
    }
    const time_t t = time_t(seconds);
    tm parts{};
    if (!(local ? localtime_r(&t, &parts) : gmtime_r(&t, &parts)))
        return qSDateTime{};
    qSDateTime result = qSDateTime::FromTm(parts);
    result.m_uMillisecond = u16(remainder / 1000);
    return result;
}
} // namespace

const qSDateTimeFormat& GetDateTimeFormat(const qCTStringRef<qChar>& name)
{
    return FindFormat(name);
}

const qSDateTimeFormat& GetDateTimeFormat(const qCTStringRef<qCharW>& name)
{
    return FindFormat(name);
}

qSDateTime qSDateTime::NowLocal()
{
    return Now(true);
}

qSDateTime qSDateTime::NowSystem()
{
    return Now(false);
}

qSDateTime qSDateTime::FromSecondsLocal(i64 seconds, bool* ok)
{
    return FromSeconds(seconds, true, ok);
}

qSDateTime qSDateTime::FromSecondsSystem(i64 seconds, bool* ok)
{
    return FromSeconds(seconds, false, ok);
}

qSDateTime qSDateTime::FromSystemTime(const qSSystemTime& time)
{
    // Only the day of the week changes its base, from 0 to 1 for Sunday; the other fields are
    // copied unchecked.
    return {time.m_uYear,   time.m_uMonth,  u16(time.m_uDayOfWeek + 1), time.m_uDay,
            time.m_uHour,   time.m_uMinute, time.m_uSecond,            time.m_uMilliseconds};
}

qSDateTime qSDateTime::FromTm(const tm& time)
{
    // The tm structure counts years from 1900 and months and weekdays from 0, while the record
    // counts months and weekdays from 1.
    return {u16(time.tm_year + 1900), u16(time.tm_mon + 1), u16(time.tm_wday + 1), u16(time.tm_mday),
            u16(time.tm_hour),        u16(time.tm_min),     u16(time.tm_sec),      0};
}

template <class C>
void qSDateTime::AppendDateTime(qCTString<C>& out, const qSDateTimeFormat& format) const
{
    if (format.m_bDate)
    {
        AppendPadded(out, m_uYear, 4);
        AppendSeparator(out, format.m_sDateSeparator);
        AppendPadded(out, m_uMonth, 2);
        AppendSeparator(out, format.m_sDateSeparator);
        AppendPadded(out, m_uDay, 2);
    }
    // The parts nest: without hours no minutes are written, and without minutes no seconds,
    // whatever the later flags say.
    if (!format.m_bHours)
        return;
    AppendSeparator(out, format.m_sDateTimeSeparator);
    AppendPadded(out, m_uHour, 2);
    if (format.m_bUnitLetters)
        out.AppendChar(C('h'));
    if (!format.m_bMinutes)
        return;
    AppendSeparator(out, format.m_sTimeSeparator);
    AppendPadded(out, m_uMinute, 2);
    if (format.m_bUnitLetters)
        out.AppendChar(C('m'));
    if (!format.m_bSeconds)
        return;
    AppendSeparator(out, format.m_sTimeSeparator);
    AppendPadded(out, m_uSecond, 2);
    if (format.m_bUnitLetters)
        out.AppendChar(C('s'));
}

template <class C>
void qSDateTime::AppendForFileName(qCTString<C>& out) const
{
    AppendDateTime(out, GetDateTimeFormat("f"_qs));
}

bool IsLeapYear(u16 year)
{
    // 2024 and 2000 are leap years, 1900 is not.
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

u16 DaysInMonth(u16 year, u16 month)
{
    static constexpr u16 kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

i32 qSDateTime::Compare(const qSDateTime& other) const
{
    // Ordered from the largest unit to the smallest, because the first pair that differs decides
    // the result.
    const u16 mine[7] = {m_uYear, m_uMonth, m_uDay, m_uHour, m_uMinute, m_uSecond, m_uMillisecond};
    const u16 theirs[7] = {other.m_uYear,   other.m_uMonth,  other.m_uDay,        other.m_uHour,
                           other.m_uMinute, other.m_uSecond, other.m_uMillisecond};
    for (u32 i = 0; i < 7; ++i)
        if (mine[i] != theirs[i])
            return mine[i] < theirs[i] ? -1 : 1;
    return 0;
}

bool qSDateTime::IsSameDate(const qSDateTime& other) const
{
    return m_uYear == other.m_uYear && m_uMonth == other.m_uMonth && m_uDay == other.m_uDay;
}

bool qSDateTime::IsDayAfter(const qSDateTime& other) const
{
    if (m_uYear == other.m_uYear)
    {
        if (m_uMonth == other.m_uMonth)
            return m_uDay == other.m_uDay + 1;
        // 2024-03-01 follows 2024-02-29 because DaysInMonth gives 29 there; after 2024-02-28 it
        // does not count as the next day.
        return m_uMonth == other.m_uMonth + 1 && m_uDay == 1 &&
               other.m_uDay == DaysInMonth(other.m_uYear, other.m_uMonth);
    }
    return m_uYear == other.m_uYear + 1 && m_uMonth == 1 && m_uDay == 1 && other.m_uMonth == 12 &&
           other.m_uDay == 31;
}

// Ten past midnight with count -30 gives -20 minutes, which becomes 40 and borrows an hour; hour
// -1 becomes 23 and borrows a day. The result is 23:40 on the day before.
void qSDateTime::AddMinutes(i16 count)
{
    if (m_uMonth < 1 || m_uMonth > 12)
        return;
    // Floored division: a negative sum borrows whole hours and days.
    auto carry = [](i32& value, i32 range) {
        i32 whole = value / range;
        value %= range;
        if (value < 0)
        {
            value += range;
            --whole;
        }
        return whole;
    };
    i32 minutes = i32(m_uMinute) + count;
    // This call also reduces minutes to 0 to 59, so it must run before m_uMinute is stored.
    i32 hours = i32(m_uHour) + carry(minutes, 60);
    const i32 days = carry(hours, 24);
    m_uMinute = u16(minutes);
    m_uHour = u16(hours);
    // Even with the hour and minute fields at their u16 limits, days stays below 3000, so the cast
    // loses nothing.
    if (days != 0)
        AddDays(i16(days));
}

void qSDateTime::AddDays(i16 count)
{
    // DaysInMonth gives 0 for such a month, so the loops below would step through months without
    // length.
    if (m_uMonth < 1 || m_uMonth > 12)
        return;
    // Worked out from 0 so that the remainder fits: Sunday (1) with count -1 gives -1, and -1 + 8
    // is 7, Saturday.
    const i32 weekday = (i32(m_uDayOfWeek) - 1 + count) % 7;
    m_uDayOfWeek = u16(weekday >= 0 ? weekday + 1 : weekday + 8);
    i32 day = i32(m_uDay) + count;
    if (count <= 0)
    {
        // Steps to the previous month first, then adds that month's length: 2024-03-01 less one
        // day is day 0, which becomes February 29.
        while (day <= 0)
        {
            if (m_uMonth == 1)
            {
                m_uMonth = 12;
                --m_uYear;
            }
            else
                --m_uMonth;
            day += DaysInMonth(m_uYear, m_uMonth);
        }
    }
    else
    {
        while (day > DaysInMonth(m_uYear, m_uMonth))
        {
            // The length of the month being left is taken off before the month changes. 2023-12-31
            // plus one day is day 32, which becomes day 1, and the year and month then move to
            // 2024-01.
            day -= DaysInMonth(m_uYear, m_uMonth);
            if (m_uMonth == 12)
            {
                m_uMonth = 1;
                ++m_uYear;
            }
            else
                ++m_uMonth;
        }
    }
    m_uDay = u16(day);
}

template <class C>
void FormatArgDateTime(const void* value, qCTString<C>& out, const qSTFormatSpec<C>& spec)
{
    // The argument arrives untyped, so value must point to a qSDateTime; qSFormatArgWriterOf
    // selects this writer for that type. The spec's text is used whole as the format name.
    static_cast<const qSDateTime*>(value)->AppendDateTime(out, GetDateTimeFormat(qFormatDetail::SpecText(spec)));
}

template <class C>
void AppendNowLocal(qCTString<C>& out)
{
    qSDateTime::NowLocal().AppendDateTime(out, GetDateTimeFormat("f"_qs));
}

template <class C>
void AppendNowSystem(qCTString<C>& out)
{
    qSDateTime::NowSystem().AppendDateTime(out, GetDateTimeFormat("f"_qs));
}

i64 FileTimeToSeconds(const qSFileTime& time)
{
    const u64 value = (u64(time.m_uHigh) << 32) | time.m_uLow;
    // The two branches keep the unsigned difference from going below zero. One interval before
    // 1970, the second computes (1 + 9999999) / 10000000 = 1 and returns -1, where plain division
    // would give 0.
    if (value >= kFileTimeOf1970)
        return i64((value - kFileTimeOf1970) / 10000000u);
    // Before 1970: still rounded down.
    return -i64((kFileTimeOf1970 - value + 9999999u) / 10000000u);
}

qSFileTime SecondsToFileTime(i64 seconds)
{
    // Unsigned arithmetic: counts beyond the file-time range wrap instead of overflowing.
    const u64 value = u64(seconds) * 10000000u + kFileTimeOf1970;
    return {u32(value), u32(value >> 32)};
}

void FormatDuration(i64 seconds, qCTString<qChar>& out)
{
    i64 s = seconds;
    // The comparisons here are strict, so an exact unit stays in the smaller one: 86400 gives
    // "24h, 0s", 3600 gives "60mn, 0s" and 60 gives "60s". 90061 gives "1d, 1h, 1mn, 1s".
    if (s > 86400)
    {
        const i64 d = s / 86400;
        FormatText(out, "{0}d, ", u32(d));
        s -= d * 86400;
    }
    if (s > 3600)
    {
        const i64 h = s / 3600;
        FormatText(out, "{0}h, ", u32(h));
        s -= h * 3600;
    }
    if (s > 60)
    {
        const i64 m = s / 60;
        FormatText(out, "{0}mn, ", u32(m));
        s -= m * 60;
    }
    FormatText(out, "{0}s", u32(s));
}

void AppendDurationBetween(i64 startSeconds, i64 endSeconds, qCTString<qChar>& out)
{
    // Subtracted unsigned, since the signed difference of two extreme counts could overflow. An
    // end one second before the start gives -1, written as "4294967295s".
    FormatDuration(i64(u64(endSeconds) - u64(startSeconds)), out);
}

bool AppendTimeStamp(i64 seconds, qCTString<qChar>& out, const char* format)
{
    const time_t t = time_t(seconds);
    tm parts{};
    if (!localtime_r(&t, &parts))
        return false;
    char buffer[256];
    const size_t n = std::strftime(buffer, sizeof(buffer), format ? format : "%a %d/%m/%Y %H:%M:%S", &parts);
    // strftime gives 0 when the text and its terminator do not fit, and also when the text is
    // empty, so an empty format returns false too. The buffer's content is not used in either
    // case.
    if (n == 0)
        return false;
    out.Append(qCTStringRef<qChar>(buffer, u32(n)));
    return true;
}

i64 MicrosecondsNow()
{
    return GetWallClockMicroseconds();
}

i64 MicrosecondsFromTimer()
{
    // Widened before the multiplication, so the product is not cut to 32 bits.
    return i64(GetTimerMilliseconds()) * 1000;
}

// The template bodies exist only in this file and the header declares these instances extern, so a
// further character type must be added to both lists or its callers will not link.
#define Q_DATE_TIME_INSTANTIATE(C)                                                                                    \
    template void qSDateTime::AppendDateTime<C>(qCTString<C>&, const qSDateTimeFormat&) const;                       \
    template void qSDateTime::AppendForFileName<C>(qCTString<C>&) const;                                              \
    template void FormatArgDateTime<C>(const void*, qCTString<C>&, const qSTFormatSpec<C>&);                         \
    template void AppendNowLocal<C>(qCTString<C>&);                                                                   \
    template void AppendNowSystem<C>(qCTString<C>&);
Q_DATE_TIME_INSTANTIATE(qChar)
Q_DATE_TIME_INSTANTIATE(qCharW)
#undef Q_DATE_TIME_INSTANTIATE
