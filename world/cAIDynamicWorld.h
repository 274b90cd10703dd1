#pragma once
// The user's side of the world, shared by the window and questrel-sim: the dynamic-world step
// that keeps nature topped up, the handles on the user's bot and the errand squad, and the
// placing, building and clearing that the toolbar and the Clear menu do.

#include <cstdint>
#include <functional>

class AIEnvironment;
class AIGlobalBot;
class AILink;
class AIPosition;
class AIQuestrel;
class AIReality;
class AIThing;
class AIThingList;

/// Adds at most one thing of a kind: every 8th tick a tree while fewer than 12 stand, else a
/// bird and a crab while they are few; every 32nd tick the hunters. Reads the tick count before
/// this frame's tick, so call it before AIReality::Tick. Between ticks only.
void RunDynamicWorld(AIReality& reality);

/// The user's handles on the world: the bot the keyboard drives, whether it drives it, and the
/// squad that runs the errands. Both things are held through links in the environment's Links,
/// so a handle reads as none from the moment its thing leaves the world. The window holds one
/// and hands it to its steering; questrel-sim holds its own. Best destroyed before the
/// environment (after it, it leaves the links to the environment's container).
class AIUserControl {
public:
    /// Makes the two links in the environment's Links container.
    explicit AIUserControl(AIEnvironment& environment);
    /// Holds on in another environment once the one it was made in has been freed (a world file
    /// opened in its place took the old links with it): two new links there, both handles none
    /// and the keyboard on the camera until they are set again.
    void Rebind(AIEnvironment& environment);
    /// Removes the two links from Links (which frees them) while the environment still exists.
    ~AIUserControl();

    AIUserControl(const AIUserControl&) = delete;
    AIUserControl& operator=(const AIUserControl&) = delete;

    /// The user's bot, or none once it has left the world (or was never set).
    AIQuestrel* UserBot() const;
    /// Holds the bot; none forgets the old one.
    void SetUserBot(AIQuestrel* bot);
    /// True while the keyboard drives the user's bot rather than the camera.
    bool BotControl() const { return KeyboardOnBot; }
    void SetBotControl(bool on) { KeyboardOnBot = on; }

    /// The squad that takes the errands: the one taken last while it is in the world, else the
    /// first squad now in the world, else none.
    AIGlobalBot* GlobalBot() const;
    /// Holds the squad; none forgets the old one.
    void SetGlobalBot(AIGlobalBot* squad);
    /// Takes the first squad in the world, or none.
    void TakeFirstGlobalBot();

protected:
    AIEnvironment* Environment;

private:
    AILink* UserLink = nullptr;
    AILink* SquadLink = nullptr;
    bool KeyboardOnBot = false;
};

// --- the toolbar's world side: each returns what it made, or none when the world refused

/// "New Ball": a ball put at the spot (place and heading); a football also becomes a solid.
AIThing* PlaceBall(AIThingList& things, const AIPosition& spot, bool football);
/// "Structure": 32 bricks, each placed by the brick factory; returns how many were made.
int32_t PlaceBrickHeap(AIThingList& things);
/// "New Control Bot" while the keyboard drives the camera: the first Questrel bot of the world,
/// else a new one, becomes the user's bot and takes the keyboard. Nothing changes when no bot
/// can be had. Returns the bot or none.
AIQuestrel* TakeControlBot(AIThingList& things, AIUserControl& control);
/// "Bomb": the user's bot drops a bomb at its next tick; only while the keyboard drives it.
void UserBotBomb(AIUserControl& control);

/// What became of an errand: the squad's member that took it, or why none did.
enum class AIErrandResult {
    Taken,     ///< Taker runs it
    NoneFree,  ///< asked, but every member of the squad was busy or the user's own
    NoThing,   ///< nothing of the kind to fetch or kick back
    NoSquad,   ///< no squad in the world to ask
    NoUserBot, ///< the user has no bot to run it for
};
struct AIErrand {
    AIErrandResult Result = AIErrandResult::NoUserBot;
    /// The member that took it; valid until that bot leaves the world.
    AIQuestrel* Taker = nullptr;
    /// True when the squad was asked (whether or not a member was free).
    bool Asked() const { return Result == AIErrandResult::Taken || Result == AIErrandResult::NoneFree; }
};

/// The errands, given by the errand squad on behalf of the user's bot. Each does nothing when
/// the user's bot, the squad or the thing to fetch is missing (looked for in that order).
AIErrand FetchBallErrand(AIThingList& things, const AIUserControl& control);
AIErrand KickReturnErrand(AIThingList& things, const AIUserControl& control);
AIErrand FetchBirdErrand(AIThingList& things, const AIUserControl& control);
AIErrand FetchAppleErrand(AIThingList& things, const AIUserControl& control);

/// Where a castle stands: 5 left of and 10 beyond the user's bot while the keyboard drives it,
/// else at (-20, 50).
struct AIBuildOrigin {
    float X = -20;
    float Y = 50;
};
AIBuildOrigin CastleOrigin(const AIUserControl& control);

/// Removes every brick, runs the frame step so that they leave the world and free their count,
/// then drops a castle (levels, brick size) at CastleOrigin. frameStep must tick the world and
/// free the departed things.
void RebuildCastle(AIReality& reality, const AIUserControl& control, int32_t levels, int32_t size,
                   const std::function<void()>& frameStep);
/// As RebuildCastle with pillars and slabs, always at (-20, 50).
void RebuildStructure(AIReality& reality, int32_t levels, int32_t size, const std::function<void()>& frameStep);

/// "&Boxes": every brick leaves the world at the end of the next tick.
void ClearBricks(AIThingList& things);

/// "&Everything", the world side: forgets the user's bot and takes the keyboard from it, removes
/// every thing, runs the frame step so that they leave the world (their counts freed, their
/// squads and nets gone), then makes a new controlled bot as the user's bot (with it a new squad
/// and nets), gives it the keyboard and takes the first squad for the errands. Returns the new
/// bot, or none when the world refused one (the keyboard then stays with the camera).
AIQuestrel* ClearEverything(AIReality& reality, AIUserControl& control, const std::function<void()>& frameStep);

/// The gravity control: vertical gravity := -position / 1000 (0 .. 100 gives 0 .. -0.1).
void SetGravityFromControl(AIEnvironment& environment, int32_t position);
