// Phonebook downloads: the window's network manager, loading a phonebook from a path or a URL
// and waiting for it, the answers of every request kind, the icons archive beside a downloaded
// phonebook, and the dormant discovery of profile phonebooks.
// Threads: GUI thread only. A waiting load runs the event loop in slices of at most 100 ms, so
// any slot may run meanwhile; only the answer of the load's own phonebook request ends the wait,
// and a second load asked for meanwhile is refused.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSettings>
#include <QSslError>
#include <QSslSocket>
#include <QTimer>
#include <QUrl>

#include "appcore.h"
#include "boundedbody.h"
#include "boundedhttp.h"
#include "choosestation.h"
#include "windowhelpers.h"

int choosestation::downloadTimeLimitMs = 60000;
int choosestation::downloadIdleLimitMs = 20000;

namespace {

// What every request carries, kept by a redirect.
const auto kKindAttribute = QNetworkRequest::Attribute(QNetworkRequest::User + 0);  // DownloadKind
const auto kLoadAttribute = QNetworkRequest::Attribute(QNetworkRequest::User + 1);  // quint64
const auto kFileAttribute = QNetworkRequest::Attribute(QNetworkRequest::User + 2);  // file name
const auto kSourceAttribute = QNetworkRequest::Attribute(QNetworkRequest::User + 3);     // source
const auto kRedirectsAttribute = QNetworkRequest::Attribute(QNetworkRequest::User + 4);  // count

// Exit codes of one slice of a load's wait. QCoreApplication::exit ends every running event loop
// with its own code, and while the program is quitting a new loop returns -1 at once: any other
// code means the program is asked to quit.
constexpr int kSliceEnded = 0x51;
constexpr int kLoadEnded = 0x52;
constexpr int kSliceMs = 100;  // [ms] the longest slice of the wait

// Why a request was ended by this program, shown instead of Qt's "Operation canceled".
const char kAbortReason[] = "orvacastAbortReason";

void AbortFor(QNetworkReply* reply, const QString& reason)
{
    if (reply->isFinished())
        return;
    reply->setProperty(kAbortReason, reason);
    reply->abort();
}

// A timer of the reply that ends it with reason after ms.
QTimer* AbortTimer(QNetworkReply* reply, int ms, const QString& reason)
{
    auto* timer = new QTimer(reply);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, reply, [reply, reason] { AbortFor(reply, reason); });
    timer->start(ms);
    return timer;
}

QString TooLargeText()
{
    return choosestation::tr("The answer is larger than %1 MiB.")
        .arg(choosestation::kMaxDownloadBytes >> 20);
}

QString OverallLimitText()
{
    return choosestation::tr("No complete answer within %1 s.")
        .arg(choosestation::downloadTimeLimitMs / 1000.0, 0, 'g');
}

// The file name a phonebook from source is stored under: the part after the last "/", with "\"
// made "_" (QSettings reads "\" in a key as a group separator).
QString StoredName(const QString& source)
{
    QString name = source.mid(source.lastIndexOf(QLatin1Char('/')) + 1);
    name.replace(QLatin1Char('\\'), QLatin1Char('_'));
    return name;
}

bool IsWebScheme(const QString& scheme)
{
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

QByteArray BasicAuthorisation(const QString& user, const QString& password)
{
    return "Basic " + (user + QLatin1Char(':') + password).toUtf8().toBase64();
}

}  // namespace

// ---- The manager and its requests

void choosestation::SetupNetwork()
{
    network = new BoundedNetworkManager(this);
    ApplySystemProxy(network);
    connect(network, &QNetworkAccessManager::finished, this, &choosestation::replyFinished);
    connect(network, &QNetworkAccessManager::sslErrors, this, &choosestation::sslErrors);
}

