/*
 * Reduces the whole world to one number for comparing runs, and checks that its lists, counts and
 * links agree. WorldHash passes one hasher through the tick count, the gravity and then each
 * thing's HashFields, so the order of feeding is part of the result. ValidateWorld first collects
 * the members of the thing list, then looks up every other pointer in that set before reading
 * through it, and returns at the first broken rule. Both start from the global TheEnvironment.
 */
#include "world/cAIWorldCheck.h"

#include <cstring>
#include <unordered_set>
#include <vector>

#include "world/cAIEnvironment.h"
#include "world/cAIReality.h"
#include "world/cAIReferenceLists.h"

// FNV-1a over the bytes, in little-endian order so the digest is the same everywhere.
void AIWorldHasher::AddBytes(const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        State ^= bytes[i];
        // The product wraps modulo 2^64, which is well defined for unsigned numbers. Each step
        // works on the state left by the last, so the same bytes in another order give another
        // digest.
        State *= 0x100000001b3ull;
    }
}

void AIWorldHasher::Add(uint64_t value) {
    unsigned char bytes[8];
    // Lowest byte first, by shifting and not by reading memory: 0x0102 is fed as 02, 01 and six
    // zeros on any machine.
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
    AddBytes(bytes, sizeof bytes);
}

void AIWorldHasher::Add(int64_t value) { Add(static_cast<uint64_t>(value)); }

void AIWorldHasher::Add(int32_t value) {
    auto v = static_cast<uint32_t>(value);
    // Four bytes here against eight for 64-bit values, so widening a hashed field changes the
    // digest even when its number stays the same.
    unsigned char bytes[4];
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(v >> (8 * i));
    AddBytes(bytes, sizeof bytes);
}

void AIWorldHasher::Add(float value) {
    uint32_t bits;
    // Copying the bits keeps apart values that compare equal: 0.0 and -0.0 give different digests.
    std::memcpy(&bits, &value, sizeof bits);
    Add(static_cast<int32_t>(bits));
}

void AIWorldHasher::Add(bool value) {
    unsigned char b = value ? 1 : 0;
    AddBytes(&b, 1);
}

void AIWorldHasher::Add(const std::string& value) {
    // The length goes first so that neighbouring strings cannot run together: "ab" then "c"
    // differs from "a" then "bc".
    Add(static_cast<uint64_t>(value.size()));
    AddBytes(value.data(), value.size());
}

uint64_t AIWorldHasher::Value() const { return State; }

uint64_t WorldHash() {
    if (!TheEnvironment) return 0;
    AIWorldHasher h;
    if (TheReality) h.Add(TheReality->TickCount);
    if (Gravity) Gravity->HashFields(h);
    const AIThingList& list = *TheEnvironment->ThingList;
    h.Add(list.Count());
    // Takes in things that were removed but not yet freed, so a hash before PurgeDeparted differs
    // from one after it.
    for (int32_t i = 0; i < list.Count(); ++i) list.Thing(i)->HashFields(h);
    return h.Value();
}

namespace {
std::string Named(const AIThing* t) {
    // Reads through the pointer, so it is used only on things already found in the thing list. A
    // kind without a name shows as empty brackets.
    return std::string("thing ") + std::to_string(t->Id) + " (" + KindName(t->Kind) + ")";
}

std::string CheckLinks(const AILinkContainer& links, const char* what,
                       const std::unordered_set<const AIBaseObject*>& members) {
    for (int32_t i = 0; i < links.Count(); ++i) {
        const TLinkObject* link = links.Link(i);
        // Must come before the id test below, which reads through Target: a freed target is caught
        // here by its address alone.
        if (link->IsLinked() && !members.count(link->Target))
            return std::string(what) + " " + std::to_string(i) + " targets id " + std::to_string(link->TargetId) +
                   ", which is not in the thing list";
        if (link->IsLinked() && link->Target->Id != link->TargetId)
            return std::string(what) + " " + std::to_string(i) + " has target id " + std::to_string(link->TargetId) +
                   " but targets thing " + std::to_string(link->Target->Id);
        // A source is optional: an id of -1 or a null pointer passes.
        if (link->SourceId != -1 && link->Source && !members.count(link->Source))
            return std::string(what) + " " + std::to_string(i) + " has source id " + std::to_string(link->SourceId) +
                   ", which is not in the thing list";
    }
    return {};
}
}  // namespace

