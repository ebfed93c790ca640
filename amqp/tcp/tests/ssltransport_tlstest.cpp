// The TLS transport against a small TLS peer (tests/tlspeer.py) that
// misbehaves on demand: what the handler sees and what the peer received.
#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "amqp/address.h"
#include "amqp/tcp/openssl.h"
#include "amqp/tcp/sslhandshake.h"
#include "amqp/tcp/tcpconnection.h"
#include "amqp/tcp/tcpevents.h"
#include "amqp/tcp/tests/recordinghandler.h"
#include "amqp/tcp/tests/transportparent.h"
#include "testsupport/listener.h"
#include "testsupport/process.h"
#include "testsupport/tls.h"

using namespace AMQP;
using namespace AMQP::Test;
using namespace Orvanta::Test;
using ::testing::ElementsAreArray;
using ::testing::MatchesRegex;

namespace {

// libssl in the global scope before the first TLS call, as in a program
// that links or preloads it
class Libssl : public ::testing::Environment {
    void SetUp() override { Orvanta::Test::preloadLibssl(); }
};
const auto* loaded = ::testing::AddGlobalTestEnvironment(new Libssl);

// a handler that may refuse the TLS object or the completed handshake
class TlsHandler : public RecordingHandler {
public:
    using RecordingHandler::RecordingHandler;
    bool onSecuring(TcpConnection* connection, ssl_st*) override {
        if (preparing) preparing(connection);
        return securing;
    }
    bool onSecured(TcpConnection*, const ssl_st*) override {
        events.push_back("secured");
        return secured;
    }
    bool securing = true;
    bool secured = true;
    // what onSecuring does besides answering
    std::function<void(TcpConnection*)> preparing;
};

// the states alone, over a socket to the peer, driven by a small loop that
// watches what they ask for
class TlsParent : public TransportParent {
public:
    bool onSecuring(TcpState*, ssl_st*) override { return true; }
    bool onSecured(TcpState*, const ssl_st*) override { return true; }
    void onIdle(TcpState* state, int fd, int flags) override {
        TransportParent::onIdle(state, fd, flags);
        watched = flags;
    }

    // runs the state's events until done() holds or the state is closed;
    // whether done() held
    bool pump(const std::function<bool()>& done, std::chrono::milliseconds time = std::chrono::seconds(15)) {
        auto limit = std::chrono::steady_clock::now() + time;
        while (!done() && !state->closed() && std::chrono::steady_clock::now() < limit) {
            pollfd wanted{state->fileno(),
                          short((watched & readable ? POLLIN : 0) | (watched & writable ? POLLOUT : 0)), 0};
            if (poll(&wanted, 1, 100) <= 0) continue;
            int flags = (wanted.revents & (POLLIN | POLLHUP | POLLERR) ? readable : 0) |
                        (wanted.revents & POLLOUT ? writable : 0);
            process(wanted.fd, flags);
        }
        return done();
    }

