#pragma once
// Forces and positions: where a thing is, which way it faces, its box, its mass and
// its motion, with the one motion step of the world (gravity, drag, friction,
// travel in sub-steps, collisions with solids, the bounce on the ground).

#include <memory>
#include <string>

#include "world/cAIBaseObject.h"

class AIWorldHasher;
class AIWorldIndex;

/// Three-component vector for velocities, forces and the gravity.
class AIForce : public AIBaseObject {
public:
    /// owner is not owned (the position for its two forces, the environment for the gravity).
    explicit AIForce(TActiveObject* owner);

    float DX = 0;
    float DY = 0;
    float DH = 0;

    /// Copies the three components; the source stays its owner's.
    void Assign(const AIForce& source);
    /// Sets the three components.
    void SetComponents(float dX, float dY, float dH);
    /// cos(yaw) m, sin(yaw) m and cos(pitch) sin(pitch) m: the horizontal part is not shortened.
    void SetPolar(float yaw, float pitch, float magnitude);
    /// Adds the vector that SetPolar would set.
    void AddPolar(float yaw, float pitch, float magnitude);
    /// Adds cos(yaw) m and sin(yaw) m to DX and DY.
    void AddHorizontal(float yaw, float magnitude);
    /// Adds each non-zero component of the other force.
    void Add(const AIForce& other);
    /// Adds each non-zero argument.
    void AddComponents(float dX, float dY, float dH);
    /// Adds each non-zero component of the other force divided by the divisor.
    void AddDivided(const AIForce& other, float divisor);
    /// All three components to 0.
    void Clear();
    /// Multiplies all three components.
    void Scale(float factor);
    /// |DX| + |DY| + |DH|, not the Euclidean length.
    float Magnitude() const;
    /// |DX| + |DY|.
    float HorizontalMagnitude() const;
    /// Negates DX (a wall was met along X).
    void ReverseX();
    /// Negates DY.
    void ReverseY();

    /// "dX: ..., dY: ..., dH: ..." with one decimal.
    std::string Describe() const override;
    /// Base lines, then DX, DY, DH in the 23-character scientific form.
    void WriteToText(std::ostream& out) const override;
    /// Reads what WriteToText wrote; false on malformed or truncated text.
    bool ReadFromText(std::istream& in) override;
    /// Feeds the three components into the digest.
    void HashFields(AIWorldHasher& h) const;
};

/// Place, heading, box, mass and motion state. Owned by its thing (or by the window for its
/// free positions); owns its Velocity and AppliedForce.
class AIPosition : public AIBaseObject {
public:
    /// owner is not owned and may be null.
    explicit AIPosition(TActiveObject* owner);
    ~AIPosition() override;

    float Direction = 0; ///< radians in [0, 2 pi)
    float X = 0;         ///< in [-125, 125]
    float Y = 0;         ///< in [-125, 125]
    float H = 0;         ///< in [0, 1024]
    std::unique_ptr<AIForce> Velocity;
    std::unique_ptr<AIForce> AppliedForce;
    float Mass = 1;
    float SizeX = 3;
    float SizeY = 3;
    float SizeH = 3;
    bool Solid = false;
    bool Held = false;
    AIBaseObject* Holder = nullptr; ///< the source of the holding link, not owned

    /// The world's index that files this position's thing, or null. Every operation below that
    /// changes X, Y or the box tells it; code that writes those fields directly is caught up
    /// with at the start of the next tick.
    AIWorldIndex* Watcher = nullptr;
    int32_t WatchSlot = -1;  ///< the index's own number for the thing
    bool WatchDirty = false; ///< told since the index last filed it

