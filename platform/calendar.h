// Dates: today's on the C library's clock in the local time zone, the Gregorian and Hebrew calendars
// (both from ICU, which only this folder sees), and whether the local time zone is Israel's.
#pragma once
#include "platform/types.h"

struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;       // 1..12
    WORD wDayOfWeek;   // 0 Sunday .. 6 Saturday
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};
// Now, by time() and the local time zone (TZ), so a test can set both from outside.
void GetLocalTime(SYSTEMTIME* time);

// Days are counted from 1 January 1970 (day 0); both calendars name the same days.
using DayNumber = int32_t;

// The Hebrew months as the Hebrew calendar numbers them: Adar I only in leap years, Adar (Adar II in a
// leap year) always 6, so Nisan is 7 in every year.
constexpr int HebrewTishri = 0;
constexpr int HebrewHeshvan = 1;
constexpr int HebrewKislev = 2;
constexpr int HebrewTevet = 3;
constexpr int HebrewShevat = 4;
constexpr int HebrewAdarI = 5;
constexpr int HebrewAdar = 6;
constexpr int HebrewNisan = 7;
constexpr int HebrewIyar = 8;
constexpr int HebrewSivan = 9;
constexpr int HebrewTammuz = 10;
constexpr int HebrewAv = 11;
constexpr int HebrewElul = 12;

struct HebrewDate {
    int32_t Year;    // anno mundi, 5785 ...
    int32_t Month;   // HebrewTishri .. HebrewElul
    int32_t Day;     // 1..30
};

// The day of a Gregorian date (month 1..12); false when the calendar cannot give it.
bool DayOfGregorianDate(int year, int month, int day, DayNumber* out);
bool GregorianDateOfDay(DayNumber day, SYSTEMTIME* out);   // fills year, month, day and weekday
bool DayOfHebrewDate(HebrewDate date, DayNumber* out);
bool HebrewDateOfDay(DayNumber day, HebrewDate* out);
bool IsHebrewLeapYear(int32_t year);
int WeekdayOfDay(DayNumber day);   // 0 Sunday .. 6 Saturday
// Today's day on the local clock.
DayNumber LocalToday();
// Whether the local time zone is Israel's, as the C library keeps the local time: Asia/Jerusalem under
// any of its names, a path to its zone file, or a rule with its offsets and clock changes.
bool LocalZoneIsIsrael();
