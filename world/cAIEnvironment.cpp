/*
 * Sets up and tears down the world's space, runs its tick and drops the bricks of castles and
 * structures. The constructor publishes the environment and its gravity through two globals, which
 * the destructor clears if they still point here. Both builders feed a Placer, which turns grid
 * cells into brick positions and places nothing more once the brick limit is reached.
 */
#include "world/cAIEnvironment.h"

#include "world/cAIReality.h"

AIEnvironment* TheEnvironment = nullptr;
AIForce* Gravity = nullptr;

AIEnvironment::AIEnvironment(AIReality* reality) : AIBaseObject(reality) {
    ThingList = std::make_unique<AIThingList>(this);
    Links = std::make_unique<AILinkContainer>(this);
    Attachments = std::make_unique<AIAttachmentContainer>(this);
    TheEnvironment = this;
    OwnedGravity = std::make_unique<AIForce>(this);
    OwnedGravity->SetComponents(0, 0, -0.0147f);
    ::Gravity = OwnedGravity.get();
}

AIEnvironment::~AIEnvironment() {
    // Things go while both link containers still exist and TheEnvironment is still set; left to
    // the members' own destruction order, the containers would go first.
    ThingList.reset();
    Links.reset();
    Attachments.reset();
    if (::Gravity == OwnedGravity.get()) ::Gravity = nullptr;
    OwnedGravity.reset();
    if (TheEnvironment == this) TheEnvironment = nullptr;
}

void AIEnvironment::Tick() {
    ThingList->Tick();
    ThingList->RemoveDeparted();
}

void AIEnvironment::RemoveLinksOf(int32_t id) {
    // Each container is tested because teardown resets them one at a time.
    if (Links) Links->RemoveLinksOf(static_cast<int64_t>(id));
    if (Attachments) Attachments->RemoveLinksOf(static_cast<int64_t>(id));
}

namespace {
struct Placer {
    AIThingList& List;
    float Pitch;
    float OriginX;
    float OriginY;
    float Lift;
    int32_t Counter = 0;

    // Every piece is dropped from a height that grows with the pieces placed so far,
    // so that each falls onto those below it.
    void Place(float column, float row, float level, float sx, float sy, float sh) {
        if (!List.CanCreate(tkBrick)) return;
        Counter += 1;
        AIThing* brick = List.CreateThing(tkBrick);
        if (!brick) return;
        brick->Position->SetBox(true, sx, sy, sh);
        // With brick size 2, Lift is 2.01: the first brick at level 0 starts at (0 + 1 + 10) *
        // 2.01 = 22.11, the second at 24.12.
        brick->Position->SetLocation(Pitch * column + OriginX, Pitch * row + OriginY,
                                     (3 * level + static_cast<float>(Counter) + 10) * Lift);
    }
};
}  // namespace

void AIEnvironment::BuildCastle(int32_t levels, float originX, float originY, float brickSize) {
    const float s = brickSize;
    Placer place{*ThingList, s + 0.02f, originX, originY, s + 0.01f};
    const float ring[][2] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 4}, {2, 4},
                             {3, 4}, {4, 4}, {4, 3}, {4, 2}, {4, 1}, {4, 0}};
    for (int32_t i = 0; i < levels; ++i) {
        const float level = static_cast<float>(i);
        // The ground course leaves column 2 of row 0 open as a gateway; higher courses close it
        // with widths of 0.5 + 1 + 1 + 0.5 = 3 bricks.
        if (i == 0) {
            place.Place(1, 0, level, s, s, s);
            place.Place(3, 0, level, s, s, s);
        } else {
            place.Place(1, 0, level, s / 2, s, s);
            place.Place(1.5f, 0, level, s, s, s);
            place.Place(2.5f, 0, level, s, s, s);
            place.Place(3.5f, 0, level, s / 2, s, s);
        }
        for (const auto& cell : ring) place.Place(cell[0], cell[1], level, s, s, s);
    }
    // These four corner bricks are asked for even with zero levels. Four levels ask for 15 + 3 *
    // 17 + 4 = 70 bricks.
    const float top = static_cast<float>(levels + 1);
    place.Place(0, 0, top, s, s, s);
    place.Place(0, 4, top, s, s, s);
    place.Place(4, 0, top, s, s, s);
    place.Place(4, 4, top, s, s, s);
}

void AIEnvironment::BuildStructure(int32_t levels, float originX, float originY, float size) {
    const float s = size;
    Placer place{*ThingList, s, originX, originY, s + 0.01f};
    for (int32_t i = 0; i < levels; ++i) {
        const float pillarLevel = static_cast<float>(2 * i);
        place.Place(0, 0, pillarLevel, s / 2, s / 2, 2 * s);
        place.Place(0, 4.5f, pillarLevel, s / 2, s / 2, 2 * s);
        place.Place(4.5f, 0, pillarLevel, s / 2, s / 2, 2 * s);
        place.Place(4.5f, 4.5f, pillarLevel, s / 2, s / 2, 2 * s);
        // The slab's width of 5 * s equals the far pillars' offset of 4.5 * s plus their width of
        // s / 2. In the first storey it starts at 16.5 * Lift, above the fourth pillar's 14 *
        // Lift.
        place.Place(0, 0, pillarLevel + 0.5f, 5 * s, 5 * s, s / 2.5f);
    }
}
