// What the TLS tests share: certificates made for the test by the openssl
// command, the private broker's TLS address, and libssl in the global symbol
// scope, where the AMQP library looks for it.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace Orvanta::Test {

// A folder with the certificates of scripts/testcerts (ca.pem, server.pem,
// other.pem, self.pem and their keys), made once per process.
const std::string& certificates();

// "amqps://guest:guest@127.0.0.1:PORT/" of the private broker, whose
// certificates are in the folder tlsDir() names.
std::string brokerTlsAddress();
std::string brokerTlsDir();

// Loads libssl into this process's global symbol scope; throws when there is
// none. Must run before the first TLS connection.
void preloadLibssl();

// The libraries libsslEnvironment may preload: the installed libssl, one
// that lacks SSL_pending, one with the names of libraries before 1.1 and 3.0.
enum class Libssl { installed, lackingPending, oldNames };

// The environment that preloads a libssl into a child process (and lets a
// sanitized child start with it).
std::vector<std::string> libsslEnvironment(Libssl library = Libssl::installed);

// The private broker's log, all of it, as it is now.
std::string brokerLog();

// amqp/tests/tlspeer.py in the background: a TLS peer on 127.0.0.1 with one
// of the certificates above ("server", "other", "self") that acts by mode
// (see the script).
class TlsPeer {
public:
    TlsPeer(const std::string& certificate, const std::string& mode);
    TlsPeer(const TlsPeer&) = delete;
    TlsPeer& operator=(const TlsPeer&) = delete;
    ~TlsPeer();

    int port() const { return _port; }
    // what it printed after its port, once it ended
    std::string report();

private:
    FILE* _pipe = nullptr;
    int _port = 0;
};

} // namespace Orvanta::Test
