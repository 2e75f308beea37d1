// Records of CLiveLib's UDP media transport: the media sockets with their peers, the datagram
// worker's receive ring and the transport's counters.
//
// Threads: the socket lists, the peer lists and the ring belong to whoever holds the worker
// mutex (CLiveLib::WorkerMutex): the datagram worker for its tick, the GUI thread for opening,
// closing and re-pointing. The sending threads never see these records: they walk the send
// table (net::UdpSendTable), which CLiveLib::PublishSendTable rebuilds after every change.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include <QAbstractSocket>
#include <QHostAddress>
#include <QList>
#include <QRecursiveMutex>

#include "net/udp_socket.h"

// A listening socket learns its peers; a flood of senders must not grow the list (nor multiply
// what every packet costs to send) without limit.
constexpr int kMaxPeersPerSocket = 16;

// One destination of every sent datagram.
struct UdpPeer {
    QHostAddress address;
    int32_t port = 0;
    net::SocketAddress socketAddress;  // the same destination, as the socket calls take it
};

// One media socket and the peers it sends to.
struct UdpSocketEntry {
    std::unique_ptr<net::UdpSocket> socket;
    std::vector<UdpPeer> peers;  // at most kMaxPeersPerSocket
};

using UdpSocketList = std::vector<std::unique_ptr<UdpSocketEntry>>;

// The worker drains at most 16 datagrams per tick into the ring; more overwrite the oldest.
constexpr uint32_t kDatagramSlots = 16;
// Peers send datagrams of up to 2012 bytes and the receiver takes up to 2047: a slot holds
// 2048, and a longer datagram is dropped whole, never passed on cut.
constexpr int kDatagramSlotBytes = 2048;
// A socket flooded faster than the worker reads would keep one tick (and the worker mutex)
// forever; the rest waits in the kernel for the next tick. 256 is far above the 16 a tick keeps.
constexpr int kMaxDrainPerSocket = 256;

struct DatagramSlot {
    uint8_t data[kDatagramSlotBytes];
    int32_t length = 0;               // [bytes]
    net::SocketAddress sender;        // address and port
    UdpSocketEntry* entry = nullptr;  // the entry whose socket delivered it
};

// The receive ring as an index pair: the drain writes at writeIndex, the processing reads at
// readIndex, both wrapping in unsigned arithmetic (w - r is the fill). Both ends run inside one
// tick under the worker mutex, so relaxed order is enough; the pair form gives the
// overwrite-oldest rule one line. The spare slot takes a datagram while the ring is full, so
// that the oldest one is given up only for a datagram that really arrived.
struct DatagramRing {
    DatagramSlot datagrams[kDatagramSlots];  // not "slots": a Qt keyword
    DatagramSlot spare;
    std::atomic<uint32_t> writeIndex{0};
    std::atomic<uint32_t> readIndex{0};
};

// Relaxed: each counter stands alone; the GUI and tests read them.
struct TransportCounters {
    std::atomic<uint64_t> received{0};      // datagrams taken into the ring
    std::atomic<uint64_t> tooLong{0};       // longer than a slot: dropped whole
    std::atomic<uint64_t> overwritten{0};   // lost to the ring's overwrite-oldest rule
    std::atomic<uint64_t> dropped{0};       // not handed to the engine (empty, idle, no engine)
    std::atomic<uint64_t> delivered{0};     // handed to the engine
    std::atomic<uint64_t> accepted{0};      // taken by the receiver (decodable or not)
    std::atomic<uint64_t> replies{0};       // 12-byte replies sent to a second sender
    std::atomic<uint64_t> peersRefused{0};  // further senders beyond kMaxPeersPerSocket
};
