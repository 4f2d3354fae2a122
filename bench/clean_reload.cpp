// A clean reload ("goto_clean") of a location of 100 elements and tasks in a set of 20 scenes,
// with the game scene holding 0 or 5000 game variables and lists (the cells a reload sweeps for
// references into the location) and the old location freed after: the CPU time of one reload,
// side by side for the two game scenes. The sweep should stay a small part of the reload.
#include "Content/ContentFixture.h"
#include "Game/Content/HoContent.h"
#include "SceneObjects/Scene/HoScene.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void BM_CleanReload(benchmark::State& state) {
    const int gameVariables = int(state.range(0));
    ContentFixture fixture;
    std::string scene, script, game = "init {\n";
    for (int i = 0; i < 100; ++i) {
        const std::string n = std::to_string(i);
        scene += "O e" + n + "\nW 20\nH 20\nX 1\nK 0 " + std::to_string(20 + i * 4) + "\nY 1\nK 0 100\n";
        script += "task t" + n + " $e" + n + " {\n on_click 0 {\n  complete\n }\n}\n";
    }
    // Every tenth game variable a list of three texts.
    for (int i = 0; i < gameVariables; ++i)
        game += i % 10 ? " set ##v" + std::to_string(i) + " " + std::to_string(i) + "\n"
                       : " set $t axbxc\n string_split ##l" + std::to_string(i) + " $t x\n";
    game += "}\n";
    std::vector<std::string> paths{"data/c/scenes/hall/hall"};
    for (int i = 0; i < 19; ++i)
        paths.push_back("data/c/scenes/room" + std::to_string(i) + "/room" + std::to_string(i));
    fixture.writeSet("startup=hall\nscenes.paths.gameplay=scenes/\n", paths);
    fixture.write("data/game.script", game);
    fixture.write("data/c/scenes/hall/hall.scene", scene);
    fixture.write("data/c/scenes/hall/hall.script", script + "init {\n set ##lamp $e1\n}\n");
    for (int i = 0; i < 19; ++i)
        fixture.write("data/c/scenes/room" + std::to_string(i) + "/room" + std::to_string(i) + ".scene", scene);
    fixture.startEngine();
    HoContent& content = fixture.current();
    for (int i = 0; i < 1000 && (content.transitionState != kTransitionNone || !content.scenes().activeScene()); ++i)
        content.tick();
    HoScene* hall = content.scenes().findScene("hall");
    HoScene* gameScene = content.scenes().gameScene();
    if (!hall || !gameScene || content.scenes().activeScene() != hall) {
        std::fprintf(stderr, "clean_reload: the hall did not open\n");
        std::exit(1);
    }
    for (auto _ : state) {
        fixture.runInScene(*gameScene, "goto_clean hall");
        hall->dropRetired();
    }
    fixture.printed();
}

} // namespace

BENCHMARK(BM_CleanReload)->Arg(0)->Arg(5000)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
