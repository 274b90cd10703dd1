#pragma once
// What the inspector shows of one thing, gathered in one place so that the window's inspector
// and questrel-sim's --inspect read the same fields the same way.
//
// InspectThing only reads: it calls const operations, makes no draws from the random generator
// and changes no thing, list or link. The report holds plain values and ids, never a pointer
// into the world, so it stays valid after the thing has been freed (the inspector keeps the
// last report of a thing that has gone).

#include <cstdint>
#include <string>
#include <vector>

class AIThing;

/// One step of a Questrel bot's plan.
struct AIGoalReport {
    std::string Action;          ///< "go to", "grab", "stand before", "give", "kick to" or "wait"
    int64_t ObjectId = -1;       ///< the thing acted on, -1 when none (or gone)
    std::string ObjectKind;      ///< its kind name, "" when none
    int64_t DestinationId = -1;  ///< the thing kicked towards, -1 when none
    float Reach = 0;
    bool Done = false;     ///< the cursor has passed it
    bool Current = false;  ///< the step being worked on
};

struct AIThingReport {
    int64_t Id = -1;
    int32_t Kind = -1;
    std::string KindName;
    std::string Description;  ///< the thing's describing string
    int32_t Age = 0;
    float X = 0, Y = 0, H = 0;
    float VX = 0, VY = 0, VH = 0;
    float Direction = 0;  ///< radians

    bool Living = false;  ///< the next two mean something
    int32_t Health = 0;
    int32_t DeathTicks = 0;

    bool Creature = false;  ///< Mood, holds and focus mean something
    int32_t Mood = 0;
    int64_t HoldsId = -1;  ///< -1 when the hand is empty
    std::string HoldsKind;
    int64_t FocusId = -1;  ///< -1 when nothing is in focus
    std::string FocusKind;

    bool Questrel = false;  ///< the squad and plan fields mean something
    int64_t SquadId = -1;   ///< -1 when in no squad
    std::string Role;       ///< "keeper", "striker" or "support"
    bool Controlled = false;
    bool PlanActive = false;
    std::vector<AIGoalReport> Plan;  ///< the plan's steps in order

    bool Net = false;  ///< Score and NetSquadId mean something
    int32_t Score = 0;
    int64_t NetSquadId = -1;

    bool Tree = false;  ///< FruitCountdown means something
    int32_t FruitCountdown = 0;
};

/// The thing's fields as they stand. Safe between ticks on any thing still allocated.
AIThingReport InspectThing(const AIThing& thing);
/// The report as one JSON object; a report of a thing that has gone carries "gone_at".
std::string ThingReportJson(const AIThingReport& report, int32_t goneAtTick = -1);
/// Mood bits as words ("content hungry"); "none" for 0.
std::string MoodWords(int32_t mood);
