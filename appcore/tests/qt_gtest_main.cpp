// GoogleTest entry for the Qt-side test executables: the application object exists before any
// test runs. Without a platform in the environment the offscreen one is used, so the listing
// run at build time needs no display either.
#include <gtest/gtest.h>

#include <QApplication>

#include "appfonts.h"

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InstallFontSubstitutions();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
