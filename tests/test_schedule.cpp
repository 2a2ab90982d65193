// The weekly reading against an outside oracle (the hebcal program), the dates under it, and this week's
// reading as a person sees it on a given day.
#include <gtest/gtest.h>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>
#include "book/schedule.h"
#include "platform/calendar.h"

namespace {

// hebcal's spelling of the portions, in reading order (1..54).
const char* const kHebcalNames[] = {
    "Bereshit",   "Noach",      "Lech-Lecha", "Vayera",    "Chayei Sara", "Toldot",
    "Vayetzei",   "Vayishlach", "Vayeshev",   "Miketz",    "Vayigash",    "Vayechi",
    "Shemot",     "Vaera",      "Bo",         "Beshalach", "Yitro",       "Mishpatim",
    "Terumah",    "Tetzaveh",   "Ki Tisa",    "Vayakhel",  "Pekudei",     "Vayikra",
    "Tzav",       "Shmini",     "Tazria",     "Metzora",   "Achrei Mot",  "Kedoshim",
    "Emor",       "Behar",      "Bechukotai", "Bamidbar",  "Nasso",       "Beha'alotcha",
    "Sh'lach",    "Korach",     "Chukat",     "Balak",     "Pinchas",     "Matot",
    "Masei",      "Devarim",    "Vaetchanan", "Eikev",     "Re'eh",       "Shoftim",
    "Ki Teitzei", "Ki Tavo",    "Nitzavim",   "Vayeilech", "Ha'Azinu",    "Vezot Haberakhah",
};
constexpr int kPortions = int(sizeof kHebcalNames / sizeof kHebcalNames[0]);

std::string Lower(std::string s) {
    for (char& c : s) c = char(tolower(static_cast<unsigned char>(c)));
    return s;
}

int PortionNamed(const std::string& name) {
    for (int i = 0; i < kPortions; ++i)
        if (Lower(name) == Lower(kHebcalNames[i])) return i + 1;
    return 0;
}

// "Vayakhel-Pekudei" is two portions read together; "Lech-Lecha" is one.
SabbathReading ReadingNamed(const std::string& name) {
    if (int p = PortionNamed(name)) return SabbathReading{0, p, false};
    for (size_t dash = name.find('-'); dash != std::string::npos; dash = name.find('-', dash + 1)) {
        const int first = PortionNamed(name.substr(0, dash)), second = PortionNamed(name.substr(dash + 1));
        if (first && second == first + 1) return SabbathReading{0, first, true};
    }
    return SabbathReading{0, -1, false};
}

std::string Describe(const SabbathReading& r) {
    if (r.Portion == 0) return "(a festival)";
    if (r.Portion < 1 || r.Portion > kPortions) return "(no portion)";
    std::string s = kHebcalNames[r.Portion - 1];
    if (r.Joined && r.Portion < kPortions) s += std::string("-") + kHebcalNames[r.Portion];
    return s;
}

std::string DateText(DayNumber day) {
    SYSTEMTIME d;
    if (!GregorianDateOfDay(day, &d)) return "?";
    char text[24];
    snprintf(text, sizeof text, "%04d-%02d-%02d", d.wYear, d.wMonth, d.wDay);
    return text;
}

DayNumber Day(int year, int month, int day) {
    DayNumber n = 0;
    EXPECT_TRUE(DayOfGregorianDate(year, month, day, &n)) << year << "-" << month << "-" << day;
    return n;
}

// Runs hebcal for the Gregorian years from..from+years-1 with the options given and hands each line
// ("YYYY-MM-DD text") to `take`; false when the program cannot be run.
template <typename Take>
bool RunHebcal(const std::string& options, int from, int years, Take take) {
    const std::string cmd = "hebcal -g -h -x " + options + " --years " + std::to_string(years) + " " +
                            std::to_string(from) + " 2>/dev/null";
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return false;
    char line[256];
    int lines = 0;
    while (fgets(line, sizeof line, pipe)) {
        std::string s(line);
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
        if (s.size() > 11 && s[10] == ' ') take(s.substr(0, 10), s.substr(11));
        ++lines;
    }
    return pclose(pipe) == 0 && lines > 0;
}

// hebcal's Hebrew dates: "6th of Sh'vat, 5660".
bool ParseHebcalDate(const std::string& text, HebrewDate* out) {
    static const std::pair<const char*, int> kMonths[] = {
        {"Tishrei", HebrewTishri}, {"Cheshvan", HebrewHeshvan}, {"Kislev", HebrewKislev}, {"Tevet", HebrewTevet},
        {"Sh'vat", HebrewShevat},  {"Adar I", HebrewAdarI},     {"Adar II", HebrewAdar},  {"Adar", HebrewAdar},
        {"Nisan", HebrewNisan},    {"Iyyar", HebrewIyar},       {"Sivan", HebrewSivan},   {"Tamuz", HebrewTammuz},
        {"Av", HebrewAv},          {"Elul", HebrewElul},
    };
    const size_t of = text.find(" of "), comma = text.rfind(", ");
    if (of == std::string::npos || comma == std::string::npos || comma < of) return false;
    const std::string month = text.substr(of + 4, comma - of - 4);
    for (const auto& m : kMonths)
        if (month == m.first) {
            *out = HebrewDate{std::stoi(text.substr(comma + 2)), m.second, std::stoi(text)};
            return true;
        }
    return false;
}

// Every Saturday from 1900 to 2100, in both calendars: where hebcal names a portion (or two joined) the
// schedule names the same, and where it names none a festival takes the Sabbath.
//
// The Hebrew dates come from the platform's ICU. Debian 12's ICU 72 puts an extra day into Heshvan 5806
// (ICU-23069, mended in later ICU releases), so from 30 Heshvan 5806 to 29 Heshvan 5807 (November 2045 to October 2046) its dates are
// a day off and the schedule built on them with them. Those Saturdays are counted, shown and bounded
// here, not compared: with a mended ICU there are none.
TEST(WeeklyReading, AgreesWithHebcalOnEverySaturdayFrom1900To2100) {
    std::map<std::string, HebrewDate> hebcalDates;
    ASSERT_TRUE(RunHebcal("-d", 1900, 201, [&](const std::string& date, const std::string& text) {
        HebrewDate h;
        if (ParseHebcalDate(text, &h)) hebcalDates[date] = h;
    })) << "hebcal (Debian package hebcal) is needed; ./dev test installs it";
    for (bool israel : {false, true}) {
        std::map<std::string, std::string> oracle;
        ASSERT_TRUE(
            RunHebcal(israel ? "-s -i" : "-s", 1900, 201, [&](const std::string& date, const std::string& text) {
                if (text.rfind("Parashat ", 0) == 0) oracle[date] = text.substr(9);
            }));
        int compared = 0, festivals = 0, wrong = 0, calendarOff = 0, offAndWrong = 0;
        std::string firstOff, lastOff;
        std::ostringstream mistakes;
        for (DayNumber day = Day(1900, 1, 6), end = Day(2100, 12, 31); day <= end; day += 7) {
            const std::string date = DateText(day);
            SabbathReading ours{};
            ASSERT_TRUE(ReadingOfSabbath(day, israel, &ours)) << date;
            EXPECT_EQ(ours.Day, day);
            SabbathReading theirs{0, 0, false};
            auto it = oracle.find(date);
            if (it != oracle.end()) {
                theirs = ReadingNamed(it->second);
                ASSERT_GT(theirs.Portion, 0) << "a name the test does not know: " << it->second;
                oracle.erase(it);
            }
            HebrewDate icu{}, hebcal{};
            ASSERT_TRUE(HebrewDateOfDay(day, &icu));
            ASSERT_EQ(hebcalDates.count(date), 1u) << date;
            hebcal = hebcalDates[date];
            if (icu.Year != hebcal.Year || icu.Month != hebcal.Month || icu.Day != hebcal.Day) {
                if (calendarOff++ == 0) firstOff = date;
                lastOff = date;
                if (ours.Portion != theirs.Portion || ours.Joined != theirs.Joined) ++offAndWrong;
                continue;
            }
            if (theirs.Portion) ++compared;
            else ++festivals;
            if (ours.Portion != theirs.Portion || ours.Joined != theirs.Joined) {
                if (++wrong <= 25)
                    mistakes << "  " << date << ": " << Describe(ours) << ", hebcal " << Describe(theirs) << "\n";
            }
        }
        const char* where = israel ? "Israel" : "diaspora";
        EXPECT_TRUE(oracle.empty()) << "hebcal named a portion on a day that is no Saturday: " << oracle.begin()->first;
        EXPECT_EQ(wrong, 0) << where << ", first differences:\n" << mistakes.str();
        // 10487 Saturdays in 201 years, over nine in ten with a portion.
        EXPECT_GT(compared, 9500) << where;
        EXPECT_GT(festivals, 500) << where;
        // At most the one Hebrew year ICU-23069 spoils (385 days: 55 Saturdays).
        EXPECT_LE(calendarOff, 55) << where << ": the platform's Hebrew dates differ from hebcal's from " << firstOff
                                   << " to " << lastOff;
        printf(
            "[ oracle   ] %s: %d Saturdays with a portion and %d festival Sabbaths agree with hebcal; %d Saturdays"
            " not compared, where ICU's Hebrew date is not hebcal's%s%s%s%s, %d of them naming another reading\n",
            where, compared, festivals, calendarOff, calendarOff ? " (" : "", firstOff.c_str(),
            calendarOff ? " to " : "", calendarOff ? (lastOff + ")").c_str() : "", offAndWrong);
    }
}

// The portions in the book's table are the ones the schedule counts, in the same order.
TEST(WeeklyReading, NumbersThePortionsAsTheBooksTableDoes) {
    std::ifstream in(std::string(VELLORA_BOOK_SOURCE_DIR) + "/portions.tsv");
    if (!in) GTEST_SKIP() << "no portions.tsv in the book's folder";
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::stringstream columns(line);
        for (std::string f; std::getline(columns, f, '\t');) fields.push_back(f);
        ASSERT_GE(fields.size(), 3u) << line;
        ++n;
        EXPECT_EQ(std::stoi(fields[0]), n);
        EXPECT_EQ(PortionNamed(fields[2]), n) << fields[2];
    }
    EXPECT_EQ(n, kPortions);
}