void choosestation::AbortDownloads()
{
    // Aborted replies report at once: nothing of them may reach the store any more.
    network->disconnect(this);
    QList<QPointer<QNetworkReply>> pending = iconsReplies.values();
    pending << phonebookReply << filterListReply << userAgentReply;
    iconsReplies.clear();
    phonebookReply = nullptr;
    filterListReply = nullptr;
    userAgentReply = nullptr;
    for (const QPointer<QNetworkReply>& reply : pending) {
        if (reply.isNull())
            continue;
        reply->abort();
        delete reply.data();
    }
}

QNetworkRequest choosestation::MakeDownloadRequest(const QUrl& url,
                                                   DownloadKind kind,
                                                   const QString& fileName,
                                                   const QString& source) const
{
    QNetworkRequest request = BoundedRequest(url);
    request.setAttribute(kKindAttribute, int(kind));
    request.setAttribute(kLoadAttribute, loadSerial);
    request.setAttribute(kFileAttribute, fileName);
    request.setAttribute(kSourceAttribute, source);
    request.setAttribute(kRedirectsAttribute, 0);
    return request;
}

QNetworkReply* choosestation::StartDownload(const QNetworkRequest& request,
                                            const QByteArray& postBody)
{
    QNetworkReply* reply =
        postBody.isNull() ? network->get(request) : network->post(request, postBody);
    AbortTimer(reply, downloadTimeLimitMs, OverallLimitText());
    // The idle bound restarts on the data of the answer (its body) and on the request's body
    // going out, not on the framing around the data: a server that sends chunk size lines or
    // trailer lines a byte at a time sends no data, and its box says that, not "nothing".
    QTimer* idle = AbortTimer(reply,
                              downloadIdleLimitMs,
                              tr("The server sent no data of the answer for %1 s.")
                                  .arg(downloadIdleLimitMs / 1000.0, 0, 'g'));
    // The size is counted on the bytes read (a body that arrives at once gets no progress
    // signal before its end); an announced size over the bound ends the request early.
    WatchBodySize(
        reply, kMaxDownloadBytes, [reply] { reply->setProperty(kAbortReason, TooLargeText()); });
    connect(reply, &QNetworkReply::readyRead, idle, [idle] { idle->start(downloadIdleLimitMs); });
    const auto progress = [reply, idle](qint64, qint64 total) {
        idle->start(downloadIdleLimitMs);
        if (total > kMaxDownloadBytes)
            AbortFor(reply, TooLargeText());
    };
    connect(reply, &QNetworkReply::downloadProgress, reply, progress);
    connect(reply, &QNetworkReply::uploadProgress, reply, [idle](qint64, qint64) {
        idle->start(downloadIdleLimitMs);
    });
    return reply;
}

// ---- Loading

bool choosestation::LoadPhonebook(QString path)
{
    if (path.isEmpty())
        return true;
    if (waitLoop != nullptr) {
        ShowDownloadError(tr("Download error"),
                          tr("Another phonebook is being loaded. Please try again when it has "
                             "arrived."));
        return true;
    }
    downloadState = -1;
    if (!path.endsWith(QLatin1String(".csv")) && !path.endsWith(QLatin1String(".txt"))) {
        ShowDownloadError(tr("Download error"), tr("Incorrect Phonebook URL"));
        return true;
    }
    lastSource = path;
    sslErrorText.clear();
    ++loadSerial;

    if (!path.startsWith(QLatin1String("http"))) {
        const QFileInfo info(path);
        QFile file(path);
        if (!info.isFile() || info.size() > kMaxDownloadBytes || !file.open(QIODevice::ReadOnly)) {
            QMessageBox box(QMessageBox::Critical,
                            tr("Open error"),
                            tr("Can not load phonebook\n%1").arg(path));
            PrepareMessageBox(&box);
            runMessageBox(&box);
            return true;
        }
        const QByteArray content = file.readAll();
        file.close();
        const bool stored = SaveDownloadedPhonebook(content, info.fileName());
        downloadState = stored ? 0 : -1;
        return !stored;
    }

    const QUrl url(path);
    if (!url.isValid() || !IsWebScheme(url.scheme()) || url.host().isEmpty()) {
        ShowDownloadError(tr("Download error"), tr("Incorrect Phonebook URL"));
        return true;
    }
    QString user;
    QString password;
    QString asked = path;
    emit GetPhonebookCredentials(asked, &user, &password);
    loadPassword = password;
    QNetworkRequest request = MakeDownloadRequest(url, kDownloadPhonebook, StoredName(path), path);
    if (!user.isEmpty())
        request.setRawHeader("Authorization", BasicAuthorisation(user, password));
    const quint64 load = loadSerial;
    downloadState = 1;
    phonebookReply = StartDownload(request);

    QElapsedTimer since;
    since.start();
    while (downloadState > 0 && loadSerial == load) {
        if (since.elapsed() > downloadTimeLimitMs && !phonebookReply.isNull())
            AbortFor(phonebookReply, OverallLimitText());
        if (downloadState <= 0)
            break;
        QEventLoop slice;
        QTimer sliceTimer;
        sliceTimer.setSingleShot(true);
        connect(&sliceTimer, &QTimer::timeout, &slice, [&slice] { slice.exit(kSliceEnded); });
        sliceTimer.start(kSliceMs);
        waitLoop = &slice;
        const int how = slice.exec();
        waitLoop = nullptr;
        if (how != kSliceEnded && how != kLoadEnded) {
            // The program is ending: the load is given up without a word.
            CancelLoad();
            return true;
        }
    }
    return downloadState != 0;
}