std::string ValidateWorld() {
    if (!TheEnvironment) return "there is no environment";
    const AIThingList& list = *TheEnvironment->ThingList;
    std::unordered_set<const AIBaseObject*> members;
    for (int32_t i = 0; i < list.Count(); ++i) members.insert(list.Thing(i));

    const struct {
        const char* name;
        const AIThingReferenceList* sub;
    } subs[] = {{"Present", list.Present.get()},
                {"Arrived", list.Arrived.get()},
                {"Departed", list.Departed.get()},
                {"Solids", list.Solids.get()}};
    // Only addresses are compared here. The loops below read InWorld and Kind through these lists
    // and rely on this one having passed.
    for (const auto& s : subs)
        for (int32_t i = 0; i < s.sub->Count(); ++i)
            if (!members.count(s.sub->Thing(i)))
                return std::string(s.name) + " holds a thing that is not in the thing list";

    for (int32_t i = 0; i < list.Departed->Count(); ++i)
        if (list.Departed->Thing(i)->InWorld) return "Departed holds " + Named(list.Departed->Thing(i)) + ", which is in the world";

    // A thing that has left Present without joining Departed would never be freed, and one
    // out of the world but not in Departed would never leave Present.
    std::unordered_set<const AIThing*> present, departed;
    for (int32_t i = 0; i < list.Present->Count(); ++i) present.insert(list.Present->Thing(i));
    for (int32_t i = 0; i < list.Departed->Count(); ++i) departed.insert(list.Departed->Thing(i));
    for (int32_t i = 0; i < list.Count(); ++i) {
        const AIThing* t = list.Thing(i);
        bool isPresent = present.count(t) != 0;
        if (!isPresent && !departed.count(t)) return Named(t) + " is neither in Present nor in Departed";
        // Being in both lists is allowed: that is the state between Remove and RemoveDeparted.
        // After RemoveDeparted the thing is in Departed alone.
        if (isPresent && !t->InWorld && !departed.count(t)) return Named(t) + " is out of the world but not in Departed";
    }

    std::vector<int32_t> inPresent(static_cast<size_t>(list.Counts.Count()), 0);
    for (int32_t i = 0; i < list.Present->Count(); ++i) {
        ThingKind k = list.Present->Thing(i)->Kind;
        // Guards the index into inPresent; a thing whose Kind was left at -1 ends here.
        if (k < 0 || k >= list.Counts.Count()) return Named(list.Present->Thing(i)) + " has no kind slot";
        inPresent[static_cast<size_t>(k)] += 1;
    }
    for (ThingKind k = 0; k < list.Counts.Count(); ++k) {
        // Tested before the match with Present, so five nets under a limit of 4 are reported as
        // over the limit even when Present also holds five.
        if (list.Counts[k] > list.Limits[k])
            return std::string("Counts[") + std::to_string(k) + "] is " + std::to_string(list.Counts[k]) +
                   ", above its limit " + std::to_string(list.Limits[k]);
        if (list.Counts[k] != inPresent[static_cast<size_t>(k)])
            return std::string("Counts[") + std::to_string(k) + "] is " + std::to_string(list.Counts[k]) +
                   " but Present holds " + std::to_string(inPresent[static_cast<size_t>(k)]);
    }

    for (int32_t i = 0; i < list.Count(); ++i) {
        const AIPosition& p = *list.Thing(i)->Position;
        // Holder is only looked up, never read through, as it may point to a freed thing.
        if (p.Holder && !members.count(p.Holder)) return Named(list.Thing(i)) + " is held by a thing that is not in the thing list";
    }

    std::string broken = CheckLinks(*TheEnvironment->Links, "link", members);
    if (broken.empty()) broken = CheckLinks(*TheEnvironment->Attachments, "attachment", members);
    return broken;
}
