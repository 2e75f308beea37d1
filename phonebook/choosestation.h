// The phonebook window and the store of phonebooks it owns.
// The store: up to 100 phonebooks of up to 1000 stations. Phonebook 0 is the user's own
// ("local.csv"), phonebook 1 the stations of station links ("URI.csv", "Web links" until it has a
// file), every further one a file copied in or downloaded, remembered under the settings group
// "Phonebooks" (key: file name, value: source path or URL).
// Files live in the phonebook folder (DataRoot + "Phonebooks/", mode 0700), each written aside and
// renamed into place with mode 0600, plain, or as "encrypted," + ScrambleBytes when the source has
// a URL scheme and for "URI.csv". Tree items carry phonebook << 16 | station under Qt::UserRole.
// The window is the dialog "Select a station" (choosestation.ui): the tree of phonebooks and
// their stations, a filter, the Sort box, "+", Edit, Trash and Done, context menus, and the lock
// that applies while a call is live. Downloads wait in nested event loops, so any slot may run
// while another one waits: slots decode tree items into the store afresh after every wait.
// Threads: GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <QByteArray>
#include <QDateTime>
#include <QDialog>
#include <QHash>
#include <QIcon>
#include <QJsonObject>
#include <QList>
#include <QNetworkRequest>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QSslError>
#include <QString>
#include <QStringList>
#include <QTreeWidgetItem>

#include "phonebook.h"
#include "profiles_xml.h"
#include "stationprofile.h"
#include "windowhelpers.h"

class QAction;
class QEventLoop;
class QMenu;
class QMessageBox;
class QNetworkAccessManager;
class QNetworkReply;
class QTreeWidget;
struct presence;

namespace Ui {
class choosestation;
}

// Every station item of the tree. Column 0 sorts by its text; the other columns hold dates in the
// default locale's short date-and-time format, and a text that is no date (empty for a station
// never used, or "Unsupported codec") sorts after every date, in ascending and descending order.
class myTreeWidgetItem : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem& other) const override;

private:
    // The last text read as a date, and what it gave (invalid for no date).
    const QDateTime& DateOf(int column) const;
    mutable int parsedColumn = -1;
    mutable QString parsedText;
    mutable QDateTime parsedDate;
};

// A last-used text read back as a date and time in the short format of the chosen language
// (ShownLocale), or of a locale an earlier run wrote it in: the system's, C's or one of the
// program's languages; invalid for an empty text or one that is no date.
QDateTime LastUsedDateOf(const QString& text);
// A last-used text as the tree shows it: in the chosen language's short format (a text that is no
// date as it is).
QString LastUsedShown(const QString& text);

// Names of the two own phonebook files.
extern const char kLocalPhonebookFile[];  // "local.csv"
extern const char kLinkPhonebookFile[];   // "URI.csv"
// Prefix of a phonebook file in the scrambled form.
extern const char kScrambledPhonebookPrefix[];  // "encrypted,"

class choosestation : public KeyReleasePassOn<QDialog> {
    Q_OBJECT

public:
    // Builds the form, creates the phonebook folder, reads the remembered rectangle and loads the
    // placeholder station (initPhonebooks(true)).
    explicit choosestation(QWidget* parent = nullptr);
    ~choosestation() override;

    // ---- Files (each name is a file name inside phonebookFolder) ----

    // Reads a phonebook file, plain or scrambled, into the store and unpacks its icons.
    // Returns the records read; 0 when the file is missing, unreadable or holds none.
    int ReadPhonebookFile(const QString& name, const QString& source);
    // Adds the records of data to the store, grouped by their "Folder". The text is profile CSV;
    // under a name ending ".xml" it is profiles XML when it begins with "<" (after white space
    // and a byte order mark) or yields no CSV record. Returns the records read; 0 and no change
    // when the store already holds 100 phonebooks.
    int ParsePhonebook(const QByteArray& data, const QString& name, const QString& source);
    // Writes the file of phonebook index: every station of that file, in store order (all its
    // groups, and its rows that joined another file's phonebook). Returns false when the file
    // could not be written, or was read only in part (the old one is kept and the user told).
    bool SavePhonebook(int index);
    // Writes data to the file, scrambled when QUrl(source) has a scheme or the file is "URI.csv".
    // Returns false, keeping the old file, when it cannot be written; the failure is reported.
    bool WritePhonebookFile(const QString& name, const QString& source, const QByteArray& data);
    // The icons archive of a phonebook file: every ".csv" replaced by "-icons.zip"; empty for a
    // name without ".csv", which has no archive.
    static QString IconsZipName(const QString& name);
    // Loads the images of the file's icons archive into stationIconCache, in memory only.
    // Returns the number of icons loaded.
    int UnpackStationIcons(const QString& name);

