#pragma once
// Crabs play ball: a playful crab picks a ball anywhere, scuttles to it, takes it (or
// knocks it out of another's grip) and romps with it; a hungry one drops it and goes
// after apples.

#include <cstdint>
#include <iosfwd>

#include "life/cAICreature.h"

class AICrab : public AICreature {
public:
    /// Health 5000, playful.
    explicit AICrab(AIThingList* owner);

    int32_t Size = 0;  ///< not changed by behaviour; the view scales the crab by it

    void Act() override;
    /// A small jump, only from the land.
    void CrabJump();
    /// A push forward, only from the land.
    void Scuttle();

    void WriteToText(std::ostream& out) const override;
    bool ReadFromText(std::istream& in) override;
    void HashFields(AIWorldHasher& h) const override;
};
