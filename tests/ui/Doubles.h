#pragma once

#include "net/RequestWorker.h"
#include "resources/ResourceFiles.h"
#include "support/Wait.h"
#include "window/Platform.h"
#include "window/SavePathDialog.h"
#include "window/SoundOutput.h"
#include "window/TrayIcon.h"
#include "window/Window.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <functional>
#include <initializer_list>
#include <source_location>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

// What a person would see or hear, recorded.
class FixedScreen : public Screen {
public:
    int width() const override { return screenWidth; }
    int height() const override { return screenHeight; }
    int screenWidth = 1000;
    int screenHeight = 800;
};

class RecordingBrowser : public Browser {
public:
    void openUrl(const String& url) override { opened.push_back(url.str()); }
    std::vector<std::string> opened;
};

class RecordingTray : public TrayIcon {
public:
    bool available() const override { return hasTray; }
    bool canLoad(int iconId) const override {
        return !resourcePath(ResourceKind::Icon, iconId).isEmpty();
    }
    bool add(int, const std::string&) override {
        ++adds;
        return acceptAdd;
    }
    bool modify(int, const std::string&) override {
        ++modifies;
        return acceptModify;
    }
    bool remove() override {
        ++deletes;
        return true;
    }
    void setClickHandler(ClickHandler handler) override { clicked = std::move(handler); }

    int adds = 0, modifies = 0, deletes = 0;
    bool hasTray = true, acceptAdd = true, acceptModify = true;
    ClickHandler clicked;
};

// Answers the save dialog with a path given by the test and remembers what it was asked.
class ScriptedSaveDialog : public SavePathDialog {
public:
    String askSavePath(const SavePathOptions& options) override {
        asked.push_back(options.title.str());
        lastOptions = options;
        if (whileOpen)
            whileOpen();
        return answer;
    }
    // Runs while the dialog is open, as the real dialog's own event loop runs whatever arrives
    // meanwhile.
    std::function<void()> whileOpen;
    String answer;
    SavePathOptions lastOptions;
    std::vector<std::string> asked;
};

class RecordingSound : public SoundOutput {
public:
    bool playWave(std::span<const unsigned char>) override {
        ++played;
        return true;
    }
    int played = 0;
};

// A window that keeps every message it gets.
class RecordingWindow : public Window {
public:
    using Message = std::tuple<unsigned, std::intptr_t, std::intptr_t>;
    std::vector<Message> messages;

protected:
    std::intptr_t onMessage(unsigned message, std::intptr_t wParam, std::intptr_t lParam) override {
        messages.emplace_back(message, wParam, lParam);
        return 0;
    }
};

// Delivers everything that is posted, including what handlers post in turn.
inline void pump() {
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// Delivers events until the condition holds; at the deadline fails the test where it was called,
// naming what it waited for.
inline bool waitFor(const std::function<bool()>& condition, std::string_view what,
                    std::chrono::milliseconds limit = waitLimit,
                    std::source_location where = std::source_location::current()) {
    return waitUntil(
        condition, what, limit, [] { QTest::qWait(5); }, where);
}

// Waits until the workers are idle and whatever their last attempts posted has been handled,
// the retries those completions started included. Idle alone proves nothing: a worker turns idle
// just before it posts its completion, so a retry that fails at once looks idle while its
// completion still waits in the queue. answerPending holds until the requester has it in hand.
inline bool settled(std::initializer_list<const RequestWorker*> workers,
                    std::source_location where = std::source_location::current()) {
    const auto pending = [&] {
        return std::any_of(workers.begin(), workers.end(), [](const RequestWorker* worker) {
            return worker->answerPending() || worker->attemptRunning();
        });
    };
    return waitFor(
        [&] {
            if (pending())
                return false;
            pump(); // what the handlers posted in turn
            return !pending();
        },
        "the request workers to finish and their answers to be handled", waitLimit, where);
}

inline bool settled(const RequestWorker& worker,
                    std::source_location where = std::source_location::current()) {
    return settled({&worker}, where);
}

// The pointer as a person moves it, delivered straight to the widget.
inline void mouse(QWidget* widget, QEvent::Type type, QPoint at,
                  Qt::MouseButton button = Qt::NoButton) {
    const Qt::MouseButtons buttons =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

inline void click(QWidget* widget, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    mouse(widget, QEvent::MouseButtonPress, at, button);
    mouse(widget, QEvent::MouseButtonRelease, at, button);
}
