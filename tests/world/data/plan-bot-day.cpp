// Records bot-day.txt: drives the user's bot by looking at the world (the way a player would)
// in the very world that
//   questrel-sim --seed 5 --bot --balls 1 --apples 1 --bombs 9
// makes, and prints the words of every tick. questrel-sim then replays them without looking.
// When the world's rules change under the recorded day, record it again:
//   cmake --build build --target plan-bot-day
//   build/plan-bot-day > tests/world/data/bot-day.txt
// It is built only when asked for: the tests only replay what it wrote.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "world/cAIWorld.h"

namespace {

// Goes both to SeedRandom and into the replay command printed at the top of the recording, so the
// two cannot differ.
constexpr uint64_t Seed = 5;
constexpr float StopShortOfNet = 8; // how far from the net the bot stops to kick
constexpr int KickCharge = 3;       // ticks of "KICK" before the release
constexpr float Pi = std::numbers::pi_v<float>;

// Set once at the start of main and not owned here. The helpers below read it without a null
// check, so none may run before that.
AIQuestrel* Bot = nullptr;

float HeadingError(float target)
{
    // Directions wrap round, so the plain difference can name the long way. With a target of 3.0
    // and a direction of -3.0 it is 6.0, which wraps to about -0.28: a short turn left.
    float e = target - Bot->Position->Direction;
    while (e > Pi) e -= 2 * Pi;
    while (e < -Pi) e += 2 * Pi;
    return e;
}

float HeadingTo(float x, float y) { return std::atan2(y - Bot->Position->Y, x - Bot->Position->X); }

// The turn word that brings the heading within half a turn step of the target, or "".
std::string Steer(float heading)
{
    const float e = HeadingError(heading);
    if (e > 0.0437f) return "TURNRIGHT";
    if (e < -0.0437f) return "TURNLEFT";
    return "";
}

// The values index PhaseNames, so both lists must keep the same order.
enum Phase { ToApple, Eat, ToBall, Carry, Charge, Watch, ToCluster, RunClear, WaitForChain };
const char* const PhaseNames[] = {"to the apple",
                                  "eat it",
                                  "to the ball, with a jump on the way",
                                  "carry it towards the net and stop short",
                                  "charge a kick and let go",
                                  "watch the ball go in",
                                  "back to the bomb cluster, and bombs",
                                  "run clear",
                                  "wait for the chain"};

} // namespace

