// Renders the phonebook window into PNG files for a person to compare with the intended form
// (394 x 491, row order, texts, icons at 24 and 20 pixels, branch arrows): the own phonebook
// expanded with a station selected; a phonebook whose stations carry their own icon, a PIN and
// the unsupported-codec cross; "Last used" texts as UpdateLastUsed stamps them; a filter that
// leaves one match; the lock of a live call with presence off; a station's context menu open;
// and SIP stations with reported presence states (0, 1, 2, 4, 5 and 7) and one awaiting a report. Run under a virtual X server (QT_QPA_PLATFORM=xcb). Exits non-zero when a picture is missing or holds a single colour.
// Usage: choosestation_screenshots <output folder>
#include <cstring>
#include <iterator>
#include <vector>

#include <QBuffer>
#include <QDateTime>
#include <QGuiApplication>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QSettings>
#include <QTreeWidget>

#include "appcore.h"
#include "choosestation.h"
#include "screenshot_util.h"
#include "sipsession.h"
#include "stationicons.h"

namespace {

StationProfile Station(const char* name)
{
    StationProfile p;
    ClearStationProfile(&p, 0);
    CopyBoundedString(p.name, name);
    CopyBoundedString(p.server, "studio.example:5004");
    p.protocol = kProtocolSip;
    return p;
}

// A station logo as a phonebook's icons archive would bring it.
QByteArray Logo()
{
    QImage image(48, 48, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(230, 90, 30));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(2, 2, 44, 44), 10, 10);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(24, 24), 10, 10);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString folder = ScreenshotSetup(argc, argv, "choosestation_screenshots");
    if (folder.isEmpty())
        return 2;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ScopedSettingsStore store;
    store.settings()->setValue(QStringLiteral("Geometry/ChooseStation"), QRect(100, 60, 394, 491));
    QStringList files;
    auto shot = [&](QWidget* w, const char* name) {
        files << SaveWindowShot(
            w, folder + QStringLiteral("/choosestation-%1.png").arg(QLatin1String(name)));
    };

    choosestation cs;
    cs.initPhonebooks();  // local: "Echo server", "Call the Orva office"
    cs.AddStation(0, Station("Morning show desk"), -1);
    LoadStationIconData(QStringLiteral("logo.png"), Logo());

    // A phonebook from a server: the station's own icon, a PIN, an unknown codec, used dates.
    const int pb = cs.phonebookCount++;
    cs.phonebooks[pb] = new Phonebook(
        QStringLiteral("studios.csv"), QStringLiteral("https://pb.example/studios.csv"), QString());
    StationProfile logo = Station("Radio One studio");
    CopyBoundedString(logo.streamIcon, "logo.png");
    StationProfile pin = Station("Newsroom (PIN)");
    CopyBoundedString(pin.secureSeed, "4711");
    StationProfile future = Station("Outside broadcast van");
    future.codec = 255;
    for (StationProfile* p : {&logo, &pin, &future})
        cs.phonebooks[pb]->Append(p);
    // Stations stamped as a started connection stamps them, each at its own moment.
    cs.FillStationList(true);
    QDateTime moment;
    choosestation::lastUsedClock = [&moment] { return moment; };
    const struct {
        int phonebook, station, day, hour;
    } stamps[] = {{pb, 0, 14, 9}, {pb, 1, 2, 17}, {0, 0, 20, 8}, {0, 1, 21, 16}};
    for (const auto& s : stamps) {
        moment = QDateTime(QDate(2024, 5, s.day), QTime(s.hour, 30));
        cs.SelectStation(s.phonebook, s.station);
        cs.UpdateLastUsed();
    }

    cs.RememberSelection(0, 1);
    cs.show();
    shot(&cs, "selected");

    cs.phonebooks[pb]->expanded = true;
    cs.FillStationList(true);
    shot(&cs, "marks");

    auto* filter = cs.findChild<QLineEdit*>(QStringLiteral("editFilter"));
    filter->setText(QStringLiteral("news"));
    cs.FillStationList(false);
    shot(&cs, "filter");
    filter->clear();
    cs.FillStationList(false);

    cs.SetLiveActive(true);
    shot(&cs, "live");
    cs.SetLiveActive(false);

    // The menu of a station of the own phonebook, opened at its row as a right click would.
    QTreeWidget* tree = cs.stationTree;
    QTreeWidgetItem* item = cs.FindStationItem(0, 1);
    QMenu menu(&cs);
    cs.FillContextMenu(&menu, item);
    const QPoint at = tree->viewport()->mapToGlobal(tree->visualItemRect(item).center());
    menu.popup(at);
    const QRect area = cs.frameGeometry().united(menu.geometry());
    files << SaveScreenArea(&cs, area, folder + QStringLiteral("/choosestation-menu.png"));
    menu.hide();

    // Presence: SIP stations of one phonebook subscribed through the default server, then the
    // session's report. The first six draw offline, available, busy, away, on the phone and
    // nothing (7); the last awaits a report (-1) and draws nothing either.
    const int sip = cs.phonebookCount++;
    cs.phonebooks[sip] =
        new Phonebook(QStringLiteral("sip.csv"), QStringLiteral("sip.csv"), QStringLiteral("SIP"));
    const struct {
        const char* name;
        const char* server;
        int32_t state;
    } reported[] = {{"Offline (0)", "off", kPresenceOffline},
                    {"Available (1)", "avail", kPresenceAvailable},
                    {"Busy (2)", "busy", kPresenceBusy},
                    {"Away (4)", "away", kPresenceAway},
                    {"On the phone (5)", "phone", kPresenceOnThePhone},
                    {"Busy (7)", "busy2", kPresenceBusy2},
                    {"No report (-1)", "quiet", kPresenceNoReport}};
    QList<QByteArray> entities;
    for (const auto& r : reported) {
        StationProfile p = Station(r.name);
        CopyBoundedString(p.server, r.server);
        cs.phonebooks[sip]->Append(&p);
        entities << QByteArray(r.server) + "@pbx";
    }
    cs.phonebooks[sip]->expanded = true;
    cs.phonebooks[0]->expanded = false;
    cs.phonebooks[pb]->expanded = false;
    cs.setSipServer(QStringLiteral("pbx:5060"), QString());
    cs.setPresence(true, 0);
    QStringList names;
    cs.getSubscriptionNames(&names, QStringLiteral("studio@pbx"));
    // The tree animates a phonebook that opens; the picture is of where it ends.
    tree->setAnimated(false);
    cs.FillStationList(true);
    std::vector<presence> report;
    for (int i = 0; i + 1 < int(std::size(reported)); ++i) {
        presence entry{};
        entry.entity = entities[i].constData();
        entry.state = reported[i].state;
        report.push_back(entry);
    }
    cs.displayPresence(report.data(), int(report.size()));
    shot(&cs, "presence");

    return CheckScreenshots(files);
}
