// The client end to end against the private RabbitMQ: what arrives, and the
// exit status for every way a publication can end.
#include "app/tests/clientrun.h"

#include "testsupport/broker.h"
#include "testsupport/brokerproxy.h"
#include "testsupport/listener.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace Tarvex::Test;
using Orvanta::Test::amqpTool;
using Orvanta::Test::brokerAddress;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::Not;

namespace {

const std::string message = "From: sender@example.org\r\n"
                            "To: someone@example.org\r\n"
                            "Subject: greetings\r\n"
                            "\r\n"
                            "Hello,\r\n"
                            "..a line that began with a dot\r\n"
                            "bye\r\n";
// as an SMTP client hands it over: dot-stuffed and ended by the dot line
const std::string stuffed = message + ".\r\n";
// what the broker must receive
const std::string unstuffed = "From: sender@example.org\r\n"
                              "To: someone@example.org\r\n"
                              "Subject: greetings\r\n"
                              "\r\n"
                              "Hello,\r\n"
                              ".a line that began with a dot\r\n"
                              "bye\r\n";

// A fresh queue per test, reached through the default exchange.
class Client : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        queue = std::string("client.") + info->name() + "." + std::to_string(getpid());
        declareQueue(queue);
        config = configFile(info->name(), "rabbitmq-address: " + brokerAddress() + "\n" +
                                              "rabbitmq-outbox=:" + queue + "\n");
    }
    void TearDown() override { amqpTool({"delete", queue}); }

    Orvanta::Test::ProcessResult run(std::vector<std::string> args, const std::string& input,
                                     const std::vector<std::string>& env = {}) {
        args.insert(args.begin(), "--config-file=" + config);
        return runClient(args, input, env);
    }

    // Feeds the message to a client that publishes through proxy (frozen
    // on publish); true once the publication passed and the broker's
    // confirm is held back.
    static bool publishedAndFrozen(Child& child, const Orvanta::Test::BrokerProxy& proxy) {
        child.write(stuffed);
        for (int i = 0; i < 1000 && !proxy.published(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return proxy.published();
    }

    std::string queue;
    std::string config;
};

} // namespace

TEST_F(Client, PublishesTheDotDecodedMessageUncompressed) {
    auto result = run({"--rabbitmq-compress=false", "rcpt@example.org"}, stuffed + "after the dot\r\n");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    Received received = receive(queue);
    ASSERT_TRUE(received.found);
    EXPECT_EQ(received.exchange, "");
    EXPECT_EQ(received.routingKey, queue);
    // everything before the dot line, the last CRLF included, and nothing after
    EXPECT_EQ(received.body, unstuffed);
    EXPECT_FALSE(received.hasContentEncoding);
    // persistent: kept by a durable queue across a restart of the broker
    EXPECT_EQ(received.deliveryMode, 2);
    EXPECT_EQ(received.others, "");
    EXPECT_EQ(received.headers, (std::map<std::string, std::string>{{"recipients", "rcpt@example.org"}}));
    EXPECT_FALSE(receive(queue).found) << "published twice";
}

TEST_F(Client, CompressesWithGzipByDefault) {
    auto result = run({"rcpt@example.org", "second@example.org"}, stuffed);
    ASSERT_EQ(result.status, 0) << result.err;
    Received received = receive(queue);
    ASSERT_TRUE(received.found);
    EXPECT_TRUE(received.hasContentEncoding);
    EXPECT_EQ(received.contentEncoding, "gzip");
    EXPECT_EQ(received.plain, unstuffed);
    EXPECT_EQ(received.deliveryMode, 2);
    EXPECT_EQ(received.others, "");
    EXPECT_EQ(received.headers["recipients"], "rcpt@example.org,second@example.org");
}

TEST_F(Client, EveryFalseWordTurnsCompressionOff) {
    for (const char* word : {"false", "no", "off", "0"}) {
        auto result = run({std::string("--rabbitmq-compress=") + word, "rcpt@example.org"}, stuffed);
        ASSERT_EQ(result.status, 0) << word << ": " << result.err;
        Received received = receive(queue);
        EXPECT_EQ(received.body, unstuffed) << word;
        EXPECT_FALSE(received.hasContentEncoding) << word;
    }
}

TEST_F(Client, AnEmptyMessageIsPublished) {
    ASSERT_EQ(run({"--rabbitmq-compress=no", "rcpt@example.org"}, ".\r\n").status, 0);
    Received plain = receive(queue);
    ASSERT_TRUE(plain.found);
    EXPECT_EQ(plain.body, "");

    ASSERT_EQ(run({"rcpt@example.org"}, ".\n").status, 0);
    Received gzipped = receive(queue);
    ASSERT_TRUE(gzipped.found);
    EXPECT_EQ(gzipped.body.size(), 20u);
    EXPECT_EQ(gzipped.plain, "");
}

TEST_F(Client, IgnoreDotPublishesTheInputUnchanged) {
    std::string input = "Subject: dots\n\n.\n..two\n.\r\nend";
    auto result = run({"--ignore-dot=yes", "--rabbitmq-compress=off", "rcpt@example.org"}, input);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(receive(queue).body, input);
}

