/*
 * Ties world things to the scene objects that show them. A mirror and its thing point at each
 * other, and the mirror's destructor cuts the thing's side. The list keeps a cursor that its
 * removals and searches share. The free functions turn world positions, headings, climbing and
 * random draws into scene values.
 */
#include "frontend/fCrossover.h"

#include "physics/cAIPosition.h"
#include "scene/SceneObject.h"
#include "world/cAIRandom.h"

#include <numbers>

// --- Mirrors and their list

TCrossover::~TCrossover()
{
    // The thing may already point at another mirror, and that link must survive.
    if (Thing && Thing->Crossover == this)
        Thing->Crossover = nullptr;
    // The fire manager (item 1) outlives the effect on item 0 by a moment either way; links
    // between them turn null, so the order is free. Last made, first gone.
    while (!SceneObjects.empty())
        SceneObjects.pop_back();
}

TSceneObject* TCrossover::Object() const
{
    if (SceneObjects.empty())
        return nullptr;
    // Null too when item 0 is a component but no TSceneObject.
    return dynamic_cast<TSceneObject*>(SceneObjects.front().get());
}

TCrossoverList::~TCrossoverList()
{
    ClearAll();
}

TCrossover* TCrossoverList::AddNew()
{
    auto* crossover = new TCrossover;
    Add(crossover);
    return crossover;
}

void TCrossoverList::RemoveCrossover(TCrossover* crossover)
{
    if (!crossover || !Contains(crossover))
        return;
    // Compared before Remove, since the owning list destroys the mirror there.
    if (Current == crossover)
        Current = nullptr;
    Remove(crossover);
}

void TCrossoverList::ClearAll()
{
    Current = nullptr;
    Clear();
}

TCrossover* TCrossoverList::CurrentCrossover() const
{
    return Contains(Current) ? static_cast<TCrossover*>(Current) : nullptr;
}

bool TCrossoverList::FindKind(ThingKind kind)
{
    if (!NextOrFirst())
        return false;
    // The search starts one past the old cursor, so repeated calls walk through all matches and
    // the old position is tried last. After a failed round the cursor stays on this start, not
    // where it was.
    const TActiveObject* start = Current;
    for (;;) {
        const TCrossover* at = CurrentCrossover();
        if (at && at->Thing && at->Thing->Kind == kind)
            return true;
        NextOrFirst();
        if (Current == start)
            return false;
    }
}

// --- Axes, headings, wing beat, brick colour

void ToScene(const AIPosition& position, glm::vec3& coordinates)
{
    coordinates[0] = position.X;
    coordinates[2] = position.Y;
    coordinates[1] = position.H;
}

void ToSceneLifted(const AIPosition& position, glm::vec3& coordinates, float lift)
{
    coordinates[0] = position.X;
    coordinates[2] = position.Y;
    coordinates[1] = position.H + lift;
}

float Facing(float direction)
{
    constexpr double pi = std::numbers::pi;
    // Heading 0 gives 450 degrees, heading pi/2 gives 360.
    return static_cast<float>((2 * pi - direction + pi / 2) * 180 / pi);
}

float WeaponFacing(float direction)
{
    constexpr double pi = std::numbers::pi;
    // Heading 0 gives 270, 180 less than Facing.
    return static_cast<float>((2 * pi - direction - pi / 2) * 180 / pi);
}

TBirdFrame WingBeat(int32_t& state, bool flying, float velocityDH)
{
    if (!flying)
        return TBirdFrame::Sit;
    // Climbing matters only at 0; a started beat also advances in level or falling flight.
    if (velocityDH > 0 || state != 0)
        ++state;
    switch (state) {
    case 3: return TBirdFrame::Flap1;
    case 9: return TBirdFrame::Flap2;
    case 12: return TBirdFrame::Flap3;
    case 14: return TBirdFrame::Flap4;
    case 16: return TBirdFrame::Flap3;
    case 18:
        state = 0;
        return TBirdFrame::Flap2;
    default: return TBirdFrame::Keep;
    }
}

TBrickColour RandomBrickColour(const glm::vec4& emission, const glm::vec4& ambient, const glm::vec4& diffuse)
{
    TBrickColour c{emission, ambient, diffuse};
    // Red, blue, green: the order of the draws is part of the world's random sequence.
    c.Emission.r = Random() * 0.6f;
    c.Emission.b = Random() * 0.6f;
    c.Emission.g = Random() * 0.6f;
    // Ambient is emission shifted by draw * 0.2 - 0.1, unclamped: draws of 0.5 and 0.5 give 0.3
    // for both, draws of 0 and 0 give -0.1.
    c.Ambient.r = Random() * 0.2f + c.Emission.r - 0.1f;
    c.Ambient.b = Random() * 0.2f + c.Emission.b - 0.1f;
    c.Ambient.g = Random() * 0.2f + c.Emission.g - 0.1f;
    c.Diffuse.r = c.Ambient.r;
    c.Diffuse.g = c.Ambient.g;
    c.Diffuse.b = c.Ambient.b;
    return c;
}
