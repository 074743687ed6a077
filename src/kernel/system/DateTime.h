// Calendar dates and clocks: the date-time record and its four text forms, durations, file-time
// arithmetic, time stamps and the microsecond clocks.
#pragma once

#include "kernel/text/Format.h"
#include "kernel/text/String.h"
#include "platform/Types.h"

struct tm;

// The options of a date-time text; the four predefined ones are reached by name.
struct qSDateTimeFormat
{
    qCTString<qChar> m_sDateSeparator;
    qCTString<qChar> m_sDateTimeSeparator;
    qCTString<qChar> m_sTimeSeparator;
    bool m_bUnitLetters = false;
    bool m_bDate = false;
    bool m_bHours = false;
    bool m_bMinutes = false;
    bool m_bSeconds = false;
    qCTStringRef<qChar> m_sName;
};

// "f" (2024-05-06_14h-30m-15s), "d" (2024/05/06) or "h" (" 14:30") by exact comparison; any other
// name, the empty one included, gives "t" (2024/05/06 14h:30m:15s).
const qSDateTimeFormat& GetDateTimeFormat(const qCTStringRef<qChar>& name);
const qSDateTimeFormat& GetDateTimeFormat(const qCTStringRef<qCharW>& name);
inline const qSDateTimeFormat& FindDateTimeFormat(const qCTStringRef<qChar>& name)
{
    return GetDateTimeFormat(name);
}

// Divisible by 4, and either not by 100 or by 400.
bool IsLeapYear(u16 year);
// 28 to 31; 0 for a month outside 1 to 12.
u16 DaysInMonth(u16 year, u16 month);

// The calendar record of the system API: day of the week 0 (Sunday) to 6.
struct qSSystemTime
{
    u16 m_uYear = 0;
    u16 m_uMonth = 0;
    u16 m_uDayOfWeek = 0;
    u16 m_uDay = 0;
    u16 m_uHour = 0;
    u16 m_uMinute = 0;
    u16 m_uSecond = 0;
    u16 m_uMilliseconds = 0;
};

// A file time: 100-nanosecond intervals since 1601-01-01 UTC, in two halves.
struct qSFileTime
{
    u32 m_uLow = 0;
    u32 m_uHigh = 0;
};

// A calendar date and time. The day of the week counts from 1 (Sunday).
struct qSDateTime
{
    u16 m_uYear = 1970;
    u16 m_uMonth = 1;
    u16 m_uDayOfWeek = 1;
    u16 m_uDay = 1;
    u16 m_uHour = 0;
    u16 m_uMinute = 0;
    u16 m_uSecond = 0;
    u16 m_uMillisecond = 0;

    static qSDateTime NowLocal();
    // UTC.
    static qSDateTime NowSystem();
    // Seconds since 1970-01-01 UTC, as local time or as UTC (millisecond 0). A count outside the
    // years 1601 to 30827 gives the default record and ok false.
    static qSDateTime FromSecondsLocal(i64 seconds, bool* ok = nullptr);
    static qSDateTime FromSecondsSystem(i64 seconds, bool* ok = nullptr);
    static qSDateTime FromSystemTime(const qSSystemTime& time);
    // Millisecond 0.
    static qSDateTime FromTm(const tm& time);

    // The year, month and day (the day of the week never), then as many of hours, minutes and
    // seconds as the format asks for, each behind its separator.
    template <class C>
    void AppendDateTime(qCTString<C>& out, const qSDateTimeFormat& format) const;
    // In the format "f" (2024-05-06_14h-30m-15s), which a file name can hold.
    template <class C>
    void AppendForFileName(qCTString<C>& out) const;

    // Comparisons by year, month, day, hour, minute, second and millisecond; the day of the week
    // is not compared.
    bool IsBefore(const qSDateTime& other) const { return Compare(other) < 0; }
    bool IsBeforeOrEqual(const qSDateTime& other) const { return Compare(other) <= 0; }
    bool IsAfter(const qSDateTime& other) const { return Compare(other) > 0; }
    bool IsAfterOrEqual(const qSDateTime& other) const { return Compare(other) >= 0; }
    bool Equals(const qSDateTime& other) const { return Compare(other) == 0; }
    bool Differs(const qSDateTime& other) const { return Compare(other) != 0; }
    // -1, 0 or 1 as this comes before, with or after other.
    i32 Compare(const qSDateTime& other) const;

    // Same year, month and day.
    bool IsSameDate(const qSDateTime& other) const;
    // This date is the calendar day that follows other's date.
    bool IsDayAfter(const qSDateTime& other) const;

    // Moves the time by count minutes (either way), carrying into hours and days; the day of the
    // week follows. A record whose month lies outside 1 to 12 is left unchanged.
    void AddMinutes(i16 count);
    // Moves the date by count days (either way) across months and years, leap days included; the
    // day of the week follows. A record whose month lies outside 1 to 12 is left unchanged.
    void AddDays(i16 count);
};
static_assert(sizeof(qSDateTime) == 16);

// The date-time writer: the spec names the format ("f", "d", "h"; anything else "t").
template <class C>
void FormatArgDateTime(const void* value, qCTString<C>& out, const qSTFormatSpec<C>& spec);
template <class C>
struct qSFormatArgWriterOf<qSDateTime, C>
{
    static constexpr qTFormatArgWriter<C> Writer = &FormatArgDateTime<C>;
};

// The current local / UTC time in the format "f".
template <class C>
void AppendNowLocal(qCTString<C>& out);
template <class C>
void AppendNowSystem(qCTString<C>& out);

// File times and seconds since 1970; seconds are rounded down.
inline constexpr u64 kFileTimeOf1970 = 116444736000000000ull;
i64 FileTimeToSeconds(const qSFileTime& time);
qSFileTime SecondsToFileTime(i64 seconds);
inline i64 FileTimeToUnixSeconds(const qSFileTime& time)
{
    return FileTimeToSeconds(time);
}
inline qSFileTime UnixSecondsToFileTime(i64 seconds)
{
    return SecondsToFileTime(seconds);
}

// "1d, 1h, 1mn, 1s": a unit is written only when more than one whole unit remains; a negative
// count writes its low 32 bits as seconds.
void FormatDuration(i64 seconds, qCTString<qChar>& out);
void AppendDurationBetween(i64 startSeconds, i64 endSeconds, qCTString<qChar>& out);

// strftime of the local time of a count of seconds since 1970 ("%a %d/%m/%Y %H:%M:%S" when format
// is null). Appends nothing (false) when the count has no local time or the text passes 255
// characters.
bool AppendTimeStamp(i64 seconds, qCTString<qChar>& out, const char* format = nullptr);

// Microseconds since 1970-01-01 UTC (only differences of two readings mean anything).
i64 MicrosecondsNow();
// The millisecond timer in microseconds; wraps with its 32-bit millisecond count.
i64 MicrosecondsFromTimer();

#define Q_DATE_TIME_EXTERN(C)                                                                                         \
    extern template void qSDateTime::AppendDateTime<C>(qCTString<C>&, const qSDateTimeFormat&) const;                \
    extern template void qSDateTime::AppendForFileName<C>(qCTString<C>&) const;                                       \
    extern template void FormatArgDateTime<C>(const void*, qCTString<C>&, const qSTFormatSpec<C>&);                  \
    extern template void AppendNowLocal<C>(qCTString<C>&);                                                            \
    extern template void AppendNowSystem<C>(qCTString<C>&);
Q_DATE_TIME_EXTERN(qChar)
Q_DATE_TIME_EXTERN(qCharW)
#undef Q_DATE_TIME_EXTERN