// Dates through the platform's calendars, at the edges the schedule leans on.
TEST(HebrewCalendar, DatesLeapYearsWeekdaysAndTheIsraeliZone) {
    struct Case {
        int y, m, d;
        HebrewDate hebrew;
        int weekday;
    } cases[] = {
        {1970, 1, 1, {5730, HebrewTevet, 23}, 4},
        {2023, 9, 16, {5784, HebrewTishri, 1}, 6},   // Rosh Hashana on a Sabbath
        {2024, 3, 11, {5784, HebrewAdar, 1}, 1},     // Adar II of a leap year
        {2024, 2, 10, {5784, HebrewAdarI, 1}, 6},
        {2025, 3, 1, {5785, HebrewAdar, 1}, 6},   // the only Adar of a common year
        {2025, 4, 13, {5785, HebrewNisan, 15}, 0},
        {1900, 1, 6, {5660, HebrewShevat, 6}, 6},
        {2100, 12, 25, {5861, HebrewKislev, 23}, 6},
    };
    for (const Case& c : cases) {
        DayNumber day = Day(c.y, c.m, c.d);
        HebrewDate h{};
        ASSERT_TRUE(HebrewDateOfDay(day, &h));
        EXPECT_EQ(h.Year, c.hebrew.Year) << DateText(day);
        EXPECT_EQ(h.Month, c.hebrew.Month) << DateText(day);
        EXPECT_EQ(h.Day, c.hebrew.Day) << DateText(day);
        EXPECT_EQ(WeekdayOfDay(day), c.weekday) << DateText(day);
        DayNumber back = -1;
        ASSERT_TRUE(DayOfHebrewDate(c.hebrew, &back));
        EXPECT_EQ(back, day);
    }
    EXPECT_EQ(Day(1970, 1, 1), 0);
    EXPECT_TRUE(IsHebrewLeapYear(5784));
    EXPECT_FALSE(IsHebrewLeapYear(5785));
    DayNumber none;
    EXPECT_FALSE(DayOfHebrewDate(HebrewDate{5785, HebrewAdarI, 1}, &none)) << "a common year has no Adar I";
    EXPECT_FALSE(DayOfGregorianDate(2023, 2, 29, &none));

    struct Zone {
        const char* tz;
        bool israel;
    } zones[] = {{"Asia/Jerusalem", true},    {":Asia/Jerusalem", true}, {"Israel", true}, {"Asia/Tel_Aviv", true},
                 {"America/New_York", false}, {"Europe/London", false},  {"UTC", false}};
    const char* saved = getenv("TZ");
    const std::string restore = saved ? saved : "";
    for (const Zone& z : zones) {
        setenv("TZ", z.tz, 1);
        EXPECT_EQ(LocalZoneIsIsrael(), z.israel) << z.tz;
        EXPECT_EQ(ChoiceMeansIsrael(CalendarAutomatic), z.israel) << z.tz;
        EXPECT_EQ(ChoiceMeansIsrael(7), z.israel) << "an unknown choice counts as automatic: " << z.tz;
        EXPECT_TRUE(ChoiceMeansIsrael(CalendarIsrael));
        EXPECT_FALSE(ChoiceMeansIsrael(CalendarDiaspora));
    }
    if (saved) setenv("TZ", restore.c_str(), 1);
    else unsetenv("TZ");
}

