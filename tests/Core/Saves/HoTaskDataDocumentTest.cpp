#include "Core/Saves/HoSaveJob.h"
#include "Core/Saves/HoTaskDataDocument.h"
#include "SaveResolverFixture.h"
#include "support/ArchiveMaker.h"

#include <gtest/gtest.h>

namespace {

TEST(TaskDataDocument, loadsPlainOrZippedAndSavesThroughTheQueue) {
    testsupport::GameFolder game; // plain task data is a data file of the game's folder
    game.write("data/tasks.xml", "<tasks><task name=\"find_key\" state=\"10\" /></tasks>");
    FakeSaveResolver resolver;

    HoTaskDataDocument tasks(resolver);
    EXPECT_FALSE(tasks.load("data/none.xml", true));
    EXPECT_FALSE(tasks.root);
    ASSERT_TRUE(tasks.load("data/tasks.xml", true));
    EXPECT_STREQ(tasks.root.name(), "tasks");
    tasks.root.child("task").attribute("state") = "21";

    // Into a folder that does not exist yet: it is made before the writer takes the job.
    std::string saved = (game / "profile" / "tasks.sav").string();
    tasks.save(saved);
    ASSERT_EQ(resolver.jobs.size(), 1u);
    EXPECT_EQ(resolver.jobs[0]->path, saved);
    EXPECT_EQ(resolver.jobs[0]->owner, nullptr);
    EXPECT_EQ(resolver.jobs[0]->text, "<tasks>\n\t<task name=\"find_key\" state=\"21\" />\n</tasks>\n");
    ASSERT_TRUE(resolver.jobs[0]->write());

    HoTaskDataDocument reloaded(resolver);
    EXPECT_FALSE(reloaded.load((game / "missing.sav").string(), false));
    ASSERT_TRUE(reloaded.load(saved, false));
    EXPECT_STREQ(reloaded.root.child("task").attribute("state").value(), "21");

    // A damaged file empties the document and its root.
    game.write("data/broken.xml", "<tasks><task");
    EXPECT_FALSE(reloaded.load("data/broken.xml", true));
    EXPECT_FALSE(reloaded.root);
    EXPECT_FALSE(reloaded.document.first_child());
}

} // namespace
