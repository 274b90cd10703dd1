/*
 * Turns one thing into a flat report and a report into JSON text. InspectThing probes the thing
 * with dynamic_cast, fills the group of fields for each type that matches and sets that group's
 * flag. ThingReportJson works from the report alone and uses those flags to choose which keys to
 * write, so a new group needs a change in both. Links are flattened to ids on the way in, with -1
 * for no target. MoodWords stands apart from that path: the JSON carries the mood as a number.
 */
#include "world/cAIInspect.h"

#include <cmath>
#include <cstdio>

#include "life/cAICreature.h"
#include "life/cAIGoals.h"
#include "life/cAILife.h"
#include "life/cAIQuestrel.h"
#include "life/cAITrees.h"
#include "physics/cAIBrick.h"
#include "physics/cAILink.h"
#include "world/cAIThings.h"

namespace {

const char* ActionName(int32_t action)
{
    switch (action) {
    case ActGoTo: return "go to";
    case ActGrab: return "grab";
    case ActStandBefore: return "stand before";
    case ActGive: return "give";
    case ActKickTo: return "kick to";
    default: return "wait";
    }
}

const char* RoleName(int32_t role)
{
    switch (role) {
    case Keeper: return "keeper";
    case Support: return "support";
    default: return "striker";
    }
}

// Accepts a null link as well as one without a target; both give id -1 and an empty kind. The kind
// pointer may be null for callers that want only the id.
void LinkEnd(const AILink* link, int64_t& id, std::string* kind)
{
    const AIThing* thing = link ? link->TargetThing() : nullptr;
    id = thing ? thing->Id : -1;
    if (kind)
        *kind = thing ? KindName(thing->Kind) : "";
}

void InspectPlan(const AIQuestrel& bot, AIThingReport& r)
{
    r.Questrel = true;
    r.SquadId = bot.Squad ? bot.Squad->Id : -1;
    r.Role = RoleName(bot.Role);
    r.Controlled = bot.Controlled;
    // Squad and role are already filled here, so a bot without a plan still reports them and its
    // JSON shows an empty plan array.
    const AIGoalList* plan = bot.Plan.get();
    if (!plan)
        return;
    r.PlanActive = plan->IsActive();
    for (int32_t i = 0; i < plan->Count(); ++i) {
        const AIGoal& goal = *plan->Goal(i);
        AIGoalReport g;
        g.Action = ActionName(goal.Action);
        LinkEnd(goal.GoalObject, g.ObjectId, &g.ObjectKind);
        LinkEnd(goal.Destination, g.DestinationId, nullptr);
        g.Reach = goal.Reach;
        // With CurrentIndex 2 in an active plan, steps 0 and 1 are done, step 2 is current and
        // step 3 is neither. Once the plan is inactive every step counts as done and none as
        // current, whatever the index says.
        g.Done = !plan->IsActive() || i < plan->CurrentIndex;
        g.Current = plan->IsActive() && i == plan->CurrentIndex;
        r.Plan.push_back(g);
    }
}

// Three decimals, and a plain 0 for the values that are not numbers, so the JSON stays valid.
std::string Real(float value)
{
    if (!std::isfinite(value))
        return "null";
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(value));
    return text;
}

std::string Quoted(const std::string& text)
{
    std::string json = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            json += '\\';
            // The cast matters where char is signed: bytes from 0x80 up would be negative, pass
            // the test below 0x20 and be escaped. With it, UTF-8 text goes through unchanged.
            json += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
            json += escape;
        } else {
            json += c;
        }
    }
    return json += '"';
}

} // namespace

std::string MoodWords(int32_t mood)
{
    std::string words;
    const std::pair<int32_t, const char*> named[] = {
        {MoodContent, "content"}, {MoodHungry, "hungry"}, {MoodPlayful, "playful"}};
    for (const auto& [bit, word] : named)
        if (mood & bit) {
            if (!words.empty())
                words += ' ';
            words += word;
        }
    // Bits without a name are kept as one decimal number after the words, so an unknown mood still
    // shows instead of reading as "none".
    const int32_t others = mood & ~(MoodContent | MoodHungry | MoodPlayful);
    if (others != 0) {
        if (!words.empty())
            words += ' ';
        words += std::to_string(others);
    }
    return words.empty() ? "none" : words;
}

