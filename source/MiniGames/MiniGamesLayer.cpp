/*
 * Ties scene class keys to the static create functions of the mini-game scenes, so the scene-kind
 * factory can build them without including their headers, and puts the commands of one match-3
 * engine into their registry.
 */
#include "MiniGames/MiniGamesLayer.h"

#include "Game/Content/Scenes/SceneTypeResolver.h"
#include "Game/GameLayer.h"
#include "MiniGames/BallChain/HoSceneZuma.h"
#include "MiniGames/BubbleShooter/HoSceneBubbleShooter.h"
#include "MiniGames/Credits/ESceneCredits.h"
#include "MiniGames/Mahjong/HoSceneMahjong.h"
#include "MiniGames/Match3Engine/EMatch3.h"
#include "MiniGames/Match3Engine/EMatch3Commands.h"
#include "MiniGames/Match3Scene/HoScenesMatch3.h"
#include "MiniGames/StrategyGuide/HoSceneStrategyGuide.h"
#include "MiniGames/Untangle/HoSceneUntangle.h"

void installMiniGames() {
    installGameLayer();
    // The keys are plain strings, not derived from the classes, so renaming a class leaves its key
    // as it was.
    SceneTypeResolver::registerCreator("HoScenesMatch3", &HoScenesMatch3::create);
    SceneTypeResolver::registerCreator("HoSceneZuma", &HoSceneZuma::create);
    SceneTypeResolver::registerCreator("HoSceneMahjong", &HoSceneMahjong::create);
    SceneTypeResolver::registerCreator("HoSceneUntangle", &HoSceneUntangle::create);
    SceneTypeResolver::registerCreator("ESceneCredits", &ESceneCredits::create);
    SceneTypeResolver::registerCreator("HoSceneStrategyGuide", &HoSceneStrategyGuide::create);
    SceneTypeResolver::registerCreator("HoSceneBubbleShooter", &HoSceneBubbleShooter::create);
    // This key includes the namespace, unlike the others, and has to be asked for in that form.
    SceneTypeResolver::registerCreator("NSMatch3::EMatch3", &NSMatch3::EMatch3::create);
    // The registry is read-only once scripts run, so the table goes in now, not with the first scene.
    NSMatch3::EMatch3Commands::registerOnce();
}
