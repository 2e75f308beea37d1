// Bodies from outside read under a bound on the bytes actually read. Qt reports a download's
// progress at most every 100 ms and not at all once the reply has finished, so a body that
// arrives at once passes any check made on downloadProgress. A watched reply instead keeps at
// most the bound plus one byte in its read buffer; every readyRead moves what arrived into the
// watcher, which counts it and ends the request as soon as more than the bound was read. A reply
// of a BoundedNetworkManager also counts everything it reads from the connection (head, chunk
// framing, trailer), bounded at the body's bound plus what honest framing adds, so that framing
// made to be endless ends the request as a body over the bound does. The finished handler then
// takes the body through TakeBoundedBody, which refuses a body over the bound whatever the
// signals did (a reply nothing watched included).
//
// Qt inflates a gzip or deflate body out of sight of any bound (1 MB of gzip can become 1 GiB
// in its own buffers before the first readyRead) whenever it chose the Accept-Encoding itself.
// A request made by BoundedRequest asks for the body as stored instead, so Qt hands it over as
// sent; a server that compresses it all the same has it inflated by the watcher, whose bound
// then counts both the bytes read and the bytes inflated.
// Threads: the reply's (the GUI thread in this program).
#pragma once

#include <functional>

#include <QByteArray>
#include <QNetworkRequest>

class QNetworkReply;
class QUrl;

// A request for a body from outside: the program's user agent, the body asked for as stored
// (Accept-Encoding: identity) and redirects left to the caller. Every request whose reply is
// watched is made here.
QNetworkRequest BoundedRequest(const QUrl& url);

// Watches reply (the watcher becomes its child) with a bound of limit bytes. overLimit, when
// given, runs once when more than limit bytes arrived (or, from a BoundedNetworkManager's reply,
// too much framing with them), before the reply is aborted; it may set what the finished
// handler shows.
void WatchBodySize(QNetworkReply* reply, qint64 limit, std::function<void()> overLimit = {});

// The body of a finished reply: what its watcher kept followed by what the reply still holds,
// never more than limit + 1 bytes read. false, with *body emptied, when more than limit bytes
// arrived. A gzip or deflate body of a BoundedRequest comes inflated (false when more than
// limit bytes were read or inflated); one that does not inflate gives an empty body.
bool TakeBoundedBody(QNetworkReply* reply, qint64 limit, QByteArray* body);
