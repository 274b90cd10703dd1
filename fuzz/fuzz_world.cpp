// The world driven by untrusted bytes: each input is a program of operations on a live world,
// the operations a person can reach through the window and the keyboard, with every tick
// followed by the whole-world check. A broken invariant ends the process with its description.
//
// Each operation is one byte, some followed by an argument byte; a missing argument reads as 0.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "world/cAIWorld.h"

namespace {

const char* const Words[]
    = {"MOVE",    "RUN",  "MOVEBACK",   "TURNLEFT", "TURNRIGHT", "SHIFTLEFT", "SHIFTRIGHT", "JUMP",
       "JETPACK", "KICK", "KICKRETURN", "GRAB",     "DROP",      "THROW",     "BONK",       "GIVE",
       "USE",     "USE1", "USE2",       "USE3",     "USE4",      "USE5",      "EAT",        "BOMB"};
constexpr int32_t WordCount = sizeof Words / sizeof Words[0];

// However long the input, a run stays short enough to fuzz quickly.
constexpr int32_t MaxTicks = 600;

class Program {
public:
    Program(const uint8_t* data, size_t size) : Data(data), Size(size) {}
    bool Done() const { return At >= Size; }
    uint8_t Next() { return At < Size ? Data[At++] : 0; }

private:
    const uint8_t* Data;
    size_t Size;
    size_t At = 0;
};

class Session {
public:
    Session() : Reality(std::make_unique<AIReality>())
    {
        SeedRandom(20261220);
        Control = std::make_unique<AIUserControl>(*Reality->Environment);
        // The window's start-up: the user's bot (with it the first squad and the nets), a ball.
        auto* bot = dynamic_cast<AIQuestrel*>(Things().CreateThing(tkQuestrelBot));
        if (bot) {
            bot->Controlled = true;
            Control->SetUserBot(bot);
            Control->SetBotControl(true);
        }
        Control->TakeFirstGlobalBot();
        Things().CreateThing(tkBall);
        FrameStep();
    }

    ~Session()
    {
        // The handles go while their links' container still exists.
        Control.reset();
        Reality.reset();
    }

    AIThingList& Things() { return *Reality->Environment->ThingList; }

    // The frame step without the mirror, then the check.
    void FrameStep()
    {
        if (Dynamic) RunDynamicWorld(*Reality);
        Reality->Tick();
        Things().EndFrame();
        ++Ticks;
        const std::string broken = ValidateWorld();
        if (!broken.empty()) {
            std::fprintf(stderr, "invariant broken at tick %d: %s\n", Reality->TickCount, broken.c_str());
            std::abort();
        }
    }

    // A thing of the world picked by the argument, or none in an empty world.
    AIThing* Pick(uint8_t which)
    {
        const int32_t n = Things().Present->Count();
        return n > 0 ? Things().Present->Thing(which % n) : nullptr;
    }

    // The user's bot, else any Questrel bot the argument picks.
    AIBot* PickBot(uint8_t which)
    {
        if (AIQuestrel* bot = Control->UserBot(); bot && which % 2 == 0) return bot;
        const int32_t n = Things().Present->Count();
        for (int32_t i = 0; i < n; ++i)
            if (auto* bot = dynamic_cast<AIBot*>(Things().Present->Thing((which + i) % n))) return bot;
        return nullptr;
    }

    void Run(Program& program)
    {
        const auto frame = [this] { FrameStep(); };
        while (!program.Done() && Ticks < MaxTicks) {
            const uint8_t op = program.Next();
            switch (op % 16) {
            case 0: Things().CreateThing(program.Next() % (tkLastKind + 1)); break;
            case 1:
                if (AIThing* thing = Pick(program.Next())) thing->Remove();
                break;
            case 2: {
                const uint8_t which = program.Next();
                if (AIBot* bot = PickBot(which)) bot->SetCommand(Words[program.Next() % WordCount]);
                break;
            }
            case 3: {
                const uint8_t which = program.Next();
                if (auto* creature = dynamic_cast<AICreature*>(Pick(which))) creature->UseHeld(program.Next() % 6);
                break;
            }
            case 4: {
                const uint8_t shape = program.Next();
                RebuildCastle(*Reality, *Control, 1 + shape % 8, 2 + (shape / 8) % 14, frame);
                break;
            }
            case 5: {
                const uint8_t shape = program.Next();
                RebuildStructure(*Reality, 1 + shape % 8, 2 + (shape / 8) % 14, frame);
                break;
            }
            case 6: ClearEverything(*Reality, *Control, frame); break;
            case 7: ClearBricks(Things()); break;
            case 8: SetGravityFromControl(*Reality->Environment, program.Next() % 101); break;
            case 9:
                for (int32_t n = 1 + program.Next() % 8; n > 0 && Ticks < MaxTicks; --n) FrameStep();
                break;
            case 10: Dynamic = !Dynamic; break;
            case 11: {
                AIPosition spot(nullptr);
                const uint8_t where = program.Next();
                spot.SetLocation(static_cast<float>(where % 16) * 15 - 120, static_cast<float>(where / 16) * 15 - 120,
                                 5);
                PlaceBall(Things(), spot, program.Next() % 2 == 1);
                break;
            }
            case 12:
                switch (program.Next() % 4) {
                case 0: FetchBallErrand(Things(), *Control); break;
                case 1: KickReturnErrand(Things(), *Control); break;
                case 2: FetchBirdErrand(Things(), *Control); break;
                default: FetchAppleErrand(Things(), *Control); break;
                }
                break;
            case 13: UserBotBomb(*Control); break;
            case 14:
                if (program.Next() % 2 == 0) {
                    TakeControlBot(Things(), *Control);
                } else {
                    Control->SetBotControl(!Control->BotControl());
                }
                break;
            default:
                // The heap climbs every brick clear of the others: costly, so taken less often.
                if (program.Next() % 4 == 0) PlaceBrickHeap(Things());
                break;
            }
        }
    }

private:
    std::unique_ptr<AIReality> Reality;
    std::unique_ptr<AIUserControl> Control;
    bool Dynamic = false;
    int32_t Ticks = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Program program(data, size);
    Session session;
    session.Run(program);
    // Whatever the program did, the world ticks on cleanly.
    for (int32_t i = 0; i < 8; ++i) session.FrameStep();
    return 0;
}
