// The weekly reading of a Hebrew year. From Tishri to Elul the Sabbaths that no festival takes are given
// the portions in order, Bereshit on the first Sabbath after Simchat Torah. Some pairs are read together
// when a stretch of the year has fewer free Sabbaths than portions; each stretch ends where the portion
// before a fixed day must have been read:
//   Tzav (Metzora in a leap year) before Pesach, Bamidbar before Shavuot, Devarim on the Sabbath before
//   Tisha b'Av (or on it), Nitzavim on the last Sabbath of the year, with Vayeilech when the new year
//   has only one free Sabbath before Sukkot (else Vayeilech waits for that Sabbath, before Ha'azinu).
// Within a stretch the pairs are joined in the customary order. The festivals differ between Israel and
// the diaspora (an eighth day of Pesach, a second day of Shavuot), so the two part for some weeks and
// meet again where one of them joins a pair the other reads apart.
#include "book/schedule.h"
#include "platform/calendar.h"

namespace {

enum Portion : int {
    Bereshit = 1,
    Vayakhel = 22,
    Tzav = 25,
    Tazria = 27,
    Metzora = 28,
    AchreiMot = 29,
    Behar = 32,
    Bamidbar = 34,
    Chukat = 39,
    Matot = 42,
    Devarim = 44,
    Nitzavim = 51,
    Vayeilech = 52,
    Haazinu = 53,
};

// The pairs that may be read together, each given by its first portion.
constexpr int kJoinablePairs[] = {Vayakhel, Tazria, AchreiMot, Behar, Chukat, Matot, Nitzavim};

constexpr int kMaxSabbaths = 56;   // a year has at most 385 days

struct SabbathRec {
    DayNumber Day;
    HebrewDate Date;
    bool Festival;
};

struct YearRec {
    int32_t Year;
    bool Israel;
    int Count;
    SabbathReading Readings[kMaxSabbaths];
};

bool IsFestival(const HebrewDate& d, bool israel) {
    switch (d.Month) {
    case HebrewTishri:   // Rosh Hashana, Yom Kippur, Sukkot and Shemini Atzeret (and Simchat Torah)
        return d.Day <= 2 || d.Day == 10 || (d.Day >= 15 && d.Day <= (israel ? 22 : 23));
    case HebrewNisan: return d.Day >= 15 && d.Day <= (israel ? 21 : 22);
    case HebrewSivan: return d.Day == 6 || (!israel && d.Day == 7);
    default: return false;
    }
}

bool Before(const HebrewDate& d, int month, int day) { return d.Month < month || (d.Month == month && d.Day < day); }

DayNumber SaturdayOnOrAfter(DayNumber day) {
    const int weekday = WeekdayOfDay(day);
    return weekday < 0 ? day : day + (6 - weekday);
}

// The Sabbaths of a Hebrew year, Tishri to Elul.
int SabbathsOfYear(int32_t year, bool israel, SabbathRec* out) {
    DayNumber first, next;
    if (!DayOfHebrewDate(HebrewDate{year, HebrewTishri, 1}, &first) ||
        !DayOfHebrewDate(HebrewDate{year + 1, HebrewTishri, 1}, &next))
        return 0;
    int count = 0;
    for (DayNumber day = SaturdayOnOrAfter(first); day < next && count < kMaxSabbaths; day += 7) {
        SabbathRec& s = out[count];
        if (!HebrewDateOfDay(day, &s.Date)) return 0;
        s.Day = day;
        s.Festival = IsFestival(s.Date, israel);
        ++count;
    }
    return count;
}

// The free Sabbaths between Rosh Hashana and Sukkot: one or two (Ha'azinu, and Vayeilech before it).
int SabbathsBeforeSukkot(const SabbathRec* sabbaths, int count) {
    int n = 0;
    for (int i = 0; i < count && Before(sabbaths[i].Date, HebrewTishri, 15); ++i)
        if (!sabbaths[i].Festival) ++n;
    return n;
}

// A stretch of the year: the Sabbaths before its end hold the portions up to `last`, joining the pairs
// (each given by its first portion) in this order, as many as there are portions more than Sabbaths.
struct StretchRec {
    int EndMonth, EndDay;   // the first day after the stretch
    int Last;
    int Pairs[3];
    int PairCount;
};

bool BuildYear(int32_t year, bool israel, YearRec* out) {
    SabbathRec sabbaths[kMaxSabbaths], nextYear[kMaxSabbaths];
    const int count = SabbathsOfYear(year, israel, sabbaths);
    const int nextCount = SabbathsOfYear(year + 1, israel, nextYear);
    if (count == 0 || nextCount == 0) return false;

    out->Year = year;
    out->Israel = israel;
    out->Count = count;
    for (int i = 0; i < count; ++i) out->Readings[i] = SabbathReading{sabbaths[i].Day, 0, false};

    // Tishri: Vayeilech when two Sabbaths are free before Sukkot, then Ha'azinu.
    int i = 0;
    int portion = SabbathsBeforeSukkot(sabbaths, count) >= 2 ? Vayeilech : Haazinu;
    for (; i < count && Before(sabbaths[i].Date, HebrewTishri, 23); ++i)
        if (!sabbaths[i].Festival && sabbaths[i].Date.Day < 15 && portion <= Haazinu)
            out->Readings[i].Portion = portion++;

    const bool leap = IsHebrewLeapYear(year);
    const bool vayeilechNextYear = SabbathsBeforeSukkot(nextYear, nextCount) >= 2;
    const StretchRec stretches[] = {
        {HebrewNisan, 15, leap ? Metzora : Tzav, {Vayakhel}, 1},
        {HebrewSivan, 6, Bamidbar, {Tazria, AchreiMot, Behar}, 3},
        {HebrewAv, 10, Devarim, {Matot, Chukat}, 2},
        {HebrewElul, 30, vayeilechNextYear ? Nitzavim : Vayeilech, {Nitzavim}, 1},
    };
    portion = Bereshit;
    for (const StretchRec& stretch : stretches) {
        int end = i, slots = 0;
        for (; end < count && Before(sabbaths[end].Date, stretch.EndMonth, stretch.EndDay); ++end)
            if (!sabbaths[end].Festival) ++slots;
        int joins = stretch.Last - portion + 1 - slots;
        bool joined[Haazinu + 2] = {};
        for (int p = 0; p < stretch.PairCount && joins > 0; ++p) {
            const int first = stretch.Pairs[p];
            if (first >= portion && first + 1 <= stretch.Last) {
                joined[first] = true;
                --joins;
            }
        }
        // A stretch with a Sabbath to spare reads on into the next one's portions.
        for (; i < end; ++i) {
            if (sabbaths[i].Festival || portion > Vayeilech) continue;
            out->Readings[i].Portion = portion;
            out->Readings[i].Joined = joined[portion];
            portion += joined[portion] ? 2 : 1;
        }
    }
    return true;
}

}   // namespace

