// The drop list with synthetic drag and drop events: ".wav" and ".opl" URLs (any case) are taken
// by the list itself, everything else reaches the list view's own handling, seen through a model
// that takes URL drops.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QStandardItemModel>

#include "droplist.h"

namespace droplist_test {

namespace {

// Takes every URL drop, so the base view's handling shows: it accepts the drag, and the drop
// reaches dropMimeData.
class UrlModel : public QStandardItemModel {
public:
    int drops = 0;
    QStringList mimeTypes() const override { return {QStringLiteral("text/uri-list")}; }
    Qt::DropActions supportedDropActions() const override { return Qt::CopyAction; }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return QStandardItemModel::flags(index) | Qt::ItemIsDropEnabled;
    }
    bool canDropMimeData(
        const QMimeData* data, Qt::DropAction, int, int, const QModelIndex&) const override
    {
        return data->hasUrls();
    }
    bool dropMimeData(const QMimeData* data, Qt::DropAction, int, int, const QModelIndex&) override
    {
        drops += data->hasUrls() ? 1 : 0;
        return data->hasUrls();
    }
};

struct DragCase {
    const char* name;
    std::vector<const char*> urls;  // empty: plain text, no URLs
    bool taken;                     // by the list itself
};

class DropListDrag : public testing::TestWithParam<DragCase> {};

TEST_P(DropListDrag, FilesAreTakenAndOthersGoToTheView)
{
    const DragCase& c = GetParam();
    for (const bool withModel : {false, true}) {
        DropList list;
        UrlModel model;
        if (withModel) {
            list.setModel(&model);
            list.setDragDropMode(QAbstractItemView::DropOnly);
        }
        QSignalSpy spy(&list, &DropList::filesdropped);
        QMimeData data;
        QList<QUrl> urls;
        for (const char* u : c.urls)
            urls << QUrl(QString::fromUtf8(u));
        if (urls.isEmpty())
            data.setText(QStringLiteral("just text.wav"));
        else
            data.setUrls(urls);

        const QPoint at(5, 5);
        QDragEnterEvent enter(
            at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        list.dragEnterEvent(&enter);
        EXPECT_EQ(c.taken, list.fileDrag) << withModel;
        if (c.taken) {
            EXPECT_TRUE(enter.isAccepted());
            EXPECT_EQ(enter.proposedAction(), enter.dropAction());
        } else {
            // Without a model the view refuses; with one it takes the drag itself.
            EXPECT_EQ(withModel && !urls.isEmpty(), enter.isAccepted()) << withModel;
        }
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        move.accept();
        list.dragMoveEvent(&move);
        if (c.taken) {
            EXPECT_TRUE(move.isAccepted());
        }
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        list.dropEvent(&drop);
        if (urls.isEmpty()) {
            EXPECT_EQ(0, spy.count());
        } else {
            ASSERT_EQ(1, spy.count());
            EXPECT_EQ(urls, spy[0][0].value<QList<QUrl>>());
        }
        // The base view's drop runs only for drags the list did not take.
        EXPECT_EQ(withModel && !c.taken && !urls.isEmpty() ? 1 : 0, model.drops) << withModel;
    }
}

const DragCase kDrags[] = {
    {"wav_in_capitals", {"file:///rec/TAKE.WAV"}, true},
    {"playlist", {"file:///rec/show.Opl"}, true},
    {"mp3", {"file:///rec/take.mp3"}, false},
    {"no_urls", {}, false},
    {"non_local_wav", {"http://example.com/a.wav"}, true},
    {"mix_of_mp3_and_remote_wav", {"file:///rec/a.mp3", "https://example.com/b.wav?x=1"}, false},
    {"mix_of_remote_and_local", {"ftp://example.com/a.mp3", "file:///rec/b.wav"}, true},
};

INSTANTIATE_TEST_SUITE_P(Table, DropListDrag, testing::ValuesIn(kDrags), [](const auto& i) {
    return std::string(i.param.name);
});

}  // namespace

}  // namespace droplist_test
