// Free loopback ports for peers: a port that binds on the peer's address right now, closed again,
// and handed to the peer. Ports are never fixed, since another process on a shared host may hold
// any of them. Picks come from below the kernel's ephemeral range, and each is held for the life
// of the picking process, so tests running at once never pick the same port and no socket bound
// to port 0 takes one before its peer binds it.
#pragma once

#include <cstdint>
#include <string>

// A port that was free for type (SOCK_STREAM or SOCK_DGRAM) on address ("127.0.0.x", or an IPv6
// address such as "::1"); 0 when none could be had.
uint16_t PickFreePort(int type, const std::string& address = "127.0.0.1");

// A port P with P and P + 1 both free for type (an icecast ICY socket also takes P + 1, RTP
// pairs with RTCP); 0 after a bounded number of attempts.
uint16_t PickFreePortPair(int type, const std::string& address = "127.0.0.1");

// A first port of count consecutive ports that are all free for type; 0 when none was found.
uint16_t PickFreePortRange(int type, int count, const std::string& address = "127.0.0.1");

// True when every port of [first, first + count) can be bound for type on address right now.
bool PortRangeIsFree(int type, uint16_t first, int count, const std::string& address = "127.0.0.1");

// A TCP listener (close-on-exec) on 127.0.0.1 at a port the kernel picks, for a server the test
// runs itself; *port gets that port. -1 (and *port 0) when none could be had.
int ListenOnLoopback(uint16_t* port);
