#pragma once
// Creatures: living things with one hand and one focus.

#include <cstdint>

#include "life/cAILife.h"
#include "physics/cAILink.h"

class AICreature : public AILivingThing {
public:
    /// Makes Holding and Focus in the environment's containers, the creature as source.
    explicit AICreature(AIThingList* owner);
    /// Releases Holding, then takes both links out of their containers (which frees them).
    ~AICreature() override;

    AIAttachment* Holding = nullptr;  ///< owned by the attachment container
    AILink* Focus = nullptr;          ///< owned by the link container
    int32_t NextKickAge = 0;
    int32_t Mood = 0;

    void HashFields(AIWorldHasher& h) const override;
};