void choosestation::CancelLoad()
{
    if (downloadState <= 0 && phonebookReply.isNull())
        return;
    // A new serial first: the aborted reply's end, reported from inside abort(), is then no
    // longer this load's and shows nothing.
    QNetworkReply* reply = phonebookReply;
    phonebookReply = nullptr;
    ++loadSerial;
    if (reply != nullptr)
        reply->abort();
    EndLoad(-1);
}

void choosestation::EndLoad(int state)
{
    downloadState = state;
    if (waitLoop != nullptr)
        waitLoop->exit(kLoadEnded);
}

void choosestation::ShowDownloadError(const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::Critical, title, text);
    PrepareMessageBox(&box);
    runMessageBox(&box);
}

QString choosestation::DownloadErrorText(QString text, const QString& password)
{
    // Qt's texts quote the URL, which may carry a user name and password.
    static const QRegularExpression userInfo(
        QStringLiteral("([A-Za-z][A-Za-z0-9+.-]*://)[^/?#@\\s]*@"));
    text.replace(userInfo, QStringLiteral("\\1"));
    // Too short a password would hide parts of ordinary words.
    if (password.size() >= 4)
        text.replace(password, QStringLiteral("***"));
    static const QRegularExpression host(QStringLiteral("\\bhost\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    text.replace(host, tr("Phonebook URL"));
    return text;
}

// ---- Answers

void choosestation::sslErrors(QNetworkReply* reply, QList<QSslError> errors)
{
    Q_UNUSED(reply);
    // Never ignored: the request ends with the handshake error, which shows these texts.
    for (const QSslError& error : errors)
        sslErrorText += error.errorString() + QLatin1Char('\n');
}

void choosestation::replyFinished(QNetworkReply* reply)
{
    // Deleted once this slot has returned: a box shown from here may run the event loop, and Qt
    // still has events of the reply queued while it reports its end.
    struct DeleteWhenDone {
        QNetworkReply* reply;
        ~DeleteWhenDone() { reply->deleteLater(); }
    } deleteWhenDone{reply};
    const QNetworkRequest request = reply->request();
    const auto kind = DownloadKind(request.attribute(kKindAttribute).toInt());
    const QString file = request.attribute(kFileAttribute).toString();
    // Only the request a kind remembers is answered; a superseded or unknown one is dropped.
    bool current = false;
    switch (kind) {
    case kDownloadPhonebook:
        current = reply == phonebookReply &&
                  request.attribute(kLoadAttribute).toULongLong() == loadSerial;
        if (reply == phonebookReply)
            phonebookReply = nullptr;
        break;
    case kDownloadIcons:
        current = iconsReplies.value(file) == reply;
        if (current)
            iconsReplies.remove(file);
        break;
    case kDownloadFilterList:
        current = reply == filterListReply;
        if (current)
            filterListReply = nullptr;
        break;
    case kDownloadUserAgents:
        current = reply == userAgentReply;
        if (current)
            userAgentReply = nullptr;
        break;
    case kDownloadRoomList: current = true; break;
    }
    if (!current)
        return;

    QString failure;
    QByteArray body;
    if (reply->error() != QNetworkReply::NoError) {
        const QString reason = reply->property(kAbortReason).toString();
        failure = reason.isEmpty() ? reply->errorString()
                                   : tr("The download of %1 was ended. %2")
                                         .arg(reply->url().toString(QUrl::RemoveUserInfo), reason);
        if (reply->error() == QNetworkReply::SslHandshakeFailedError)
            failure +=
                QLatin1Char('\n') + sslErrorText + QLatin1Char('\n') +
                tr("Check SSL libs\nSupport SSL:  %1\nLib Version: %2\nLib Build Version: %3")
                    .arg(QSslSocket::supportsSsl() ? tr("true") : tr("false"),
                         QSslSocket::sslLibraryVersionString(),
                         QSslSocket::sslLibraryBuildVersionString());
    } else {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status >= 300 && status <= 399) {
            if (FollowRedirect(reply))
                return;
            failure = reply->property(kAbortReason).toString();
        } else if (!TakeBoundedBody(reply, kMaxDownloadBytes, &body)) {
            failure = tr("The download of %1 was ended. %2")
                          .arg(reply->url().toString(QUrl::RemoveUserInfo), TooLargeText());
        }
    }
    if (!failure.isEmpty()) {
        if (kind == kDownloadIcons) {
            // A phonebook without icons is still a phonebook: no box.
            qWarning("phonebook: icons of %s not loaded: %s",
                     qUtf8Printable(file),
                     qUtf8Printable(DownloadErrorText(failure, QString())));
            return;
        }
        const QString text = DownloadErrorText(failure, loadPassword);
        const quint64 load = request.attribute(kLoadAttribute).toULongLong();
        const auto report = [this, kind, load, text] {
            if (kind == kDownloadPhonebook && load != loadSerial)
                return;  // given up meanwhile (the program is ending)
            ShowDownloadError(tr("Download error"), text);
            if (kind == kDownloadPhonebook)
                EndLoad(-1);
            else if (waitLoop == nullptr)
                downloadState = -1;
        };
        // Qt reports an aborted reply's end from inside abort(), before it closes the
        // connection: a box shown from here would keep the connection, and the server's
        // drip, alive for as long as it is open. It is shown once abort() has returned.
        if (reply->error() == QNetworkReply::OperationCanceledError)
            QMetaObject::invokeMethod(this, report, Qt::QueuedConnection);
        else
            report();
        return;
    }

    switch (kind) {
    case kDownloadPhonebook: {
        const QString source = request.attribute(kSourceAttribute).toString();
        lastSource = source;
        EndLoad(StorePhonebook(body, file, source, true) ? 0 : -1);
        break;
    }
    case kDownloadIcons: IconsAnswered(reply, body); break;
    case kDownloadFilterList:
    case kDownloadUserAgents: DiscoveryAnswered(reply, kind, body); break;
    case kDownloadRoomList: {
        QString name = StoredName(request.attribute(kSourceAttribute).toString());
        name = name.left(name.indexOf(QLatin1Char('.'))) + QStringLiteral(".csv");
        const bool whole = reply->url().toString().endsWith(QLatin1String("all=1"));
        ParseVeskoJson(body, name, whole);
        if (waitLoop == nullptr)
            downloadState = -1;
        break;
    }
    }
}

bool choosestation::FollowRedirect(QNetworkReply* reply)
{
    const QNetworkRequest old = reply->request();
    const QByteArray location = reply->rawHeader("Location").trimmed();
    const QUrl from = reply->url();
    QUrl target = from.resolved(QUrl(QString::fromUtf8(location)));
    // Credentials never travel on a redirect, not even those of a URL's user information.
    target.setUserInfo(QString());
    const int redirects = old.attribute(kRedirectsAttribute).toInt();
    QString refused;
    if (location.isEmpty())
        refused = tr("The server redirected without naming a target.");
    else if (target.isValid() && !IsWebScheme(target.scheme()))
        refused = tr("The server redirected to a \"%1\" address, which is not loaded.")
                      .arg(target.scheme());
    else if (!target.isValid() || target.host().isEmpty())
        refused = tr("The server redirected to an address that is not valid.");
    else if (from.scheme() == QLatin1String("https") && target.scheme() == QLatin1String("http"))
        refused = tr("The server redirected from https to plain http, which is not followed.");
    else if (redirects >= kMaxRedirects)
        refused = tr("The server redirected more than %1 times.").arg(kMaxRedirects);
    if (!refused.isEmpty()) {
        reply->setProperty(kAbortReason, refused);
        return false;
    }
    QNetworkRequest next = BoundedRequest(target);
    for (const QNetworkRequest::Attribute a :
         {kKindAttribute, kLoadAttribute, kFileAttribute, kSourceAttribute})
        next.setAttribute(a, old.attribute(a));
    next.setAttribute(kRedirectsAttribute, redirects + 1);
    QNetworkReply* followed = StartDownload(next);
    switch (DownloadKind(old.attribute(kKindAttribute).toInt())) {
    case kDownloadPhonebook: phonebookReply = followed; break;
    case kDownloadIcons:
        iconsReplies.insert(old.attribute(kFileAttribute).toString(), followed);
        break;
    case kDownloadFilterList: filterListReply = followed; break;
    case kDownloadUserAgents: userAgentReply = followed; break;
    case kDownloadRoomList: break;
    }
    return true;
}

// ---- Storing

bool choosestation::SaveDownloadedPhonebook(QByteArray data, QString fileName)
{
    return StorePhonebook(data, fileName, lastSource, true);
}

bool choosestation::SaveDownloadedXml(QByteArray data, QString fileName)
{
    return StorePhonebook(data, fileName, fileName, false);
}

bool choosestation::StorePhonebook(const QByteArray& data,
                                   QString fileName,
                                   const QString& source,
                                   bool download)
{
    fileName.replace(QLatin1Char('\\'), QLatin1Char('_'));
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('/')) ||
        fileName == QLatin1String(".") || fileName == QLatin1String(".."))
        return false;
    // The own two phonebooks are never replaced by a download: emptying "URI.csv" would lose
    // the stations of links, and "local.csv" is the user's own.
    const bool ownFile =
        fileName.compare(QLatin1String(kLocalPhonebookFile), Qt::CaseInsensitive) == 0 ||
        fileName.compare(QLatin1String(kLinkPhonebookFile), Qt::CaseInsensitive) == 0 ||
        (phonebookCount > 0 && phonebooks[0]->fileName == fileName);
    if (ownFile) {
        QMessageBox box(QMessageBox::Critical,
                        tr("Filename error"),
                        tr("Can not overwrite local phonebook.\nPlease rename it on your "
                           "webserver."));
        PrepareMessageBox(&box);
        runMessageBox(&box);
        return false;
    }
    int index = -1;
    for (int pb = phonebookCount - 1; pb >= 1 && index < 0; --pb)
        if (phonebooks[pb]->fileName == fileName)
            index = pb;
    // Counted before anything is replaced: a body without a station keeps the stored phonebook.
    if (!CountsRecords(data, fileName)) {
        ShowWarning(index >= 0 ? tr("The phonebook %1 that arrived holds no station this program "
                                    "can read. The stored phonebook is kept as it was.")
                                     .arg(fileName)
                               : tr("The phonebook %1 that arrived holds no station this "
                                    "program can read. Nothing was added.")
                                     .arg(fileName));
        return false;
    }
    if (index < 0 && phonebookCount >= kMaxPhonebooks) {
        ShowWarning(
            tr("The phonebook %1 was not added: the list of phonebooks is full.").arg(fileName));
        return false;
    }
    // Every phonebook of that file goes, its groups included, and the new content replaces it.
    if (index > 0)
        RemovePhonebook(index);
    if (ParsePhonebook(data, fileName, source) <= 0)
        return false;
    const bool written = WritePhonebookFile(fileName, source, data);
    if (SettingsStore != nullptr)
        SettingsStore->setValue(QStringLiteral("Phonebooks/") + fileName, source);
    if (index > 0)
        RestoreSelection();
    FillStationList(true);
    if (!download)
        return written;
    if (written)
        emit PhonebookFromInternetOk();
    if (IsWebScheme(QUrl(source).scheme()))
        RequestStationIcons(source);
    return written;
}