TEST_F(Client, ALargeMessageArrivesWhole) {
    // several body frames, and many reads of standard input
    std::string body;
    for (int i = 0; body.size() < 3000000; ++i)
        body += "line " + std::to_string(i) + " of a long message\r\n";
    auto result = run({"--rabbitmq-compress=false", "rcpt@example.org"}, body + ".\r\n");
    ASSERT_EQ(result.status, 0) << result.err;
    Received received = receive(queue);
    EXPECT_EQ(received.body.size(), body.size());
    EXPECT_TRUE(received.body == body);

    ASSERT_EQ(run({"rcpt@example.org"}, body + ".\r\n").status, 0);
    EXPECT_TRUE(receive(queue).plain == body);
}

// The message is complete before the broker's tune (the usual case for piped
// input): a content header over the 4 KB the connection starts with still
// goes out, measured against the frame size the broker grants.
TEST_F(Client, AHeaderOverFourKilobytesIsPublishedWhenTheMessageIsReadyFirst) {
    std::vector<std::string> args;
    std::string expected;
    for (int i = 0; i < 130; ++i) {
        // 32 bytes each
        std::string number = std::to_string(1000 + i);
        args.push_back("recipient-" + number + "-abcde@example.org");
        expected += (i ? "," : "") + args.back();
    }
    ASSERT_EQ(args[0].size(), 32u);
    for (const char* compress : {"false", "true"}) {
        SCOPED_TRACE(compress);
        std::vector<std::string> all = args;
        all.insert(all.begin(), std::string("--rabbitmq-compress=") + compress);
        auto result = run(all, stuffed);
        ASSERT_EQ(result.status, 0) << result.err;
        Received received = receive(queue);
        ASSERT_TRUE(received.found);
        EXPECT_EQ(received.headers["recipients"], expected);
        EXPECT_EQ(std::string(compress) == "true" ? received.plain : received.body, unstuffed);
    }
}

// Compressed as it arrives, piece by piece: the loop turns between pieces
// (heartbeats, confirms and signals are served), and the plain message is
// never held whole beside its compressed form.
TEST_F(Client, AMessageIsCompressedAsItArrives) {
    // started first: the peak of a child counts what it shared with this
    // process until it ran the client
    Child child({"--config-file=" + config, "rcpt@example.org"}, {});
    std::string body;
    for (int i = 0; body.size() < (48u << 20); ++i)
        body += "line " + std::to_string(i) + " of a long message that compresses well\r\n";
    child.write(body);
    child.write(".\r\n");
    child.closeInput();
    ASSERT_EQ(child.wait(60), 0) << child.err();
#if !defined(__SANITIZE_ADDRESS__)
    // the compressed form is a few megabytes, the plain one 48 (the
    // sanitizer's own memory would hide the difference)
    EXPECT_LT(child.peakKilobytes(), 24 << 10);
#endif
    EXPECT_TRUE(receive(queue).plain == body);
}

TEST_F(Client, ReadsAMessageFromAFile) {
    std::string path = configFile("message-file", stuffed);
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    Child child({"--config-file=" + config, "--rabbitmq-compress=0", "rcpt@example.org"}, {}, fd);
    close(fd);
    EXPECT_EQ(child.wait(20), 0) << child.err();
    EXPECT_EQ(receive(queue).body, unstuffed);
}