    // ---- Selection and last-used memory ----

    // Selects a station (an invalid one becomes (0, 0)), hands the live operation its copy for
    // the audio-only engine (CLiveLib::NewProfile) and announces that copy with NewProfile.
    void SelectStation(int phonebook, int station);
    // Only for an existing phonebook: selects, and remembers the phonebook's source and the
    // station's name in "Stations/lastphonebook" and "Stations/laststation".
    void RememberSelection(int phonebook, int station);
    // Selects by phonebook source (case-sensitive) and station name; (0, 0) when none matches.
    void SelectByNames(const QString& source, const QString& name);
    // LoadLastUsed, then the remembered station; (0, 0) when it is gone.
    void RestoreSelection();
    // Reads the "LastUsed" texts into the store, and removes the "LastUsed" and "LastAccessEn"
    // keys of names that no station carries.
    void LoadLastUsed();
    // A station name as a key below "LastUsed/" and "LastAccessEn/": QSettings takes every "/"
    // as a sub-group, so "%" is written "%25" and "/" "%2F"; StationNameOfKey undoes exactly
    // these two. A name without either character is its own key.
    static QString StationKeyOf(const QString& name);
    static QString StationNameOfKey(const QString& key);
    // The moment UpdateLastUsed stamps; tests replace it. The default is the local time now.
    static std::function<QDateTime()> lastUsedClock;

    // ---- Station links and meeting-room documents ----

    // Makes or refreshes the room phonebook of file name from a meeting-room list (JSON object
    // with the array "vesko"); whole empties it first. Rooms are found again by their name. A
    // document that is no object leaves an empty phonebook that is neither shown nor written.
    // A name that is no plain file name is refused.
    void ParseVeskoJson(QByteArray data, QString name, bool whole);
    // The source of the phonebook being loaded; the room phonebook remembers it.
    QString lastSource;

    // ---- Downloads ----
    // Every request of the window goes through one network manager and names its kind, its load
    // and the phonebook file it belongs to in request attributes, which a redirect keeps.
    // Requests follow at most kMaxRedirects redirects, only to http and https, never from https
    // down to http; no credentials travel on a redirect. Bodies over kMaxDownloadBytes, answers
    // slower than the overall limit or idle for longer than the idle limit end with an error.

    enum DownloadKind : int {
        kDownloadPhonebook = 1,
        kDownloadIcons = 2,
        kDownloadFilterList = 3,
        kDownloadUserAgents = 4,
        kDownloadRoomList = 5,
    };
    static constexpr int kMaxRedirects = 5;
    static constexpr qint64 kMaxDownloadBytes = 16 * 1024 * 1024;
    // [ms] Per load and per request, and without a byte received; tests shorten them.
    static int downloadTimeLimitMs;
    static int downloadIdleLimitMs;

