// Parses inbox-like service answers with the program's reader and with pugixml on the same bytes.
// Both copy the bytes first (pugixml's load_buffer keeps a copy of its own). The ratios compare
// CPU time, and over more repetitions than the least: on a loaded machine a parse's wall time
// mostly measures the turns other processes take on its core.

#include "RatioReporter.h"
#include "core/XmlNode.h"

#include <pugixml.hpp>

#include <malloc.h>

#include <string>

namespace {

// The message index drives the varying fields: for i = 57 the sci is 57 % 8 = 1, the number
// +27821000057 and the time 09:05:17. The seconds run from 10 to 59 and the number starts at
// 1000000, so neither needs zero padding. The escaped characters in the text give both readers
// entities to decode.
std::string inboxAnswer(int messages) {
    std::string doc = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<Response><rc>0</rc>"
                      "<pt>10</pt><Account status=\"1\" credits=\"120\" canPay=\"-1\"/><Messages>";
    for (int i = 0; i < messages; ++i) {
        std::string n = std::to_string(i);
        doc += "<Message msgID=\"" + n + "\" readInd=\"0\" sci=\"" + std::to_string(i % 8) +
               "\"><msisdn>+2782" + std::to_string(1000000 + i) +
               "</msisdn><mdt>2002-05-07 09:05:" + std::to_string(10 + i % 50) +
               "</mdt><message>hello number " + n +
               " &amp; see you at 5 &lt;ok&gt;</message><msisdnName>Ann</msisdnName></Message>";
    }
    doc += "</Messages></Response>";
    return doc;
}

void parseOurs(benchmark::State& state) {
    const std::string doc = inboxAnswer(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // A fresh copy is made inside the timed loop, so each pass parses the same bytes;
        // load_buffer in the peer's loop copies its input too, so both timings include a copy.
        // Building and freeing the tree are timed as well.
        String body(doc);
        XmlNode root;
        bool ok = root.parse(body);
        benchmark::DoNotOptimize(ok);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
}

void parsePugixml(benchmark::State& state) {
    const std::string doc = inboxAnswer(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        pugi::xml_document tree;
        // As UTF-8, as ours reads it: the declaration names ISO-8859-1, which pugixml would
        // otherwise check the bytes for.
        auto result =
            tree.load_buffer(doc.data(), doc.size(), pugi::parse_default, pugi::encoding_utf8);
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
}

} // namespace

// The arguments become part of the run names, such as parseOurs/100, which the table in main
// refers to; change them in both places together.
BENCHMARK(parseOurs)->Arg(1)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(parsePugixml)->Arg(1)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    // Large buffers (the 2 MB answer and its copies) from the heap, kept between repetitions:
    // otherwise glibc maps and unmaps them, or not, by what the process freed before, and each
    // reader's median moved 3x from run to run with the order the repetitions happened to take.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    return runBenchmarks(
        argc, argv,
        {
            {"ours/pugixml, 1 message", "parseOurs/1", "parsePugixml/1", 2.0},
            {"ours/pugixml, 100 messages", "parseOurs/100", "parsePugixml/100", 2.0},
            {"ours/pugixml, 10000 messages", "parseOurs/10000", "parsePugixml/10000", 2.0},
            // Linear in bytes: 100 times the answer costs 100 times as much, as it does the peer on
            // this machine (the 2 MB answer no longer stays in the core's cache, for either).
            {"ours growth / pugixml's, 100x the bytes", "parseOurs/10000", "parseOurs/100", 1.25,
             "", "", "parsePugixml/10000", "parsePugixml/100"},
        },
        RatioReporter::Clock::cpu, 15);
}
