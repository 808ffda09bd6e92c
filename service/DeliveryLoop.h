#pragma once

#include "Delivery.h"

#include <condition_variable>
#include <mutex>
#include <thread>

// Background thread that completes delivery reports when they fall due.
class DeliveryLoop {
public:
    explicit DeliveryLoop(Delivery& delivery);
    ~DeliveryLoop();
    DeliveryLoop(const DeliveryLoop&) = delete;
    DeliveryLoop& operator=(const DeliveryLoop&) = delete;

private:
    void run();

    Delivery& delivery_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};
