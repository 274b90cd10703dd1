#pragma once
// Grazers: slow apple eaters that stay hungry until they have finished 1024 apples.

#include <cstdint>
#include <iosfwd>

#include "life/cAICreature.h"

class AIGrazer : public AICreature {
public:
    /// Health 4000.
    explicit AIGrazer(AIThingList* owner);

    int32_t Size = 0;  ///< apples finished, at most 2048

    void Act() override;

    void WriteToText(std::ostream& out) const override;
    bool ReadFromText(std::istream& in) override;
    void HashFields(AIWorldHasher& h) const override;
};