    // A request of that kind for url on behalf of the phonebook file fileName (loaded from
    // source), carrying "User-Agent", the manual redirect policy and the current load.
    QNetworkRequest MakeDownloadRequest(const QUrl& url,
                                        DownloadKind kind,
                                        const QString& fileName,
                                        const QString& source) const;
    // Sends a request made by MakeDownloadRequest and watches its size and time.
    QNetworkReply* StartDownload(const QNetworkRequest& request,
                                 const QByteArray& postBody = QByteArray());
    // Stores a downloaded (or read) phonebook under fileName from lastSource. Its records are
    // counted first: a body without any replaces nothing, and the user is told. Answers whether
    // the phonebook was stored; only then are its icons asked for.
    bool SaveDownloadedPhonebook(QByteArray data, QString fileName);
    // The same for a discovered profiles XML, stored plain under its own name, without the
    // confirmation and without icons.
    bool SaveDownloadedXml(QByteArray data, QString fileName);
    // Asks for the icons archive of the phonebook loaded from source; nothing waits for it.
    void RequestStationIcons(QString source);
    // The form body of a discovery request: every value percent-encoded, so that no value adds
    // a field. extraName empty: only user name and password.
    static QByteArray DiscoveryFormBody(const QString& user,
                                        const QString& password,
                                        const QString& extraName = QString(),
                                        const QString& extraValue = QString());
    // A network error text as the user sees it: without any URL's user information or the
    // password, and with the word "Host" (a whole word, any case) read as "Phonebook URL".
    static QString DownloadErrorText(QString text, const QString& password);
    // Loads every phonebook shown that came from a URL again, each file once. The form has no button
    // for it, and a plain member keeps connectSlotsByName from looking for one.
    void on_Reload_clicked();
    // The one manager of the window (a child of it).
    QNetworkAccessManager* network = nullptr;
    // 1 while a load waits; 0 after its phonebook was taken; -1 after a failure.
    int32_t downloadState = 0;
    // The TLS errors reported during the current load, each followed by "\n".
    QString sslErrorText;

    // ---- The window ----

    // Rebuilds the tree from the store under the filter; resize fits column 0 to its contents,
    // else it keeps its width.
    void FillStationList(bool resize);
    // The shown item of that station, or null.
    QTreeWidgetItem* FindStationItem(int phonebook, int station) const;
    // Column 1's icon for a reported presence state; other states leave it as it is.
    void SetPresenceIcon(QTreeWidgetItem* item, int state);
    // While a call is live the phonebooks cannot be changed; with presence on, the stations that
    // have a presence address stay selectable during a SIP call.
    void SetLiveActive(bool live);
    // The form's texts again, and the show steps when the window is visible.
    void Retranslate();

    // Context-menu entries, kept in each action's data.
    enum ContextEntry : int { kContextEdit = 1, kContextRemove = 2, kContextUpdate = 3 };
    // Adds the entries of item's context menu to menu; none for an item that has no menu.
    void FillContextMenu(QMenu* menu, QTreeWidgetItem* item);
    // Opens a context menu at a global position and returns the chosen action (null: none).
    // Tests replace it to choose without a popup.
    static std::function<QAction*(QMenu*, const QPoint&)> runContextMenu;

    // Every message box of the phonebook is shown through this; tests replace it to close boxes.
    // The default runs box->exec(). The box is prepared (PrepareMessageBox) before.
    static std::function<int(QMessageBox*)> runMessageBox;

    // ---- The store ----
    Phonebook* phonebooks[kMaxPhonebooks] = {};
    int32_t phonebookCount = 0;
    int32_t currentPhonebook = -1;  // -1 until a station is selected
    int32_t currentStation = 0;
    StationProfile currentProfile;  // copy of the selected station handed to the live operation
    QString phonebookFolder;        // ends in "/"
    QTreeWidget* stationTree = nullptr;  // the form's StationList

    QRect windowRect;  // the remembered rectangle, "Geometry/ChooseStation"
    bool sortEnabled = false;
    bool presenceOn = false;
    int32_t presenceMax = 5;
    QString sipServer;
    QString sipUser;

public slots:
    // preact true: only the placeholder station "..." (the constructor's call). false: the full
    // load of "local.csv", "URI.csv" and the files under "Phonebooks".
    void initPhonebooks(bool preact);
    void initPhonebooks();
    // Adds (index < 0) or replaces a station of phonebook pbnr, saves and selects it.
    void AddStation(int pbnr, StationProfile np, int index);
    void AddLocalStation(StationProfile np, int pbnr, int index);
    // The last station of phonebook 0 and locked stations are kept.
    void RemoveStation(int phonebook, int station);
    // 0 < index < phonebookCount. Phonebook 1 is emptied; any other is removed with every
    // phonebook and station of its file, the file and its settings key.
    void RemovePhonebook(int index);
    // Copies a phonebook file into the phonebook folder under a free name and loads it.
    void AddPhonebookFromFile(QString fn);
    // Adds or replaces the station a link ("orva:", any case) describes in phonebook 1 and
    // selects it. Answers true when the link asks to call at once ("Connect=1" or "connect=1"),
    // otherwise emits AskToCall with the name. Adds nothing and answers false for a link without
    // a server or a name, with a server of 200 bytes or more, or before phonebook 1 exists.
    bool AddStationFromURI(QString uri);
    // Selects a station by name in one phonebook, or in the last phonebook holding it (-1).
    // Returns the station index, or -1.
    int selectProfilebyName(QString name, int currentphonebook = -1, bool saveit = false);

