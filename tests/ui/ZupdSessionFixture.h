#pragma once

#include "../service/Zupd.h"
#include "AppFixture.h"
#include "core/XmlNode.h"

#include <QtTest/QTest>

#include <memory>

// The program offscreen against a real zupd with the demo accounts, with a session of one of
// them taken over as the login would leave it.
class ZupdSessionFixture : public AppFixture {
protected:
    void SetUp() override {
        zupd = std::make_unique<Zupd>();
        endpoint.homeHost = "127.0.0.1";
        endpoint.plainPort = static_cast<unsigned>(zupd->httpPort());
        AppFixture::SetUp();
    }
    void TearDown() override {
        AppFixture::TearDown();
        zupd.reset();
    }

    // Logged in as the account with that password, its dialling code +27.
    void logInAs(const std::string& cn, const std::string& password) {
        const std::string skey = zupd->login(cn, password);
        ASSERT_FALSE(skey.empty());
        SessionRecord& session = main().session();
        session.serverBase = "127.0.0.1";
        session.serverDirectory = "/app";
        session.skey = String(skey);
        session.profile.cn.set(cn);
        session.profile.dialCode.set("+27");
        session.profile.country.set("South Africa (27)");
        session.profile.credits.set("50");
        logIn("1");
    }

    static bool settled(const RequestWorker& worker) { return ::settled({&worker}); }

    std::unique_ptr<Zupd> zupd;
};
