// The configuration line matcher against the standard regular expression it
// replaces, on a typical line, and alone on a long one.
// g++ 12 with the sanitizers warns falsely inside libstdc++'s <regex>.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include "toolbox/configline.h"

#include <benchmark/benchmark.h>

#include <regex>
#include <string>

namespace {

const std::string typical = "rabbitmq-address = amqp://guest:guest@127.0.0.1:5672/vhost";

void matcher(benchmark::State& state) {
    std::string line = state.range(0) ? "key = " + std::string(state.range(0), 'v') : typical;
    for (auto _ : state) {
        Orvanta::Toolbox::ConfigLine parsed(line);
        benchmark::DoNotOptimize(parsed.valid());
    }
    state.SetBytesProcessed(state.iterations() * line.size());
}
BENCHMARK(matcher)->Arg(0)->Arg(1 << 20);

void standardRegex(benchmark::State& state) {
    std::regex expression("\\s*([^ :=]*)\\s*[:=]\\s*(.*)", std::regex::ECMAScript | std::regex::icase);
    std::smatch match;
    for (auto _ : state)
        benchmark::DoNotOptimize(std::regex_match(typical, match, expression));
    state.SetBytesProcessed(state.iterations() * typical.size());
}
BENCHMARK(standardRegex);

} // namespace

BENCHMARK_MAIN();
