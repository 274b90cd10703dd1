// The text form from untrusted text. The first byte picks the object: a plain base object, a
// force, a position, or a thing of any kind made in a live world; the rest is the text. Reading
// never crashes, and text that reads is written out again in a form that reads back to itself.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "world/cAIWorld.h"

namespace {

// What was read is written, read again and written again: both writings must agree.
void CheckRoundTrip(AIBaseObject& object, const std::string& text) {
    std::istringstream in(text);
    if (!object.ReadFromText(in)) return;
    std::ostringstream first;
    object.WriteToText(first);
    std::istringstream again(first.str());
    if (!object.ReadFromText(again)) std::abort();
    std::ostringstream second;
    object.WriteToText(second);
    if (first.str() != second.str()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t pick = data[0];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (pick % 4) {
    case 0: {
        AIBaseObject object(nullptr);
        CheckRoundTrip(object, text);
        return 0;
    }
    case 1: {
        AIForce force(nullptr);
        CheckRoundTrip(force, text);
        return 0;
    }
    case 2: {
        AIPosition position(nullptr);
        CheckRoundTrip(position, text);
        return 0;
    }
    default: break;
    }
    auto reality = std::make_unique<AIReality>();
    SeedRandom(1);
    const ThingKind kind = static_cast<ThingKind>((pick / 4) % (tkLastKind + 1));
    if (AIThing* thing = reality->Environment->ThingList->CreateThing(kind)) CheckRoundTrip(*thing, text);
    return 0;
}
