#pragma once
// The local time of day and today's date in the system's short-date format: day and month with
// two digits and the year with four, in the order and with the separators of the short date of
// the user's date setting, as Qt reads it (QLocale::system(): LC_ALL, else LC_TIME, else LANG,
// read once a process). Nothing here formats anything else.

#include <QDate>
#include <QLocale>
#include <QString>

namespace clock_ {

struct TimeOfDay {
    int hour = 0; // 0..23
    int minute = 0;
    int second = 0;
};

TimeOfDay now();
QString shortDate();

// `date` in the short-date format of `locale`, widened as above: "d/M/yy" gives 08/12/2026. The
// C locale's short date is month/day/year, as the C library writes it. Quoted words and marks
// outside ASCII (the direction marks of some scripts) are left out, as is what stands before
// the first field or after the last.
QString formatShortDate(const QLocale& locale, QDate date);

} // namespace clock_