    // Presence: the switch and the greatest number of subscriptions; the default SIP server.
    void setPresence(bool on, int max);
    void setSipServer(QString srv, QString user);
    // Stamps the selected station with the local date and time in the default locale's short
    // format: its tree item (column 2), its lastUsed text and "LastUsed/" + its key. Nothing
    // happens while the station has no item in the tree (filtered out, hidden phonebook).
    void UpdateLastUsed();
    // Selects "Warten auf Anruf" of the own phonebook ("local.csv") by names.
    void SwitchToPentrelApp(bool on);
    // Fills names with the presence addresses of the SIP stations (protocols 34 and 39), the
    // most recently used first to stay when the list is cut to presenceMax (0: no limit); a
    // station never used joins only without a limit. Every station's presenceState becomes -1
    // with an address and -2 without. destination is the server text of the profile being
    // started: its domain (after the first '@') decides which stations get an address. The list
    // lives on the caller's stack, so the connection must be direct. A null list does nothing.
    void getSubscriptionNames(QStringList* names, QString destination);
    // Takes the states the SIP session reports: each entry's state is stored at every station of
    // every phonebook whose address is the entry's entity, its icon drawn where the station is
    // shown, and setPresenceLiveWindow emitted for the selected station. count is cut to
    // kMaxPresence; a null array or a count below 1 does nothing.
    void displayPresence(presence* ps, int count);
    // Loads a phonebook from a local path or an http(s) URL ending in ".csv" or ".txt"
    // (case-sensitive) and waits for a download in slices of at most 100 ms. Answers true when
    // the load failed, also when another load is waiting or the program is asked to quit.
    bool LoadPhonebook(QString path);
    // Gives up the waiting phonebook load at once: its request is aborted, its connection
    // closed, and no box follows; the load answers true. Nothing when no load waits.
    void CancelLoad();
    // Loads "pb_url", then "pb_sorn_url" of a remote configuration document.
    void updateWithJSON(QJsonObject json);
    void replyFinished(QNetworkReply* reply);
    void sslErrors(QNetworkReply* reply, QList<QSslError> errors);
    // "Options/pbURL" when "Options/pbAutoLoad" is set.
    void reloadDefaultUrl();
    // Asks the phonebook server at lastSource for its filter list, then for one profiles XML
    // per filter option while the window is visible. Nothing in the program starts it.
    void AddPhonebookFromTQDiscovery();
    // Sends the next option's request; true when nothing is left to ask.
    bool RequestNextProfile();

