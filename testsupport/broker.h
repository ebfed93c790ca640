// The private RabbitMQ that CTest starts for the tests marked BROKER.
#pragma once

#include "testsupport/process.h"

#include <string>
#include <vector>

namespace Orvanta::Test {

// "amqp://guest:guest@127.0.0.1:PORT/"; throws when the fixture did not
// start a broker, so that a broker test fails instead of skipping.
std::string brokerAddress();

// The broker's TCP port, taken from its address.
int brokerPort();

// rabbitmqctl against the private node.
ProcessResult brokerCtl(const std::vector<std::string>& args);

// testsupport/amqp_tool.py against the private broker: the first argument is
// its command (see the script).
ProcessResult amqpTool(const std::vector<std::string>& args);

} // namespace Orvanta::Test
