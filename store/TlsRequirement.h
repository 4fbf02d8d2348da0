#pragma once

#include "store/ConnectionSettings.h"

#include <QString>
#include <optional>

// What a connection to a PostgreSQL server demands of the way there before the login's
// password goes out. A server beyond this machine is reached only by TLS with its
// certificate verified against the CA the administrator configured, for the very address
// the client dialled, and only a SCRAM exchange bound to that TLS channel may ask for the
// password: an impostor on the path, or a server that asks for the password in clear,
// never gets it. A local socket needs none of it; a loopback address gets it when a CA is
// configured, so that a local server can be reached exactly as a remote one is. Of a server
// on several hosts, every host is held to what the least local of them needs, and each
// must show a certificate for its own name.
class TlsRequirement {
public:
    explicit TlsRequirement(const ConnectionSettings& settings);

    // Whether the connection must be TLS with the server verified.
    bool required() const { return m_required; }
    // Why the connection may not be tried at all, in the operator's words; nothing when it may.
    std::optional<QString> refusal() const;
    // The driver's connection options that enforce it: empty when TLS is not required.
    QString connectOptions() const;
    // The driver's words for a connection that did not open, with what they mean for the
    // password when the failure was the server's certificate, TLS or the kind of login
    // the server asked for.
    QString explained(const QString& driverWords) const;

    // A Unix socket, the driver's default (which is one), or a loopback address.
    static bool isLocal(const QString& host);
    static bool isSocket(const QString& host);

private:
    QString m_host; // every host, as the operator reads them
    QString m_caFile;
    bool m_required;
};
