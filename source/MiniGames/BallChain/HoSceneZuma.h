#pragma once

#include "MiniGames/Common/HoBoardPicture.h"
#include "MiniGames/Common/HoGunPlaces.h"
#include "MiniGames/Common/HoOwnElements.h"
#include "SceneObjects/Element/ESceneLink.h"
#include "SceneObjects/Figures/HoFigure.h"
#include "SceneObjects/Renderables/HoSceneImage.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/Runtime/HoScriptLinks.h"

#include <memory>
#include <vector>

class ESceneElement;
class ESceneGroup;
class HoContent;
class HoRenderImage;
class HoScriptCommand;
class HoScriptFunction;

// The ball-chain shooter (the scene named "zuma").
//
// A chain of balls rolls along a path laid as a spline through the control-point elements of
// "#zuma_main_points"; the gun ("gun") turns to the pointer and a click shoots the ball shown on
// "place_00"; a shot that touches the chain is carried into it while a gap opens, and runs of
// three or more of one colour burst. The script switches play on ("#zuma_enable"), tunes it
// through the "#zuma_*" variables (read at each use), restarts it with "zuma_reset", swaps the
// two balls with "swap_bullets" and hears about it through the functions it declares
// ("onGunFired", "onHit", "onDestroyed", "onBallReachedEnd", "have_special",
// "first_ball_position"). The board draws where the "render" element stands in the scene's
// draw order. The chain is not saved: after a load the game sets up afresh.
//
// Ownership: the scene owns every figure (chain, dying list, markers, shot, placeholder, the
// spare figures kept for reuse) and the board renderable; figures borrow the scene's elements,
// so they go before the scene's pools (clear, destructor). Script values (options, particles)
// are borrowed cells of the scene's context, bound again after a clear; the lists of kinds and
// points and the barriers' group are held by handles, as the script may set another scene's
// there.
class HoSceneZuma : public HoScene {
public:
    // A ball, the placeholder, a marker or a particle figure.
    class Figure : public HoFigure {
    public:
        enum Kind { kPlaceholder = 0, kBall = 1, kSpecial = 2, kSlow = 3, kBomb = 4 };

        // element: null for the placeholder.
        Figure(HoSceneZuma* owner, ESceneElement* element);
        // Puts the figure on path point k (clamped to the path), turned with the path when
        // "#zuma_balls_rotate" is not 0.
        void moveTo(int k);
        float diameter() const { return width * scaleX; }
        float radius() const { return diameter() * 0.5f; }
        // The state of a new figure of element (spare figures are reused).
        void renew(ESceneElement* element);

        float previousX = 0, previousY = 0;
        HoSceneZuma* zuma;
        int pathIndex = -1;
        int kind = kPlaceholder;
        int colour = 0;
        bool dying = false;
        int life = 0;
        int fadeDelay = 0;
        int previousPathIndex = 0;
        float baseAngle = 0;
        bool pullingBack = false;
    };
    using FigurePtr = std::unique_ptr<Figure>;
    struct PathPoint {
        float x, y;
    };

    // content: null for a scene outside any content set (fuzzing, benchmarks).
    explicit HoSceneZuma(HoContent* content);
    ~HoSceneZuma() override;
    // The factory's creator for the class key "HoSceneZuma".
    static std::unique_ptr<HoScene> create(HoContent* content);

    void tickScene() override;
    // Gives the render element its own picture back before the elements go, then binds the
    // options of the new script context.
    void clear() override;

    // --- The game (HoSceneZuma.cpp) ---
    void resetGame();
    // Frees the chain, the dying list, the markers, the shot and the path; then resetGame.
    void clearGame(bool thenReset);
    // True once every part was found.
    bool setupBoard();
    void aim();
    void fire();
    void chooseNext();
    void swapBullets();
    // Place slot shows the ball kind's picture.
    void showBall(int slot, ESceneElement* ball);
    // The board at the render element's place in the draw order (HoSceneZumaDraw.cpp).
    void drawBoard(float alpha);