void choosestation::RequestStationIcons(QString source)
{
    const QString fileName = StoredName(source);
    const QString zipName = IconsZipName(source.mid(source.lastIndexOf(QLatin1Char('/')) + 1));
    if (zipName.isEmpty() || IconsZipName(fileName).isEmpty())
        return;  // a phonebook without ".csv" has no archive
    const QUrl url(source.left(source.lastIndexOf(QLatin1Char('/')) + 1) + zipName);
    QString user;
    QString password;
    QString asked = source;
    emit GetPhonebookCredentials(asked, &user, &password);
    QNetworkRequest request = MakeDownloadRequest(url, kDownloadIcons, fileName, source);
    if (!user.isEmpty())
        request.setRawHeader("Authorization", BasicAuthorisation(user, password));
    // A newer request for the same archive supersedes the older one.
    QPointer<QNetworkReply> older = iconsReplies.take(fileName);
    if (!older.isNull())
        older->abort();
    iconsReplies.insert(fileName, StartDownload(request));
}

void choosestation::IconsAnswered(QNetworkReply* reply, const QByteArray& body)
{
    // Under the file name the request was made for, whatever was loaded since.
    const QString fileName = reply->request().attribute(kFileAttribute).toString();
    const QString zipName = IconsZipName(fileName);
    QString error;
    if (zipName.isEmpty() || !WritePlainFile(zipName, body, &error)) {
        qWarning("phonebook: icons of %s not written: %s",
                 qUtf8Printable(fileName),
                 qUtf8Printable(error));
        return;
    }
    UnpackStationIcons(fileName);
    FillStationList(true);
    if (currentPhonebook >= 0 && currentPhonebook < phonebookCount &&
        currentStation < phonebooks[currentPhonebook]->count)
        emit NewProfile(&currentProfile,
                        phonebooks[currentPhonebook]->presenceState[currentStation]);
}

