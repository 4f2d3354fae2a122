/*
 * Runs a table of addresses through KUrlOpener with a handler that records instead of opening
 * anything: http and https reach it unchanged, whatever the case of the scheme, and the rest are
 * refused with a log line.
 */
#include "Platform/System/KLog.h"
#include "Platform/System/KUrlOpener.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(KUrlOpener, OnlyWebAddressesReachTheOpener) {
    std::vector<std::string> opened;
    KUrlOpener::setHandler([&opened](const std::string& url) { opened.push_back(url); });
    struct Case {
        const char* url;
        bool opens;
    };
    const Case cases[] = {
        {"https://example.org/survey?a=1&b=2", true},
        {"HTTP://example.org/", true},
        {"http://example.org/$(reboot); `id`", true}, // one argument, no shell: opened as it stands
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"/usr/bin/xterm", false},
        {"https:/", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        KLog::clear();
        opened.clear();
        EXPECT_EQ(KUrlOpener::open(c.url), c.opens);
        EXPECT_EQ(opened.size(), c.opens ? 1u : 0u);
        if (c.opens) {
            EXPECT_EQ(opened[0], c.url);
        } else {
            EXPECT_NE(KLog::contents().find("Link refused"), std::string::npos);
        }
    }
    // The handler holds a reference to the local vector, so it must be removed before the test
    // returns.
    KUrlOpener::setHandler(nullptr);
}
