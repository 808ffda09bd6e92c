/*
 * Runs Delivery's report pass on its own thread, about 50 ms after the previous pass ends, until
 * the destructor stops and joins it.
 */
#include "DeliveryLoop.h"

#include <chrono>
#include <cstdio>
#include <exception>

DeliveryLoop::DeliveryLoop(Delivery& delivery) : delivery_(delivery), thread_([this] { run(); }) {}

DeliveryLoop::~DeliveryLoop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void DeliveryLoop::run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        // Unlocked during the pass, so the destructor can set stopping_ without waiting for the
        // mutex.
        lock.unlock();
        try {
            delivery_.completeDueReports();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "zupd: delivery reports: %s\n", e.what());
        }
        lock.lock();
        wake_.wait_for(lock, std::chrono::milliseconds(50), [this] { return stopping_; });
    }
}
