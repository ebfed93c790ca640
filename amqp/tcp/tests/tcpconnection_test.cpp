#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "amqp/address.h"
#include "amqp/tcp/tcpconnection.h"
#include "amqp/tcp/tcpevents.h"
#include "amqp/tcp/tests/recordinghandler.h"
#include "testsupport/listener.h"

using namespace AMQP;
using namespace AMQP::Test;
using namespace Orvanta::Test;

namespace {

Address address(const std::string& text) {
    return Address(text.data(), text.size());
}

std::string local(int port, const std::string& options = "") {
    return "amqp://guest:guest@127.0.0.1:" + std::to_string(port) + "/" + options;
}

using Events = std::vector<std::string>;

} // namespace

TEST(TcpConnection, WatchesTheResolverPipeBeforeItIsAttached) {
    TestLoop loop;
    RecordingHandler handler(loop.loop());
    TcpConnection connection(&handler, address(local(Listener::closedPort())));
    EXPECT_EQ(handler.events, (Events{"monitor 1", "attached"}));
    EXPECT_EQ(connection.fileno(), -1);
    // the protocol header waits for the socket
    EXPECT_EQ(connection.queued(), 8u);
    EXPECT_FALSE(connection.closed());
    EXPECT_TRUE(loop.run());
}

TEST(TcpConnection, ARefusedConnectIsReportedAndDetaches) {
    TestLoop loop;
    RecordingHandler handler(loop.loop());
    TcpConnection connection(&handler, address(local(Listener::closedPort())));
    ASSERT_TRUE(loop.run());
    EXPECT_EQ(handler.events, (Events{"monitor 1", "attached", "error " + std::string(strerror(ECONNREFUSED)),
                                      "detached", "monitor 0"}));
    // the pipe's unwatching after the detach made no new timer, which would
    // fire into the connection after its end
    EXPECT_EQ(LibEvHandlerSeam::connections(handler), 0u);
    EXPECT_TRUE(connection.closed());
    // a closed connection drops what is sent and refuses a second close
    EXPECT_FALSE(connection.close());
}

TEST(TcpConnection, AConnectThatHangsEndsAfterTheAddressTimeLimit) {
    Listener listener("127.0.0.1", 0, 0);
    listener.fill();
    TestLoop loop;
    RecordingHandler handler(loop.loop());
    auto begin = std::chrono::steady_clock::now();
    TcpConnection connection(&handler, address(local(listener.port(), "?connectTimeout=1")));
    ASSERT_TRUE(loop.run());
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(3));
    EXPECT_EQ(handler.events.at(2), "error connection timed out");
}

TEST(TcpConnection, ASecureAddressFailsWithoutTheTlsLibrary) {
    TestLoop loop;
    RecordingHandler handler(loop.loop());
    std::string text = "amqps://127.0.0.1:" + std::to_string(Listener::closedPort()) + "/";
    TcpConnection connection(&handler, address(text));
    ASSERT_TRUE(loop.run());
    EXPECT_EQ(handler.events.at(2),
              "error Secure connection cannot be established: libssl.so cannot be loaded");
}

TEST(TcpConnection, APeerThatNeverAnswersRunsIntoTheSetUpLimit) {
    // the kernel completes the connect, but nobody speaks AMQP
    Listener listener;
    TestLoop loop;
    RecordingHandler handler(loop.loop());
    LibEvHandlerSeam::setupLimit(handler, 0.5);
    auto begin = std::chrono::steady_clock::now();
    TcpConnection connection(&handler, address(local(listener.port())));
    ASSERT_TRUE(loop.run(10));
    EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(450));
    // the end is heard once: the socket's release reports it lost and detaches
    EXPECT_EQ(handler.events,
              (Events{"monitor 1", "attached", "connected", "monitor 1", "monitor 0",
                      "error connection prematurely closed by client", "monitor 0", "lost", "detached"}));
    EXPECT_TRUE(connection.closed());
    EXPECT_EQ(connection.fileno(), -1);
    // the detach dropped the timer, and nothing made a new one
    EXPECT_EQ(LibEvHandlerSeam::connections(handler), 0u);
    // the peer saw the protocol header, then the close
    int peer = listener.accept();
    ASSERT_GE(peer, 0);
    EXPECT_EQ(readAll(peer), std::string("AMQP\0\0\x09\x01", 8));
    close(peer);
}