bool JoinsWithNext(int portion) {
    for (int first : kJoinablePairs)
        if (first == portion) return true;
    return false;
}

namespace {

const YearRec* YearOf(int32_t year, bool israel) {
    static YearRec cache[2];
    static bool filled[2];
    YearRec& rec = cache[israel ? 1 : 0];
    bool& ok = filled[israel ? 1 : 0];
    if (!ok || rec.Year != year) ok = BuildYear(year, israel, &rec);
    return ok ? &rec : nullptr;
}

}   // namespace

bool ChoiceMeansIsrael(int32_t choice) {
    if (choice == CalendarIsrael) return true;
    if (choice == CalendarDiaspora) return false;
    return LocalZoneIsIsrael();
}

bool ReadingOfSabbath(DayNumber saturday, bool israel, SabbathReading* out) {
    HebrewDate date;
    if (WeekdayOfDay(saturday) != 6 || !HebrewDateOfDay(saturday, &date)) return false;
    const YearRec* year = YearOf(date.Year, israel);
    if (!year) return false;
    for (int i = 0; i < year->Count; ++i)
        if (year->Readings[i].Day == saturday) {
            *out = year->Readings[i];
            return true;
        }
    return false;
}

bool WeekReading(DayNumber day, bool israel, SabbathReading* out) {
    DayNumber saturday = SaturdayOnOrAfter(day);
    // Festivals take at most two Sabbaths in a row.
    for (int week = 0; week < 8; ++week, saturday += 7) {
        if (!ReadingOfSabbath(saturday, israel, out)) return false;
        if (out->Portion != 0) return true;
    }
    return false;
}