    /// Copies X, Y, H and Direction only.
    void CopyFrom(const AIPosition& source);
    /// SetX, SetY, SetH in this order.
    void SetLocation(float x, float y, float h);
    /// Clamps to the walls; each correction reverses the velocity's X component.
    void SetX(float value);
    /// Clamps to the walls; each correction reverses the velocity's Y component.
    void SetY(float value);
    /// Clamps to [0, 1024]; the velocity is not touched.
    void SetH(float value);
    /// Wraps into [0, 2 pi); a non-finite angle stores 0.
    void SetDirection(float angle);
    /// SetX(X + delta), with its clamping.
    void AddX(float delta);
    /// SetY(Y + delta), with its clamping.
    void AddY(float delta);
    /// SetH(H + delta), with its clamping.
    void AddH(float delta);
    /// For each non-zero argument, in the order X, Y, H.
    void Shift(float dX, float dY, float dH);
    /// Moves X and then Y along the angle, each through its clamping setter (so it slides on walls).
    void MoveInDirection(float angle, float distance);
    /// MoveInDirection along the heading; negative distances move backwards.
    void MoveForward(float distance);
    /// One degree towards lower headings.
    void TurnLeft();
    /// One degree towards higher headings.
    void TurnRight();
    /// The angle towards lower headings.
    void TurnLeftBy(float angle);
    /// The angle towards higher headings.
    void TurnRightBy(float angle);
    /// Heads towards the other position (atan2 of the Y and X differences).
    void FaceTowards(const AIPosition& other);
    /// |X - value|.
    float DistanceX(float value) const;
    /// |H - value|.
    float DistanceH(float value) const;
    /// Planar distance, from the two differences rounded to float.
    float DistanceXY(const AIPosition& other) const;
    /// Planar distance plus the height difference: the measure of every reach and radius test.
    float Distance(const AIPosition& other) const;
    /// Moves X and Y towards the target's by at most the step each, through the clamping setters.
    void ApproachXY(const AIPosition& target, float step);
    /// Moves H towards the target height by at most the step.
    void ApproachH(float target, float step);
    /// Stores the solid flag, the mass and the three sizes.
    void SetShape(bool solid, float mass, float sizeX, float sizeY, float sizeH);
    /// As SetShape with Mass := Volume.
    void SetBox(bool solid, float sizeX, float sizeY, float sizeH);
    /// SizeX x SizeY x SizeH.
    float Volume() const;
    /// Adds the delta to the three sizes; the mass stays.
    void Grow(float delta);
    /// Takes the delta off the three sizes; the mass stays.
    void Shrink(float delta);
    float MinX() const { return X; }
    float MaxX() const { return X + SizeX; }
    float MinY() const { return Y; }
    float MaxY() const { return Y + SizeY; }
    float MinH() const { return H; }
    float MaxH() const { return H + SizeH; }

    /// "X: ..., Y: ..., H: ..., D: ..., M: ..., V: ..., A: ..." with two decimals.
    std::string Describe() const override;
    /// Base lines, then Direction, X, Y, H in the 23-character scientific form.
    void WriteToText(std::ostream& out) const override;
    /// Reads what WriteToText wrote, storing the values without clamping.
    bool ReadFromText(std::istream& in) override;
    /// Every field in order, both forces, the flags and the holder's id.
    void HashFields(AIWorldHasher& h) const;

    /// The motion step of one tick. Needs TheEnvironment (for Solids) and Gravity.
    void ApplyMotion();
    /// Moves by the velocity in sub-steps, colliding after each. Called by ApplyMotion.
    void Travel();
    /// Resolves overlaps with the solids after the displacement (dX, dY, dH).
    void Collide(float dX, float dY, float dH);
    /// Box test: an end of this box lies inside the other's extent on every axis (not symmetric).
    bool Overlaps(const AIPosition& other) const
    {
        auto meet = [](float aMin, float aMax, float bMin, float bMax) {
            return (aMax >= bMin && aMax <= bMax) || (aMin >= bMin && aMin <= bMax);
        };
        return meet(MinX(), MaxX(), other.MinX(), other.MaxX()) && meet(MinY(), MaxY(), other.MinY(), other.MaxY())
            && meet(MinH(), MaxH(), other.MinH(), other.MaxH());
    }
    /// True when this box overlaps the box of any solid other than itself.
    bool OverlapsAnySolid() const;

    /// The plain collision scan over Solids from the member at the index on.
    void CollideFrom(int32_t first, float dX, float dY, float dH);
    /// The plain scan of OverlapsAnySolid.
    bool OverlapsAnySolidPlain() const;

private:
    void TravelClear(float rX, float rY, float rH);
    void Moved()
    {
        if (Watcher != nullptr && !WatchDirty) TellWatcher();
    }
    void TellWatcher();
};