// This week's reading from any day of the week: the coming Sabbath's, that day's on a Sabbath, and past a
// festival's Sabbaths the next one read.
TEST(WeeklyReading, ThisWeekFromEachKindOfDay) {
    struct Case {
        int y, m, d;
        bool israel;
        int sy, sm, sd;   // the Sabbath whose reading it is
        int portion;
        bool joined;
    } cases[] = {
        {2024, 11, 13, false, 2024, 11, 16, 4, false},   // a Wednesday: Vayera on the coming Sabbath
        {2024, 11, 16, false, 2024, 11, 16, 4, false},   // the Sabbath itself
        {2024, 11, 17, true, 2024, 11, 23, 5, false},    // the Sunday after: the next week's
        {2025, 4, 16, false, 2025, 4, 26, 26, false},    // in Pesach: its Sabbath is the festival's, Shmini follows
        {2025, 4, 19, true, 2025, 4, 26, 26, false},
        {2019, 4, 24, false, 2019, 5, 4, 29, false},   // 2019: the diaspora's eighth day of Pesach on 27 April
        {2019, 4, 24, true, 2019, 4, 27, 29, false},   // while Israel reads Achrei Mot on it and stays a week ahead
        {2019, 5, 1, true, 2019, 5, 4, 30, false},
        {2019, 5, 1, false, 2019, 5, 4, 29, false},
        {2024, 4, 30, false, 2024, 5, 4, 29, false},
        {2025, 4, 30, false, 2025, 5, 3, 27, true},     // Tazria-Metzora read together
        {2023, 10, 4, true, 2023, 10, 14, 1, false},    // in Sukkot: Bereshit after Simchat Torah
        {2023, 9, 20, false, 2023, 9, 23, 53, false},   // between Rosh Hashana and Yom Kippur: Ha'azinu
    };
    for (const Case& c : cases) {
        SabbathReading r{};
        ASSERT_TRUE(WeekReading(Day(c.y, c.m, c.d), c.israel, &r));
        const std::string what = DateText(Day(c.y, c.m, c.d)) + (c.israel ? " Israel" : " diaspora");
        EXPECT_EQ(DateText(r.Day), DateText(Day(c.sy, c.sm, c.sd))) << what;
        EXPECT_EQ(r.Portion, c.portion) << what;
        EXPECT_EQ(r.Joined, c.joined) << what;
    }
    SabbathReading r;
    EXPECT_FALSE(ReadingOfSabbath(Day(2024, 11, 15), false, &r)) << "a Friday is no Sabbath";
}

}   // namespace
