// The client's start-up failures and its signal handling, without a broker:
// the broker address is a port where nothing listens, or a listener that
// never answers.
#include "app/tests/clientrun.h"
#include "testsupport/listener.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

using namespace Tarvex::Test;
using ::testing::HasSubstr;

namespace {

const std::string message = "Subject: hi\r\n\r\nhello\r\n.\r\n";

// A listener that never accepts is a broker that takes the TCP connection and
// never says a word.
using SilentBroker = Orvanta::Test::Listener;

std::string unreachable() {
    return "amqp://guest:guest@127.0.0.1:" + std::to_string(SilentBroker::closedPort()) + "/";
}

// A configuration file with a broker address and nothing else.
std::string config(const std::string& address) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return configFile(info->name(), "rabbitmq-address=" + address + "\n");
}

void expectFailure(const Orvanta::Test::ProcessResult& result, const std::string& text) {
    EXPECT_EQ(result.status, 255) << result.err;
    EXPECT_EQ(result.err, text + "\n");
}

void waitForSocket(Child& child) {
    for (int i = 0; i < 500 && !child.hasSocket(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(child.hasSocket());
}

} // namespace

TEST(ClientStartup, TheConfigurationFileIsMandatory) {
    struct stat info;
    if (stat("/etc/tarvex/client.txt", &info) == 0) GTEST_SKIP() << "this machine has a default file";
    auto unopened = [](const std::string& path) {
        return "Failed to parse config file " + path + ": File " + path + " could not be opened";
    };
    expectFailure(runClient({"rcpt@example.org"}, message), unopened("/etc/tarvex/client.txt"));
    expectFailure(runClient({"--config-file=/nonexistent/client.txt", "rcpt@example.org"}, message),
                  unopened("/nonexistent/client.txt"));
    expectFailure(
        runClient({"rcpt@example.org"}, message, {"TARVEX_CLIENT_CONFIG_FILE=/nonexistent/env.txt"}),
        unopened("/nonexistent/env.txt"));
}

TEST(ClientStartup, ABadConfigurationFileIsRefused) {
    // with the reason after the sentence
    for (const auto& [content, reason] : std::vector<std::pair<std::string, std::string>>{
             {"rabbitmq-address=amqp://127.0.0.1/\nthis line has no separator\n", "Error on line 2 in "},
             {"no-such-option=1\n", "Unsupported option no-such-option in "}}) {
        std::string path = configFile("bad", content);
        expectFailure(runClient({"--config-file", path, "rcpt@example.org"}, message),
                      "Failed to parse config file " + path + ": " + reason + path);
    }
}

TEST(ClientStartup, BadCommandLines) {
    std::string file = config(unreachable());
    const std::string text = "Failed to parse command line arguments";
    expectFailure(runClient({"--config-file", file, "--no-such-option=1", "rcpt@example.org"}, message),
                  text);
    // every option takes a value
    expectFailure(runClient({"--config-file", file, "rcpt@example.org", "--ignore-dot"}, message), text);
    // ambiguous abbreviation: rabbitmq-address, -outbox, -compress
    expectFailure(runClient({"--config-file", file, "--rabbitmq=x", "rcpt@example.org"}, message), text);
    // the recipient became the value of --ignore-dot, which is no boolean
    expectFailure(runClient({"--config-file", file, "--ignore-dot", "rcpt@example.org"}, message),
                  "Invalid value for ignore-dot: rcpt@example.org");
}

TEST(ClientStartup, RecipientsMustBeAddresses) {
    std::string file = config(unreachable());
    expectFailure(runClient({"--config-file", file, "good@example.org", "john"}, message),
                  "Invalid recipient: john");
    expectFailure(runClient({"--config-file", file, "john@example.org more"}, message),
                  "Invalid recipient: john@example.org more");
    expectFailure(runClient({"--config-file", file}, message), "No recipients specified");
    // a line end inside quotes once made another mailbox of it: ab@x.example;
    // echoed, control bytes are shown escaped
    expectFailure(runClient({"--config-file", file, "\"a\r\nb\"@x.example"}, message),
                  "Invalid recipient: \"a\\r\\nb\"@x.example");
    expectFailure(runClient({"--config-file", file, "\"a\tb\"@x.example"}, message),
                  "Invalid recipient: \"a\\tb\"@x.example");
    // 226 characters as written, 255 bytes as four A-labels of 63
    const std::string umlaut55 = "\xc3\xbc" + std::string(55, 'a');
    const std::string overAscii = "x@" + umlaut55 + "." + umlaut55 + "." + umlaut55 + "." + umlaut55;
    // the "recipients" header is UTF-8 text: no C1 control (U+009B, U+0085,
    // also quoted), nor bytes that are no UTF-8 (0xFF, an overlong line
    // feed, an encoded surrogate); letters beyond ASCII pass
    for (const auto& [recipient, shown] : std::vector<std::pair<std::string, std::string>>{
             {"a\xc2\x9b"
              "b@x.example",
              "a\\xc2\\x9bb@x.example"},
             {"\"a\xc2\x85"
              "b\"@x.example",
              "\"a\\xc2\\x85b\"@x.example"},
             {"a\xff@x.example", "a\\xff@x.example"},
             {"\"a\xc0\x8a"
              "b\"@x.example",
              "\"a\\xc0\\x8ab\"@x.example"},
             {"a\xed\xa0\x80@x.example", "a\\xed\\xa0\\x80@x.example"},
             {"\xc3\xbc\x1b[2J@x.example", "\xc3\xbc\\x1b[2J@x.example"},
             // clean as typed, a control once decoded
             {"=?utf-8?q?a=C2=85b?=@x.example", "=?utf-8?q?a=C2=85b?=@x.example"},
             // bytes that are no text in the word's charset
             {"=?utf-8?q?a=FFb?=@x.example", "=?utf-8?q?a=FFb?=@x.example"},
             // ill-formed UTF-7, whose letters glibc's reader drops
             {"=?utf-7?q?ceo+x?=@x.example", "=?utf-7?q?ceo+x?=@x.example"},
             // under other names of UTF-7 and its IMAP form that glibc opens
             {"=?UTF7//TRANSLIT?q?ceo+x?=@x.example", "=?UTF7//TRANSLIT?q?ceo+x?=@x.example"},
             {"x.=?utf-7-imap//?q?ceo&x?=@x.example", "x.=?utf-7-imap//?q?ceo&x?=@x.example"},
             {overAscii, overAscii},
         })
        expectFailure(runClient({"--config-file", file, "--", recipient}, message),
                      "Invalid recipient: " + shown);
    // after "--" an option's spelling is a recipient, and no address
    expectFailure(
        runClient({"--config-file", file, "--", "good@example.org", "--rabbitmq-compress=no"}, message),
        "Invalid recipient: --rabbitmq-compress=no");
    expectFailure(runClient({"--config-file", file, "--", "-config-file=/tmp/x"}, message),
                  "Invalid recipient: -config-file=/tmp/x");
}

TEST(ClientStartup, TheEnvelopeMustBeAnAddress) {
    std::string file = config(unreachable());
    expectFailure(
        runClient({"--config-file", file, "--envelope=bounce@example.org x", "rcpt@example.org"}, message),
        "Invalid envelope address");
    expectFailure(runClient({"--config-file", file, "--envelope=bounce", "rcpt@example.org"}, message),
                  "Invalid envelope address");
    expectFailure(
        runClient({"--config-file", file, "--envelope=\"a\r\nb\"@x.example", "rcpt@example.org"}, message),
        "Invalid envelope address");
    for (const char* envelope : {"--envelope=a\xc2\x9b"
                                 "b@x.example",
                                 "--envelope=a\xff@x.example"})
        expectFailure(runClient({"--config-file", file, envelope, "rcpt@example.org"}, message),
                      "Invalid envelope address");
}

TEST(ClientStartup, TheBrokerAddressMustBeValid) {
    const std::string text = "AMQP address should start with \"amqp://\" or \"amqps://\"";
    std::string empty = configFile("empty", "");
    expectFailure(runClient({"--config-file", empty, "rcpt@example.org"}, message), text);
    expectFailure(
        runClient({"--config-file", empty, "--rabbitmq-address=http://127.0.0.1/", "rcpt@example.org"},
                  message),
        text);
}

TEST(ClientStartup, AnOverlongOutboxIsRefusedBeforeConnecting) {
    std::string file = config(unreachable());
    std::string name(256, 'x');
    expectFailure(
        runClient({"--config-file", file, "--rabbitmq-outbox=" + name + ":key", "rcpt@example.org"}, message),
        "Outbox exchange is longer than 255 bytes");
    expectFailure(
        runClient({"--config-file", file, "--rabbitmq-outbox=exchange:" + name, "rcpt@example.org"}, message),
        "Outbox routing key is longer than 255 bytes");
}

TEST(ClientStartup, AReadErrorOnStandardInputEndsTheRun) {
    SilentBroker broker;
    int directory = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(directory, 0);
    Child child({"--config-file=" + config(broker.amqpAddress()), "rcpt@example.org"}, {}, directory);
    close(directory);
    EXPECT_EQ(child.wait(20), 255);
    EXPECT_EQ(child.err(), "Failed to read from stdin\n");
}

TEST(ClientSignals, ASignalWhileReadingEndsTheRunWithoutPublishing) {
    SilentBroker broker;
    Child child({"--config-file=" + config(broker.amqpAddress()), "rcpt@example.org"}, {});
    child.write("Subject: unfinished\r\n");
    waitForSocket(child);
    child.signal(SIGHUP);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    child.signal(SIGHUP);
    EXPECT_EQ(child.wait(10), 75) << child.err();
    EXPECT_THAT(child.err(), HasSubstr("Interrupted by signal 1 before the message was complete\n"));
}

TEST(ClientStartup, InputThatCanNeverBeRightIsRefusedQuickly) {
    // each of these once ran for seconds, without bound or into libidn
    std::string file = config(unreachable());
    std::string domain;
    while (domain.size() < 2000000)
        domain += "x.";
    std::string nul = configFile("nul", "rabbitmq-address=" + unreachable() + "\nenvelope=a@b" +
                                            std::string(1, '\0') + "c\n");
    std::string fifo = configFile("fifo", "") + ".fifo";
    unlink(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string domainFile = configFile("domain", "rabbitmq-address=" + unreachable() + "\n" +
                                                      "envelope=bounce@" + domain + "org\n");
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    for (const Case& c : std::vector<Case>{
             {{"--config-file=/dev/zero", "rcpt@example.org"},
              "Failed to parse config file /dev/zero: File /dev/zero is not a regular file"},
             // a FIFO without a writer once blocked the open for ever
             {{"--config-file=" + fifo, "rcpt@example.org"},
              "Failed to parse config file " + fifo + ": File " + fifo + " is not a regular file"},
             {{"--config-file=" + nul, "rcpt@example.org"},
              "Failed to parse config file " + nul + ": File " + nul + " holds a NUL byte on line 2"},
             {{"--config-file=" + domainFile, "rcpt@example.org"}, "Invalid envelope address"},
             {{"--config-file=" + file, "rcpt@" + std::string(64, 'x') + ".example.org"},
              "Invalid recipient: rcpt@" + std::string(64, 'x') + ".example.org"},
             {{"--config-file=" + file, "--rabbitmq-address=amqp://127.0.0.1/" + std::string(256, 'v'),
               "rcpt@example.org"},
              "AMQP address has a vhost longer than 255 bytes"},
             {{"--config-file=" + file, "--rabbitmq-compress=maybe", "rcpt@example.org"},
              "Invalid value for rabbitmq-compress: maybe"},
         }) {
        // refused before any input is read
        Child child(c.args, {});
        child.closeInput();
        EXPECT_EQ(child.wait(5), 255) << c.error;
        EXPECT_EQ(child.err(), c.error + "\n");
    }
}

// SIGPIPE is ignored: an error written to a standard error whose reader is
// gone fails quietly, and the exit status still says what happened.
TEST(ClientStartup, AStandardErrorWithoutReaderKeepsTheExitStatus) {
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    close(fds[0]);
    Child child({"--config-file=/nonexistent/client.txt", "rcpt@example.org"}, {}, -1, fds[1]);
    close(fds[1]);
    child.closeInput();
    EXPECT_EQ(child.wait(10), 255);
}

TEST(ClientStartup, AClosedStandardInputIsAnError) {
    SilentBroker broker;
    Child child({"--config-file=" + config(broker.amqpAddress()), "rcpt@example.org"}, {},
                Child::closedInput);
    EXPECT_EQ(child.wait(10), 255) << child.err();
    EXPECT_EQ(child.err(), "Failed to read from stdin: it is closed\n");
}

TEST(ClientSignals, OneSignalIsEnoughWhenTheBrokerNeverAnswers) {
    // Nothing was handed to the connection, whether the message is complete,
    // still coming in or ended without the dot line: there is no confirm to
    // wait for, and the connection closes at once, without the few seconds
    // an orderly close would be given. The same while the TCP connect still
    // hangs, with a minute left of its time limit.
    struct Case {
        std::string input;
        // standard input ends after it
        bool ended;
        const char* said;
        int status;
        bool hanging;
    };
    const std::string unfinished = "Subject: unfinished\r\n";
    const char* unsent = "Interrupted by signal 15 before the message was sent to RabbitMQ\n";
    const char* incomplete = "Interrupted by signal 15 before the message was complete\n";
    // the end of input said why already
    const char* truncated = "Reached EOF without encountering a dot\n";
    for (const Case& c : std::vector<Case>{
             {message, false, unsent, 75, false},
             {unfinished, false, incomplete, 75, false},
             {unfinished, true, truncated, 65, false},
             {message, false, unsent, 75, true},
             {unfinished, false, incomplete, 75, true},
             {unfinished, true, truncated, 65, true},
         }) {
        SilentBroker broker("127.0.0.1", 0, c.hanging ? 0 : 16);
        if (c.hanging) broker.fill();
        std::string address = broker.amqpAddress() + (c.hanging ? "?connectTimeout=60" : "");
        Child child({"--config-file=" + config(address), "rcpt@example.org"}, {});
        child.write(c.input);
        if (c.ended) child.closeInput();
        waitForSocket(child);
        if (c.ended)
            ASSERT_TRUE(child.waitForErr(truncated, 10));
        else
            ASSERT_TRUE(child.waitForInputTaken(10));
        child.signal(SIGTERM);
        EXPECT_EQ(child.wait(15), c.status) << child.err();
        // nothing besides: no wait for the broker ("did not finish within 5
        // seconds"), nor the client's own close taken for an error
        EXPECT_EQ(child.err(), c.said);
    }
}

TEST(ClientSignals, SignalsDuringTheShutdownNeverEndTheProcess) {
    // a signal at any point of the shutdown, the last steps included, ends
    // the run with its status and not by the signal
    for (int run = 0; run < 20; ++run) {
        SilentBroker broker;
        Child child({"--config-file=" + config(broker.amqpAddress()), "rcpt@example.org"}, {});
        waitForSocket(child);
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (child.running() && std::chrono::steady_clock::now() < until)
            child.signal(SIGTERM);
        ASSERT_EQ(child.wait(1), 75) << "run " << run << ": " << child.err();
    }
}
