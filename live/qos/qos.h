// QoS marking of the media sockets. A profile's QoS value names a traffic type (0x40
// audio/video, 0x80 voice, any other non-zero value excellent effort, 0 none); each media socket
// carries the DSCP that traffic type is marked with, set on the socket itself (IP_TOS on IPv4,
// IPV6_TCLASS on IPv6), which needs no privileges. Every socket is marked, not only the last one
// added, and releasing clears the marks of every socket.
//
// Threads: GUI thread, with the worker mutex held or taken (the sockets belong to its lists).
#pragma once

#include <cstdint>

class CLiveLib;
namespace net {
class UdpSocket;
}

constexpr int kQosAudioVideo = 0x40;
constexpr int kQosVoice = 0x80;
// DSCP values: CS5 for audio/video and excellent effort, CS7 for voice.
constexpr int kDscpAudioVideo = 0x28;
constexpr int kDscpVoice = 0x38;

// The DSCP for a QoS value; 0 (unmarked) for qos 0.
int QosDscp(int qos);
// The traffic class byte (DSCP in its upper six bits) for a QoS value.
inline int QosTrafficClass(int qos)
{
    return QosDscp(qos) << 2;
}

// Marks socket with the DSCP of the EngineConfig's qos. qos 0 leaves the socket as it is.
// Returns 0 or a negative net::UdpStatus.
int QosAddSocket(CLiveLib* lib, net::UdpSocket* socket);
// Clears the mark of every media and extra socket.
void QosRelease(CLiveLib* lib);