    // a TLS handshake begun over a socket connected to the peer, the
    // protocol header queued behind it; the socket, or -1
    int handshake(int port) {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(uint16_t(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            return -1;
        }
        fcntl(fd, F_SETFL, O_NONBLOCK);
        SocketState previous(this, fd);
        TcpOutBuffer header;
        header.add("AMQP\0\0\x09\x01", 8);
        state.reset(new SslHandshake(&previous, "localhost", std::move(header)));
        return fd;
    }

    int watched = 0;
};

struct Case {
    const char* name;
    const char* mode;
    bool securing;
    bool secured;
    // what the handler saw, from its first error or ready on (regexes)
    std::vector<std::string> events;
    // what the peer reported (regex)
    const char* peer;
};

const char* openEof = "(unexpected eof while reading|SSL_R_UNEXPECTED_EOF_WHILE_READING)";

} // namespace

TEST(SslTransport, APeerMisbehavingInEachWay) {
    const std::vector<Case> cases = {
        // every frame arrives in one TLS record and is read in two steps (header,
        // rest): the rest waits inside OpenSSL, not on the socket
        {"broker, orderly close",
         "broker",
         true,
         true,
         {"ready", "closed", "monitor 0", "lost", "detached"},
         "bytes [0-9]+\ntls-close\n"},
        {"peer drops the socket",
         "drop",
         true,
         true,
         {std::string("error .*") + openEof + ".*", "monitor 0", "lost", "detached"},
         "bytes 8\n"},
        {"peer's TLS close mid-stream",
         "closenotify",
         true,
         true,
         {"error unknown ssl error", "monitor 0", "lost", "detached"},
         "bytes 8\n"},
        // not a byte for a rejected peer, but still a TLS close
        {"handshake rejected",
         "silent",
         true,
         false,
         {"error TLS connection has been rejected", "monitor 0", "lost", "detached"},
         "bytes 0\ntls-close\n"},
        {"TLS object refused",
         "silent",
         false,
         true,
         {"error failed to initialize SSL structure in user space", "monitor 0", "monitor 0", "lost",
          "detached"},
         "handshake failed.*\n"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Orvanta::Test::TlsPeer peer("server", test.mode);
        TestLoop loop;
        TlsHandler handler(loop.loop());
        handler.securing = test.securing;
        handler.secured = test.secured;
        handler.ready = [](TcpConnection* connection) { connection->close(); };
        std::string text = "amqps://guest:guest@127.0.0.1:" + std::to_string(peer.port()) + "/";
        TcpConnection connection(&handler, Address(text.data(), text.size()));
        ASSERT_TRUE(loop.run(15));
        EXPECT_TRUE(connection.closed());

        // from the first error or ready on; of the watches only the ends
        // (which ones change between reads and writes depends on timing)
        std::vector<std::string> tail;
        for (const std::string& event : handler.events) {
            bool watch = event.rfind("monitor", 0) == 0;
            if (watch && event != "monitor 0") continue;
            if (tail.empty() && event != "ready" && event.rfind("error", 0) != 0 &&
                !(watch && !test.securing))
                continue;
            tail.push_back(event);
        }
        std::vector<::testing::Matcher<std::string>> expected;
        for (const std::string& event : test.events)
            expected.push_back(MatchesRegex(event));
        EXPECT_THAT(tail, ElementsAreArray(expected)) << ::testing::PrintToString(handler.events);
        EXPECT_THAT(peer.report(), MatchesRegex(test.peer));
    }
}

TEST(SslTransport, AConnectionEndedWhileItsHandshakeStateIsBuiltIsLeftAlone) {
    // inside onSecuring or the first watch of the socket: the handshake state
    // neither watches its socket nor reaches the connection again, the end is
    // heard once and last, and the socket is closed
    for (bool watch : {false, true}) {
        for (bool destroy : {false, true}) {
            SCOPED_TRACE(std::string(watch ? "first watch, " : "onSecuring, ") +
                         (destroy ? "destroyed" : "closed"));
            Listener listener;
            TestLoop loop;
            TlsHandler handler(loop.loop());
            std::string text = "amqps://127.0.0.1:" + std::to_string(listener.port()) + "/";
            auto connection = std::make_unique<TcpConnection>(&handler, Address(text.data(), text.size()));
            auto end = [&] { destroy ? connection.reset() : (void)connection->close(true); };
            bool securing = false;
            handler.preparing = [&](TcpConnection*) {
                securing = true;
                if (!watch) end();
            };
            handler.watching = [&](TcpConnection*) {
                if (securing && watch && connection) end();
                return connection != nullptr;
            };
            ASSERT_TRUE(loop.run(10));
            EXPECT_EQ(handler.events.back(), "detached");
            EXPECT_EQ(std::count(handler.events.begin(), handler.events.end(), "detached"), 1);
            EXPECT_EQ(LibEvHandlerSeam::connections(handler), 0u);
            int peer = listener.accept();
            ASSERT_GE(peer, 0);
            EXPECT_EQ(readAll(peer), "");
            char byte;
            EXPECT_TRUE(readableWithin(peer, 2000) && read(peer, &byte, 1) == 0);
            close(peer);
        }
    }
}

TEST(SslTransport, OutputGoesOutAtOnceAndAnOrderlyCloseWaitsForItButDropsWhatComesAfter) {
    // far more than the socket takes at once: the write is repeated from the
    // queue after OpenSSL asked for it to be
    const std::string big(4 << 20, 'x');
    Orvanta::Test::TlsPeer peer("server", "silent");
    TlsParent parent;
    int fd = parent.handshake(peer.port());
    ASSERT_GE(fd, 0);
    // the ClientHello goes first
    EXPECT_EQ(parent.events.back(), "idle " + std::to_string(fd) + " 2");
    ASSERT_TRUE(parent.pump([&] { return parent.state->queued() == 0; }));

    // the peer's session tickets come next: records with nothing for the
    // parser, after which what is sent must go out without waiting for the
    // peer to speak again
    parent.pump([] { return false; }, std::chrono::milliseconds(300));
    parent.state->send("hello", 5);
    EXPECT_TRUE(parent.pump([&] { return parent.state->queued() == 0; }, std::chrono::seconds(2)));

    parent.state->send(big.data(), big.size());
    parent.state->close();
    parent.state->send("late", 4);
    EXPECT_TRUE(parent.pump([] { return false; }) || parent.state->closed());
    EXPECT_TRUE(parent.state->closed());
    EXPECT_EQ(peer.report(), "bytes " + std::to_string(8 + 5 + big.size()) + "\ntls-close\n");
    EXPECT_EQ(std::count_if(parent.events.begin(), parent.events.end(),
                            [](const std::string& event) { return event.rfind("error", 0) == 0; }),
              0);
}

TEST(SslTransport, AWatchInsideWhichTheStateIsDestroyedWhileAWriteWaitsLeavesItAlone) {
    // the write OpenSSL asks to repeat once the socket takes more: the
    // watch it asks for may end the connection, this state with it
    const std::string big(8 << 20, 'x');
    Orvanta::Test::TlsPeer peer("server", "stall");
    TlsParent parent;
    int fd = parent.handshake(peer.port());
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(parent.pump([&] { return parent.state->queued() == 0; }));
    parent.state->send(big.data(), big.size());
    ASSERT_GT(parent.state->queued(), 0u);
    parent.onWatch = [&](int flags) {
        if (flags == (readable | writable)) parent.state.reset();
    };
    for (int round = 0; round < 1000 && parent.state; ++round)
        parent.process(fd, writable);
    EXPECT_EQ(parent.state, nullptr);
}
