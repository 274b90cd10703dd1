#pragma once
// Birds and their flock. A fed bird circles in the air; a hungry one picks an apple
// anywhere in the world, flies to it, comes down, hops the last stretch, seizes it
// and eats it in the air. Every bird belongs to the one flock while it exists.

#include <cstdint>
#include <iosfwd>

#include "life/cAICreature.h"
#include "life/cAILife.h"

/// The group of all birds. Made by the thing list's factory, usually by the first bird.
class AIFlock : public AILivingGroup {
public:
    explicit AIFlock(AIThingList* owner);
};

class AIBird : public AICreature {
public:
    /// Joins the first flock of the world, or makes one. Needs TheEnvironment.
    explicit AIBird(AIThingList* owner);
    /// Leaves its flock's members (when the flock is still linked), then the creature goes.
    ~AIBird() override;

    AILink* Flock = nullptr;  ///< to the bird's flock; owned by the link container
    int32_t Size = 0;         ///< apples finished, at most 1024
    bool Flying = true;

    void Act() override;
    /// Dies at once with a call, and leaves the flock.
    void Kill() override;
    /// The wing beat: a small lift while the bird is not already rising fast.
    void Flap();
    /// A short jump forward, only from the land.
    void Hop();

    void WriteToText(std::ostream& out) const override;
    bool ReadFromText(std::istream& in) override;
    void HashFields(AIWorldHasher& h) const override;

private:
    void LeaveFlock();
};
