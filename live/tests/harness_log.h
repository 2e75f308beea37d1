// The call harness's JSON lines, read back from its log for the end-to-end tests' checks.
#pragma once

#include <algorithm>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include "peer_runner.h"

// Turns a log of one JSON object per line into a list that tests can query by key, code or state.
// ReadHarnessLog fills lines in file order and the lookups scan it from the front without changing
// it, so results keep log order and duplicates. The pointer from First points into lines and is
// valid only while that vector is neither changed nor destroyed.
struct HarnessLog {
    std::vector<QJsonObject> lines;

    const QJsonObject* First(const char* key) const
    {
        for (const QJsonObject& o : lines)
            if (o.contains(QLatin1String(key)))
                return &o;
        return nullptr;
    }
    // The call codes CLiveLib reported, in order.
    std::vector<int> Codes() const
    {
        // A code that is present but not an integer counts as 0; a line without the key adds
        // nothing.
        std::vector<int> v;
        for (const QJsonObject& o : lines)
            if (o.contains(QLatin1String("code")))
                v.push_back(o.value(QLatin1String("code")).toInt());
        return v;
    }
    // Values of key in order.
    std::vector<double> Values(const char* key) const
    {
        std::vector<double> v;
        for (const QJsonObject& o : lines)
            if (o.contains(QLatin1String(key)))
                v.push_back(o.value(QLatin1String(key)).toDouble());
        return v;
    }
    // The text of the first report of code ("<none>" when there is none).
    QString TextOfCode(int code) const
    {
        for (const QJsonObject& o : lines)
            if (o.value(QLatin1String("code")).toInt(-1) == code)
                return o.value(QLatin1String("text")).toString();
        return QStringLiteral("<none>");
    }
    // The codes with their texts, in order.
    std::vector<std::pair<int, QString>> CodeTexts() const
    {
        std::vector<std::pair<int, QString>> v;
        for (const QJsonObject& o : lines)
            if (o.contains(QLatin1String("code")))
                v.emplace_back(o.value(QLatin1String("code")).toInt(),
                               o.value(QLatin1String("text")).toString());
        return v;
    }
    bool SawCode(int code) const
    {
        // Searching Codes() means a line lacking the key can't pass for code 0.
        const std::vector<int> v = Codes();
        return std::find(v.begin(), v.end(), code) != v.end();
    }
    bool SawState(int state) const
    {
        for (const QJsonObject& o : lines)
            if (o.value(QLatin1String("state")).toInt(-1) == state)
                return true;
        return false;
    }
};

inline HarnessLog ReadHarnessLog(const std::string& path)
{
    HarnessLog log;
    std::istringstream in(ReadText(path));
    std::string line;
    while (std::getline(in, line)) {
        // A blank, cut-off or non-object line parses to no object and is skipped.
        const QJsonDocument d = QJsonDocument::fromJson(QByteArray::fromStdString(line));
        if (d.isObject())
            log.lines.push_back(d.object());
    }
    return log;
}
