// Hostile poll answers (100,000 received messages, elements nested 100,000 deep, one message of
// 1 MB) taken by the whole program offscreen: the longest the user-interface thread spends on
// any one event while the poll is fetched, handled and its windows shown, against the 200 ms a
// user may wait before the program feels stuck.
#include "ChildProcess.h"
#include "RatioReporter.h"
#include "app/Application.h"
#include "app/DesktopPlatform.h"
#include "app/MainWindow.h"
#include "core/MessageStores.h"
#include "messaging/MessageViewer.h"
#include "messaging/MessageWindows.h"
#include "net/EndpointSettings.h"
#include "net/NetworkState.h"
#include "net/WorkerMessages.h"
#include "shell/Messages.h"
#include "window/Platform.h"
#include "window/SoundOutput.h"
#include "window/WindowApplication.h"

#include <QApplication>
#include <QElapsedTimer>

#include <httplib.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

namespace {

constexpr double stallGoalMs = 200;

// Times every event the user-interface thread handles; events sent from inside a handler count
// with the handler.
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        if (depth_++ > 0) {
            const bool handled = QApplication::notify(receiver, event);
            --depth_;
            return handled;
        }
        QElapsedTimer clock;
        clock.start();
        const bool handled = QApplication::notify(receiver, event);
        longestNs_ = std::max(longestNs_, clock.nsecsElapsed());
        --depth_;
        return handled;
    }
    double takeLongestMs() {
        const double ms = static_cast<double>(longestNs_) / 1e6;
        longestNs_ = 0;
        return ms;
    }

private:
    int depth_ = 0;
    qint64 longestNs_ = 0;
};

// No sound server: a blocking sound would be the one wait the program is allowed.
class SilentSound : public SoundOutput {
public:
    bool playWave(std::span<const unsigned char>) override { return true; }
};

std::string receivedMessage(int id, const std::string& text) {
    return "<Message msgID=\"h" + std::to_string(id) + "\" mdt=\"2026-12-18 10:00:00\" " +
           "msisdn=\"27821110002\"><message>" + text + "</message></Message>";
}

std::string hostileAnswer(int kind) {
    std::string inside;
    if (kind == 0) {
        inside = "<MO>";
        for (int i = 0; i < 100000; ++i)
            inside += receivedMessage(i, "hi");
        inside += "</MO>";
    } else if (kind == 1) {
        std::string close;
        for (int i = 0; i < 100000; ++i) {
            inside += "<MO>";
            close += "</MO>";
        }
        inside += close;
    } else {
        inside = "<MO>" + receivedMessage(0, std::string(1 << 20, 'x')) + "</MO>";
    }
    return "<?xml version=\"1.0\"?><Response><rc>0</rc>" + inside + "</Response>";
}

TimedApplication* timed = nullptr;

// One poll of a fresh program, logged in, from its start to the last window it opened.
void hostilePoll(benchmark::State& state) {
    // The service's poll page, a plain HTTP stand-in.
    const std::string answer = hostileAnswer(static_cast<int>(state.range(0)));
    httplib::Server page;
    page.Get("/app/poll.asp", [&answer](const httplib::Request&, httplib::Response& response) {
        response.set_content(answer, "text/xml");
    });
    EndpointSettings endpoint;
    endpoint.allowPlainHttp = true;
    endpoint.plainPort = static_cast<unsigned>(page.bind_to_any_port("127.0.0.1"));
    std::thread serving([&page] { page.listen_after_bind(); });
    DesktopPlatform desktop(endpoint, {});
    Platform& platform = desktop.platform();
    NetworkState network;
    network.force(true);
    platform.network = &network;
    SilentSound sound;
    platform.sound = &sound;
    platform.programFolder = "/proc"; // takes no download
    for (auto _ : state) {
        Application application(platform);
        application.start();
        MainWindow& main = *application.mainWindow();
        main.session().profile.status.set("1");
        main.setSessionState(1);
        main.post(MSG_NETWORK_STATE, 1, 0);
        QCoreApplication::processEvents();
        RequestWorker& poller = main.worker(MainWindow::PollWorker);
        timed->takeLongestMs();
        QElapsedTimer clock;
        clock.start();
        main.poll(false, false);
        while ((poller.busy() || poller.attemptRunning() || poller.answerPending()) &&
               clock.elapsed() < 120000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        if (poller.answerPending()) {
            state.SkipWithError("the poll did not end within two minutes");
            break;
        }
        // What the answer set off: windows shown and painted.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        state.counters["longest_ms"] = timed->takeLongestMs();
        state.counters["received"] = main.inbox().children().count();
        state.counters["viewers"] = MessageViewer::openCount();
        for (Window* dialog : WindowApplication::instance()->dialogs())
            if (qobject_cast<MessageViewer*>(dialog))
                dialog->close();
        QCoreApplication::processEvents();
    }
    page.stop();
    serving.join();
}

// The goal itself, as the peer every case is measured against.
void stallGoal(benchmark::State& state) {
    for (auto _ : state)
        state.counters["longest_ms"] = stallGoalMs;
}

} // namespace

BENCHMARK(hostilePoll)->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(stallGoal)->Iterations(1);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    useEmptyHome();
    TimedApplication application(argc, argv);
    application.setQuitOnLastWindowClosed(false);
    timed = &application;
    return runBenchmarks(argc, argv,
                         {
                             {"longest UI stall, 100,000 received messages", "hostilePoll/0",
                              "stallGoal", 1.0, "longest_ms"},
                             {"longest UI stall, nested 100,000 deep", "hostilePoll/1", "stallGoal",
                              1.0, "longest_ms"},
                             {"longest UI stall, a message of 1 MB", "hostilePoll/2", "stallGoal",
                              1.0, "longest_ms"},
                         });
}
