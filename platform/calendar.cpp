// Dates through ICU's calendars; the program itself does no calendar arithmetic.
#include "platform/calendar.h"
#include <unicode/ucal.h>
#include <cmath>
#include <ctime>
#include <string_view>

namespace {

constexpr double kMsPerDay = 86400000.0;

// Both calendars count in UTC, so a day is a whole number of milliseconds from 1970 and no zone's
// summer time moves a date.
UCalendar* OpenCalendar(const char* locale) {
    UErrorCode status = U_ZERO_ERROR;
    UCalendar* calendar = ucal_open(u"UTC", -1, locale, UCAL_DEFAULT, &status);
    if (U_FAILURE(status)) return nullptr;
    ucal_setAttribute(calendar, UCAL_LENIENT, 0);   // a date the calendar does not have is refused
    return calendar;
}

UCalendar* Gregorian() {
    static UCalendar* calendar = [] {
        UCalendar* c = OpenCalendar("en@calendar=gregorian");
        UErrorCode status = U_ZERO_ERROR;
        if (c) ucal_setGregorianChange(c, -8.64e15, &status);   // Gregorian all the way back
        return c;
    }();
    return calendar;
}

UCalendar* Hebrew() {
    static UCalendar* calendar = OpenCalendar("en@calendar=hebrew");
    return calendar;
}

bool DayOfFields(UCalendar* calendar, int32_t year, int32_t month, int32_t day, DayNumber* out) {
    if (!calendar) return false;
    ucal_clear(calendar);
    ucal_set(calendar, UCAL_EXTENDED_YEAR, year);
    ucal_set(calendar, UCAL_MONTH, month);
    ucal_set(calendar, UCAL_DATE, day);
    UErrorCode status = U_ZERO_ERROR;
    const UDate ms = ucal_getMillis(calendar, &status);
    if (U_FAILURE(status)) return false;
    *out = DayNumber(std::floor(ms / kMsPerDay));
    return true;
}

bool SetDay(UCalendar* calendar, DayNumber day) {
    if (!calendar) return false;
    UErrorCode status = U_ZERO_ERROR;
    ucal_setMillis(calendar, double(day) * kMsPerDay, &status);
    return U_SUCCESS(status);
}

int32_t Field(UCalendar* calendar, UCalendarDateFields field) {
    UErrorCode status = U_ZERO_ERROR;
    const int32_t value = ucal_get(calendar, field, &status);
    return U_SUCCESS(status) ? value : -1;
}

}   // namespace

void GetLocalTime(SYSTEMTIME* time) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    *time = SYSTEMTIME{WORD(local.tm_year + 1900), WORD(local.tm_mon + 1), WORD(local.tm_wday), WORD(local.tm_mday),
                       WORD(local.tm_hour),        WORD(local.tm_min),     WORD(local.tm_sec),  0};
}

bool DayOfGregorianDate(int year, int month, int day, DayNumber* out) {
    return DayOfFields(Gregorian(), year, month - 1, day, out);
}

bool GregorianDateOfDay(DayNumber day, SYSTEMTIME* out) {
    UCalendar* calendar = Gregorian();
    if (!SetDay(calendar, day)) return false;
    *out = SYSTEMTIME{};
    out->wYear = WORD(Field(calendar, UCAL_EXTENDED_YEAR));
    out->wMonth = WORD(Field(calendar, UCAL_MONTH) + 1);
    out->wDay = WORD(Field(calendar, UCAL_DATE));
    out->wDayOfWeek = WORD(Field(calendar, UCAL_DAY_OF_WEEK) - UCAL_SUNDAY);
    return true;
}

bool DayOfHebrewDate(HebrewDate date, DayNumber* out) {
    return DayOfFields(Hebrew(), date.Year, date.Month, date.Day, out);
}

bool HebrewDateOfDay(DayNumber day, HebrewDate* out) {
    UCalendar* calendar = Hebrew();
    if (!SetDay(calendar, day)) return false;
    *out = HebrewDate{Field(calendar, UCAL_EXTENDED_YEAR), Field(calendar, UCAL_MONTH), Field(calendar, UCAL_DATE)};
    return true;
}

bool IsHebrewLeapYear(int32_t year) {
    DayNumber day;
    return DayOfHebrewDate(HebrewDate{year, HebrewAdarI, 1}, &day);   // only a leap year has Adar I
}

int WeekdayOfDay(DayNumber day) {
    SYSTEMTIME date;
    return GregorianDateOfDay(day, &date) ? date.wDayOfWeek : -1;
}

DayNumber LocalToday() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    DayNumber day = 0;
    DayOfGregorianDate(now.wYear, now.wMonth, now.wDay, &day);
    return day;
}

// Asked of the C library, which gives the date (LocalToday), whatever way TZ names the zone: a name, a
// path to a zone file, or a rule ("IST-2IDT,M3.4.4/26,M10.5.0"). The zone keeps Israel's time when its
// offset from UTC is Asia/Jerusalem's at every hour of the year around now, across both clock changes.
bool LocalZoneIsIsrael() {
    constexpr int64_t kHalfYearHours = 24 * 184;
    UErrorCode status = U_ZERO_ERROR;
    UCalendar* jerusalem = ucal_open(u"Asia/Jerusalem", -1, "", UCAL_GREGORIAN, &status);
    if (U_FAILURE(status)) return false;
    tzset();
    const time_t now = time(nullptr);
    bool same = true;
    for (int64_t hour = -kHalfYearHours; hour <= kHalfYearHours && same; ++hour) {
        const time_t t = now + time_t(hour * 3600);
        tm local{};
        ucal_setMillis(jerusalem, UDate(t) * 1000.0, &status);
        const int32_t offsetMs =
            ucal_get(jerusalem, UCAL_ZONE_OFFSET, &status) + ucal_get(jerusalem, UCAL_DST_OFFSET, &status);
        same = localtime_r(&t, &local) && U_SUCCESS(status) && int64_t(local.tm_gmtoff) * 1000 == offsetMs;
    }
    ucal_close(jerusalem);
    return same;
}
