// Renders the editor's envelope pane into PNG files for a person to compare with the intended
// form: the envelope (margins, light selection on dark, the waveform, the red cursor), the
// overview bar with its scroll bar between the zoom buttons, the time labels, and the transport
// grid with its drawn images. Pictures: empty; a 10 s stereo file with a selection and the cursor;
// zoomed in as far as it goes; a 3-hour item (more columns than pixels); a render half-way; the
// cursor on a selection edge (green kick buttons); playing (Play checked, the edge and kick
// buttons disabled).
// Run under a virtual X server (QT_QPA_PLATFORM=xcb). Exits non-zero when a picture is missing
// or holds a single colour.
// Usage: editor_screenshots <output folder>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "editorresources.h"
#include "envelope.h"
#include "envelopetransport.h"
#include "screenshot_util.h"
#include "slideback.h"
#include "wavfile.h"

namespace {

const char kButtonSheet[] =
    "QPushButton { color: white; font: bold; border-image: url(:/pushbuttongray) 6 6 6 6 stretch; "
    "border-width: 6px; }"
    "QPushButton:disabled { border-image: url(:/pushbuttonoffgray) 6 6 6 6 stretch; }"
    "QPushButton:checked { border-image: url(:/pushbuttonsel) 6 6 6 6 stretch; }"
    "QPushButton:pressed { border-image: url(:/pushbuttonselh) 6 6 6 6 stretch; }";
const char kScrollSheet[] =
    "QScrollBar:horizontal { background: transparent; min-height: 40px; }"
    "QScrollBar::handle:horizontal { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
    "stop:0 rgba(200,200,200,120), stop:1 rgba(90,90,90,120)); min-width: 20px; }"
    "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }";

// Speech-like level values: bursts and pauses, deterministic.
std::vector<uint8_t> SpeechPeaks(int values)
{
    std::vector<uint8_t> peaks(size_t(values), 0);
    unsigned seed = 12345;
    for (int i = 0; i < values; ++i) {
        seed = seed * 1103515245u + 12345u;
        // Words, sentences, and three louder passages over the whole item, whatever its length.
        const double word = std::fabs(std::sin(i / 37.0)) * std::fabs(std::sin(i / 911.0)) *
                            (0.3 + 0.7 * std::fabs(std::sin(i * 9.0 / values)));
        const double noise = double((seed >> 16) & 0xFF) / 255.0;
        peaks[size_t(i)] = uint8_t(std::min(255.0, 40 + 215 * word * (0.6 + 0.4 * noise)));
    }
    return peaks;
}

struct Item {
    Item(int rate, int frames, int channels, int part0, int part1)
    {
        ClearPlaylistItem(&item);
        item.sampleRate = rate;
        item.totalFrames = frames;
        item.channels = channels;
        const std::vector<uint8_t> p = SpeechPeaks((frames / 256) * channels);
        item.peakBytes = int(p.size());
        item.peaks = static_cast<uint8_t*>(std::malloc(p.size()));
        std::memcpy(item.peaks, p.data(), p.size());
        item.parts = static_cast<PlaylistPart*>(std::calloc(1, sizeof(PlaylistPart)));
        item.parts[0].start = part0;
        item.parts[0].end = part1;
        item.partCount = 1;
    }
    ~Item() { FreePlaylistItem(&item); }
    PlaylistItem item;
};

// The right-hand pane of the editor: envelope, overview bar, labels, transport.
struct Pane {
    Pane()
    {
        window.setObjectName(QStringLiteral("envelopePane"));
        window.resize(640, 420);
        auto* layout = new QVBoxLayout(&window);
        layout->setSpacing(3);
        env = new Envelope(&window);
        layout->addWidget(env, 1);

        auto* sliderframe = new QFrame(&window);
        sliderframe->setStyleSheet(QLatin1String(kButtonSheet));
        auto* sliderRow = new QHBoxLayout(sliderframe);
        sliderRow->setContentsMargins(0, 0, 0, 0);
        sliderRow->addWidget(Button(sliderframe, "ZoomOut", "EditZoomOut"));
        bar = new slideback(sliderframe);
        auto* barLayout = new QHBoxLayout(bar);
        barLayout->setContentsMargins(0, 0, 0, 0);
        slider = new QScrollBar(Qt::Horizontal, bar);
        slider->setObjectName(QStringLiteral("envslider"));
        slider->setStyleSheet(QLatin1String(kScrollSheet));
        barLayout->addWidget(slider);
        sliderRow->addWidget(bar, 1);
        sliderRow->addWidget(Button(sliderframe, "ZoomIn", "EditZoomIn"));
        layout->addWidget(sliderframe);

        auto* counter = new QHBoxLayout;
        filename = new QLabel(&window);
        cursorTime = new QLabel(QStringLiteral("22m:23s.75"), &window);
        lengthTime = new QLabel(QStringLiteral("1h:22m:23s.75"), &window);
        lengthTime->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        counter->addWidget(filename, 2);
        counter->addWidget(cursorTime, 1);
        counter->addWidget(lengthTime, 1);
        layout->addLayout(counter);

        auto* transport = new QFrame(&window);
        transport->setStyleSheet(QLatin1String(kButtonSheet));
        auto* grid = new QGridLayout(transport);
        grid->setSpacing(8);
        const struct {
            int row, column;
            const char* name;
        } cells[] = {{0, 1, "SetStart"},
                     {0, 3, "KickBack"},
                     {0, 4, "KickFwd"},
                     {0, 6, "SetEnd"},
                     {1, 1, "Previous"},
                     {1, 2, "Rew"},
                     {1, 3, "Stop"},
                     {1, 4, "Play"},
                     {1, 5, "FFwd"},
                     {1, 6, "Next"}};
        for (const auto& c : cells) {
            QPushButton* b =
                Button(transport, c.name, (QByteArray("Edit") + c.name).constData(), 40);
            grid->addWidget(b, c.row, c.column);
            buttons[QLatin1String(c.name)] = b;
        }
        kickBack = buttons.value(QStringLiteral("KickBack"));
        kickFwd = buttons.value(QStringLiteral("KickFwd"));
        buttons.value(QStringLiteral("Play"))->setCheckable(true);
        layout->addWidget(transport, 0, Qt::AlignHCenter);

        QObject::connect(env, &Envelope::NewZoomDisplay, slider, [this](int x, int t, int d) {
            slideback::ShowView(slider, x, t, d);
        });
        QObject::connect(
            slider, &QScrollBar::valueChanged, env, [this](int v) { env->SetViewStart(v); });
    }

