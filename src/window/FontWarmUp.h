#pragma once

#include <fontconfig/fontconfig.h>

#include <sched.h>

#include <condition_variable>
#include <mutex>
#include <thread>

// Loading the desktop's font configuration and Qt's font database is the longest step of a
// start: a thread does it while the rest of the start-up goes on. One at a time. The first text
// waits for it (waitForFonts), since fontconfig loaded a second time meanwhile would race it.
class FontWarmUp {
public:
    // Starts the thread, which loads fontconfig's configuration and font list. Before the
    // QApplication, so that nothing else asks fontconfig yet; only one runs at a time.
    FontWarmUp();
    // Waits for the thread (finish).
    ~FontWarmUp();
    FontWarmUp(const FontWarmUp&) = delete;
    FontWarmUp& operator=(const FontWarmUp&) = delete;

    // The QApplication exists and stays until waitForFonts has returned: the thread goes on to
    // fill Qt's font database.
    void applicationIsUp();

    // Returns once the thread is done. Qt's database is left to the first text when the thread
    // has not been told of the application by then.
    void finish();

private:
    void run();
    void keepOffThisProcessor();
    // Whether Qt's database is the thread's to fill; blocks until the program has said.
    bool awaitApplication();
    void tell(bool applicationUp);

    std::thread thread_;
    // The processors the process may use, and whether the thread is kept off the UI thread's.
    cpu_set_t processors_;
    bool kept_ = false;
    std::mutex mutex_;
    std::condition_variable told_;
    enum class Application { Unknown, Up, Gone } application_ = Application::Unknown;
};

// fontconfig's configuration as its own start (FcInit) makes it, without the list of the templates
// in its conf.avail folder, which that start parses only for configuration tools to show. Null
// where the configuration is incomplete: fontconfig's own start then applies its fallbacks.
FcConfig* loadFontConfiguration();

// Finishes the running warm-up; returns at once when none runs. On the UI thread, before anything
// lays out text.
void waitForFonts();
