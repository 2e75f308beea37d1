// Trust for a throw-away test CA (NginxPeer::CaPath()) in this test process only: the CA joins
// the certificates of the process's default TLS configuration, so every QNetworkAccessManager
// made afterwards accepts the test server; nothing is installed system-wide.
// Header-only, for the Qt-side end-to-end tests.
#pragma once

#include <string>

#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>

inline void TrustTestCa(const std::string& caPath)
{
    QSslConfiguration c = QSslConfiguration::defaultConfiguration();
    QList<QSslCertificate> cas = c.caCertificates();
    cas << QSslCertificate::fromPath(QString::fromStdString(caPath));
    c.setCaCertificates(cas);
    QSslConfiguration::setDefaultConfiguration(c);
}
