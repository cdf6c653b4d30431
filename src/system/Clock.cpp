/*
 * Reads the local time of day and builds today's date from the locale's short-date pattern,
 * widening its day, month and year fields to fixed widths.
 */
#include "Clock.h"

#include <QRegularExpression>
#include <QTime>

clock_::TimeOfDay clock_::now() {
    const QTime t = QTime::currentTime();
    return {t.hour(), t.minute(), t.second()};
}

QString clock_::shortDate() {
    return formatShortDate(QLocale::system(), QDate::currentDate());
}

QString clock_::formatShortDate(const QLocale& locale, QDate date) {
    // Qt's own C locale names the month; the C library's writes %m/%d/%y.
    if (locale.language() == QLocale::C)
        return date.toString(u"MM/dd/yyyy");
    static const QRegularExpression fields(QStringLiteral("[dMy].*[dMy]"));
    static const QRegularExpression unwritten(QStringLiteral("'[^']*'|[^\\x{20}-\\x{7E}]"));
    static const QRegularExpression day(QStringLiteral("d+")), month(QStringLiteral("M+")),
        year(QStringLiteral("y+"));
    QString format = fields.match(locale.dateFormat(QLocale::ShortFormat)).captured();
    // Quoted words are dropped before widening, so any day, month or year letters inside them
    // never become date fields.
    format.remove(unwritten);
    // Each run of one letter becomes its fixed width, so "M/d/yy" turns into "MM/dd/yyyy".
    format.replace(day, QStringLiteral("dd"))
        .replace(month, QStringLiteral("MM"))
        .replace(year, QStringLiteral("yyyy"));
    return date.toString(format);
}
