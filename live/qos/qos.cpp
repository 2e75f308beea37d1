// QoS marking of the media sockets through the traffic class byte.
// Threads: GUI thread; QosRelease takes the worker mutex for the socket lists.
#include "qos/qos.h"

#include "clivelib.h"

int QosDscp(int qos)
{
    if (qos == 0)
        return 0;
    if (qos == kQosVoice)
        return kDscpVoice;
    return kDscpAudioVideo;  // audio/video, and excellent effort for every other value
}

int QosAddSocket(CLiveLib* lib, net::UdpSocket* socket)
{
    if (lib == nullptr || socket == nullptr)
        return net::kUdpBadArgument;
    const int tos = QosTrafficClass(lib->config.qos);
    if (tos == 0)
        return net::kUdpOk;
    return socket->SetTrafficClass(tos);
}

void QosRelease(CLiveLib* lib)
{
    if (lib == nullptr)
        return;
    QRecursiveMutex* mutex = lib->WorkerMutex();
    mutex->lock();
    for (UdpSocketList* list : {&lib->mediaSockets, &lib->extraSockets}) {
        for (const auto& e : *list) {
            if (e->socket != nullptr && e->socket->IsOpen())
                e->socket->SetTrafficClass(0);
        }
    }
    mutex->unlock();
}
