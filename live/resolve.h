// Server texts of station profiles turned into addresses and a port: DNS SRV names ("SRV:"),
// literal IPv4 and IPv6 addresses, bracketed IPv6 addresses with a port, and host names.
//
// The parsing is separate from the lookups so that it can be checked without a network: the
// caller hands in a ServerResolver (the system's, or a test's).
#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>

// The result of one SRV lookup: the first record's target and port.
struct SrvAnswer {
    enum Kind { kFound, kFailed, kTimedOut };
    Kind kind = kFailed;
    QString target;
    int port = 0;
};

class ServerResolver {
public:
    virtual ~ServerResolver() = default;
    // Every address of a host name, in the resolver's order; empty when there is none.
    virtual QList<QHostAddress> LookupHost(const QString& name) = 0;
    // The SRV records of name. kTimedOut when no answer came within the wait.
    virtual SrvAnswer LookupSrv(const QString& name) = 0;
};

// QHostInfo for names; QDnsLookup for SRV, waiting at most 100 x 50 ms while events run.
class SystemResolver : public ServerResolver {
public:
    QList<QHostAddress> LookupHost(const QString& name) override;
    SrvAnswer LookupSrv(const QString& name) override;
    // For tests: the DNS server asked for SRV records (null: the system's).
    QHostAddress srvNameserver;
};

constexpr int kSrvWaitSteps = 100;
constexpr int kSrvWaitStepMs = 50;
// A DNS name has at most 253 characters; a longer text is refused before any query.
constexpr int kMaxHostNameLength = 253;

// The addresses a server text names. When the text carries a port and port is not null, the
// port is written; otherwise it is left unchanged. Never returns a null or "any" address;
// a port outside 1..65535 (or not a number) gives the empty list.
QList<QHostAddress> ResolveServerText(const QString& text, int* port, ServerResolver& resolver);
