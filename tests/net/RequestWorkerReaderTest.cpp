#include "NetFixture.h"

#include "core/XmlNode.h"

#include <atomic>
#include <memory>
#include <string>
#include <sys/socket.h>
#include <thread>

namespace {

// Serves "<Response><rc>0</rc><pad>...</pad></Response>" of exactly `bytes` bytes to every request.
std::function<void(int)> servingAnswerOf(std::size_t bytes) {
    const std::string head = "<Response><rc>0</rc><pad>";
    const std::string tail = "</pad></Response>";
    const std::string body = head + std::string(bytes - head.size() - tail.size(), 'p') + tail;
    return [body](int fd) {
        readRequestHead(fd);
        const std::string answer =
            "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
        for (std::string_view rest = answer; !rest.empty();) {
            const ssize_t written = send(fd, rest.data(), rest.size(), MSG_NOSIGNAL);
            if (written <= 0)
                break;
            rest.remove_prefix(static_cast<std::size_t>(written));
        }
    };
}

} // namespace

TEST_F(NetTest, TheReaderMakesOneTreeOfEachAnswerALargeOneOffTheCallersThread) {
    struct Case {
        const char* name;
        std::size_t bytes;
        bool offThread; // read away from the thread that takes the tree
    } cases[] = {
        {"just below the size read on the attempt's thread", RequestWorker::kReadOnThreadBytes - 1,
         false},
        {"the size read on the attempt's thread", RequestWorker::kReadOnThreadBytes, true},
        {"a megabyte", 1 << 20, true},
    };
    const std::thread::id caller = std::this_thread::get_id();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawServer server(servingAnswerOf(c.bytes));
        std::atomic<int> reads{0};
        std::atomic<bool> readOffThread{false};
        RequestWorker worker(context_);
        worker.setAnswerReader([&](const std::string& bytes) {
            ++reads;
            readOffThread = std::this_thread::get_id() != caller;
            String text{std::string_view(bytes)};
            auto root = std::make_unique<XmlNode>();
            return root->parse(text) ? std::move(root) : nullptr;
        });
        run(worker, urlOf(server.port(), "/poll"), 1);
        ASSERT_EQ(worker.failed(), 0);
        std::unique_ptr<XmlNode> tree = worker.takeTree();
        ASSERT_NE(tree, nullptr);
        EXPECT_TRUE(tree->childText("rc") == "0");
        EXPECT_EQ(tree->childText("pad").length(), static_cast<int>(c.bytes) - 42);
        EXPECT_EQ(worker.takeTree(), nullptr) << "taken twice";
        EXPECT_EQ(reads, 1);
        EXPECT_EQ(readOffThread, c.offThread);
        EXPECT_EQ(worker.answerLength(), static_cast<int>(c.bytes)) << "the bytes stay";

        // A tree left untaken never passes for the next request's.
        run(worker, urlOf(server.port(), "/poll"), 1);
        run(worker, urlOf(refusedPort(), "/poll"), 1);
        EXPECT_EQ(worker.failed(), 1);
        EXPECT_EQ(worker.takeTree(), nullptr);
    }
}
