#include "appfonts.h"

#include <QFont>

void InstallFontSubstitutions()
{
    // insertSubstitution appends, so a second call must not add the family twice.
    if (!QFont::substitutes(QStringLiteral("Neo Sans")).contains(QStringLiteral("DejaVu Sans")))
        QFont::insertSubstitution(QStringLiteral("Neo Sans"), QStringLiteral("DejaVu Sans"));
}