int main()
{
    // The world as questrel-sim sets it up for these options, in the same order.
    auto reality = std::make_unique<AIReality>();
    SeedRandom(Seed);
    AIThingList& list = *TheEnvironment->ThingList;
    Bot = dynamic_cast<AIQuestrel*>(list.CreateThing(tkQuestrelBot));
    Bot->Controlled = true;
    AIThing* ball = list.CreateThing(tkBall);
    // A link rather than a bare pointer, because the apple is eaten during the day: TargetThing is
    // asked anew each tick, and null ends the search for it.
    AILink* apple = TheEnvironment->Links->NewLink();
    apple->LinkTo(list.CreateThing(tkApple));
    for (int i = 0; i < 9; ++i) {
        auto* bomb = dynamic_cast<AIBomb*>(list.CreateThing(tkBomb));
        // A 3 by 3 grid one unit apart around the origin; bomb 5, for example, stands at (1, 0).
        bomb->Position->SetLocation(static_cast<float>(i % 3) - 1, static_cast<float>(i / 3) - 1, 0);
        // The longest fuse the type can hold, so that the cluster waits for the thrown bombs.
        bomb->FuseTime = INT32_MAX;
    }
    // The nets come with the world. The steps below use the first two in list order, so there must
    // be at least two.
    std::vector<AINet*> nets;
    for (int32_t i = 0; i < list.Present->Count(); ++i)
        if (auto* net = dynamic_cast<AINet*>(list.Present->Thing(i))) nets.push_back(net);

    std::vector<std::string> lines;
    std::vector<Phase> phases;
    Phase phase = ToApple;
    int charged = 0;
    int watched = 0;
    for (int tick = 1; tick <= 1400; ++tick) {
        std::vector<std::string> words;
        const auto say = [&words](const std::string& word) {
            if (!word.empty()) words.push_back(word);
        };
        // Turns and walks in the same tick once the heading is roughly right: an error of 0.1
        // gives "TURNRIGHT MOVE", one of 0.5 only the turn. Within stopAt it still steers, so the
        // bot ends up facing the target.
        const auto walkTo = [&](float x, float y, float stopAt) {
            const float heading = HeadingTo(x, y);
            say(Steer(heading));
            if (std::hypot(x - Bot->Position->X, y - Bot->Position->Y) > stopAt
                && std::fabs(HeadingError(heading)) < 0.3f)
                say("MOVE");
        };
        // GRAB names no thing, so the phases below say it only when the wanted thing is the
        // nearest one.
        const auto nearest = list.Present->NearestThing(Bot, *Bot->Position, 2.5f);
        AINet* net = nets[0]->Position->DistanceXY(*ball->Position) < nets[1]->Position->DistanceXY(*ball->Position)
            ? nets[0]
            : nets[1];
        switch (phase) {
        case ToApple: {
            AIThing* a = apple->TargetThing();
            if (!a) {
                phase = ToBall;
                break;
            }
            walkTo(a->Position->X, a->Position->Y, 2.2f);
            if (Bot->Position->Distance(*a->Position) < 1.4f && nearest == a) say("GRAB");
            // The words reach the bot after this switch, so a grab shows here on a later tick at
            // the earliest.
            if (Bot->HeldThing() == a) phase = Eat;
            break;
        }
        case Eat:
            if (Bot->IsHolding())
                say("EAT");
            else
                phase = ToBall;
            break;
        case ToBall: {
            walkTo(ball->Position->X, ball->Position->Y, 2.2f);
            const float d = Bot->Position->Distance(*ball->Position);
            // LastJumpTick still being 0 limits this to the first jump, made from the ground and
            // well away from the ball.
            if (tick > 60 && Bot->LastJumpTick == 0 && Bot->Position->H == 0 && d > 6) say("JUMP");
            if (d < 1.4f && ball->Position->H < 0.5f && nearest == ball) say("GRAB");
            if (Bot->HeldThing() == ball) phase = Carry;
            break;
        }
        case Carry: {
            // Aim at the middle of the net's box and stop short of it, so that the kick puts it in.
            const float x = net->Position->X + 1.5f, y = net->Position->Y + 1.5f;
            walkTo(x, y, StopShortOfNet);
            // Charge neither steers nor walks, so the bot must already be at rest and on its aim
            // when that phase begins.
            const bool still = Bot->Position->Velocity->HorizontalMagnitude() == 0;
            if (Bot->Position->DistanceXY(*net->Position) <= StopShortOfNet + 0.1f && still
                && Steer(HeadingTo(x, y)).empty())
                phase = Charge;
            break;
        }
        case Charge:
            // Three ticks say KICK; the fourth says nothing, which lets the kick go, and moves on
            // to Watch.
            if (charged < KickCharge) {
                say("KICK");
                ++charged;
            } else
                phase = Watch;
            break;
        case Watch:
            // A goal in either net counts. Without one the run gives up on the 201st tick of
            // watching, before anything is written to standard output.
            if (nets[0]->Score + nets[1]->Score > 0)
                phase = ToCluster;
            else if (++watched > 200) {
                std::fprintf(stderr, "no goal\n");
                return 1;
            }
            break;
        case ToCluster: {
            walkTo(0, 0, 6);
            if (std::hypot(Bot->Position->X, Bot->Position->Y) <= 6.1f && Steer(HeadingTo(0, 0)).empty()) say("BOMB");
            // Nine bombs of the cluster plus two thrown. BOMB is repeated while the bot is near
            // and aimed, until the count shows both.
            if (list.Counts[tkBomb] >= 9 + 2) phase = RunClear;
            break;
        }
        case RunClear: {
            // The sum can exceed Pi, which HeadingError wraps: a heading of 3.0 to the middle
            // gives 6.14, the same direction as -0.14.
            const float away = HeadingTo(0, 0) + Pi;
            say(Steer(away));
            if (std::fabs(HeadingError(away)) < 0.6f) say("RUN");
            if (std::hypot(Bot->Position->X, Bot->Position->Y) > 40) phase = WaitForChain;
            break;
        }
        case WaitForChain: break;
        }
        std::string line;
        for (const std::string& w : words) {
            line += (line.empty() ? "" : " ") + w;
            Bot->SetCommand(w);
        }
        // Both vectors get one entry per tick, silent ticks included, so that the replay stays in
        // step. A tick that changes phase is filed under the new phase.
        lines.push_back(line);
        phases.push_back(phase);
        reality->Tick();
        list.EndFrame();
        // Checked after the tick, so the last tick is already recorded. Blasts must be gone as
        // well as bombs.
        if (phase == WaitForChain && list.Counts[tkBomb] == 0 && list.Counts[tkExplosion] == 0) break;
    }
    if (phase != WaitForChain) {
        std::fprintf(stderr, "the day did not end: stuck at \"%s\"\n", PhaseNames[phase]);
        return 1;
    }

    std::printf("# A day of the user's bot, one line per tick (\"N* words\" stands for N lines; a blank line is a\n"
                "# tick without words; comment lines stand for no tick). Run it with\n"
                "#   questrel-sim --seed %llu --bot --balls 1 --apples 1 --bombs 9 --ticks 700 --commands FILE\n"
                "# The bot walks to the apple and eats it, jumps on its way to the ball, grabs the ball, carries\n"
                "# it towards the net and kicks it in; the ball goes back above the middle. Then it walks back\n"
                "# to the bomb cluster at the middle, throws two bombs at it and runs clear, and the chain of\n"
                "# blasts clears the cluster. Recorded by plan-bot-day.cpp beside this file.\n",
                static_cast<unsigned long long>(Seed));
    // Matches no phase, so the first line always gets its heading.
    int shown = -1;
    for (size_t i = 0; i < lines.size();) {
        if (phases[i] != shown) {
            shown = phases[i];
            std::printf("# %s\n", PhaseNames[shown]);
        }
        // Finds the end of a run of equal lines: four ticks of MOVE print as "4* MOVE", twelve
        // silent ones as "12*". A change of phase also ends the run, so that its heading falls at
        // the right tick.
        size_t j = i;
        while (j < lines.size() && lines[j] == lines[i] && phases[j] == phases[i]) ++j;
        if (j - i > 1)
            std::printf("%zu*%s%s\n", j - i, lines[i].empty() ? "" : " ", lines[i].c_str());
        else
            std::printf("%s\n", lines[i].c_str());
        i = j;
    }
    return 0;
}
