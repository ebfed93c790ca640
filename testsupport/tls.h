// What the TLS tests share: certificates made for the test by the openssl
// command, the private broker's TLS address, and libssl in the global symbol
// scope, where the AMQP library looks for it.
#pragma once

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

// The environment that preloads libssl into a child process (and lets a
// sanitized child start with it).
std::vector<std::string> libsslEnvironment();

} // namespace Orvanta::Test
