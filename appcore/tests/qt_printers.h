// Readable Qt values in GoogleTest's failure messages: "text" for a QString, [a|b] for a
// QStringList. GoogleTest finds these by argument-dependent lookup, so they live in Qt's namespace.
#pragma once

#include <ostream>

#include <QString>
#include <QStringList>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << '[' << l.join(QLatin1Char('|')).toStdString() << ']';
}
QT_END_NAMESPACE