TEST_F(Client, InputArrivingSlowlyIsCollected) {
    Child child({"--config-file=" + config, "--rabbitmq-compress=0", "rcpt@example.org"}, {});
    for (char c : stuffed) {
        child.write(std::string(1, c));
        if (c == '\n') std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(child.wait(20), 0) << child.err();
    EXPECT_EQ(receive(queue).body, unstuffed);
}

TEST_F(Client, ExtractsRecipientsFromToCcAndBcc) {
    // domains whose ASCII form fits, though not as written: 35 n with a
    // combining tilde, and soft hyphens, which map to nothing
    std::string nfd35, softHyphens;
    for (int i = 0; i < 35; ++i)
        nfd35 += "n\xcc\x83";
    for (int i = 0; i < 64; ++i)
        softHyphens += "\xc2\xad";
    std::string input = "From: sender@example.org\r\n"
                        "To: \"Doe, John\" <john@example.org>, friends: a@example.org, b@example.org;\r\n"
                        "cc: \"john doe\"@example.org\r\n"
                        "TO: valid@example.org\r\n"
                        "To : bob@example.org\r\n"
                        "Reply-To: reply@example.org\r\n"
                        "BCC: hidden@example.org\r\n"
                        "To: user@b\xc3\xbc"
                        "cher.example\r\n"
                        "To: ops@mail" +
                        softHyphens +
                        "box.example\r\n"
                        // an A-label whose Unicode form would name another host
                        "Cc: x@xn--ab-r13a.example\r\n"
                        // an obsolete route, even one that begins with a comma
                        "Cc: <,@relay.example:routed@example.org>\r\n"
                        // elements of comments alone give no address
                        "Bcc: (hidden)\r\n"
                        "Cc: (nobody), team: (none), (c);\r\n"
                        "\r\n"
                        "body\r\n"
                        ".\r\n";
    auto result = run(
        {"--extract-recipients=true", "first@example.org", "y@xn--kkg.example", "team@" + nfd35 + ".example"},
        input);
    ASSERT_EQ(result.status, 0) << result.err;
    Received received = receive(queue);
    EXPECT_EQ(received.headers["recipients"],
              "first@example.org,y@xn--kkg.example,team@" + nfd35 +
                  ".example,john@example.org,a@example.org,b@example.org,"
                  "valid@example.org,bob@example.org,user@b\xc3\xbc"
                  "cher.example,ops@mail" +
                  softHyphens +
                  "box.example,\"john doe\"@example.org,x@xn--ab-r13a.example,routed@example.org,"
                  "hidden@example.org");
}

TEST_F(Client, ExtractedRecipientsAloneAreEnough) {
    auto result = run({"--extract-recipients=on"}, "To: only@example.org\r\n\r\nhi\r\n.\r\n");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(receive(queue).headers["recipients"], "only@example.org");
}

TEST_F(Client, ExtractionWithoutAnyRecipientFails) {
    auto none = run({"--extract-recipients=1"}, "Subject: nobody\r\n\r\nhi\r\n.\r\n");
    EXPECT_EQ(none.status, 255);
    EXPECT_EQ(none.err, "No recipients specified\n");

    auto empty = run({"--extract-recipients=1"}, ".\r\n");
    EXPECT_EQ(empty.status, 255);
    EXPECT_EQ(empty.err, "Empty header\n");
    EXPECT_FALSE(receive(queue).found);
}

// A recipient field that cannot be read is never skipped: the message would
// go to part of its recipients as if they were all of them.
TEST_F(Client, AnUnreadableRecipientFieldRefusesTheMessage) {
    // 226 characters as written, 255 bytes as four A-labels of 63
    const std::string umlaut55 = "\xc3\xbc" + std::string(55, 'a');
    const std::string overAscii = umlaut55 + "." + umlaut55 + "." + umlaut55 + "." + umlaut55;
    for (const auto& [field, name] : std::vector<std::pair<std::string, std::string>>{
             {"To: a@b.example, <<<@@@>>>", "To"},
             {"Cc: c@d.example, broken@@d.example", "Cc"},
             {"bcc: e@f.example, (unclosed <x@y.example>", "Bcc"},
             {"To: friends: a@examp_le.org, g@h.example;", "To"},
             // an address the command line refuses: a C1 control, a byte
             // that is no UTF-8
             {"Cc: \"a\xc2\x85"
              "b\"@d.example",
              "Cc"},
             {"Bcc: j\xf6rg@f.example", "Bcc"},
             // a tab inside quotes, which is no space
             {"To: \"a\tb\"@d.example", "To"},
             // an encoded word that is no text in its charset
             {"Cc: =?utf-8?q?a=FFb?=@d.example", "Cc"},
             // ill-formed UTF-7, whose letters glibc's reader drops
             {"To: =?utf-7?q?ceo+x?=@d.example", "To"},
             // the same under another name that opens glibc's reader
             {"Bcc: =?UTF-7/?q?ceo+x?=@d.example", "Bcc"},
             // a domain over the limit in its ASCII form
             {"Cc: x@" + overAscii, "Cc"},
             // a CR that ends the line for other readers
             {"Bcc: a@d.example\r(c), b@d.example", "Bcc"},
         }) {
        auto result = run({"--extract-recipients=yes", "first@example.org"},
                          "To: first@example.org\r\n" + field + "\r\n\r\nhi\r\n.\r\n");
        EXPECT_EQ(result.status, 255) << field << ": " << result.err;
        EXPECT_THAT(result.err,
                    MatchesRegex("Failed to read the recipients of the message's " + name + " field: .+\n"));
    }
    EXPECT_FALSE(receive(queue).found);
}

TEST_F(Client, TheEnvelopeHeaderCarriesTheOptionAsWritten) {
    auto result = run({"--envelope", "Bounces@Example.org", "rcpt@example.org"}, stuffed);
    ASSERT_EQ(result.status, 0) << result.err;
    Received received = receive(queue);
    EXPECT_EQ(received.headers, (std::map<std::string, std::string>{{"envelope", "Bounces@Example.org"},
                                                                    {"recipients", "rcpt@example.org"}}));
}

TEST_F(Client, LaterLayersOverrideEarlierOnes) {
    std::string other = queue + ".other";
    declareQueue(other);
    // the file names the wrong queue, the environment the right one
    std::string file =
        configFile("layers", "rabbitmq-address=" + brokerAddress() + "\n" + "rabbitmq-outbox=:" + other +
                                 "\n" + "rabbitmq-compress=false\n");
    auto viaEnv = runClient({"rcpt@example.org"}, stuffed,
                            {"TARVEX_CLIENT_CONFIG_FILE=" + file, "TARVEX_CLIENT_RABBITMQ_OUTBOX=:" + queue});
    ASSERT_EQ(viaEnv.status, 0) << viaEnv.err;
    EXPECT_EQ(receive(queue).body, unstuffed);
    EXPECT_FALSE(receive(other).found);

    // the command line beats the environment, also for the file to read
    auto viaArgs = runClient(
        {"--config-file", file, "--rabbitmq-outbox=:" + other, "rcpt@example.org"}, stuffed,
        {"TARVEX_CLIENT_CONFIG_FILE=/nonexistent/client.txt", "TARVEX_CLIENT_RABBITMQ_OUTBOX=:" + queue});
    ASSERT_EQ(viaArgs.status, 0) << viaArgs.err;
    EXPECT_EQ(receive(other).body, unstuffed);
    EXPECT_FALSE(receive(queue).found);

    // a variable set to nothing counts as set: compression becomes false
    std::string compressing =
        configFile("compressing", "rabbitmq-address=" + brokerAddress() + "\n" + "rabbitmq-outbox=:" + queue +
                                      "\n" + "rabbitmq-compress=true\n");
    auto empty = runClient({"--config-file=" + compressing, "rcpt@example.org"}, stuffed,
                           {"TARVEX_CLIENT_RABBITMQ_COMPRESS="});
    ASSERT_EQ(empty.status, 0) << empty.err;
    Received received = receive(queue);
    EXPECT_FALSE(received.hasContentEncoding);
    EXPECT_EQ(received.body, unstuffed);
    amqpTool({"delete", other});
}

TEST_F(Client, OptionSpellings) {
    // one dash, an abbreviation, options after and between recipients, "--"
    auto result = run({"a@example.org", "-rabbitmq-comp", "no", "b@example.org", "--envel=e@example.org",
                       "--", "c@example.org"},
                      stuffed);
    ASSERT_EQ(result.status, 0) << result.err;
    Received received = receive(queue);
    EXPECT_EQ(received.headers["recipients"], "a@example.org,b@example.org,c@example.org");
    EXPECT_EQ(received.headers["envelope"], "e@example.org");
    EXPECT_EQ(received.body, unstuffed);
}

// Recipients from a stranger come after "--", as the pipe transport passes
// them: an address that looks like an option (one dash, abbreviated) stays
// a recipient and forges nothing.
TEST_F(Client, AfterTheDoubleDashEveryArgumentIsARecipient) {
    auto result =
        run({"--", "-envelope=ceo@corp.example", "-config-file=evil@example.org", "-rabbitmq-c=x@y.example"},
            stuffed);
    ASSERT_EQ(result.status, 0) << result.err;
    Received received = receive(queue);
    EXPECT_EQ(received.headers, (std::map<std::string, std::string>{
                                    {"recipients", "-envelope=ceo@corp.example,-config-file=evil@example.org,"
                                                   "-rabbitmq-c=x@y.example"}}));
    EXPECT_EQ(received.plain, unstuffed);
}

// Exit status 65: the input ended without the dot line.
TEST_F(Client, InputWithoutTheDotLineIsNotPublished) {
    auto result = run({"rcpt@example.org"}, message);
    EXPECT_EQ(result.status, 65);
    EXPECT_EQ(result.err, "Reached EOF without encountering a dot\n");
    EXPECT_FALSE(receive(queue).found);
}

// Exit status 75: the broker refused the message, which a nack says without
// a reason: said as a refusal, it is not taken for a lost connection.
TEST_F(Client, ANackIsATemporaryFailure) {
    std::string full = queue + ".full";
    declareQueue(full, R"({"x-max-length": 0, "x-overflow": "reject-publish"})");
    auto result = run({"--rabbitmq-outbox=:" + full, "rcpt@example.org"}, stuffed);
    EXPECT_EQ(result.status, 75);
    EXPECT_EQ(result.err, "Failed to publish message to RabbitMQ: the broker refused the message (nack)\n");
    amqpTool({"delete", full});
}

// Exit status 75: no queue took the message and the broker returned it.
TEST_F(Client, AReturnedMessageIsATemporaryFailure) {
    std::string exchange = "client.unbound." + std::to_string(getpid());
    ASSERT_EQ(amqpTool({"exchange", exchange}).status, 0);
    auto result = run({"--rabbitmq-outbox=" + exchange + ":nowhere", "rcpt@example.org"}, stuffed);
    EXPECT_EQ(result.status, 75);
    EXPECT_THAT(result.err, HasSubstr("RabbitMQ returned the message: 312 NO_ROUTE\n"));
    EXPECT_THAT(result.err, HasSubstr("Failed to publish message to RabbitMQ\n"));

    // the default outbox: the default exchange with an empty routing key
    auto defaults =
        runClient({"--config-file=" + configFile("defaults", "rabbitmq-address=" + brokerAddress()),
                   "rcpt@example.org"},
                  stuffed);
    EXPECT_EQ(defaults.status, 75) << defaults.err;
    EXPECT_THAT(defaults.err, HasSubstr("NO_ROUTE"));
}

// Exit status 75: the broker closed the channel.
TEST_F(Client, AChannelErrorIsATemporaryFailure) {
    auto result = run({"--rabbitmq-outbox=client.missing.exchange:key", "rcpt@example.org"}, stuffed);
    EXPECT_EQ(result.status, 75);
    // with the broker's reason, code first
    EXPECT_THAT(result.err, HasSubstr("Failed to publish message to RabbitMQ: 404 NOT_FOUND - no exchange "
                                      "'client.missing.exchange' in vhost '/'\n"));
}

// Exit status 75: no broker to talk to.
TEST_F(Client, AConnectionErrorIsATemporaryFailure) {
    std::string address =
        "amqp://guest:guest@127.0.0.1:" + std::to_string(Orvanta::Test::Listener::closedPort()) + "/";
    auto result = run({"--rabbitmq-address=" + address, "rcpt@example.org"}, stuffed);
    EXPECT_EQ(result.status, 75);
    EXPECT_THAT(result.err, MatchesRegex("(.*\n)?\\[[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\\] "
                                         "RabbitMQ connection error: [^\n]+\n(.*\n)?"));
}

// Exit status 75: a termination signal before the message was complete.
TEST_F(Client, ASignalBeforeTheMessageIsCompleteIsATemporaryFailure) {
    Child child({"--config-file=" + config, "rcpt@example.org"}, {});
    child.write(message);
    for (int i = 0; i < 500 && !child.hasSocket(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(child.hasSocket());
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    child.signal(SIGTERM);
    EXPECT_EQ(child.wait(20), 75) << child.err();
    EXPECT_EQ(child.err(), "Interrupted by signal 15 before the message was complete\n");
    // the rest of the message, had it come, was not read any more
    EXPECT_FALSE(receive(queue).found);
}

// Exit status 65: a message that no retry could ever get through.
TEST_F(Client, AMessageThatCanNeverPassIsADataError) {
    std::string to = "To: ";
    for (int i = 0; i < 10000; ++i)
        to += (i ? ", r" : "r") + std::to_string(i) + "@example.org";
    std::string envelope = "envelope=" + std::string(1000000, 'b') + "@example.org\n";
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string input;
        // the message is complete only once the broker has told its frame
        // size; otherwise it is piped at once, before the handshake ends
        bool afterTune;
    };
    std::string huge = configFile("huge", "rabbitmq-address=" + brokerAddress() + "\n" + envelope);
    for (const Case& c : std::vector<Case>{
             {"recipients", {"--extract-recipients=yes"}, to + "\r\n\r\nhi\r\n.\r\n", true},
             {"recipients piped", {"--extract-recipients=yes"}, to + "\r\n\r\nhi\r\n.\r\n", false},
             {"envelope", {"--config-file=" + huge, "rcpt@example.org"}, stuffed, true},
         }) {
        Orvanta::Test::BrokerProxy proxy;
        std::vector<std::string> args{"--config-file=" + config, "--rabbitmq-address=" + proxy.address(),
                                      "--rabbitmq-outbox=:" + queue};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Child child(args, {});
        for (int i = 0; c.afterTune && i < 1000 && !proxy.tuned(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(proxy.tuned() || !c.afterTune) << c.name;
        child.write(c.input);
        child.closeInput();
        EXPECT_EQ(child.wait(20), 65) << c.name << ": " << child.err();
        // the frame size the private broker grants
        EXPECT_THAT(child.err(),
                    MatchesRegex("Failed to publish message to RabbitMQ: the message header takes "
                                 "[0-9]+ bytes, more than the frame size of 131072\n(.|\n)*"))
            << c.name;
    }
    EXPECT_FALSE(receive(queue).found);
}

// Exit status 65: the broker refuses the message itself (406, over its
// maximum message size), which a retry would not change.
TEST_F(Client, AMessageOverTheBrokersMaximumSizeIsADataError) {
    // the private broker's own limit (scripts/broker): fixed, since tests
    // running meanwhile publish up to 50 MB
    const long limit = 64 << 20;
    std::string body(limit + 4096, 'x');
    for (size_t i = 0; i < body.size(); i += 100)
        body[i] = '\n';
    auto result = run({"--rabbitmq-compress=false", "rcpt@example.org"}, body + "\n.\n");
    EXPECT_EQ(result.status, 65) << result.err;
    EXPECT_THAT(result.err,
                HasSubstr("Failed to publish message to RabbitMQ: 406 PRECONDITION_FAILED - message size "));
    EXPECT_FALSE(receive(queue).found);
}

// A termination signal after the message went out waits for the confirm:
// closing at once could lose a confirm of a message the broker keeps, and
// the retry would deliver it twice.
TEST_F(Client, ASignalAfterPublishingWaitsForTheConfirm) {
    Orvanta::Test::BrokerProxy proxy(true);
    Child child({"--config-file=" + config, "--rabbitmq-address=" + proxy.address(), "rcpt@example.org"}, {});
    ASSERT_TRUE(publishedAndFrozen(child, proxy));
    child.signal(SIGTERM);
    ASSERT_TRUE(
        child.waitForErr("Interrupted by signal 15, waiting for RabbitMQ to confirm the message\n", 10))
        << child.err();
    proxy.thaw();
    EXPECT_EQ(child.wait(20), 0) << child.err();
    EXPECT_EQ(child.err(), "Interrupted by signal 15, waiting for RabbitMQ to confirm the message\n");
    EXPECT_EQ(receive(queue).plain, unstuffed);
    EXPECT_FALSE(receive(queue).found) << "published twice";
}

// Before the channel is open the publication waits in the client, behind the
// broker's connection.open-ok or channel.open-ok: a signal then ends the run
// at once, nothing was sent and there is no confirm to wait for. The same
// for a message still coming in, which nothing would publish any more.
TEST_F(Client, ASignalBeforeThePublicationWentOutEndsTheRunAtOnce) {
    struct Row {
        const char* lost;
        uint16_t classId;
        uint16_t methodId;
        std::string input;
        const char* said;
    };
    const char* unsent = "Interrupted by signal 15 before the message was sent to RabbitMQ\n";
    const char* incomplete = "Interrupted by signal 15 before the message was complete\n";
    for (const Row& row :
         {Row{"connection.open-ok", 10, 41, stuffed, unsent}, Row{"channel.open-ok", 20, 11, stuffed, unsent},
          Row{"connection.open-ok", 10, 41, message, incomplete},
          Row{"channel.open-ok", 20, 11, message, incomplete}}) {
        SCOPED_TRACE(std::string(row.lost) + ", " + row.said);
        Orvanta::Test::BrokerProxy proxy;
        proxy.drop(row.classId, row.methodId);
        Child child({"--config-file=" + config, "--rabbitmq-address=" + proxy.address(), "rcpt@example.org"},
                    {});
        child.write(row.input);
        ASSERT_TRUE(child.waitForInputTaken(10));
        // the request whose reply is lost went out
        bool channel = row.classId == 20;
        for (int i = 0; i < 1000 && !(channel ? proxy.opening() : proxy.tuned()); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(channel ? proxy.opening() : proxy.tuned());
        child.signal(SIGTERM);
        EXPECT_EQ(child.wait(15), 75) << child.err();
        // nothing besides: no wait for a confirm, nor for the broker's close
        EXPECT_EQ(child.err(), row.said);
        EXPECT_FALSE(proxy.published());
    }
    EXPECT_FALSE(receive(queue).found);
}

// A broker that stops answering after the publication: one signal ends the
// wait for the confirm after a few seconds, a second one at once; the
// message may not have arrived.
TEST_F(Client, ASignalEndsTheWaitForABrokerThatStoppedAnswering) {
    for (bool second : {false, true}) {
        SCOPED_TRACE(second ? "two signals" : "one signal");
        Orvanta::Test::BrokerProxy proxy(true);
        Child child({"--config-file=" + config, "--rabbitmq-address=" + proxy.address(), "rcpt@example.org"},
                    {});
        ASSERT_TRUE(publishedAndFrozen(child, proxy));
        child.signal(SIGTERM);
        if (second) {
            ASSERT_TRUE(child.waitForErr("waiting for RabbitMQ to confirm the message\n", 10)) << child.err();
            child.signal(SIGINT);
        }
        EXPECT_EQ(child.wait(15), 75) << child.err();
        EXPECT_EQ(child.err().find("RabbitMQ did not finish within 5 seconds of the signal") !=
                      std::string::npos,
                  !second)
            << child.err();
        EXPECT_THAT(child.err(),
                    HasSubstr("Failed to publish message to RabbitMQ: connection prematurely closed"));
        // said once, not again for the second signal
        EXPECT_THAT(child.err(), Not(HasSubstr("Interrupted by signal 2")));
        receive(queue);
    }
}

// The whole client stalls (stopped here; a slow disk, long work elsewhere)
// for longer than the heartbeat allows while the broker's confirm and
// heartbeats wait in its socket: they are read, the broker is not taken for
// silent, and a retry does not deliver the message twice.
TEST_F(Client, AStalledClientReadsWhatWaitsBeforeCallingTheBrokerSilent) {
    Orvanta::Test::BrokerProxy proxy(true);
    // the client takes it and gives up on a broker silent for 1.5 seconds
    proxy.heartbeat(1);
    Child child({"--config-file=" + config, "--rabbitmq-address=" + proxy.address(), "rcpt@example.org"}, {});
    ASSERT_TRUE(publishedAndFrozen(child, proxy));
    child.signal(SIGSTOP);
    proxy.thaw();
    std::this_thread::sleep_for(std::chrono::seconds(4));
    child.signal(SIGCONT);
    EXPECT_EQ(child.wait(20), 0) << child.err();
    EXPECT_EQ(receive(queue).plain, unstuffed);
}

// The same after a signal: the client stalls while the confirm is awaited,
// longer than the wait after the signal allows, and the confirm that came
// meanwhile is read before the overdue wait gives up.
TEST_F(Client, AStallAfterASignalReadsTheConfirmBeforeGivingUp) {
    Orvanta::Test::BrokerProxy proxy(true);
    Child child({"--config-file=" + config, "--rabbitmq-address=" + proxy.address(), "rcpt@example.org"}, {});
    ASSERT_TRUE(publishedAndFrozen(child, proxy));
    child.signal(SIGTERM);
    const std::string waiting = "Interrupted by signal 15, waiting for RabbitMQ to confirm the message\n";
    ASSERT_TRUE(child.waitForErr(waiting, 10)) << child.err();
    child.signal(SIGSTOP);
    proxy.thaw();
    // well past the 5 seconds after the signal
    std::this_thread::sleep_for(std::chrono::seconds(8));
    child.signal(SIGCONT);
    EXPECT_EQ(child.wait(20), 0) << child.err();
    EXPECT_EQ(child.err(), waiting);
    EXPECT_EQ(receive(queue).plain, unstuffed);
    EXPECT_FALSE(receive(queue).found) << "published twice";
}

// Once the confirm is in, the end of the connection is not waited for
// without bound: a peer that never closes its side (and sends no
// heartbeats) must not keep a delivered message's client running, signal or
// not, and the status follows the confirm alone.
TEST_F(Client, ClosingAfterTheConfirmIsBounded) {
    for (bool signalled : {false, true}) {
        SCOPED_TRACE(signalled ? "signalled" : "quiet");
        Orvanta::Test::BrokerProxy proxy(signalled);
        proxy.heartbeat(0);
        proxy.keepClientOpen();
        Child child({"--config-file=" + config, "--rabbitmq-address=" + proxy.address(), "rcpt@example.org"},
                    {});
        const std::string waiting = "Interrupted by signal 15, waiting for RabbitMQ to confirm the message\n";
        if (signalled) {
            ASSERT_TRUE(publishedAndFrozen(child, proxy));
            child.signal(SIGTERM);
            ASSERT_TRUE(child.waitForErr(waiting, 10)) << child.err();
            proxy.thaw();
        } else {
            child.write(stuffed);
        }
        EXPECT_EQ(child.wait(30), 0) << child.err();
        EXPECT_EQ(child.err(), signalled ? waiting : "");
        EXPECT_EQ(receive(queue).plain, unstuffed);
    }
}

// A broker alarm blocks the connection: the client says why, once, and goes
// on waiting for the confirm.
TEST_F(Client, ABlockedConnectionIsReportedOnceAndWaitedOut) {
    Orvanta::Test::BrokerProxy proxy(true);
    Child child({"--config-file=" + config, "--rabbitmq-address=" + proxy.address(), "rcpt@example.org"}, {});
    ASSERT_TRUE(publishedAndFrozen(child, proxy));
    const std::string said = "RabbitMQ blocked the connection: low on memory; waiting\n";
    proxy.block("low on memory");
    ASSERT_TRUE(child.waitForErr(said, 10)) << child.err();
    proxy.block("low on disk");
    ASSERT_TRUE(child.running());
    proxy.thaw();
    EXPECT_EQ(child.wait(20), 0) << child.err();
    EXPECT_EQ(child.err(), said);
    EXPECT_EQ(receive(queue).plain, unstuffed);
}

// The broker confirms and then says nothing more (no close-ok): the bounded
// close drops the connection, and a delivered message is reported by its
// status alone, without a line calling the close an error.
TEST_F(Client, NoErrorIsReportedAfterTheConfirm) {
    Orvanta::Test::BrokerProxy proxy;
    proxy.freezeAfterConfirm();
    Child child({"--config-file=" + config, "--rabbitmq-address=" + proxy.address(), "rcpt@example.org"}, {});
    child.write(stuffed);
    EXPECT_EQ(child.wait(30), 0) << child.err();
    EXPECT_EQ(child.err(), "");
    EXPECT_EQ(receive(queue).plain, unstuffed);
}

// A confirm of a delivery tag the client never used (a bit flipped on the
// way): the real confirm will never come, and the broker's heartbeats would
// keep the wait going for ever. The run ends at once, not confirmed.
TEST_F(Client, AConfirmOfATagNeverUsedEndsTheRun) {
    Orvanta::Test::BrokerProxy proxy;
    proxy.corruptConfirms();
    Child child({"--config-file=" + config, "--rabbitmq-address=" + proxy.address(), "rcpt@example.org"}, {});
    child.write(stuffed);
    EXPECT_EQ(child.wait(20), 75) << child.err();
    EXPECT_THAT(child.err(),
                HasSubstr("Failed to publish message to RabbitMQ: basic.ack of delivery tag 4097, "
                          "which was never published\n"));
}

// A confirm that comes before the broker could have taken the message (its
// channel not open, confirm mode not answered yet) is no confirm: the run
// ends as for a tag never used, never with the message taken as delivered.
TEST_F(Client, AConfirmBeforeThePublicationWentOutEndsTheRun) {
    for (auto [classId, methodId] : {std::pair{10, 30}, {10, 41}, {20, 11}}) {
        SCOPED_TRACE(std::to_string(classId) + "." + std::to_string(methodId));
        Orvanta::Test::BrokerProxy proxy;
        proxy.confirmEarly(classId, methodId);
        Child child({"--config-file=" + config, "--rabbitmq-address=" + proxy.address(), "rcpt@example.org"},
                    {});
        child.write(stuffed);
        EXPECT_EQ(child.wait(20), 75) << child.err();
        EXPECT_THAT(child.err(),
                    HasSubstr("Failed to publish message to RabbitMQ: basic.ack of delivery tag 1, "
                              "which was never published\n"));
        // the message may have gone out behind the channel's open: the
        // queue is emptied for the next row
        receive(queue);
    }
}

// A reply of the set-up is lost while the broker's heartbeats (its own
// interval) keep the connection alive: the set-up limit of 60 seconds ends
// the run all the same. The rows run side by side, each takes the minute.
TEST_F(Client, ASetUpReplyLostEndsTheRunWhateverTheHeartbeats) {
    struct Row {
        const char* lost;
        uint16_t classId;
        uint16_t methodId;
        // A message sent behind confirm.select would be confirmed by the
        // broker, and the lost reply would not matter: that row's input
        // stays open.
        bool message;
    };
    const Row rows[] = {{"connection.open-ok", 10, 41, true},
                        {"channel.open-ok", 20, 11, true},
                        {"confirm.select-ok", 85, 11, false}};
    std::vector<std::unique_ptr<Orvanta::Test::BrokerProxy>> proxies;
    std::vector<std::unique_ptr<Child>> children;
    for (const Row& row : rows) {
        proxies.push_back(std::make_unique<Orvanta::Test::BrokerProxy>());
        proxies.back()->drop(row.classId, row.methodId);
        children.push_back(std::make_unique<Child>(
            std::vector<std::string>{"--config-file=" + config,
                                     "--rabbitmq-address=" + proxies.back()->address(), "rcpt@example.org"},
            std::vector<std::string>{}));
        if (row.message) children.back()->write(stuffed);
    }
    const std::string closed = "connection prematurely closed by client\n";
    for (size_t i = 0; i < children.size(); ++i) {
        SCOPED_TRACE(rows[i].lost);
        // before the heartbeats could end it: the client gives up on a
        // silent broker after 90 seconds, the broker on a silent client later
        EXPECT_EQ(children[i]->wait(80), 75) << children[i]->err();
        EXPECT_THAT(children[i]->err(), HasSubstr("] RabbitMQ connection error: " + closed));
        if (rows[i].message) {
            EXPECT_THAT(children[i]->err(), HasSubstr("Failed to publish message to RabbitMQ: " + closed));
        }
    }
    EXPECT_FALSE(receive(queue).found);
}

// With the smallest frames a broker may grant, the framing bytes of each
// body frame cost bytes, not a page: the peak memory stays that of the
// broker's own frame size, also when a slow relay has every frame wait in
// the client's queue.
TEST_F(Client, SmallFramesCostNoMoreMemory) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's own memory hides the difference";
#endif
    // the broker's frame size, then 4 KiB, then 4 KiB through a slow relay;
    // all started first: the peak of a child counts the peak of this
    // process until it ran the client
    Orvanta::Test::BrokerProxy proxies[3];
    proxies[1].frameMax(4096);
    proxies[2].frameMax(4096);
    proxies[2].slow();
    std::vector<std::unique_ptr<Child>> children;
    for (const auto& proxy : proxies)
        children.push_back(std::make_unique<Child>(
            std::vector<std::string>{"--config-file=" + config, "--rabbitmq-address=" + proxy.address(),
                                     "--rabbitmq-compress=false", "rcpt@example.org"},
            std::vector<std::string>{}));
    std::string body;
    // large enough that a cost per frame stands well above the noise of
    // how much output is queued when the peak is taken (some 400 KB)
    for (int i = 0; body.size() < (48u << 20); ++i)
        body += "line " + std::to_string(i) + " of a long message\r\n";
    for (auto& child : children) {
        child->write(body);
        child->write(".\r\n");
        child->closeInput();
        ASSERT_EQ(child->wait(60), 0) << child->err();
    }
    // 4 KiB frames once took a page more for each of their 12,000 frames
    EXPECT_LT(children[1]->peakKilobytes(), children[0]->peakKilobytes() + long(body.size() >> 10) / 10)
        << children[0]->peakKilobytes() << " KB at the broker's frame size";
    // A queued frame once cost some 150 bytes besides its 8 framing bytes,
    // a message's 1/27: at most 1/50 is left for queue and noise.
    EXPECT_LT(children[2]->peakKilobytes(), children[0]->peakKilobytes() + long(body.size() >> 10) / 50)
        << children[0]->peakKilobytes() << " KB at the broker's frame size";
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(receive(queue).body == body) << i;
}
