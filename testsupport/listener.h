// Loopback TCP listeners for the tests of clients: one that accepts, a port
// where nothing listens, and one whose queue is full so that connects hang. A
// listener that never accepts is a peer that takes the connection and never
// says a word.
#pragma once

#include <string>
#include <vector>

namespace Orvanta::Test {

class Listener {
public:
    // listens on address ("127.0.0.1" or "::1") at port (0: any free one)
    explicit Listener(const std::string& address = "127.0.0.1", int port = 0, int backlog = 16);
    ~Listener();
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    int port() const { return _port; }
    // "amqp://guest:guest@address:port/"
    std::string amqpAddress() const;

    // an accepted connection, or -1 when none came within milliseconds
    int accept(int milliseconds = 2000);

    // connects to itself until its queue is full: further connects then
    // neither succeed nor fail
    void fill();

    // stops listening: connects to the port are refused from now on
    void close();

    // a port on 127.0.0.1 where nothing listens: connects are refused, for
    // as long as the test program runs
    static int closedPort();

private:
    int _fd = -1;
    int _port = 0;
    std::string _address;
    std::vector<int> _held;
};

// waits until fd is readable; false when milliseconds passed first
bool readableWithin(int fd, int milliseconds);

// reads what the peer sends until it closes or milliseconds pass
std::string readAll(int fd, int milliseconds = 2000);

} // namespace Orvanta::Test