// ---- Start-up, reloads and remote configuration

void choosestation::reloadDefaultUrl()
{
    if (SettingsStore == nullptr)
        return;
    const QString url = SettingsStore->value(QStringLiteral("Options/pbURL")).toString();
    if (SettingsStore->value(QStringLiteral("Options/pbAutoLoad"), false).toBool() &&
        !url.isEmpty())
        LoadPhonebook(url);
}

void choosestation::on_Reload_clicked()
{
    lastSource.clear();
    // A reload puts its phonebooks at the end of the store, so walking the tree while loading
    // would pass over the items that move up: the sources are taken first, in tree order, each
    // file once.
    QStringList sources;
    for (int i = 0; i < stationTree->topLevelItemCount(); ++i) {
        const int pb = DecodePhonebook(stationTree->topLevelItem(i));
        if (pb < 0)
            continue;
        const QString& source = phonebooks[pb]->source;
        if (source.startsWith(QLatin1String("http")) && !sources.contains(source))
            sources << source;
    }
    for (const QString& source : sources)
        LoadPhonebook(source);
}

void choosestation::updateWithJSON(QJsonObject json)
{
    // A value that is no text gives an empty one, which loads nothing.
    for (const char* key : {"pb_url", "pb_sorn_url"})
        if (json.contains(QLatin1String(key)))
            LoadPhonebook(json.value(QLatin1String(key)).toString());
}

