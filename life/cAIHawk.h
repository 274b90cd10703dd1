#pragma once
// Hawks hunt birds: a fed hawk circles high; a hungry one picks a bird, dives at it,
// seizes it and eats it while it climbs and flies on.

#include <cstdint>
#include <iosfwd>

#include "life/cAICreature.h"

class AIHawk : public AICreature {
public:
    /// Health 5500 + Random(500).
    explicit AIHawk(AIThingList* owner);

    int32_t Size = 0;  ///< not changed by behaviour; the view scales the hawk by it

    void Act() override;
    /// A lift, wherever the hawk is.
    void Climb();

    void WriteToText(std::ostream& out) const override;
    bool ReadFromText(std::istream& in) override;
    void HashFields(AIWorldHasher& h) const override;
};
