#pragma once
// The world's space: the thing list, the two link containers and the gravity, the
// cutting of links of things that leave, and the castle and structure builders.

#include <cstdint>
#include <memory>

#include "physics/cAILink.h"
#include "physics/cAIPosition.h"
#include "world/cAIBaseObject.h"
#include "world/cAIThings.h"

class AIReality;

class AIEnvironment : public AIBaseObject {
public:
    /// Owned by the reality. Sets TheEnvironment and Gravity.
    explicit AIEnvironment(AIReality* reality);
    /// Frees the thing list (and every thing), then Links, then Attachments, then the gravity;
    /// resets TheEnvironment and Gravity to null.
    ~AIEnvironment() override;

    std::unique_ptr<AIThingList> ThingList;
    std::unique_ptr<AILinkContainer> Links;
    std::unique_ptr<AIAttachmentContainer> Attachments;

    /// The thing list's tick, then its removal step.
    void Tick();
    /// Cuts every link and releases every attachment that names the id.
    void RemoveLinksOf(int32_t id);
    /// The world's gravity, owned by this environment.
    AIForce* Gravity() const { return OwnedGravity.get(); }
    /// Drops the bricks of a castle; places fewer when the brick limit is reached.
    void BuildCastle(int32_t levels, float originX, float originY, float brickSize);
    /// Drops the pillars and slabs of a structure; places fewer when the brick limit is reached.
    void BuildStructure(int32_t levels, float originX, float originY, float size);

private:
    std::unique_ptr<AIForce> OwnedGravity;
};

/// The one environment, or null when none exists.
extern AIEnvironment* TheEnvironment;
/// The world's gravity force (owned by the environment), or null when none exists.
extern AIForce* Gravity;
