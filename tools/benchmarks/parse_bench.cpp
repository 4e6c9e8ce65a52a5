// Decoding plus parsing of one received line, the work done for every line a link delivers.
// A serial link at 115200 baud carries at most about 640 lines a second; the target is 5 million
// lines a second on one core, so the parser never matters for keeping up.

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <cstdio>
#include <vector>

#include "link/device_line.h"

namespace {

void decode_and_parse(benchmark::State& state, const std::vector<QByteArray>& lines) {
    std::size_t next = 0;
    for (auto _ : state) {
        const QString line = decode_device_bytes(lines[next]);
        auto reading = parse_device_line(line);
        benchmark::DoNotOptimize(reading);
        next = next + 1 == lines.size() ? 0 : next + 1;
    }
    state.counters["lines/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

const std::vector<QByteArray> DATA_LINES{
    "12,15,17,12,15,18\r\n",
    " 3 , 4,5 ,6, 7 ,8\r\n",
    "1023,2047,4095,1023,2047,4095\n",
};
const std::vector<QByteArray> DIAGNOSTIC_LINES{
    "drv: pms5003 v2.1\r\n",
    "mode: active,1,2,3,4,5\r\n",
    "ERROR,12,15,17,12,15,18\r\n",
};
const std::vector<QByteArray> MALFORMED_LINES{
    "12,15,17,12,15\r\n",        // five values
    "12,15,17,12,15,18,19\r\n",  // seven values
    "12,15,,12,15,18\r\n",       // an empty value
    "   \r\n",                   // whitespace only
};
const std::vector<QByteArray> INVALID_UTF8_LINES{
    "12,\xff"
    "15,17,12,15,18\r\n",
    "\xc3\x28"
    "12,15,17,12,15,\xe2\x82"
    "18\r\n",
    "\xf0\x9f\x98\x80,15,17,12,\xed\xa0\x80"
    "15,18\r\n",
};

}  // namespace

BENCHMARK_CAPTURE(decode_and_parse, data_lines, DATA_LINES);
BENCHMARK_CAPTURE(decode_and_parse, diagnostic_lines, DIAGNOSTIC_LINES);
BENCHMARK_CAPTURE(decode_and_parse, malformed_lines, MALFORMED_LINES);
BENCHMARK_CAPTURE(decode_and_parse, invalid_utf8_lines, INVALID_UTF8_LINES);

int main(int argc, char** argv) {
    std::printf("decode + parse of one device line; target: 5000000 lines/s on one core\n");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