TEST(TcpConnection, DestroyingAConnectedConnectionStopsTheWatchingAndDetaches) {
    Listener listener;
    TestLoop loop;
    RecordingHandler handler(loop.loop());
    auto connection = std::make_unique<TcpConnection>(&handler, address(local(listener.port())));
    // give the resolver its time and hand the socket over
    for (int round = 0; round < 100 && connection->fileno() < 0; ++round)
        loop.runFor(0.05);
    ASSERT_GE(connection->fileno(), 0);
    handler.events.clear();
    connection.reset();
    // the handler drops its timer for the connection too
    EXPECT_EQ(handler.events, (Events{"monitor 0", "detached"}));
    EXPECT_TRUE(loop.run(5));
    int peer = listener.accept();
    ASSERT_GE(peer, 0);
    EXPECT_EQ(readAll(peer), std::string("AMQP\0\0\x09\x01", 8));
    close(peer);
}

TEST(TcpConnection, AWatchAskedForOnceDetachedMakesNoTimer) {
    // a subclass that asks its base class to watch from within its
    // onDetached, before the failed resolver was replaced: the timer would
    // fire into the connection once it is gone
    TestLoop loop;
    RecordingHandler handler(loop.loop());
    TcpConnection connection(&handler, address(local(Listener::closedPort())));
    handler.detached = [&](TcpConnection* detached) { handler.monitor(detached, handler.lastFd, readable); };
    ASSERT_TRUE(loop.run());
    EXPECT_TRUE(connection.closed());
    EXPECT_EQ(LibEvHandlerSeam::connections(handler), 0u);
}

TEST(TcpConnection, AWatchThatThrowsWhileTheConnectionIsBuiltLeavesNoTimer) {
    TestLoop loop;
    RecordingHandler handler(loop.loop());
    handler.watching = [&](TcpConnection* connection) -> bool {
        handler.LibEvHandler::monitor(connection, handler.lastFd, readable);
        throw std::runtime_error("thrown");
    };
    EXPECT_THROW(TcpConnection(&handler, address(local(Listener::closedPort()))), std::runtime_error);
    EXPECT_EQ(handler.events, (Events{"monitor 1", "detached"}));
    EXPECT_EQ(LibEvHandlerSeam::connections(handler), 0u);
}

TEST(TcpConnection, AConnectionEndedInsideItsFirstWatchEndsLikeAnyOther) {
    // The first watch, of the resolver's pipe, comes while the connection is
    // being built: the end asked for there is carried out once it is, and
    // the handler hears it once and last.
    using End = std::function<void(TcpConnection*)>;
    const std::vector<std::tuple<const char*, End, Events>> cases = {
        {"close(true)",
         [](TcpConnection* c) { c->close(true); },
         {"error connection prematurely closed by client", "monitor 0", "detached"}},
        {"fail", [](TcpConnection* c) { c->fail("given up"); }, {"error given up", "monitor 0", "detached"}},
        // the handshake goes on and ends with the close, here with the
        // refused connect
        {"close(false)",
         [](TcpConnection* c) { c->close(false); },
         {"attached", "error " + std::string(strerror(ECONNREFUSED)), "detached", "monitor 0"}}};
    for (const auto& [name, end, events] : cases) {
        SCOPED_TRACE(name);
        TestLoop loop;
        RecordingHandler handler(loop.loop());
        bool first = true;
        handler.watching = [&, &end = end](TcpConnection* connection) {
            if (first) end(connection);
            first = false;
            return true;
        };
        TcpConnection connection(&handler, address(local(Listener::closedPort())));
        EXPECT_EQ(connection.closed(), std::string(name) != "close(false)");
        ASSERT_TRUE(loop.run(10));
        EXPECT_EQ(Events(handler.events.begin() + 1, handler.events.end()), events);
        EXPECT_TRUE(connection.closed());
        EXPECT_EQ(LibEvHandlerSeam::connections(handler), 0u);
    }
}

