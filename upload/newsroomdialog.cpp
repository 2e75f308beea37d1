// The newsroom dialogs' shared plumbing. GUI thread only.
#include "newsroomdialog.h"

#include <climits>

#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QShowEvent>
#include <QThread>
#include <QTreeWidget>

#include "boundedhttp.h"
#include "codec_catalogue.h"
#include "newsroomnet.h"
#include "windowhelpers.h"

// Holds what the newsroom dialogs have in common: a network manager whose finished replies all
// reach replyFinished, the stored output format, the chosen material and its rendering into a
// transfer file. RestoreFormat and TakeMaterial come first, because FillBitrates and Render work
// from the codec, bitrate, material and file name they set. BeginSend then admits one send at a
// time through phase_. The settings may be null, in which case defaults are used and nothing is
// stored.
NewsroomDialog::NewsroomDialog(const QString& baseUrl,
                               UploadTransferFolder* folder,
                               QSettings* settings,
                               QWidget* parent)
    : QDialog(parent), baseUrl_(NewsroomBaseUrl(baseUrl)), settings_(settings), folder_(folder)
{
    manager_ = new BoundedNetworkManager(this);
    ApplySystemProxy(manager_);
    connect(manager_, &QNetworkAccessManager::finished, this, &NewsroomDialog::replyFinished);
}

NewsroomDialog::~NewsroomDialog()
{
    // The replies go with the manager (a child); their finished signals must not reach us.
    disconnect(manager_, nullptr, this, nullptr);
    // abort() emits finished at once, which is why the disconnect comes first. The transfer file
    // is removed last, when no upload can still be reading it.
    for (QNetworkReply* reply : manager_->findChildren<QNetworkReply*>())
        reply->abort();
    RemoveTransferFile();
}

void NewsroomDialog::SetUpForm(QLabel* version,
                               QComboBox* codec,
                               QPushButton* stop,
                               QTreeWidget* list)
{
    version->setText(QString());
    // The order has to match CodecIndex: 0 AAC-HE, 1 MP2, 2 WAVE. addItems appends, so a second
    // call would list every codec twice.
    codec->addItems({QStringLiteral("AAC-HE"), QStringLiteral("MP2"), QStringLiteral("WAVE")});
    stop->setEnabled(false);
    // The column keeps the width of its entries, which the tree's own width follows.
    list->header()->setStretchLastSection(false);
}

int NewsroomDialog::CodecIndex(int codec)
{
    // Any codec other than 3 and 0 shows as WAVE, including the 10 that RestoreFormat puts in.
    return codec == 3 ? 0 : codec == 0 ? 1 : 2;
}

// slot is the text made by SLOT(), as the connection is matched by signature. It has to be direct:
// the signal carries pointers to locals of AskCredentials, which must be filled before the emit
// returns.
void NewsroomDialog::ConnectCredentials(QObject* credentials, const char* slot)
{
    if (credentials != nullptr)
        connect(this,
                SIGNAL(GetUploadCredentials(QString*, QString*)),
                credentials,
                slot,
                Qt::DirectConnection);
}

// With nothing connected both texts stay empty and the result is ":".
QString NewsroomDialog::AskCredentials()
{
    QString user;
    QString password;
    emit GetUploadCredentials(&user, &password);
    return user + QLatin1Char(':') + password;
}

QVariant NewsroomDialog::Stored(const char* key, const QVariant& fallback) const
{
    return settings_ != nullptr ? settings_->value(QLatin1String(key), fallback) : fallback;
}

void NewsroomDialog::Store(const char* key, const QVariant& value)
{
    if (settings_ != nullptr)
        settings_->setValue(QLatin1String(key), value);
}

void NewsroomDialog::RestoreFormat(const QString& prefix)
{
    const auto stored = [this, &prefix](const char* name, const QVariant& fallback) {
        // The prefix is joined as it stands, so it must bring its own separator: "X/" gives
        // "X/codec". StoreFormat builds its keys the same way, and the two lists must stay alike.
        return Stored((prefix + QLatin1String(name)).toLatin1().constData(), fallback);
    };
    fileName_ = stored("filename", QString()).toString();
    title_ = stored("title", QString()).toString();
    bwf_ = stored("BWF", false).toBool();
    codec_ = stored("codec", 3).toInt();
    // An unknown stored codec, such as 7, becomes 10. The bitrate is not checked here;
    // FillBitrates copes with one that is not offered.
    if (codec_ != 3 && codec_ != 0)
        codec_ = 10;
    bitrate_ = stored("bitrate", 64000).toInt();
}