    // The form's slots, connected by name.
    void on_Sort_clicked(bool checked);
    void on_StationList_itemDoubleClicked(QTreeWidgetItem* item, int column);
    void on_StationList_customContextMenuRequested(QPoint pos);
    void on_StationList_itemExpanded(QTreeWidgetItem* item);
    void on_StationList_itemCollapsed(QTreeWidgetItem* item);
    void on_AddNew_clicked();
    void on_StationList_itemClicked(QTreeWidgetItem* item, int column);
    void on_StationList_itemActivated(QTreeWidgetItem* item, int column);
    void on_StationList_currentItemChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    void on_Edit_clicked();
    void on_Trashcan_clicked();
    void on_done_clicked();
    void on_DefaultButton_clicked();
    void on_editFilter_textEdited(QString text);
    void on_pushClear_clicked();

signals:
    void NewGuestName(QString name);
    void AddFromFile();
    void AddNewStation();
    void NewProfile(StationProfile* profile, int presence);
    void EditStation(StationProfile* profile, int phonebook, int station);
    void PhonebookFromInternet(QString url);
    void AskToCall(QString name);
    void GetPhonebookCredentials(QString& url, QString* user, QString* pw);
    void setPresenceLiveWindow(int state);
    void PhonebookFromInternetOk();
    void hideme();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // A tree item's phonebook and station by identity, so that it is found again (or known to be
    // gone) after the store changed during a nested event loop. station is null for a phonebook.
    struct TreeTarget {
        const Phonebook* book = nullptr;
        const StationProfile* station = nullptr;
    };
    TreeTarget TargetOf(const QTreeWidgetItem* item) const;
    // The target's current indexes; false when it is no longer in the store.
    bool Resolve(const TreeTarget& target, int* phonebook, int* station) const;
    // A station item's indexes from its data; false for a phonebook item or stale data.
    bool DecodeStation(const QTreeWidgetItem* item, int* phonebook, int* station) const;
    // A phonebook item's index; -1 for a station item or stale data.
    int DecodePhonebook(const QTreeWidgetItem* item) const;
    bool IsLocked(int phonebook, int station) const;
    void ShowSteps();
    // The tree sorted by "Stations/SortColumn" and "Stations/SortOrder"; the Sort box and
    // sortEnabled from "Stations/Sort".
    void RestoreSortOrder();
    void SortBySettings();
    void LoadIcons();

    Ui::choosestation* ui = nullptr;
    QIcon iconAddressBook, iconGeneric, iconUri, iconPinCoded, iconCross;
    QIcon iconPresenceOffline, iconPresenceAvailable, iconPresenceAway, iconPresenceBusy,
        iconPresenceOnthephone;

    // Where ParsePhonebook put the records of one file so far.
    struct Placement {
        int ungrouped = -1;  // the file's phonebook of records without a group
        QString group;       // the last group looked up, and its phonebook
        int target = -1;
    };

    // Appends the record to the phonebook its group names (from index 1 on, any file), else to
    // a new phonebook of the file. Returns the phonebook index, or -1 when it found no room.
    int PlaceRecord(StationProfile* record,
                    const QString& name,
                    const QString& source,
                    Placement* placement);
    void DestroyPhonebooks();
    int AddPhonebook(const QString& fileName, const QString& source, const QString& group);
    bool SaveFile(const QString& name, const QString& source);
    void SaveStationFile(int phonebook, const QString& originFile);
    void KeepDamagedLocalFile();
    void AddDefaultStations();
    void RemoveFileStations(const QString& name);
    void DropStation(int phonebook, int station);
    void ShowWarning(const QString& text);

    // Downloads.
    void SetupNetwork();
    void AbortDownloads();
    void ShowDownloadError(const QString& title, const QString& text);
    bool FollowRedirect(QNetworkReply* reply);
    void EndLoad(int state);
    bool
    StorePhonebook(const QByteArray& data, QString fileName, const QString& source, bool download);
    void IconsAnswered(QNetworkReply* reply, const QByteArray& body);
    void DiscoveryAnswered(QNetworkReply* reply, DownloadKind kind, const QByteArray& body);
    bool CountsRecords(const QByteArray& data, const QString& name) const;
    QString DiscoveryUser(QString* password);
    bool WritePlainFile(const QString& name, const QByteArray& data, QString* error);

    QPointer<QNetworkReply> phonebookReply;
    QHash<QString, QPointer<QNetworkReply>> iconsReplies;  // by phonebook file name
    QPointer<QNetworkReply> filterListReply;
    QPointer<QNetworkReply> userAgentReply;
    quint64 loadSerial = 0;          // the current load; every request carries it
    QEventLoop* waitLoop = nullptr;  // the running slice of the waiting load
    QString loadPassword;            // kept out of error texts
    QNetworkRequest discoveryRequest;
    std::vector<PhonebookFilter> filterList;
    int32_t filterIndex = -1;
    int32_t optionIndex = 0;

    // Source of each file read or written since the last full load (file name -> source).
    QHash<QString, QString> fileSources;
    // Files whose rows did not all fit into the store: writing them would drop those rows.
    QSet<QString> partialFiles;
};