TEST(TcpConnection, AnImmediateCloseWhileResolvingWaitsForTheWorker) {
    TestLoop loop;
    RecordingHandler handler(loop.loop());
    Listener listener;
    TcpConnection connection(&handler, address(local(listener.port())));
    handler.events.clear();
    EXPECT_TRUE(connection.close(true));
    // a socket the worker connected meanwhile is closed as well, unreported:
    // the handler never heard of it
    EXPECT_EQ(handler.events,
              (Events{"error connection prematurely closed by client", "monitor 0", "detached"}));
    EXPECT_TRUE(connection.closed());
    EXPECT_TRUE(loop.run(5));
    EXPECT_EQ(LibEvHandlerSeam::connections(handler), 0u);
    // a second immediate close reports nothing: the connection detached
    handler.events.clear();
    connection.close(true);
    EXPECT_EQ(handler.events, Events{});
}

TEST(TcpConnection, AConnectionDestroyedInsideItsFailureReportIsLeftAlone) {
    TestLoop loop;
    RecordingHandler handler(loop.loop());
    TcpConnection* connection = new TcpConnection(&handler, address(local(Listener::closedPort())));
    handler.failed = [](TcpConnection* failed) { delete failed; };
    (void)connection;
    // the handler forgets the dead connection's pipe watcher and timer, so
    // the loop ends and nothing fires later
    ASSERT_TRUE(loop.run(5));
    EXPECT_EQ(handler.events.back(), "detached");
    EXPECT_EQ(handler.events.at(handler.events.size() - 2), "error " + std::string(strerror(ECONNREFUSED)));
}

