#pragma once

// Installs the game layer, then registers each mini-game's scene class with the scene-kind
// factory under its class key. Called once by the program before the game starts; idempotent.
void installMiniGames();