    // --- Path and rules (HoSceneZumaPath.cpp, HoSceneZumaRules.cpp) ---
    void buildPath();
    // The Catmull-Rom samples through the points, 101 a segment (none for fewer than two).
    static std::vector<PathPoint> sampleSpline(const std::vector<PathPoint>& points);
    // Walks the samples one pixel at a time into the path; markers for the control points.
    // False, with no path, when the walk would outgrow the length (points too far out for a
    // pixel step); true for no samples or a length of a pixel or less, leaving all as it was.
    bool resamplePath(const std::vector<PathPoint>& samples, float length);
    void advanceChain();
    void updateShot();
    void updateDying();
    void matchAt(int i);
    void destroyAt(int n);
    // The chain speed this tick before the slow timer, in path points.
    float chainSpeed() const;

    // --- What tests, bots and benchmarks read ---
    bool isSetUp() const { return setUp_; }
    const std::vector<PathPoint>& path() const { return path_; }
    const std::vector<float>& directions() const { return directions_; }
    int pathCount() const { return int(path_.size()); }
    float pathLength() const { return pathLength_; }
    std::vector<FigurePtr>& chain() { return chain_; }
    std::vector<FigurePtr>& dyingList() { return dying_; }
    const std::vector<FigurePtr>& markers() const { return markers_; }
    Figure* shot() const { return shot_.get(); }
    Figure* placeholder() const { return placeholder_; }
    bool inserting() const { return inserting_; }
    int insertIndex() const { return insertIndex_; }
    int currentColour() const { return currentColour_; }
    int nextColour() const { return nextColour_; }
    int ballKindCount() const;
    ESceneElement* gun() const { return gun_; }
    ESceneElement* place(int i) const { return places_.place(i); }
    ESceneElement* renderElement() const { return renderElement_; }
    float spawnedCount() const { return spawned_; }
    float slowTimer() const { return slowTimer_; }
    void setSlowTimer(float ticks) { slowTimer_ = ticks; }
    void setSpawnedCount(float count) { spawned_ = count; }
    // The shot's velocity, pixels per tick.
    float shotVelocityX() const { return velocityX_; }
    float shotVelocityY() const { return velocityY_; }
    // A new ball of a ball kind (kind 1, that colour) or of an element with the kind and colour
    // given; null when the kind does not exist. Reuses a spare figure.
    FigurePtr makeBall(int colour);
    FigurePtr makeFigure(ESceneElement* element, int kind, int colour);
    // The ball kind's element; null outside the kinds.
    ESceneElement* ballElement(int colour) const;
    // The element a kind, particle or path point cell names, when it is one of this scene's:
    // figures borrow it, and another scene's would go with that scene's clear (told once).
    ESceneElement* ownElement(const EValue* value) const;
    // An option's number now (its default when it holds none).
    float option(int which) const;
    enum Option {
        kEnable, kSpecialChance, kBombRadius, kSlowDuration, kBombChance, kSlowChance, kStartSpeed,
        kNormalSpeedAfter, kNormalSpeed, kBackwardSpeed, kBulletSpeed, kBallsRotate, kOptionCount
    };
    // The pointer the gun follows, in scene units.
    void pointer(float& x, float& y) const;
    // The integer part of a number from data, within +-1e9 (NaN 0), so that sums of indices,
    // sizes and speeds stay inside int.
    static int whole(float x);

private:
    static void nativeReset(void* scene, HoScriptCommand* command);
    static void nativeSwapBullets(void* scene, HoScriptCommand* command);
    // On every reset, which follows every new script context (clear): the natives' records
    // live as long as their context.
    void installNatives();
    void bindOptions();
    void takeClick();
    bool clickIgnored(float x, float y) const;
    // Set-up steps. A set-up that waits for a part asks every tick; what it found by name
    // stays found until the next reset, so that the wait costs no name lookups.
    ESceneElement* found(ESceneElement*& cell, const char* name);
    void bindBallKinds();
    void bindRenderElement();
    // The largest ball diameter of every kind that can spawn.
    float largestDiameter() const;
    // Fills the kept storage for a path full of balls bursting at once.
    void keepRoomForBalls() const;

