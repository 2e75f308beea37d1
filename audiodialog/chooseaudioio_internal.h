// What the parts of the audio I/O dialog share: the back-end strings, the stream layouts and
// their column labels, and the channel helpers. GUI thread only.
#pragma once

#include <QString>
#include <QStringList>
#include <QTreeWidgetItem>

#include "audiodevice.h"
#include "chooseaudioio.h"

namespace audiodialog {

inline constexpr char kStandardWindows[] = "Standard Windows";
inline constexpr char kWasapiShared[] = "Wasapi Shared Mode";
inline constexpr char kWasapiExclusive[] = "Wasapi Exclusive Mode";
inline constexpr char kAsio[] = "ASIO";

inline QString S(const char* text)
{
    return QString::fromLatin1(text);
}

// The column labels of a stream layout (the index of UseInputsModes or UseOutputsModes).
inline QStringList LayoutColumns(int index)
{
    switch (index) {
    case 0: return {chooseaudioio::tr("Mono")};
    case 2:
        return {chooseaudioio::tr("L"),
                chooseaudioio::tr("R"),
                chooseaudioio::tr("C"),
                chooseaudioio::tr("LFE"),
                chooseaudioio::tr("SL"),
                chooseaudioio::tr("SR")};
    case 3:
        return {chooseaudioio::tr("L"),
                chooseaudioio::tr("R"),
                chooseaudioio::tr("C"),
                chooseaudioio::tr("LFE"),
                chooseaudioio::tr("SLs"),
                chooseaudioio::tr("SRs"),
                chooseaudioio::tr("SLr"),
                chooseaudioio::tr("SRr")};
    case 1:
    default: return {chooseaudioio::tr("Left"), chooseaudioio::tr("Right")};
    }
}

// A device as a list shows it: the system's default device in the window's language, every other
// device by its own name.
inline QString DeviceLabel(const QString& name)
{
    return name == QLatin1String(kSystemDefaultName) ? chooseaudioio::tr("System default") : name;
}

// The device name of an item of the endpoint lists (inputdevices, outputdevices), which show it
// by DeviceLabel.
inline QString DeviceNameOf(const QTreeWidgetItem* item)
{
    return item->data(0, Qt::UserRole).toString();
}

// The first chosen channel of an entry (an empty one when it has none).
inline AudioChannel FirstChannel(const OrvaAudioDevice& d)
{
    return d.channels.isEmpty() ? AudioChannel{} : d.channels.first();
}

// An entry's name followed by its first channel's name.
inline QString EntryWithChannel(const OrvaAudioDevice& d)
{
    return d.name + FirstChannel(d).name;
}

}  // namespace audiodialog