// ---- Discovery

QByteArray choosestation::DiscoveryFormBody(const QString& user,
                                            const QString& password,
                                            const QString& extraName,
                                            const QString& extraValue)
{
    QByteArray body = "username=" + QUrl::toPercentEncoding(user) +
                      "&pwdhash=" + QUrl::toPercentEncoding(password);
    if (!extraName.isEmpty())
        body +=
            '&' + QUrl::toPercentEncoding(extraName) + '=' + QUrl::toPercentEncoding(extraValue);
    return body;
}

QString choosestation::DiscoveryUser(QString* password)
{
    QString user;
    QString url;
    emit GetPhonebookCredentials(url, &user, password);
    const QString server =
        SettingsStore != nullptr
            ? SettingsStore->value(QStringLiteral("Options/DefaultSipServer")).toString()
            : QString();
    return user + QLatin1Char('@') + server;
}

void choosestation::AddPhonebookFromTQDiscovery()
{
    if (waitLoop != nullptr)
        return;  // the waiting load owns downloadState
    downloadState = 1;
    QString password;
    const QString user = DiscoveryUser(&password);
    discoveryRequest = MakeDownloadRequest(
        QUrl(lastSource + QStringLiteral("/filters")), kDownloadFilterList, QString(), lastSource);
    discoveryRequest.setHeader(QNetworkRequest::ContentTypeHeader,
                               QByteArrayLiteral("application/x-www-form-urlencoded"));
    filterListReply = StartDownload(discoveryRequest, DiscoveryFormBody(user, password));
}

