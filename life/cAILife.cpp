#include "life/cAILife.h"

#include <limits>
#include <ostream>

#include "world/cAIWorldCheck.h"

namespace {

// Health is only ever moved by small amounts, but a caller's amount is not ours to trust:
// the sum saturates instead of overflowing.
int32_t SaturatingSum(int32_t a, int64_t b) {
    const int64_t sum = static_cast<int64_t>(a) + b;
    if (sum > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (sum < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(sum);
}

}  // namespace

AILivingThing::AILivingThing(AIThingList* owner) : AIThing(owner) {}

void AILivingThing::AdvanceDeath() {
    DeathTicks = SaturatingSum(DeathTicks, 1);
    if (IsDecayed()) Remove();
}

void AILivingThing::WriteToText(std::ostream& out) const {
    AIThing::WriteToText(out);
    out << Timer << '\n';
}

bool AILivingThing::ReadFromText(std::istream& in) {
    if (!AIThing::ReadFromText(in)) return false;
    int32_t timer = 0;
    if (!ReadTextInteger(in, timer)) return false;
    Timer = timer;
    return true;
}

void AILivingThing::Hurt(int32_t amount) {
    Health = SaturatingSum(Health, -static_cast<int64_t>(amount));
}

void AILivingThing::Act() {
    AIThing::Act();
    if (Health <= 0) AdvanceDeath();
    Health = SaturatingSum(Health, -1);
    // The cap comes after the decrement, so a meal taken later in this tick may stand above
    // it until the next living step.
    if (Health > 10000) Health = 10000;
}

void AILivingThing::Kill() {
    Health = 0;
    AdvanceDeath();
}

void AILivingThing::HashFields(AIWorldHasher& h) const {
    AIThing::HashFields(h);
    h.Add(Timer);
    h.Add(DeathTicks);
    h.Add(Health);
}

AILivingGroup::AILivingGroup(AIThingList* owner)
    : AIThing(owner), Members(std::make_unique<AIThingReferenceList>(this)) {}

void AILivingGroup::Act() {
    AIThing::Act();
    if (Members->Count() == 0) Remove();
}

void AILivingGroup::HashFields(AIWorldHasher& h) const {
    AIThing::HashFields(h);
    h.Add(Members->Count());
    for (int32_t i = 0; i < Members->Count(); ++i) h.Add(Members->Thing(i)->Id);
}
