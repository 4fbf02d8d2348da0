/*
 * Decides from the settings whether a PostgreSQL connection must be encrypted and verified, and
 * turns that into libpq options and messages for the operator. The constructor settles the
 * decision once, and refusal(), connectOptions() and explained() follow it. refusal() belongs
 * before the connection attempt, because connectOptions() inserts the CA path without checking it.
 */
#include "store/TlsRequirement.h"

#include <QFileInfo>
#include <algorithm>
#include <arpa/inet.h>

namespace {

// libpq reads a value in single quotes with backslash escapes.
QString quotedOption(QString value)
{
    // Backslashes are doubled first; in the other order the ones added before quotes would be
    // doubled too. The path /a'b becomes '/a\'b'.
    value.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
    return u'\'' + value + u'\'';
}

bool failedOnTls(const QString& words)
{
    // libpq's and OpenSSL's words, also as libpq's Chinese catalogue gives them.
    for (const char* marker : {"SSL", "TLS", "certificate", "channel binding", "证书", "通道绑定"}) {
        if (words.contains(QString::fromUtf8(marker), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool needsTls(const QString& host, const QString& caFile)
{
    return !TlsRequirement::isSocket(host) && (!TlsRequirement::isLocal(host) || !caFile.isEmpty());
}

QString hostsOf(const ConnectionSettings& settings)
{
    QStringList hosts;
    for (const ConnectionSettings::ServerAddress& address : settings.serverAddresses())
        hosts << address.host;
    return hosts.join(QStringLiteral("、"));
}

bool anyNeedsTls(const ConnectionSettings& settings)
{
    const QList<ConnectionSettings::ServerAddress> addresses = settings.serverAddresses();
    return std::any_of(addresses.begin(), addresses.end(),
                       [&](const ConnectionSettings::ServerAddress& a) { return needsTls(a.host, settings.caFile); });
}

} // namespace

TlsRequirement::TlsRequirement(const ConnectionSettings& settings)
    : m_host(hostsOf(settings))
    , m_caFile(settings.caFile)
    , m_required(anyNeedsTls(settings))
{
}

bool TlsRequirement::isSocket(const QString& host)
{
    return host.isEmpty() || host.startsWith(u'/') || host.startsWith(u'@');
}

bool TlsRequirement::isLocal(const QString& host)
{
    if (isSocket(host) || host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QByteArray text = host.toLatin1();
    in_addr v4{};
    if (inet_pton(AF_INET, text.constData(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, text.constData(), &v6) != 1)
        return false;
    return IN6_IS_ADDR_LOOPBACK(&v6) || (IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127);
}

std::optional<QString> TlsRequirement::refusal() const
{
    if (!m_required)
        return std::nullopt;
    if (m_caFile.isEmpty()) {
        return QStringLiteral("服务器 %1 不在本机:与它的连接须经 TLS 加密并验证服务器的证书,但尚未配置签发该证书的 "
                              "CA 文件。请管理员以 --configure-database --ca-file 指定 CA 文件。密码未发送。")
            .arg(m_host);
    }
    const QFileInfo ca(m_caFile);
    if (!ca.isFile() || !ca.isReadable())
        return QStringLiteral("无法读取 CA 文件 %1,无法验证服务器 %2 的证书。密码未发送。").arg(m_caFile, m_host);
    return std::nullopt;
}

QString TlsRequirement::connectOptions() const
{
    if (!m_required)
        return {};
    return QStringLiteral("sslmode=verify-full sslrootcert=%1 channel_binding=require").arg(quotedOption(m_caFile));
}

QString TlsRequirement::explained(const QString& driverWords) const
{
    if (!m_required || !failedOnTls(driverWords))
        return driverWords;
    // The three-argument arg() fills the markers in one pass, so a "%1" within the driver's words
    // is left alone.
    return QStringLiteral("未能与服务器 %1 建立经验证的加密连接:服务器须以 TLS 出示由 CA 文件 %2 签发、与地址 %1 "
                          "相符的证书,并以 SCRAM 验证密码。密码未发送。\r\n%3")
        .arg(m_host, m_caFile, driverWords);
}
