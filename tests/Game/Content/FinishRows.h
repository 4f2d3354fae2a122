#pragma once

#include "support/TestNames.h"

#include "Platform/System/KLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Tables of finish rows run in both save forms.
namespace finishrows {

inline std::string caseName(const char* what, bool xml) {
    return testNameOfRow(what) + (xml ? "_xml" : "_binary");
}

// The hall's task; "done" completes it, which asks the save after a task (lazy_load=1).
inline constexpr const char* kHallTask = "task light $fan {\n on_click 0 { }\n}\ninit {\n enable @light\n}\n"
                                         "fun done {\n set ##progress 7\n complete @light\n}\n";

// A row of a table in one save form.
template <class Row> struct FormCase {
    const Row* row;
    bool xml;
};

// The rows in the binary form, and in the XML form too where inXml says so.
template <class Row, size_t N, class InXml> std::vector<FormCase<Row>> formCases(const Row (&rows)[N], InXml inXml) {
    std::vector<FormCase<Row>> cases;
    for (const Row& row : rows)
        for (bool xml : {false, true})
            if (!xml || inXml(row))
                cases.push_back({&row, xml});
    return cases;
}

template <class Row> std::string formCaseName(const ::testing::TestParamInfo<FormCase<Row>>& info) {
    return caseName(info.param.row->what, info.param.xml);
}

// How often the log has the text.
inline int logCount(const std::string& text) {
    const std::string log = KLog::contents();
    int found = 0;
    for (size_t at = 0; (at = log.find(text, at)) != std::string::npos; ++at)
        ++found;
    return found;
}

} // namespace finishrows
