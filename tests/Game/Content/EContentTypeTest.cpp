/*
 * Builds a content type from each name in a table and checks its number and the text it keeps.
 */
#include "Game/Content/EContentType.h"
#include "Core/Base/Values/EComponent.h"

#include <gtest/gtest.h>

#include <type_traits>

static_assert(std::is_base_of_v<EComponent, EContentType> && std::is_base_of_v<EObject, EComponent>);

TEST(EContentType, KindFollowsTheName) {
    struct Case {
        const char* name;
        int kind;
        const char* kept;
    };
    // Only the exact, lower-case name gives a number: "Main" and a longer name starting with
    // "main" give 0. The last name has 40 characters and keeps 32.
    const Case cases[] = {
        {"main", 10, "main"},
        {"se", 20, "se"},
        {"ce", 30, "ce"},
        {"bonus", 0, "bonus"},
        {"Main", 0, "Main"},
        {"main_story_content_with_a_very_long_name", 0, "main_story_content_with_a_very_l"},
    };
    for (const Case& c : cases) {
        EContentType type(c.name);
        EXPECT_EQ(type.kind, c.kind) << c.name;
        EXPECT_EQ(type.name, c.kept) << c.name;
    }
}
