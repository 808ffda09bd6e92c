// The message stores with large accounts: an inbox load merged into a full inbox, an outbox
// load replacing a full outbox, and a batch of delivery reports matched against the outbox.
#include "RatioReporter.h"
#include "core/MessageStores.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string mdtOf(int i) {
    char text[32];
    std::snprintf(text, sizeof text, "2002-%02d-%02d %02d:%02d:%02d", 1 + i / 100000 % 12,
                  1 + i / 10000 % 28, i / 600 % 24, i / 10 % 60, i % 60);
    return text;
}

std::string inboxAnswer(int first, int count) {
    std::string text = "<Response><rc>0</rc>";
    for (int i = first; i < first + count; ++i) {
        text += "<Message msisdn=\"2782111" + std::to_string(i % 10000) + "\" mdt=\"" + mdtOf(i) +
                "\" msgID=\"" + std::to_string(i) +
                "\" readInd=\"-1\" sci=\"3\" message=\"\">hello there, message " +
                std::to_string(i) + "</Message>";
    }
    return text + "</Response>";
}

// Each message has two recipients; the ids are 2i and 2i + 1.
std::string outboxAnswer(int count) {
    std::string text = "<Response><rc>0</rc>";
    for (int i = 0; i < count; ++i) {
        text += "<Message mdt=\"" + mdtOf(i) + "\" message=\"m\">sent text " + std::to_string(i);
        for (int r = 0; r < 2; ++r) {
            text += "<Recipient msisdn=\"278211" + std::to_string(r) +
                    "\" msisdnName=\"n\" msgID=\"" + std::to_string(2 * i + r) +
                    "\" device=\"\"><smsStatus status=\"-2\" smsStatusText=\"pending\" "
                    "smsStatusDate=\"" +
                    mdtOf(i) + "\" errShortText=\"\"/></Recipient>";
        }
        text += "</Message>";
    }
    return text + "</Response>";
}

std::string reports(int count, int spread) {
    std::string text = "<MT>";
    for (int i = 0; i < count; ++i) {
        text += "<Report msgID=\"" + std::to_string(i * spread) +
                "\" mdt=\"\" device=\"pc\"><smsStatus status=\"0\" smsStatusText=\"delivered\" "
                "smsStatusDate=\"2002-05-05 10:00:00\" errShortText=\"\"/></Report>";
    }
    return text + "</MT>";
}

void parseInto(XmlNode& root, const std::string& text) {
    String body(text);
    if (!root.parse(body))
        std::abort();
}

// An inbox of n messages, then an answer of n: half of them known, half new. Parsing the answer
// is the reader's cost (xml_bench) and stays out of the timing.
void inboxLoad(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::string held = inboxAnswer(0, n);
    const std::string answer = inboxAnswer(n / 2, n);
    MessageStores stores;
    for (auto _ : state) {
        state.PauseTiming();
        stores.clear();
        {
            XmlNode first;
            parseInto(first, held);
            stores.mergeInbox(first, nullptr);
        }
        XmlNode tree;
        parseInto(tree, answer);
        state.ResumeTiming();
        stores.mergeInbox(tree, nullptr);
        benchmark::DoNotOptimize(stores.inbox().children().count());
    }
}

void outboxReplace(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::string answer = outboxAnswer(n);
    MessageStores stores;
    {
        XmlNode first;
        parseInto(first, answer);
        stores.replaceOutbox(first);
    }
    for (auto _ : state) {
        state.PauseTiming();
        XmlNode tree;
        parseInto(tree, answer);
        state.ResumeTiming();
        stores.replaceOutbox(tree);
        benchmark::DoNotOptimize(stores.outbox().children().count());
    }
}

// n / 10 reports spread over an outbox of n messages.
void reportMatching(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    MessageStores stores;
    {
        XmlNode first;
        parseInto(first, outboxAnswer(n));
        stores.replaceOutbox(first);
    }
    XmlNode batch;
    parseInto(batch, reports(n / 10, 20));
    for (auto _ : state)
        benchmark::DoNotOptimize(stores.applyDeliveryReports(batch));
}

// The peer: a deep copy of an outbox answer of n messages and its release, the bare cost of
// making and freeing that many nodes on this machine.
void treeCopy(benchmark::State& state) {
    XmlNode answer;
    parseInto(answer, outboxAnswer(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        XmlNode copy;
        copy.copyFrom(answer);
        benchmark::DoNotOptimize(copy.children().count());
    }
}

} // namespace

// 1,000 messages still fit the core's cache and 10,000 do not; 100,000 shows the growth past it.
BENCHMARK(inboxLoad)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(outboxReplace)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(reportMatching)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(treeCopy)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return runBenchmarks(
        argc, argv,
        {
            {"inbox load, 10000 vs 1000 messages", "inboxLoad/10000", "inboxLoad/1000", 0},
            {"outbox replace, 10000 vs 1000 messages", "outboxReplace/10000", "outboxReplace/1000",
             0},
            {"reports, 10000 vs 1000 messages", "reportMatching/10000", "reportMatching/1000", 0},
            {"peer tree copy, 10000 vs 1000 messages", "treeCopy/10000", "treeCopy/1000", 0},
            {"inbox load, 100000 vs 10000 messages", "inboxLoad/100000", "inboxLoad/10000", 11.0},
            {"outbox replace, 100000 vs 10000 messages", "outboxReplace/100000",
             "outboxReplace/10000", 11.0},
            {"reports, 100000 vs 10000 messages", "reportMatching/100000", "reportMatching/10000",
             11.0},
            {"peer tree copy, 100000 vs 10000 messages", "treeCopy/100000", "treeCopy/10000", 0},
            {"inbox load 10000 / peer copy 10000", "inboxLoad/10000", "treeCopy/10000", 0},
            {"outbox replace 10000 / peer copy 10000", "outboxReplace/10000", "treeCopy/10000", 0},
        });
}
