// The main of every test program. A program holds the tests of one test folder; ctest runs it
// once per test file with --test_file=<path under tests/>, which keeps only the tests that file
// defines, so each file stays a ctest test of its own. A run that selects no test fails: a
// mistyped file or filter never passes by running nothing. A test that leaves the process's
// shared state changed fails (SharedStateCheck.h), so the tests of a program pass whole, in any
// order, as they do file by file.
#include "SharedStateCheck.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// "Suite.Test" of every test defined in the file whose path ends with "/" + file, ':'-separated.
std::string testsOfFile(const std::string& file) {
    const std::string tail = "/" + file;
    std::string filter;
    const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
    for (int s = 0; s < unit.total_test_suite_count(); ++s) {
        const testing::TestSuite& suite = *unit.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const testing::TestInfo& test = *suite.GetTestInfo(t);
            if (!std::string_view(test.file()).ends_with(tail))
                continue;
            if (!filter.empty())
                filter += ':';
            filter.append(suite.name()).append(".").append(test.name());
        }
    }
    return filter;
}

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    constexpr std::string_view kFileFlag = "--test_file=";
    std::string file;
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]).starts_with(kFileFlag))
            file = argv[i] + kFileFlag.size();
    if (!file.empty()) {
        if (GTEST_FLAG_GET(filter) != "*") {
            std::fprintf(stderr, "--test_file and --gtest_filter do not combine\n");
            return 1;
        }
        const std::string filter = testsOfFile(file);
        if (filter.empty()) {
            std::fprintf(stderr, "no test is defined in %s\n", file.c_str());
            return 1;
        }
        GTEST_FLAG_SET(filter, filter);
    }
    // After the printer: the ends of tests reach the listeners last first, so a test that the
    // check fails is shown as failed.
    testing::UnitTest::GetInstance()->listeners().Append(new SharedStateCheck);
    const int result = RUN_ALL_TESTS();
    if (testing::UnitTest::GetInstance()->test_to_run_count() == 0) {
        std::fprintf(stderr, "no test matches the filter\n");
        return 1;
    }
    return result;
}