void NewsroomDialog::StoreFormat(const QString& prefix)
{
    const auto store = [this, &prefix](const char* name, const QVariant& value) {
        Store((prefix + QLatin1String(name)).toLatin1().constData(), value);
    };
    store("filename", fileName_);
    store("title", title_);
    store("BWF", bwf_);
    store("codec", codec_);
    store("bitrate", bitrate_);
}

QFileInfo NewsroomDialog::TakeMaterial(const QString& path)
{
    // Cleared first, so the dialog holds only the newly chosen source.
    material_.Clear();
    material_.TakePath(path);
    const QFileInfo info(path);
    // baseName stops at the first dot, so "take.1.wav" gives "take"; Render uses it as the output
    // name.
    fileName_ = info.baseName();
    return info;
}

QDateTime NewsroomDialog::RecordingTime(const QFileInfo& info)
{
    // Some file systems keep no creation time; the last modification then stands in.
    return info.birthTime().isValid() ? info.birthTime() : info.lastModified();
}

void NewsroomDialog::FillBitrates(QComboBox* bitrate) const
{
    bitrate->clear();
    const CodecBitrates rates = GetCodecBitrates(codec_, material_.channels(), 48000);
    // A bitrate_ that is not in the list selects the first entry but keeps its own value; an empty
    // list selects nothing (-1).
    int selected = 0;
    for (int i = 0; i < rates.Count(); ++i) {
        bitrate->addItem(QString::asprintf("%d", rates.values[i]));
        if (rates.values[i] == bitrate_)
            selected = i;
    }
    bitrate->setCurrentIndex(rates.Count() > 0 ? selected : -1);
}

int NewsroomDialog::Render(UploadRenderHooks hooks,
                           const QString& originator,
                           const QString& description,
                           const QString& countryCode,
                           const QString& organisation,
                           QProgressBar* progress,
                           QString* path)
{
    UploadFormat format;
    format.codec = codec_;
    format.bitrate = bitrate_;
    // BWF applies to MP2 only. bwf_ itself keeps its value, so the choice returns when the codec
    // is MP2 again.
    format.bwf = bwf_ && codec_ == 0;
    format.originator = originator;
    format.description = description;
    format.countryCode = countryCode;
    format.organisation = organisation;
    // Replaces any progress hook the caller set; progress must be a valid bar that lives until the
    // rendering ends.
    hooks.progress = [progress](int64_t done, int64_t total) {
        progress->setRange(0, int(qBound<int64_t>(0, total, INT_MAX)));
        progress->setValue(int(qBound<int64_t>(0, done, INT_MAX)));
    };
    return RenderTransferFile(&material_, format, folder_, fileName_, hooks, path, nullptr);
}

bool NewsroomDialog::BeginSend()
{
    // A second click during a send is refused here; phase_ has to be 0 again before the next one.
    if (phase_ != 0)
        return false;
    phase_ = 1;
    return true;
}

// Blocks for 40 ms, then handles all waiting events, clicks included, so a caller can be entered
// again from here.
void NewsroomDialog::PaintPending()
{
    QThread::msleep(40);
    QCoreApplication::processEvents();
}

QString NewsroomDialog::SelectedRows(const QTreeWidget* list)
{
    QString text;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = list->topLevelItem(i);
        // Each selected row ends with ";", so rows A and C give "A;C;" and no selection gives an
        // empty text.
        if (row->isSelected())
            text += row->text(0) + QLatin1Char(';');
    }
    return text;
}

void NewsroomDialog::FitListWidth(QTreeWidget* list)
{
    list->resizeColumnToContents(0);
    // The 20 pixels are room beyond the column. This relies on SetUpForm having turned off
    // stretching of the last section.
    list->setFixedWidth(list->columnWidth(0) + 20);
}

// The "::" picks the free function; without it the call would resolve to this method.
void NewsroomDialog::RemoveTransferFile()
{
    ::RemoveTransferFile(&transferFile_);
}

void NewsroomDialog::on_Exit_clicked()
{
    emit hideme();
}

void NewsroomDialog::on_tabWidget_currentChanged(int index)
{
    if (index != 1)
        return;
    // The cursor is set before the request and is still set when this slot returns.
    setCursor(Qt::WaitCursor);
    RequestHistory();
}

void NewsroomDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Runs at every show, not only the first.
    ShowHandling();
}
