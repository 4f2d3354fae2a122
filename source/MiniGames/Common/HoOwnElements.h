#pragma once

class ESceneElement;
class EValue;
class HoScene;

// The elements a mini-game's figures are made of (its kinds, particles, path markers) come from
// the script's cells, which may name another scene's. A figure keeps its element and picture for
// as long as it lives, and another scene's would go with that scene's clear under it: only the
// game's own scene's elements showing its own pictures are taken (a clone of another scene's
// element shows that scene's), and the first other one is told once among the scene's told
// causes (again after the game forgets them on a reset).
class HoOwnElements {
public:
    // game: the log's prefix ("zuma"); roles: what the elements stand for ("a ball or a particle").
    HoOwnElements(const char* game, const char* roles) : game_(game), roles_(roles) {}
    // The element the cell holds when it is one of scene's; null otherwise.
    ESceneElement* take(const HoScene& scene, const EValue* cell) const;

private:
    const char* game_;
    const char* roles_;
};