TEST(TcpConnection, AHandlerThatThrowsAtEitherEndLeavesNothingBehind) {
    // the end is still heard once and last, the process goes on, and the
    // handler keeps no watcher or timer that could fire into the connection
    enum End { peerCloses, setUpLimit, destroyed };
    struct Case {
        const char* name;
        std::function<void(TcpConnection*)> RecordingHandler::*thrower;
        End end;
    };
    for (const Case& c : {Case{"onAttached", &RecordingHandler::attached, peerCloses},
                          Case{"onLost, the peer closes", &RecordingHandler::lost, peerCloses},
                          Case{"onDetached, the set-up limit", &RecordingHandler::detached, setUpLimit},
                          Case{"onDetached, destroyed", &RecordingHandler::detached, destroyed}}) {
        SCOPED_TRACE(c.name);
        Listener listener;
        TestLoop loop;
        RecordingHandler handler(loop.loop());
        LibEvHandlerSeam::setupLimit(handler, 0.5);
        handler.*c.thrower = [](TcpConnection*) { throw std::runtime_error("thrown by the handler"); };
        std::unique_ptr<TcpConnection> connection;
        try {
            connection = std::make_unique<TcpConnection>(&handler, address(local(listener.port())));
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(connection == nullptr, c.thrower == &RecordingHandler::attached);
        int peer = listener.accept();
        if (c.end == peerCloses) close(peer);
        for (int round = 0; c.end == destroyed && round < 100 && connection->fileno() < 0; ++round)
            loop.runFor(0.05);
        if (c.end == destroyed) connection.reset();
        ASSERT_TRUE(loop.run(10));
        EXPECT_EQ(handler.events.back(), "detached");
        EXPECT_EQ(std::count(handler.events.begin(), handler.events.end(), "detached"), 1);
        EXPECT_EQ(LibEvHandlerSeam::connections(handler), 0u);
        if (c.end != peerCloses) close(peer);
    }
}

TEST(TcpConnection, AConnectionEndedWhileTheSocketIsHandedOnIsLeftAlone) {
    // Once connected, the connected state, still being built, asks for its
    // socket to be watched, and then the resolver's destructor stops the
    // watch of its pipe. However the handler ends the connection in either
    // (then asking the base class to watch), it hears the end once and last,
    // keeps no timer, and the socket is closed after the protocol header
    // went out. What it throws is reported as any callback's exception is;
    // thrown inside the destructor, which cannot let it pass, it is held.
    using End = std::function<void(std::unique_ptr<TcpConnection>&)>;
    struct Case {
        bool pipe; // at the stop of the pipe's watch, else the socket's first watch
        End end;
        Events events;
    };
    const End closeNow = [](auto& connection) { connection->close(true); };
    const End destroy = [](auto& connection) { connection.reset(); };
    const End raise = [](auto&) { throw std::runtime_error("thrown"); };
    const std::vector<Case> cases = {
        {false, closeNow, {"error connection prematurely closed by client", "monitor 0", "detached"}},
        {false,
         [](auto& connection) { connection->fail("given up"); },
         {"error given up", "monitor 0", "detached"}},
        {false, destroy, {"detached"}},
        {false, raise, {"error thrown", "monitor 0", "monitor 0", "lost", "detached"}},
        {true, closeNow, {"error connection prematurely closed by client", "monitor 0", "lost", "detached"}},
        {true, destroy, {"monitor 0", "detached"}},
        {true, raise, {"error thrown", "monitor 0", "lost", "detached"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pipe ? "pipe: " : "socket: ") + c.events.front());
        Listener listener;
        TestLoop loop;
        RecordingHandler handler(loop.loop());
        auto connection = std::make_unique<TcpConnection>(&handler, address(local(listener.port())));
        // the stop of the pipe's watch was recorded before it is handed on
        auto at = [&, skip = c.pipe ? 1 : 0](TcpConnection*) {
            auto last = handler.events.end() - skip;
            if (last[-1] != "monitor 1" || last[-2] != "connected") return true;
            handler.events.push_back("end");
            c.end(connection);
            return connection != nullptr;
        };
        (c.pipe ? handler.unwatching : handler.watching) = at;
        ASSERT_TRUE(loop.run(10));
        auto ended = std::find(handler.events.begin(), handler.events.end(), "end");
        EXPECT_EQ(Events(std::min(ended + 1, handler.events.end()), handler.events.end()), c.events);
        EXPECT_EQ(LibEvHandlerSeam::connections(handler), 0u);
        connection.reset();
        int peer = listener.accept();
        char byte;
        EXPECT_EQ(readAll(peer), std::string("AMQP\0\0\x09\x01", 8));
        EXPECT_TRUE(readableWithin(peer, 2000) && read(peer, &byte, 1) == 0);
        close(peer);
    }
}

TEST(TcpConnection, APeerThatFailsTheHandshakeAndHoldsItsSocketIsLetGo) {
    // An answer that is no AMQP fails the connection; a peer that then keeps
    // its socket open (a proxy before a dead service) is dropped at the
    // set-up limit at the latest, and at once when the frames cannot even
    // be told apart.
    struct Case {
        std::string answer;
        double limit;
        std::string error;
    };
    const std::string badEnd = std::string("\x01\x00\x00\x00\x00\x00\x04\x00\x0a\x00\x0a", 11) + '\0';
    for (const Case& c : {Case{"HTTP/1.1 400 Bad Request\r\n\r\n", 0.5, "frame size exceeded"},
                          Case{std::string("\x01\x00\x00\x7f\xff\xff\xff", 7), 0.5, "frame size exceeded"},
                          Case{badEnd, 60, "invalid end of frame marker"}}) {
        SCOPED_TRACE(c.error);
        Listener listener;
        TestLoop loop;
        RecordingHandler handler(loop.loop());
        LibEvHandlerSeam::setupLimit(handler, c.limit);
        TcpConnection connection(&handler, address(local(listener.port())));
        int peer = listener.accept();
        ASSERT_GE(peer, 0);
        ASSERT_EQ(write(peer, c.answer.data(), c.answer.size()), ssize_t(c.answer.size()));
        ASSERT_TRUE(loop.run(20));
        Events seen;
        for (auto& event : handler.events)
            if (event.rfind("monitor", 0) != 0) seen.push_back(event);
        EXPECT_EQ(seen, (Events{"attached", "connected", "error " + c.error, "lost", "detached"}));
        EXPECT_TRUE(connection.closed());
        EXPECT_EQ(LibEvHandlerSeam::connections(handler), 0u);
        close(peer);
    }
}
