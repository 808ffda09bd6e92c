// The peer of the program's own start-up, memory and idle figures: a bare Qt window of the same
// size that paints itself and does nothing else.
//   --quit-after-first-paint   ends once the window has been painted
//   --idle-seconds=N           stays N seconds after the first paint, then prints the CPU time
//                              it used meanwhile ("cpu_ms=...") and ends
#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

double cpuMilliseconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

class BareWindow : public QWidget {
public:
    BareWindow(bool quitAfterPaint, int idleSeconds)
        : quitAfterPaint_(quitAfterPaint), idleSeconds_(idleSeconds) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), QColor(255, 204, 0));
        if (painted_)
            return;
        painted_ = true;
        // As the program's own switch does: the start-up is timed, not the tear-down.
        if (quitAfterPaint_)
            QTimer::singleShot(0, [] { std::_Exit(0); });
        if (idleSeconds_ <= 0)
            return;
        const double start = cpuMilliseconds();
        QTimer::singleShot(idleSeconds_ * 1000, qApp, [start] {
            std::printf("cpu_ms=%.1f\n", cpuMilliseconds() - start);
            QCoreApplication::quit();
        });
    }

private:
    bool quitAfterPaint_;
    int idleSeconds_;
    bool painted_ = false;
};

} // namespace

int main(int argc, char** argv) {
    bool quitAfterPaint = false;
    int idleSeconds = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quit-after-first-paint") == 0)
            quitAfterPaint = true;
        else if (std::strncmp(argv[i], "--idle-seconds=", 15) == 0)
            idleSeconds = std::stoi(argv[i] + 15);
    }
    QApplication application(argc, argv);
    BareWindow window(quitAfterPaint, idleSeconds);
    // The size of the program's window in its large mode.
    window.resize(226, 336);
    window.show();
    return application.exec();
}