void choosestation::DiscoveryAnswered(QNetworkReply* reply,
                                      DownloadKind kind,
                                      const QByteArray& body)
{
    bool done = true;
    if (kind == kDownloadFilterList) {
        // Kept beside the phonebooks: the working folder may not be writable.
        const QString listName = QStringLiteral("tqfilters.xml");
        QFile::remove(phonebookFolder + listName);
        QString error;
        if (!WritePlainFile(listName, body, &error))
            qWarning(
                "phonebook: %s not written: %s", qUtf8Printable(listName), qUtf8Printable(error));
        filterList.clear();
        ParseFilterList(body.constData(), size_t(body.size()), &filterList);
        filterIndex = -1;
        optionIndex = 0;
        const QString base = reply->request().attribute(kSourceAttribute).toString();
        discoveryRequest.setUrl(QUrl(base + QStringLiteral("/useragents")));
        discoveryRequest.setAttribute(kKindAttribute, int(kDownloadUserAgents));
        discoveryRequest.setAttribute(kLoadAttribute, loadSerial);
        done = filterList.empty() || RequestNextProfile();
    } else {
        QString name =
            reply->request().attribute(kFileAttribute).toString() + QStringLiteral(".xml");
        name.replace(QLatin1Char('/'), QLatin1Char('_'));
        SaveDownloadedXml(body, name);
        done = RequestNextProfile();
    }
    if (waitLoop == nullptr)
        downloadState = done ? -1 : 1;
}

bool choosestation::RequestNextProfile()
{
    if (!isVisible()) {
        filterIndex = -1;
        optionIndex = 0;
        return true;
    }
    if (filterIndex < 0) {
        filterIndex = 0;
        optionIndex = 0;
    } else {
        ++optionIndex;
    }
    const int filters = int(filterList.size());
    while (filterIndex < filters && size_t(optionIndex) >= filterList[filterIndex].options.size()) {
        ++filterIndex;
        optionIndex = 0;
    }
    if (filterIndex >= filters || filterList[filterIndex].name.empty())
        return true;
    const PhonebookFilter& filter = filterList[filterIndex];
    const QString value = QString::fromStdString(filter.options[optionIndex]);
    QString password;
    const QString user = DiscoveryUser(&password);
    QNetworkRequest request = discoveryRequest;
    request.setAttribute(kFileAttribute, value);
    userAgentReply = StartDownload(
        request, DiscoveryFormBody(user, password, QString::fromStdString(filter.name), value));
    return false;
}
