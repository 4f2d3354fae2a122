/*
 * Runs the store commands and the network query from a script, collecting the texts the engine
 * hands to its message callback and reading the query's results from script variables.
 */
#include "Core/App/HoEngine.h"
#include "SceneCommandsFixture.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using scenecommands::SceneStage;

TEST(HoPlatformCommands, storeHooksTellTheMessageCallbackAndTheNetworkIsAlwaysThere) {
    testsupport::IsolatedHome home;
    HoEngine engine(nullptr);
    std::vector<std::string> messages;
    engine.messageUserData = &messages;
    engine.messageCallback = [](const char* text, void* user, HoEngine*) {
        static_cast<std::vector<std::string>*>(user)->push_back(text);
    };
    SceneStage stage;
    // $net starts at 0, so its 1 has to come from the command; $fresh has no value beforehand and
    // must get one too.
    stage.run("init {\n nuv_rate 5\n nuv_tell_friend\n set $net 0\n ios_network_state $net\n"
              " ios_network_state $fresh\n}\n");
    EXPECT_EQ(messages, (std::vector<std::string>{"NUV rate game", "NUV Tell a friend"}));
    EXPECT_EQ(stage.variable("$net")->number(), 1);
    EXPECT_EQ(stage.variable("$fresh")->number(), 1);
}
