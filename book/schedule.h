// The weekly reading: which portion (1..54, in reading order) is read on a Sabbath, in Israel or in the
// diaspora, derived from the Hebrew year's type (its length, its leap month, the weekdays its festivals
// fall on) by the rules the communities follow; the dates themselves come from the platform's calendar.
#pragma once
#include "core/state.h"
#include "platform/calendar.h"

// Israel's schedule for this CalendarChoice; a value that is none of them counts as automatic.
bool ChoiceMeansIsrael(int32_t choice);

struct SabbathReading {
    DayNumber Day;   // the Sabbath
    int Portion;     // 1..53; 0 when a festival takes the Sabbath
    bool Joined;     // Portion and the one after it are read together
};

// What is read on the Sabbath `saturday`. False when the day is no Saturday or the calendar has no such day.
bool ReadingOfSabbath(DayNumber saturday, bool israel, SabbathReading* out);
// This week's reading seen from `day`: the coming Sabbath's (on a Sabbath, that day's); where a festival
// takes that Sabbath, the next Sabbath's that has a portion.
bool WeekReading(DayNumber day, bool israel, SabbathReading* out);
// Whether a portion and the one after it are ever read together in one week (Vayakhel with Pekudei...).
bool JoinsWithNext(int portion);