AIThingReport InspectThing(const AIThing& thing)
{
    AIThingReport r;
    r.Id = thing.Id;
    r.Kind = thing.Kind;
    r.KindName = KindName(thing.Kind);
    r.Description = thing.Describe();
    r.Age = thing.Age;
    // Without a position or a velocity the report keeps its zeros for those fields.
    if (const AIPosition* p = thing.Position.get()) {
        r.X = p->X;
        r.Y = p->Y;
        r.H = p->H;
        r.Direction = p->Direction;
        if (p->Velocity) {
            r.VX = p->Velocity->DX;
            r.VY = p->Velocity->DY;
            r.VH = p->Velocity->DH;
        }
    }
    // These tests are separate ifs, not an else chain, because one thing can match several types
    // and must then fill several groups.
    if (const auto* living = dynamic_cast<const AILivingThing*>(&thing)) {
        r.Living = true;
        r.Health = living->Health;
        r.DeathTicks = living->DeathTicks;
    }
    if (const auto* creature = dynamic_cast<const AICreature*>(&thing)) {
        r.Creature = true;
        r.Mood = creature->Mood;
        LinkEnd(creature->Holding, r.HoldsId, &r.HoldsKind);
        LinkEnd(creature->Focus, r.FocusId, &r.FocusKind);
    }
    if (const auto* bot = dynamic_cast<const AIQuestrel*>(&thing))
        InspectPlan(*bot, r);
    if (const auto* net = dynamic_cast<const AINet*>(&thing)) {
        r.Net = true;
        r.Score = net->Score;
        const AIGlobalBot* squad = net->SquadBot();
        r.NetSquadId = squad ? squad->Id : -1;
    }
    if (const auto* tree = dynamic_cast<const AITree*>(&thing)) {
        r.Tree = true;
        r.FruitCountdown = tree->FruitCountdown;
    }
    return r;
}

std::string ThingReportJson(const AIThingReport& r, int32_t goneAtTick)
{
    std::string json = "{\"id\":" + std::to_string(r.Id);
    json += ",\"kind\":" + Quoted(r.KindName);
    json += ",\"describe\":" + Quoted(r.Description);
    json += ",\"age\":" + std::to_string(r.Age);
    json += ",\"position\":[" + Real(r.X) + "," + Real(r.Y) + "," + Real(r.H) + "]";
    json += ",\"velocity\":[" + Real(r.VX) + "," + Real(r.VY) + "," + Real(r.VH) + "]";
    json += ",\"heading\":" + Real(r.Direction);
    if (r.Living) {
        json += ",\"health\":" + std::to_string(r.Health);
        json += ",\"dead\":";
        // Any nonzero DeathTicks counts as dead; Health is not consulted.
        json += r.DeathTicks != 0 ? "true" : "false";
    }
    if (r.Creature) {
        json += ",\"mood\":" + std::to_string(r.Mood);
        json += ",\"holds\":" + std::to_string(r.HoldsId);
        json += ",\"focus\":" + std::to_string(r.FocusId);
    }
    if (r.Questrel) {
        json += ",\"squad\":" + std::to_string(r.SquadId);
        json += ",\"role\":" + Quoted(r.Role);
        json += ",\"plan\":[";
        for (size_t i = 0; i < r.Plan.size(); ++i) {
            const AIGoalReport& g = r.Plan[i];
            if (i > 0)
                json += ',';
            json += "{\"action\":" + Quoted(g.Action) + ",\"object\":" + std::to_string(g.ObjectId);
            // The destination key is left out when there is none, while the object key is always
            // written, as -1 if need be.
            if (g.DestinationId != -1)
                json += ",\"destination\":" + std::to_string(g.DestinationId);
            json += ",\"current\":";
            json += g.Current ? "true" : "false";
            json += '}';
        }
        json += ']';
    }
    if (r.Net) {
        json += ",\"score\":" + std::to_string(r.Score);
        json += ",\"net_squad\":" + std::to_string(r.NetSquadId);
    }
    if (r.Tree)
        json += ",\"fruit_countdown\":" + std::to_string(r.FruitCountdown);
    // Tick 0 is a real tick and is written; only a negative value, such as the default -1, leaves
    // the key out.
    if (goneAtTick >= 0)
        json += ",\"gone_at\":" + std::to_string(goneAtTick);
    return json += '}';
}
