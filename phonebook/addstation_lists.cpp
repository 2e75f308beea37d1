// The station editor's protocol-dependent fields and its lists: which rows each protocol shows
// and which codec it forces, the format, channel, sample-rate and bitrate lists from the codec
// catalogue, and the frames rows with their gross bitrate and packet rate.
// Threads: GUI thread only.
#include <algorithm>
#include <initializer_list>

#include <QComboBox>
#include <QStyle>
#include <QStyleOptionComboBox>

#include "addstation.h"
#include "codec_catalogue.h"
#include "ui_addstation.h"

namespace {

void SetShown(std::initializer_list<QWidget*> widgets, bool shown)
{
    for (QWidget* w : widgets)
        w->setVisible(shown);
}

// Header bits counted per packet on top of the payload (48 bytes).
constexpr int kPacketOverheadBits = 384;

// Only these four counts get a row in the channel list. FillChannels skips a count whose text is
// empty, so a catalogue entry with another count is never offered.
QString ChannelText(int count)
{
    switch (count) {
    case 1: return addstation::tr("Mono");
    case 2: return addstation::tr("Stereo");
    case 6: return addstation::tr("5.1");
    case 8: return addstation::tr("7.1");
    default: return QString();  // no entry
    }
}

}  // namespace

void addstation::FitToItems(QComboBox* combo)
{
    // The widest item text is measured and the style adds its frame and arrow, so the width
    // follows the style in use. The result replaces the earlier minimum, so a combo has to be
    // fitted again after each refill and may also become narrower. An empty combo gets only the
    // room for its decoration.
    const QFontMetrics metrics(combo->font());
    int widest = 0;
    for (int i = 0; i < combo->count(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(combo->itemText(i)));
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.frame = combo->hasFrame();
    const QSize needed = combo->style()->sizeFromContents(
        QStyle::CT_ComboBox, &option, QSize(widest, metrics.height()), combo);
    combo->setMinimumWidth(needed.width());
}

// ---- Fields by protocol ----

void addstation::UpdateFieldsForProtocol()
{
    // Sets rows from the protocol and may put another codec into the record, but does not touch
    // the lists. Callers that change the protocol run it before filling the lists, so that these
    // are built for the forced codec, and again afterwards, because FillSamplerates can show rows
    // through UpdateCodecFields that the protocol hides.
    Ui::addstation* u = ui;
    // Each group is a named local because an initializer_list only refers to its array. The loops
    // below copy these lists, and the copies stay valid as long as the named ones, to the end of
    // the function.
    const std::initializer_list<QWidget*> jitter = {
        u->label_jitterbuffer, u->Jitterbuffer, u->label_dynjitterbuffer, u->dynjitterbuffer};
    const std::initializer_list<QWidget*> formatRow = {u->label_format, u->Format, u->channels};
    const std::initializer_list<QWidget*> rateRow = {u->label_samplerate, u->Samplerate};
    const std::initializer_list<QWidget*> bitrateRow = {u->label_bitrate, u->Bitrate};
    const std::initializer_list<QWidget*> framesRow = {u->label_frames, u->frames};
    const std::initializer_list<QWidget*> title = {u->label_title, u->Title};
    const std::initializer_list<QWidget*> stun = {u->label_stun, u->Stun};
    const std::initializer_list<QWidget*> password = {u->label_password, u->Password};
    const std::initializer_list<QWidget*> userRow = {u->label_user, u->User, u->UseDefaultUser};
    const std::initializer_list<QWidget*> mount = {u->label_mount, u->Mount};
    const std::initializer_list<QWidget*> description = {u->label_description, u->Description};
    const std::initializer_list<QWidget*> answer = {u->label_answerformat, u->AnswerFormat};

    // "No encoding" has nothing to send: a sending protocol takes AAC-LC. Not while a list is
    // being rebuilt, which would then be built for a codec that is no longer the station's.
    const auto replaceNoEncoding = [&] {
        if (profile.codec != kCodecNone || filling_ > 0)
            return;
        // The codec, bitrate and rate change together here while the lists still show the old
        // codec. The protocol handler fills them next; LoadForm notices the difference through
        // listedCodec_ and the two current texts.
        profile.codec = kCodecAacLc;
        profile.bitrate = 64000;
        profile.sampleRate = 48000;
        SetShown(rateRow, true);
        SetShown(bitrateRow, true);
        u->channels->show();
        SetShown(framesRow, true);
    };

    // The user field editable again; video, stream cloning and clear mode hidden unless a
    // protocol shows them.
    u->User->setEnabled(true);
    // OK stores stream cloning as off while its box is hidden, so this line also affects the saved
    // record and not just the view.
    SetShown({u->checkVideoOn, u->StreamCloning, u->ClearMode}, false);
    // Each protocol shows its own fields.
    switch (profile.protocol) {
    case kProtocolIcecast:
    case kProtocolShoutcast:
        replaceNoEncoding();
        SetShown(jitter, true);
        SetShown(formatRow, true);
        SetShown(title, true);
        SetShown(password, true);
        // Shoutcast shares everything else with Icecast but has no user field. With the row
        // hidden, the default-user step after the switch does not apply and the password stays
        // visible.
        SetShown(userRow, profile.protocol == kProtocolIcecast);
        SetShown(mount, true);
        SetShown(description, true);
        SetShown(stun, false);
        // While this row is hidden OK stores answer mode 255, whatever the list has selected.
        SetShown(answer, false);
        break;
    case kProtocolRtp:
    case kProtocolScRtp:
    case kProtocolAvRtp:
    case kProtocolAvScRtp:
        replaceNoEncoding();
        SetShown(jitter, true);
        SetShown(formatRow, true);
        for (const auto& group : {title, stun, password, userRow, mount, description, answer})
            SetShown(group, false);
        break;
    case kProtocolSip:
    case kProtocolAvSip:
        replaceNoEncoding();
        SetShown(jitter, true);
        SetShown(formatRow, true);
        SetShown(stun, true);
        SetShown(password, true);
        SetShown(userRow, true);
        for (const auto& group : {title, mount, description, answer})
            SetShown(group, false);
        break;
    case kProtocolMulticastReceiver:
        // During a fill the codec must stay the one the list is being built for. The protocol and
        // format handlers end with another pass, with filling_ back at 0, and that pass sets it.
        if (filling_ == 0)
            profile.codec = kCodecNone;
        SetShown(jitter, true);
        for (const auto& group : {formatRow,
                                  rateRow,
                                  bitrateRow,
                                  framesRow,
                                  title,
                                  stun,
                                  password,
                                  userRow,
                                  mount,
                                  description,
                                  answer})
            SetShown(group, false);
        break;
    case kProtocolMulticastSource:
    case kProtocolSrtSend:
    case kProtocolSrtReceive:
        replaceNoEncoding();
        SetShown(formatRow, true);
        for (const auto& group :
             {jitter, title, stun, password, userRow, mount, description, answer})
            SetShown(group, false);
        break;
    case kProtocolOrva:
        // Outside a fill these values are put back on every pass, whatever the record held. OK
        // reads the rate and bitrate from the hidden lists and not from here, so the lists have to
        // be rebuilt after a change.
        if (filling_ == 0) {
            profile.codec = kCodecAacHe;
            profile.bitrate = 48000;
            profile.sampleRate = 48000;
        }
        for (const auto& group : {rateRow,
                                  bitrateRow,
                                  framesRow,
                                  jitter,
                                  formatRow,
                                  title,
                                  stun,
                                  mount,
                                  description,
                                  answer,
                                  userRow,
                                  password})
            SetShown(group, false);
        // The channel box belongs to formatRow, which the loop has just hidden. It is the one
        // choice left for this protocol, so it must be shown after the loop.
        u->channels->show();
        break;
    default: break;
    }
    // With the default user the user field is fixed and no password is asked.
    if (!u->User->isHidden() && defaultUser) {
        // This has to follow the switch, which shows the password row again on each pass. isHidden
        // tells only whether the field itself was hidden; isVisible would also be false while the
        // dialog is not on screen.
        u->User->setEnabled(false);
        SetShown(password, false);
    }
    const int32_t p = profile.protocol;
    // OK stores push-to-talk as off when the box is hidden, so a protocol missing from this
    // condition also loses the stored setting.
    u->pushtotalk->setVisible(p == kProtocolRtp || p == kProtocolSip || p == kProtocolOrva ||
                              p == kProtocolScRtp);
}

void addstation::ShowWorkingCodec()
{
    const CodecDescriptor* d = GetCodecDescriptor(profile.codec, kDeviceTypeDefault);
    // A codec without a positive first channel count leaves the format and channel boxes as they
    // were.
    if (d == nullptr || d->channels[0] <= 0)
        return;
    // Unblocked, selecting the row would run the format handler, which takes the codec from the
    // name and refills the lists that the caller is about to fill itself.
    const QSignalBlocker blockFormat(ui->Format);
    const int row = ui->Format->findText(QString::fromUtf8(d->displayName));
    if (row >= 0)
        ui->Format->setCurrentIndex(row);
    const QSignalBlocker blockChannels(ui->channels);
    FillChannels(d);
}

void addstation::FillChannels(const CodecDescriptor* descriptor)
{
    // Callers must silence the channels handler first, by blocking signals or disabling the box.
    // Otherwise clear() and the first addItem would overwrite profile.channels before it is looked
    // up below.
    ui->channels->clear();
    for (int i = 0; i < 32 && descriptor->channels[i] != 0; ++i) {
        const QString text = ChannelText(descriptor->channels[i]);
        if (!text.isEmpty())
            ui->channels->addItem(text, descriptor->channels[i]);
    }
    // Without a match row 0 is current, since the first addItem selected it. A record with 6
    // channels on a codec listing 1 and 2 thus becomes 1. If no count was offered, the invalid
    // data gives 0.
    const int match = ui->channels->findData(int(profile.channels));
    if (match >= 0)
        ui->channels->setCurrentIndex(match);
    else
        profile.channels = uint8_t(ui->channels->currentData().toInt());
    FitToItems(ui->channels);
}

// ---- Handlers of the lists ----

void addstation::on_Protocol_currentIndexChanged(QString)
{
    profile.protocol = ui->Protocol->currentData().toInt();
    UpdateFieldsForProtocol();
    ShowWorkingCodec();
    FillSamplerates();
    FillBitrates();
    UpdatePacketInfo();
    UpdateFieldsForProtocol();
    // The refill left the first row current, so the record's count is selected again: 3 frames is
    // row 2, and the frames handler writes 3 back.
    ui->frames->setCurrentIndex(profile.frames >= 1 && profile.frames <= 4 ? profile.frames - 1
                                                                           : 0);
    ui->autorecord->setChecked(profile.autoRecord != 0);
    raise();
}

void addstation::on_Format_currentIndexChanged(QString text)
{
    // The list is sorted by name, so its row says nothing about the codec id; the id is found by
    // comparing display names, and the lowest match wins. A text that matches none leaves codec
    // and lists alone.
    for (int32_t id = 0; id < kCodecCount; ++id) {
        const CodecDescriptor* d = GetCodecDescriptor(id, kDeviceTypeDefault);
        if (d == nullptr || text != QString::fromUtf8(d->displayName))
            continue;
        // Disabling the box is what keeps on_channels_currentIndexChanged from acting during the
        // refill. It is enabled again before FillSamplerates, whose channel rule may need to
        // disable it once more.
        ui->channels->setEnabled(false);
        FillChannels(d);
        ui->channels->show();
        ui->channels->setEnabled(true);
        profile.codec = uint8_t(id);
        FillSamplerates();
        FillBitrates();
        break;
    }
    UpdatePacketInfo();
    UpdateFieldsForProtocol();
    raise();
}

void addstation::ApplyChannelRule(int rateHz)
{
    // The box is disabled before its row changes, so the handler ignores the change and does not
    // start another refill; the count is therefore written by hand. At 24000 Hz MP2 is held to one
    // channel, at 32000 Hz the choice is free.
    if (rateHz < 32000 && profile.codec == kCodecMp2) {
        ui->channels->setEnabled(false);
        ui->channels->setCurrentIndex(0);
        profile.channels = 1;
    } else {
        ui->channels->setEnabled(true);
    }
}

void addstation::on_Samplerate_currentIndexChanged(QString text)
{
    // Clearing the list sends an empty text, which would store a rate of 0.
    if (refilling)
        return;
    profile.sampleRate = text.toInt();
    // The channel rule comes before the bitrates, because GetCodecBitrates is asked with the
    // channel count.
    ApplyChannelRule(profile.sampleRate);
    FillBitrates();
    UpdatePacketInfo();
    UpdateFieldsForProtocol();
    raise();
}

void addstation::on_channels_currentIndexChanged(int index)
{
    if (!ui->channels->isEnabled())
        return;
    profile.channels = uint8_t(ui->channels->itemData(index).toInt());
    FillSamplerates();
    FillBitrates();
}

void addstation::on_Bitrate_currentIndexChanged(QString text)
{
    profile.bitrate = text.toInt();
    UpdatePacketInfo();
    UpdateFieldsForProtocol();
    raise();
}

void addstation::on_frames_currentIndexChanged(int index)
{
    // Row 0 stands for one frame per packet. Clearing the list stores 0 here, which is why
    // UpdatePacketInfo keeps a copy of the count.
    profile.frames = uint8_t(ui->frames->count() == 0 ? 0 : index + 1);
    raise();
}

// ---- Lists ----

void addstation::UpdateCodecFields(const CodecDescriptor* descriptor)
{
    if (descriptor == nullptr)
        return;
    // A negative first count marks a codec without rate, bitrate, channel and frames choices; zero
    // still counts as shown.
    const bool shown = descriptor->channels[0] >= 0;
    SetShown({ui->label_samplerate,
              ui->Samplerate,
              ui->label_bitrate,
              ui->Bitrate,
              ui->channels,
              ui->label_frames,
              ui->frames},
             shown);
}

void addstation::FillSamplerates()
{
    // A counter and not a flag: selecting a rate below can run the sample-rate handler, which
    // calls FillBitrates inside this function. Each return has to undo its own step.
    ++filling_;
    refilling = true;
    const int remembered = profile.sampleRate;
    ui->Samplerate->clear();
    listedCodec_ = profile.codec;
    // L16 over plain RTP is sent at 44.1 kHz only.
    if (profile.codec == kCodecL16 && IsRtpFamilyProtocol(profile.protocol)) {
        ui->Samplerate->addItem(QStringLiteral("44100"));
        refilling = false;
        // The first addItem already selected this row, so no handler runs. FillBitrates, which
        // must follow, reads 44100 from the list into the record.
        ui->Samplerate->setCurrentIndex(0);
        --filling_;
        return;
    }
    // The codec's rates; the station's rate stays selected, or else the middle one.
    bool matched = false;
    if (const CodecDescriptor* d = GetCodecDescriptor(profile.codec, kDeviceTypeDefault)) {
        UpdateCodecFields(d);
        for (int i = 0; i < 32 && d->sampleRates[i] > 0; ++i) {
            ui->Samplerate->addItem(QString::number(d->sampleRates[i]));
            if (d->sampleRates[i] == remembered) {
                ui->Samplerate->setCurrentIndex(ui->Samplerate->count() - 1);
                matched = true;
            }
        }
    }
    // Released before the fallback so that the handler takes over the middle rate: with five rates
    // that is row 2. With a single rate the row is already current and no signal comes;
    // FillBitrates then picks it up.
    refilling = false;
    if (!matched && ui->Samplerate->count() > 0)
        ui->Samplerate->setCurrentIndex(ui->Samplerate->count() / 2);
    // The handler was muted while a matching rate was selected, so the channel rule has to be
    // applied here.
    ApplyChannelRule(ui->Samplerate->currentText().toInt());
    --filling_;
}

void addstation::FillBitrates()
{
    ++filling_;
    // The bitrates depend on the rate now selected.
    const int remembered = profile.bitrate;
    // Signals are not blocked here: clearing and the first addItem run the bitrate handler, which
    // overwrites profile.bitrate. The comparison below therefore uses the copy taken before.
    ui->Bitrate->clear();
    profile.sampleRate = ui->Samplerate->currentText().toInt();
    // The codec's bitrates for that rate, the station's selected.
    const CodecBitrates rates =
        GetCodecBitrates(profile.codec, profile.channels, profile.sampleRate);
    bool matched = false;
    for (int i = 0; i < rates.Count(); ++i) {
        ui->Bitrate->addItem(QString::number(rates.values[i]));
        if (rates.values[i] == remembered) {
            ui->Bitrate->setCurrentIndex(i);
            matched = true;
        }
    }
    // Without it, the middle one.
    if (!matched && ui->Bitrate->count() > 0)
        ui->Bitrate->setCurrentIndex(ui->Bitrate->count() / 2);
    --filling_;
}

void addstation::UpdatePacketInfo()
{
    // The own service sends one frame per packet: there is no choice.
    if (profile.protocol == kProtocolOrva) {
        SetShown({ui->label_frames, ui->frames}, false);
        return;
    }
    // One row per count of frames per packet: the bitrate with packet overhead, and packets per
    // second.
    const int b = ui->Bitrate->currentText().toInt();
    const int r = profile.sampleRate;
    const uint8_t frames = profile.frames;  // the frames handler rewrites it while refilling
    ui->frames->clear();
    const QString row = QStringLiteral("%1 Rb=%2 p/s=%3");
    if (profile.codec == kCodecUlcc) {
        // Blocks of 32 samples; packets of 16, 6, 3 or 2 blocks.
        const int f = r / 32;
        SetShown({ui->label_frames, ui->frames}, true);
        // At 48000 Hz there are 1500 blocks a second. The factor is the 384 header bits divided by
        // the blocks per packet: 384 / 16 = 24 adds 36000 bit/s at 93 packets, 384 / 2 = 192 adds
        // 288000 at 750.
        ui->frames->addItem(row.arg(1).arg(b + 24 * f).arg(f / 16));
        ui->frames->addItem(row.arg(2).arg(b + 64 * f).arg(f / 6));
        ui->frames->addItem(row.arg(3).arg(b + 128 * f).arg(f / 3));
        ui->frames->addItem(row.arg(4).arg(b + 192 * f).arg(f / 2));
    } else {
        // d is the codec's frames per second.
        int d = 10;
        bool shown = true;
        if (profile.codec == kCodecMp2)
            d = r / 1152;
        else if (profile.codec == 1 || profile.codec == 2)
            d = r / 1024;
        else if (profile.codec >= 3 && profile.codec <= 5)
            d = r / 2048;
        else
            shown = false;
        // The rows are filled even when hidden, so the combo keeps a current row; OK stores that
        // index plus one and would store 0 from an empty list.
        if (!shown)
            d = 10;
        SetShown({ui->label_frames, ui->frames}, shown);
        // MP2 at 48000 Hz and 64000 bit/s gives d = 41, rounded down. Two frames per packet then
        // show 64000 + 384 * 41 / 2 = 71872 and 20 packets a second.
        for (int n = 1; n <= 4; ++n)
            ui->frames->addItem(row.arg(n).arg(b + kPacketOverheadBits * d / n).arg(d / n));
    }
    FitToItems(ui->frames);
    // The station's choice survives the refill.
    profile.frames = frames;
}
