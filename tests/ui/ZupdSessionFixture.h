#pragma once

#include "ServiceFixture.h"
#include "core/XmlNode.h"
#include "net/RequestWorker.h"

#include <QtTest/QTest>

// Logged in as Ann through the login panel, against a zupd with the demo data.
class ZupdSessionFixture : public LoggedInFixture {
protected:
    // Waits until the worker has finished, its retries included, and its answer is handled.
    static bool settled(const RequestWorker& worker) { return ::settled({&worker}); }
};