    static QPushButton* Button(QWidget* parent, const char* name, const char* image, int size = 0)
    {
        auto* b = new QPushButton(parent);
        b->setObjectName(QLatin1String(name));
        b->setFlat(true);
        b->setIcon(QIcon(QStringLiteral(":/") + QLatin1String(image)));
        b->setIconSize(QSize(24, 24));
        if (size > 0)
            b->setFixedSize(size, size);
        else
            b->setFixedSize(40, 40);
        return b;
    }

    void Load(PlaylistItem* item, const QString& name)
    {
        env->SetItems(item, item ? 1 : 0, 0);
        filename->setText(name);
        Times();
    }
    void Times()
    {
        cursorTime->setText(EnvelopeTimeText(qint64(env->Cursor()) * 20));
        lengthTime->setText(
            EnvelopeTimeText(qint64(env->SelectionEnd() - env->SelectionStart()) * 20));
        bar->SetColumns(env->SelectionStart(), env->SelectionEnd(), env->Cursor(), env->Total());
        const bool edge =
            env->Cursor() == env->SelectionStart() || env->Cursor() == env->SelectionEnd();
        kickBack->setStyleSheet(EnvelopeKickStyle(false, edge));
        kickFwd->setStyleSheet(EnvelopeKickStyle(true, edge));
    }

    QWidget window;
    Envelope* env;
    slideback* bar;
    QScrollBar* slider;
    QLabel* filename;
    QLabel* cursorTime;
    QLabel* lengthTime;
    QHash<QString, QPushButton*> buttons;
    QPushButton* kickBack = nullptr;
    QPushButton* kickFwd = nullptr;
};

// The transport as the editor wires it, playing from the selection start, 1.3 s in.
void StartPlaying(Pane& p)
{
    QList<QWidget*> controls;
    for (const char* n : {"KickBack", "KickFwd", "Previous", "Next"})
        controls << p.buttons.value(QLatin1String(n));
    auto* t = new EnvelopeTransport(
        p.env, &p.window, p.buttons.value(QStringLiteral("Play")), controls, &p.window);
    p.env->JumpEdge(0);
    t->PlayPressed();
    t->NewPlayingSample(3300);
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString folder = ScreenshotSetup(argc, argv, "editor_screenshots");
    if (folder.isEmpty())
        return 2;
    InitEditorResources();
    QStringList files;
    // Loads item (none when null) into a new pane, shows it, runs each step and saves a shot
    // after it.
    const auto scene =
        [&](PlaylistItem* item,
            const QString& label,
            const std::vector<std::pair<const char*, std::function<void(Pane&)>>>& steps) {
            Pane pane;
            pane.Load(item, label);
            pane.window.move(40, 40);
            pane.window.show();
            for (const auto& [name, step] : steps) {
                step(pane);
                pane.Times();
                files << SaveWindowShot(
                    &pane.window,
                    folder + QStringLiteral("/editor-%1.png").arg(QLatin1String(name)));
            }
        };
    scene(nullptr, QString(), {{"empty", [](Pane&) {}}});
    Item stereo(48000, 480000, 2, 2 * 48000, 5 * 48000);
    const QString name = QStringLiteral("interview.wav");
    scene(&stereo.item,
          name,
          {{"stereo-selection", [](Pane& p) { p.env->SetCursorMs(3500); }},
           {"zoomed-in", [](Pane& p) {
                for (int i = 0; i < 12; ++i)
                    p.env->Zoom(1);
            }}});
    scene(&stereo.item, name, {{"playing", StartPlaying}});
    scene(&stereo.item, name, {{"render-progress", [](Pane& p) {
                                    p.env->JumpEdge(0);
                                    p.bar->SetProgress(240000, 480000);
                                }}});
    Item hours(48000, 3 * 3600 * 48000, 2, 3600 * 48000, 7200 * 48000);
    scene(&hours.item,
          QStringLiteral("three-hours.wav"),
          {{"three-hours", [](Pane& p) { p.env->SetCursorMs(qint64(5400) * 1000); }}});
    return CheckScreenshots(files);
}
