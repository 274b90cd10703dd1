#pragma once
// World files: the whole world as versioned text, read back so exactly that the world goes
// on tick for tick as if it had never been saved.
//
// What a file promises. It holds every thing in the thing list's order, each as its class's own
// text form followed by every field that form leaves out (the motion state, the box, the links
// and attachments by target id, plans and squads, the members of every group), then the order
// of Present, Solids, Departed and Arrived, the tick count, the clock settings, the id counter,
// the gravity and the random generator's state, and the user's handles (the user's bot, the
// errand squad, who the keyboard drives, whether the dynamic world runs). The world's index is
// not written: it is rebuilt from the lists and gives the same answers as it would have.
//
// Format: the first line is "questrel-world 1"; then one entry a line, a word followed by its
// values; a class's text form is a block "word N" followed by its N lines. The world ends with a
// line "end". What follows that line is not the world's: the window keeps its own side there
// (camera, check boxes, how it draws each thing), and a reader hands it back unread.
//
// Reading never touches the running world: it builds a fresh reality aside and puts the current
// reality, the generator and the id counter back as they were; only ReplaceWorld swaps the read
// world in. Between ticks only.

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

class AIGlobalBot;
class AIQuestrel;
class AIReality;

/// The version a file of this program starts with; older and newer numbers are refused.
constexpr int32_t WorldFileVersion = 1;

/// The user's side of the world that a file keeps with it. Pointers name things of the world
/// written or read; none is owned.
struct AIWorldSide {
    AIQuestrel* UserBot = nullptr;      ///< the bot the keyboard drives, or none
    AIGlobalBot* GlobalBot = nullptr;   ///< the squad that runs the errands, or none
    bool BotControl = false;            ///< the keyboard drives the user's bot, not the camera
    bool Dynamic = false;               ///< the dynamic world tops up the populations
};

/// Writes the world of TheReality (which must be the reality given) and the side. Between ticks;
/// makes no draws and changes nothing. The same world always gives the same text.
void WriteWorld(const AIReality& reality, const AIWorldSide& side, std::ostream& out);
std::string WorldText(const AIReality& reality, const AIWorldSide& side);

/// A world read from text, waiting to take the place of the running one: the fresh reality, the
/// side (pointing into it), the generator's state and the id counter it goes on with, and the
/// text after the world's "end" line, unread. A read world that never takes the place is freed
/// with this record, without touching the running world.
class AIWorldRead {
public:
    AIWorldRead() = default;
    ~AIWorldRead();
    AIWorldRead(const AIWorldRead&) = delete;
    AIWorldRead& operator=(const AIWorldRead&) = delete;

    std::unique_ptr<AIReality> Reality;
    AIWorldSide Side;
    uint64_t RandomState = 0;
    int32_t LastId = 0;
    std::string Rest;
    int32_t RestLine = 0;  ///< the file's number of Rest's first line
};

/// Reads the text into a fresh reality, keeping it aside: the running world, its generator and
/// its id counter are as they were afterwards, whatever the outcome. False with one line of
/// reason ("line 12: ..."). Never throws.
bool ReadWorld(std::string_view text, AIWorldRead& read, std::string& reason);

/// The running reality takes the read world: its environment (with every thing), tick count and
/// clock settings; the generator and the id counter go on from the read ones. The old environment
/// is freed in its own world, so that nothing of the new one is cut. The reality object stays the
/// same, so whatever holds it holds the new world; what held the old environment, its things or
/// its links must let go first. The read record keeps its side (now naming things of the running
/// world) and its rest. Between ticks only.
void ReplaceWorld(AIReality& running, AIWorldRead& read);

/// The file's whole text, or false with a reason that names the file.
bool ReadTextFile(const std::string& path, std::string& text, std::string& reason);
/// Writes the text beside the file and renames it into place, so that a failure never leaves a
/// half-written file; false with a reason that names the file.
bool WriteTextFile(const std::string& path, std::string_view text, std::string& reason);
