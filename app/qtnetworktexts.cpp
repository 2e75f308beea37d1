// Texts of Qt's network classes that some of Debian's Qt catalogues lack: the French one has only
// the Qt 4 wording of the HTTP error ("Error downloading ..."), and it and the Italian one miss
// some socket texts. The program's catalogues carry them in Qt's own contexts. Qt's catalogue is
// installed after the program's, so it is asked first and still wins where it has a text.
#include <QtGlobal>

namespace {

[[maybe_unused]] const char* const kQtNetworkTexts[] = {
    QT_TRANSLATE_NOOP("QNetworkReply", "Error transferring %1 - server replied: %2"),
    QT_TRANSLATE_NOOP("QHttp", "Too many redirects"),
    QT_TRANSLATE_NOOP("QHttp", "Insecure redirect"),
    QT_TRANSLATE_NOOP("QNativeSocketEngine", "Connection reset by peer"),
    QT_TRANSLATE_NOOP("QNativeSocketEngine", "Network dropped connection on reset"),
};

}  // namespace
