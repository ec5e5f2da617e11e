// The keyless payload scramble on a statistics-like JSON document of about 100 KB, next to
// plain zlib deflate and inflate of the same bytes.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "sdk/Tool/QuorvelTool.h"

namespace {

// Day records of a user-statistics upload: numbers, short texts and list texts.
const std::string& document() {
    // Built once, on the first call, and then shared, so all four benchmarks work on the same
    // bytes.
    static const std::string text = [] {
        std::string json =
            "{\"uid\":\"k3j4h5g6f7d8s9a0q1w2e3r4t5y6u7i8o9p0a1s2d3f4g5h6\",\"group\":24,\"days\":[";
        // The size is checked before each record, so the text ends slightly above 102,400 bytes.
        for (int day = 0; json.size() < 100 * 1024; ++day) {
            if (day) json += ",";
            // Day 100, for instance, gives login 2, sec 100, lv "3*1*100|12*2*160", ad
            // "Before*0|Back*0" and c {"110":300}.
            json += "{\"d\":" + std::to_string(day) + ",\"login\":" + std::to_string(day % 3 + 1) +
                    ",\"sec\":" + std::to_string(day * 37 % 3600) + ",\"lv\":\"" + std::to_string(day % 97) +
                    "*1*" + std::to_string(day * 13 % 240) + "|" + std::to_string(day % 89 + 1) + "*2*" +
                    std::to_string(day * 7 % 180) + "\",\"ad\":\"Before*" + std::to_string(day % 5) +
                    "|Back*" + std::to_string(day % 2) + "\",\"c\":{\"" + std::to_string(100 + day % 30) +
                    "\":" + std::to_string(day * 3) + "}}";
        }
        return json + "]}";
    }();
    return text;
}

void BM_Encrypt(benchmark::State& state) {
    QuorvelTool* tool = QuorvelTool::getInstance();
    for (auto _ : state) benchmark::DoNotOptimize(tool->encrypt(document()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * document().size()));
}

void BM_Decrypt(benchmark::State& state) {
    QuorvelTool* tool = QuorvelTool::getInstance();
    // Scrambled outside the timed loop, so that only decrypt is measured.
    const std::string scrambled = tool->encrypt(document());
    // After SkipWithError the loop below runs no iterations, and the run is reported as an error
    // instead of a speed.
    if (tool->decrypt(scrambled) != document()) state.SkipWithError("round trip failed");
    for (auto _ : state) benchmark::DoNotOptimize(tool->decrypt(scrambled));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * document().size()));
}

void BM_ZlibDeflate(benchmark::State& state) {
    const std::string& text = document();
    // compressBound gives the worst-case size, so incompressible input would fit too.
    std::vector<Bytef> out(compressBound(text.size()));
    for (auto _ : state) {
        // compress reads the capacity from size and overwrites it with the packed length, so it
        // has to be set again on each pass.
        uLongf size = out.size();
        compress(out.data(), &size, reinterpret_cast<const Bytef*>(text.data()), text.size());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_ZlibInflate(benchmark::State& state) {
    const std::string& text = document();
    std::vector<Bytef> packed(compressBound(text.size()));
    uLongf packedSize = packed.size();
    compress(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(text.data()), text.size());
    // The zlib stream is unpacked in one call, which needs room for the full original length.
    std::vector<Bytef> out(text.size());
    for (auto _ : state) {
        uLongf size = out.size();
        uncompress(out.data(), &size, packed.data(), packedSize);
        benchmark::DoNotOptimize(out.data());
    }
    // Counts unpacked bytes, as the other benchmarks do, so the rates can be compared.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

}  // namespace

BENCHMARK(BM_Encrypt);
BENCHMARK(BM_Decrypt);
BENCHMARK(BM_ZlibDeflate);
BENCHMARK(BM_ZlibInflate);

BENCHMARK_MAIN();
