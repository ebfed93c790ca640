// Proves the broker fixture: the private node answers an independent client
// and its control tool.
#include "testsupport/broker.h"

#include <gtest/gtest.h>

using namespace Orvanta::Test;

TEST(BrokerFixture, AddressIsLoopback) {
    EXPECT_EQ(brokerAddress().rfind("amqp://guest:guest@127.0.0.1:", 0), 0u) << brokerAddress();
    EXPECT_GT(brokerPort(), 0);
}

TEST(BrokerFixture, PublishAndReadBack) {
    ASSERT_EQ(amqpTool({"declare", "fixture-roundtrip"}).status, 0);
    auto published = amqpTool({"publish", "", "fixture-roundtrip", "hello broker"});
    ASSERT_EQ(published.status, 0) << published.err;
    EXPECT_EQ(published.out, "ack\n");
    auto got = amqpTool({"get", "fixture-roundtrip"});
    ASSERT_EQ(got.status, 0) << got.err;
    // base64 of "hello broker"
    EXPECT_NE(got.out.find("\"body_base64\": \"aGVsbG8gYnJva2Vy\""), std::string::npos) << got.out;
    EXPECT_EQ(amqpTool({"get", "fixture-roundtrip"}).status, 3);
    amqpTool({"delete", "fixture-roundtrip"});
}

TEST(BrokerFixture, ControlToolReachesTheNode) {
    ASSERT_EQ(amqpTool({"declare", "fixture-ctl"}).status, 0);
    auto listed = brokerCtl({"list_queues", "name"});
    ASSERT_EQ(listed.status, 0) << listed.err;
    EXPECT_NE(listed.out.find("fixture-ctl"), std::string::npos) << listed.out;
    amqpTool({"delete", "fixture-ctl"});
}
