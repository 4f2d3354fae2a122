#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The state of the process that every test of a program shares: the current folder, the file
// layer's base folder and mounted archives, and the environment variables the tests point at
// temporary folders. A test that changes one and does not put it back fails here, by name, and
// the state is put back so that the tests after it run as they would alone.
class SharedStateCheck : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo& test) override;
    void OnTestEnd(const testing::TestInfo& test) override;

private:
    struct State {
        std::filesystem::path folder;
        std::string base;
        std::vector<std::string> archives;
        std::vector<std::optional<std::string>> environment;
        bool operator==(const State&) const = default;
    };
    static State current();
    static void restore(const State& state);

    State before_;
};
