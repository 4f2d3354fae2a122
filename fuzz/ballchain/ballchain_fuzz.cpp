// A ball-chain scene made of the input's bytes, as a scene file and script would set it up:
// the control points (count and places, some far out or not numbers), the ball kinds and
// special kinds (sizes, some not elements), the bomb and slow balls and every option. It must
// set up or refuse (then a shot and a reset), or survive two hundred ticks with shots, bursts,
// swaps and a reset.
#include "FuzzSupport.h"

#include "Core/App/HoEngine.h"
#include "MiniGames/BallChain/HoSceneZuma.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Renderables/HoSceneImage.h"
#include "Script/Runtime/HoScriptContext.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

EValueArray* zumaFuzzKinds(fuzz::Bytes& in, HoSceneZuma& scene, const char* prefix, HoRenderable* image) {
    HoScriptContext& context = *scene.scriptContext();
    EValueArray* kinds = context.newArray();
    const int count = in.next() % 6;
    for (int i = 0; i < count; ++i) {
        EValue* item = context.newItemCell(*kinds, i);
        if (in.next() % 12 != 0) {
            ESceneElement* ball = fuzz::newElement(scene, prefix + std::to_string(i), image);
            ball->baseWidth = ball->baseHeight = fuzz::oddNumber(in, 0.25f);
            ball->transform.scaleX.setNumber(1); // as the element's update sets it
            ball->transform.scaleY.setNumber(1);
            item->setElement(ball);
        } else {
            item->setNumber(1); // not an element
        }
    }
    return kinds;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::miniGameStage();
    fuzz::Bytes in(data, size);
    HoSceneImage image; // a picture without texture: the scene only needs one to be there
    HoSceneZuma scene(nullptr);
    HoScriptContext& context = *scene.scriptContext();

    EValueArray* points = context.newArray();
    const int pointCount = in.next() % 9;
    for (int i = 0; i < pointCount; ++i) {
        ESceneElement* point = fuzz::newElement(scene, "cp" + std::to_string(i), nullptr);
        point->x.setNumber(fuzz::oddNumber(in, 4));
        point->y.setNumber(fuzz::oddNumber(in, 3));
        EValue* item = context.newItemCell(*points, i);
        item->setElement(point);
    }
    scene.findOrCreateVariable("#zuma_main_points")->value->setArray(points);
    EValueArray* balls = context.newArray();
    for (int i = 0; i < 2; ++i) {
        EValue* item = context.newItemCell(*balls, i);
        item->setArray(zumaFuzzKinds(in, scene, i == 0 ? "ball" : "special", &image));
    }
    EValue* ballVariable = scene.findOrCreateVariable("$ball")->value;
    if (in.next() % 2 == 0)
        ballVariable->setArray(balls);
    else
        ballVariable->assign(arrayItem(balls, 0)); // a plain list serves as both
    for (const char* name : {"gun", "render", "place_00", "place_01", "bomb", "slow"}) {
        ESceneElement* element = fuzz::newElement(scene, name, in.next() % 8 != 0 ? &image : nullptr);
        element->baseWidth = element->baseHeight = fuzz::oddNumber(in, 0.25f);
        element->x.setNumber(fuzz::oddNumber(in, 4));
        element->y.setNumber(fuzz::oddNumber(in, 3));
    }
    for (const char* name :
         {"#zuma_enable", "#zuma_special_chance", "#zuma_bomb_radius", "#zuma_slow_duration", "#zuma_bomb_chanse",
          "#zuma_slow_chanse", "#zuma_start_speed", "#zuma_normal_speed_after", "#zuma_normal_speed",
          "#zuma_backward_speed", "#zuma_bullet_speed", "#zuma_balls_rotate"})
        scene.findOrCreateVariable(name)->value->setNumber(fuzz::oddNumber(in, 0.5f));
    scene.findOrCreateVariable("#zuma_enable")->value->setNumber(in.next() % 4 == 0 ? 0.0f : 1.0f);
    const uint8_t particle = in.next();
    if (particle % 2)
        scene.findOrCreateVariable("#zuma_destroying_particle")->value->setElement(scene.findElement("bomb"));
    if (particle % 3 == 0)
        scene.findOrCreateVariable("#zuma_bomb_particle")->value->setElement(scene.findElement("slow"));

    // Two hundred ticks reach what four hundred did (the reset moved with them), at half the cost.
    bool setUp = false;
    for (int tick = 0; tick < 200; ++tick) {
        scene.tick();
        scene.drawBoard(1);
        setUp = setUp || scene.isSetUp();
        if (tick >= 2 && !setUp) {
            // Set-up takes the render element from the second tick on; nothing here changes the
            // data after that, so every later tick would only ask the same again. A shot and a
            // reset still run on the scene as it is.
            scene.fire();
            scene.clearGame(true);
            scene.tick();
            scene.tick();
            break;
        }
        const uint8_t action = in.next();
        const int chain = int(scene.chain().size());
        switch (action % 16) {
        case 1:
            scene.fire();
            break;
        case 2:
            scene.swapBullets();
            break;
        case 3:
            if (chain > 0)
                scene.matchAt(in.next() % chain);
            break;
        case 4:
            if (chain > 0)
                scene.destroyAt(in.next() % chain);
            break;
        case 5:
            if (tick > 150)
                scene.clearGame(true);
            break;
        default:
            break;
        }
    }
    return 0;
}
