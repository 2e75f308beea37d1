#include "resolve.h"

#include <memory>

#include <QDnsLookup>
#include <QEventLoop>
#include <QHostInfo>
#include <QTimer>

namespace {

// A literal address as a user writes it: IPv6 with colons, or IPv4 as a dotted quad. The
// shorter forms inet_aton takes ("2001" is 0.0.7.209) are names here, not addresses.
bool ParseLiteral(const QString& text, QHostAddress* out)
{
    QHostAddress a;
    if (text.isEmpty() || !a.setAddress(text))
        return false;
    if (a.protocol() == QAbstractSocket::IPv4Protocol && text.count(QLatin1Char('.')) != 3)
        return false;
    *out = a;
    return true;
}

bool Usable(const QHostAddress& a)
{
    return !a.isNull() && a != QHostAddress(QHostAddress::AnyIPv4) &&
           a != QHostAddress(QHostAddress::AnyIPv6);
}

// Decimal 1..65535, nothing else (never wrapped into 16 bits).
bool ParsePort(const QString& text, int* out)
{
    if (text.isEmpty() || text.size() > 5)
        return false;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    const int p = text.toInt();
    if (p < 1 || p > 65535)
        return false;
    *out = p;
    return true;
}

bool HasControlCharacters(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    return false;
}

QList<QHostAddress> Filtered(const QList<QHostAddress>& in)
{
    QList<QHostAddress> out;
    for (const QHostAddress& a : in)
        if (Usable(a))
            out.append(a);
    return out;
}

}  // namespace

QList<QHostAddress> ResolveServerText(const QString& textIn, int* port, ServerResolver& resolver)
{
    QString text = textIn;
    if (HasControlCharacters(text))
        return {};
    if (text.startsWith(QLatin1String("SRV:"))) {
        text = text.mid(4);
        if (text.isEmpty())
            return {};
        const SrvAnswer srv = resolver.LookupSrv(text);
        if (srv.kind == SrvAnswer::kFailed)
            return {};
        if (srv.kind == SrvAnswer::kFound) {
            // An IPv6 target is bracketed so that the port stays apart from its colons.
            const QString target = srv.target.contains(QLatin1Char(':'))
                                       ? QStringLiteral("[%1]").arg(srv.target)
                                       : srv.target;
            text = QStringLiteral("%1:%2").arg(target).arg(srv.port);
        }
        // Timed out: the remaining text is resolved as a host name.
    }

    if (!text.contains(QLatin1Char(']'))) {
        if (text.contains(QLatin1Char('[')))
            return {};
        // More than one colon: an unbracketed IPv6 literal, tried whole (it carries no port).
        if (text.count(QLatin1Char(':')) > 1) {
            QHostAddress a;
            if (ParseLiteral(text, &a))
                return Usable(a) ? QList<QHostAddress>{a} : QList<QHostAddress>{};
        }
        const QStringList parts = text.split(QLatin1Char(':'), Qt::KeepEmptyParts);
        int p = 0;
        if (parts.size() == 2 && !ParsePort(parts[1], &p))
            return {};
        const QString& host = parts[0];
        QList<QHostAddress> list;
        QHostAddress a;
        if (ParseLiteral(host, &a)) {
            list.append(a);
        } else {
            if (host.isEmpty() || host.size() > kMaxHostNameLength)
                return {};
            list = resolver.LookupHost(host);
        }
        list = Filtered(list);
        if (list.isEmpty())
            return {};
        if (port != nullptr && parts.size() == 2)
            *port = p;
        return list;
    }

    if (!text.startsWith(QLatin1Char('[')))
        return {};
    const QStringList parts = text.split(QLatin1String("]:"), Qt::KeepEmptyParts);
    if (parts.size() > 2)
        return {};
    QString literal = parts[0].mid(1);
    if (parts.size() == 1) {
        if (!literal.endsWith(QLatin1Char(']')))
            return {};
        literal.chop(1);
    }
    int p = 0;
    if (parts.size() == 2 && !ParsePort(parts[1], &p))
        return {};
    QHostAddress a;
    if (!ParseLiteral(literal, &a) || !Usable(a))
        return {};
    if (port != nullptr && parts.size() == 2)
        *port = p;
    return {a};
}

QList<QHostAddress> SystemResolver::LookupHost(const QString& name)
{
    return QHostInfo::fromName(name).addresses();
}

SrvAnswer SystemResolver::LookupSrv(const QString& name)
{
    SrvAnswer answer;
    // Deleted on return, not later: a lookup still waiting for its name server reports to this
    // object from Qt's lookup thread through a blocking queued call. An object kept until some
    // event loop runs again would hold that thread, and Qt's lookup pool, which waits for its
    // threads when the application object goes, would never let the process exit. Once the
    // object is gone the thread's report has no receiver and the thread ends by itself.
    const std::unique_ptr<QDnsLookup> lookup(new QDnsLookup(QDnsLookup::SRV, name));
    if (!srvNameserver.isNull())
        lookup->setNameserver(srvNameserver);
    // A local loop in place of 100 sleeps of 50 ms: the same bound, but an answer ends the wait
    // at once. Events run meanwhile; the caller guards against re-entry.
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);  // a coarse timer of 5 s may end the wait 250 ms early
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(lookup.get(), &QDnsLookup::finished, &loop, &QEventLoop::quit);
    lookup->lookup();
    timer.start(kSrvWaitSteps * kSrvWaitStepMs);
    if (!lookup->isFinished())
        loop.exec();
    if (!lookup->isFinished()) {
        answer.kind = SrvAnswer::kTimedOut;
        lookup->abort();
    } else if (lookup->error() != QDnsLookup::NoError || lookup->serviceRecords().isEmpty()) {
        answer.kind = SrvAnswer::kFailed;
    } else {
        const QDnsServiceRecord r = lookup->serviceRecords().first();
        answer.kind = SrvAnswer::kFound;
        answer.target = r.target();
        if (answer.target.endsWith(QLatin1Char('.')))
            answer.target.chop(1);
        answer.port = r.port();
    }
    return answer;
}
