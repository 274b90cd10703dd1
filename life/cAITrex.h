#pragma once
// Tyrannosaurs eat apples when hungry; when fed they play rough with grazers, carrying
// one about and flinging it away every 128 ticks.

#include <cstdint>
#include <iosfwd>

#include "life/cAICreature.h"

class AITrex : public AICreature {
public:
    /// Health 6000.
    explicit AITrex(AIThingList* owner);

    int32_t Size = 0;  ///< not changed by behaviour; the view scales the tyrannosaur by it

    void Act() override;
    /// The playful step: carry and fling what it holds, or go after the nearest free grazer.
    void Romp();

    void WriteToText(std::ostream& out) const override;
    bool ReadFromText(std::istream& in) override;
    void HashFields(AIWorldHasher& h) const override;
};