    // Rules (HoSceneZumaRules.cpp).
    void spawn();
    // Item c of the chain reached the path's end; c is where the advance goes on.
    void reachEnd(size_t& c);
    // The balls ahead of chain item c that its pushing reaches close up to it, as the next
    // advance would put them; false when none moved.
    bool closeUpAhead(size_t c);
    // The shot takes the placeholder's slot; moved: to the placeholder's path point.
    void landShot(bool moved);
    void startInsertion(size_t ball);
    void stepInsertion();
    void dropShot();
    void addParticle(Figure& figure, int particle);
    void burst(Figure& figure, int particle, int life, int fadeDelay);
    void retire(FigurePtr figure);
    // Removes chain item i (keeping order) and hands it over.
    FigurePtr takeChainItem(size_t i);
    // The insert index follows the placeholder when items before it come or go.
    void syncInsertIndex();
    int clampIndex(int k) const;

    // Events.
    HoScriptFunction* declared(const char* name);
    void raiseBall(const char* event, const Figure& ball);
    void raiseFirstBallPosition(const Figure& ball);
    void raiseHaveSpecial();
    // Runs a reset asked while the tick walks the chain.
    void runPendingReset();

    HoContent* content_;
    bool setUp_ = false;
    std::vector<PathPoint> path_;
    std::vector<float> directions_;
    float pathLength_ = 0;
    HoOwnElements own_{"zuma", "a ball, a particle or a path point"};
    // The control points of the last path that came out unusable (refused or of no length).
    std::vector<PathPoint> unusablePoints_;
    EValueArrayLink controlPoints_;
    EValueArrayLink ballKinds_;
    EValueArrayLink specialKinds_;
    std::vector<FigurePtr> chain_;
    std::vector<FigurePtr> dying_;
    ESceneElement* gun_ = nullptr;
    FigurePtr shot_;
    // Owned by the chain while inserting, else by placeholderStore_.
    Figure* placeholder_ = nullptr;
    FigurePtr placeholderStore_;
    bool inserting_ = false;
    ESceneElement* renderElement_ = nullptr;
    ESceneElement* bombElement_ = nullptr;
    ESceneElement* slowElement_ = nullptr;
    struct Found {
        ESceneElement *render = nullptr, *bomb = nullptr, *slow = nullptr;
        EValue* balls = nullptr; // the cell of "$ball"
    } found_;
    int startIndex_ = 100;
    float spawned_ = 0;
    float velocityX_ = 0, velocityY_ = 0;
    int insertIndex_ = -1;
    HoGunPlaces places_;
    int currentColour_ = 0, nextColour_ = 1;
    EValue* options_[kOptionCount] = {};
    EValue* particles_[5] = {};
    float slowTimer_ = 0;
    std::vector<FigurePtr> markers_;
    ESceneGroupLink barriers_; // may be another scene's group
    bool destroyed_ = false, special_ = false;
    EValue* clickIgnore_ = nullptr;
    HoBoardPicture picture_;
    // Figures that burst or left, kept for the next ones.
    std::vector<FigurePtr> spare_;
    // What the rules carry from tick to tick.
    float speedRemainder_ = 0;
    int insertSteps_ = 0, insertStepsLeft_ = 0;
    float insertGrowth_ = 0;
    float hitX_ = 0, hitY_ = 0;
    // The tick is walking the chain: a "zuma_reset" from an event waits for its end.
    bool walking_ = false;
    bool resetPending_ = false;
};

// The render element's picture while the ball-chain board is shown: it draws the board.
class HoRenderImage : public HoBoardImage<HoSceneZuma> {
public:
    using HoBoardImage::HoBoardImage;
};
