#include "window/FontWarmUp.h"

#include <QFontDatabase>

#include <pthread.h>
#include <sched.h>

namespace {

FontWarmUp* running = nullptr;

bool hasCacheFolders(FcConfig* config) {
    FcStrList* folders = FcConfigGetCacheDirs(config);
    if (!folders)
        return false;
    const bool any = FcStrListNext(folders) != nullptr;
    FcStrListDone(folders);
    return any;
}

void loadFontconfig() {
    // The current configuration keeps the one reference for the life of the process.
    FcConfig* config = loadFontConfiguration();
    if (!config || !FcConfigSetCurrent(config))
        FcInit();
}

} // namespace

FcConfig* loadFontConfiguration() {
    FcConfig* config = FcConfigCreate();
    if (!config)
        return nullptr;
    if (!FcConfigParseAndLoad(config, nullptr, FcTrue) || !hasCacheFolders(config) ||
        !FcConfigBuildFonts(config)) {
        FcConfigDestroy(config);
        return nullptr;
    }
    return config;
}

FontWarmUp::FontWarmUp() {
    running = this;
    thread_ = std::thread([this] { run(); });
    keepOffThisProcessor();
}

// The scheduler may keep a new thread on its parent's processor for a while, where the two only
// take turns: the warm-up runs on any other the process may use.
void FontWarmUp::keepOffThisProcessor() {
    const int here = sched_getcpu();
    if (here < 0 || sched_getaffinity(0, sizeof processors_, &processors_) != 0 ||
        CPU_COUNT(&processors_) < 2)
        return;
    cpu_set_t others = processors_;
    CPU_CLR(here, &others);
    kept_ = pthread_setaffinity_np(thread_.native_handle(), sizeof others, &others) == 0;
}

FontWarmUp::~FontWarmUp() {
    finish();
    running = nullptr;
}

void FontWarmUp::applicationIsUp() {
    tell(true);
}

void FontWarmUp::finish() {
    tell(false);
    if (!thread_.joinable())
        return;
    // The waiting UI thread leaves its processor free: on a busy machine the warm-up may have
    // found no other.
    if (kept_)
        pthread_setaffinity_np(thread_.native_handle(), sizeof processors_, &processors_);
    thread_.join();
}

void FontWarmUp::tell(bool applicationUp) {
    {
        const std::lock_guard lock(mutex_);
        if (application_ != Application::Unknown)
            return;
        application_ = applicationUp ? Application::Up : Application::Gone;
    }
    told_.notify_one();
}

void FontWarmUp::run() {
    loadFontconfig();
    // Qt's database is filled under its own lock: a text laid out meanwhile waits for it.
    if (awaitApplication())
        QFontDatabase::families();
}

bool FontWarmUp::awaitApplication() {
    std::unique_lock lock(mutex_);
    told_.wait(lock, [this] { return application_ != Application::Unknown; });
    return application_ == Application::Up;
}

#if defined(__SANITIZE_ADDRESS__)
// fontconfig 2.14 loses a pattern of its configuration while it parses it, on any thread.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
#endif

void waitForFonts() {
    if (running)
        running->finish();
}
