/*
 * Holds an Options object to a fixed reduced state and reads stored settings back through separate
 * Python processes. The ini reader and the credential reader each start python3, wait for it
 * without a time limit and decode its standard output, so their answers do not depend on the
 * program's own reading code. Failed EXPECT checks in them are recorded but do not return, so a
 * caller still gets a value, possibly an empty one.
 */
#include "settings_test_util.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QJsonDocument>
#include <QProcess>
#include <QTabWidget>

#include "credentials.h"
#include "options.h"
#include "peer_runner.h"
#include "scratch_home.h"

// Plain values use EXPECT, so one run lists every mismatch. Pointers checked with ASSERT end this
// function at the first null, but not the calling test, which carries on after the call.
void ExpectPruned(Options& o)
{
    EXPECT_FALSE(o.aftOn);
    EXPECT_FALSE(o.ftpOn);
    EXPECT_FALSE(o.diraOn);
    EXPECT_FALSE(o.ftOn);
    EXPECT_FALSE(o.storyOn);
    EXPECT_FALSE(o.autoConnectAtStartup);
    EXPECT_FALSE(o.showStatusLight);
    EXPECT_FALSE(o.enablePhoneUi);
    EXPECT_FALSE(o.upnp);
    EXPECT_FALSE(o.presenceOn);
    EXPECT_FALSE(o.autoAnswer);
    EXPECT_FALSE(o.autoRecordOn);
    EXPECT_EQ(0, o.extraIdsOn);
    EXPECT_EQ(0, o.presenceMax);
    EXPECT_EQ(0, o.loggingLevel);
    EXPECT_EQ(-1, o.RecordingTabIndex());

    auto* tabs = o.findChild<QTabWidget*>(QStringLiteral("tabWidget"));
    ASSERT_NE(nullptr, tabs);
    QStringList names, titles;
    for (int i = 0; i < tabs->count(); ++i) {
        names << tabs->widget(i)->objectName();
        titles << tabs->tabText(i);
    }
    // Both lists compare order as well as content, so an added, moved or renamed tab fails. A tab
    // that is only made invisible still counts in count() and would show up here.
    EXPECT_EQ(QStringList({"tab_general", "tab_config", "tab_SIP", "tab_ORVA", "tab_ember"}),
              names);
    EXPECT_EQ(QStringList({"General", "Config", "SIP", "ORVA", "Ember+"}), titles);

    for (const char* name : {"orva_password",
                             "orva_password_label",
                             "orva_server",
                             "orva_server_label",
                             "AutoCallForward",
                             "FTP_exportgroup",
                             "STORY_FTP_on",
                             "STORY_FTP_dest",
                             "FT_group",
                             "STORY_group",
                             "extra_id_on_frame",
                             "pushTestPort",
                             "DIRA_exportgroup",
                             "AutoConnect_frame",
                             "AFT_exportgroup",
                             "presenceframe",
                             "callforwardframe",
                             "autoanswer",
                             "configframe",
                             "frameLogging",
                             "statuslight_frame",
                             "autoplayfile",
                             "rtp_timeout_label",
                             "rtp_timeout",
                             "autoRecord",
                             "phoneui_frame",
                             "frameTAVOCNTRL",
                             "DIRA_URL",
                             "DIRA_id_label",
                             "FTP_uploadURL",
                             "servers"}) {
        auto* w = o.findChild<QWidget*>(QLatin1String(name));
        ASSERT_NE(nullptr, w) << name;
        // isHidden() looks at the widget's own hidden state, not at that of its ancestors. A
        // widget that is merely inside a window not yet shown therefore fails, and the check works
        // without showing the dialog.
        EXPECT_TRUE(w->isHidden()) << name;
    }
    for (const char* name : {"FTP", "DIRA_on", "presence"})
        EXPECT_FALSE(o.findChild<QCheckBox*>(QLatin1String(name))->isChecked()) << name;
}

QJsonObject ReadIniWithConfigParser(const QString& file)
{
    const QString python = FindPython3();
    EXPECT_FALSE(python.isEmpty()) << MissingPeer("python3");
    // Turning interpolation off keeps percent escapes literal, strict=False lets a repeated key
    // take its last value instead of raising, and optionxform = str stops configparser from
    // lowercasing keys. The four backslashes reach Python as one escaped backslash. For example,
    // key A\B%20C in section Foo becomes "Foo/A/B C", while keys in General get no prefix, as
    // QSettings files its ungrouped keys there.
    const QString script =
        QStringLiteral("import configparser, json, sys, urllib.parse\n"
                       "cp = configparser.ConfigParser(interpolation=None, strict=False)\n"
                       "cp.optionxform = str\n"
                       "cp.read(sys.argv[1], encoding='utf-8')\n"
                       "out = {}\n"
                       "for s in cp.sections():\n"
                       "    for k, v in cp[s].items():\n"
                       "        name = urllib.parse.unquote(k.replace('\\\\', '/'))\n"
                       "        out[name if s == 'General' else s + '/' + name] = v.strip('\"')\n"
                       "print(json.dumps(out))\n");
    QProcess p;
    p.start(python, {QStringLiteral("-c"), script, file});
    EXPECT_TRUE(p.waitForFinished(-1));
    EXPECT_EQ(0, p.exitCode()) << p.readAllStandardError().constData();
    // Every value arrives as a string. Output that is not valid JSON yields an empty object, so a
    // failed script also shows up as missing keys in the caller.
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

QString UnscrambleOutside(const QString& stored)
{
    QProcess layout;
    // The key travels as Base64 and the answer returns as hex, so no byte of either can be altered
    // by argument or text encoding. trimmed() drops the line end before decoding; output 6869
    // would give "hi".
    layout.start(FindPython3(),
                 {QStringLiteral(SCRAMBLED_LAYOUT_PY),
                  QStringLiteral("unscramble"),
                  QString::fromLatin1(CredentialScrambleKey().toBase64()),
                  stored});
    EXPECT_TRUE(layout.waitForFinished(-1));
    EXPECT_EQ(0, layout.exitCode()) << qPrintable(stored);
    return QString::fromUtf8(QByteArray::fromHex(layout.readAllStandardOutput().trimmed()));
}
