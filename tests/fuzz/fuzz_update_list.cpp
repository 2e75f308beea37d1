// The update server's version list. Input framing: the whole input is the body of the list; the
// same input cut in two halves (at size / 2, decoded as UTF-8) gives the two versions compared.
// Promises checked: no value the reader returns holds a double quote or is longer than the body
// (in UTF-16 units against bytes); the version order is antisymmetric and reflexive.
#include <cstdint>
#include <cstdlib>

#include <QByteArray>
#include <QString>

#include "updatelist.h"

namespace {

void CheckValue(const QString& value, size_t size)
{
    if (value.contains(QLatin1Char('"')) || size_t(value.size()) > size)
        abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char*>(data), int(size));
    const UpdateList list = ReadUpdateList(body, QStringLiteral("4.9.3"));
    CheckValue(list.version, size);
    CheckValue(list.download, size);
    CheckValue(list.history, size);
    if (list.instructions != QLatin1String(kDefaultUpdateInstructions))
        CheckValue(list.instructions, size);

    const QString a = QString::fromUtf8(body.left(int(size / 2)));
    const QString b = QString::fromUtf8(body.mid(int(size / 2)));
    const int ab = CompareVersions(a, b);
    if (ab != -CompareVersions(b, a) || ab < -1 || ab > 1)
        abort();
    if (CompareVersions(a, a) != 0)
        abort();
    return 0;
}
