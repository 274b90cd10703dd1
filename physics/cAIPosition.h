#pragma once
// Forces and positions: where a thing is, which way it faces, its box, its mass and
// its motion, with the one motion step of the world (gravity, drag, friction,
// travel in sub-steps, collisions with solids, the bounce on the ground).

#include <memory>
#include <string>

#include "world/cAIBaseObject.h"

class AIWorldHasher;

/// Three-component vector for velocities, forces and the gravity.
class AIForce : public AIBaseObject {
public:
    /// owner is not owned (the position for its two forces, the environment for the gravity).
    explicit AIForce(TActiveObject* owner);

    float DX = 0;
    float DY = 0;
    float DH = 0;

    void Assign(const AIForce& source);
    void SetComponents(float dX, float dY, float dH);
    void SetPolar(float yaw, float pitch, float magnitude);
    void AddPolar(float yaw, float pitch, float magnitude);
    void AddHorizontal(float yaw, float magnitude);
    /// Adds each non-zero component of the other force.
    void Add(const AIForce& other);
    /// Adds each non-zero argument.
    void AddComponents(float dX, float dY, float dH);
    /// Adds each non-zero component of the other force divided by the divisor.
    void AddDivided(const AIForce& other, float divisor);
    void Clear();
    void Scale(float factor);
    /// |DX| + |DY| + |DH|, not the Euclidean length.
    float Magnitude() const;
    float HorizontalMagnitude() const;
    void ReverseX();
    void ReverseY();

    std::string Describe() const override;
    void WriteToText(std::ostream& out) const override;
    bool ReadFromText(std::istream& in) override;
    void HashFields(AIWorldHasher& h) const;
};

/// Place, heading, box, mass and motion state. Owned by its thing (or by the window for its
/// free positions); owns its Velocity and AppliedForce.
class AIPosition : public AIBaseObject {
public:
    /// owner is not owned and may be null.
    explicit AIPosition(TActiveObject* owner);
    ~AIPosition() override;

    float Direction = 0;  ///< radians in [0, 2 pi)
    float X = 0;          ///< in [-125, 125]
    float Y = 0;          ///< in [-125, 125]
    float H = 0;          ///< in [0, 1024]
    std::unique_ptr<AIForce> Velocity;
    std::unique_ptr<AIForce> AppliedForce;
    float Mass = 1;
    float SizeX = 3;
    float SizeY = 3;
    float SizeH = 3;
    bool Solid = false;
    bool Held = false;
    AIBaseObject* Holder = nullptr;  ///< the source of the holding link, not owned

    /// Copies X, Y, H and Direction only.
    void CopyFrom(const AIPosition& source);
    void SetLocation(float x, float y, float h);
    /// Clamps to the walls; each correction reverses the velocity's X component.
    void SetX(float value);
    void SetY(float value);
    /// Clamps to [0, 1024]; the velocity is not touched.
    void SetH(float value);
    /// Wraps into [0, 2 pi); a non-finite angle stores 0.
    void SetDirection(float angle);
    void AddX(float delta);
    void AddY(float delta);
    void AddH(float delta);
    /// For each non-zero argument, in the order X, Y, H.
    void Shift(float dX, float dY, float dH);
    void MoveInDirection(float angle, float distance);
    void MoveForward(float distance);
    void TurnLeft();
    void TurnRight();
    void TurnLeftBy(float angle);
    void TurnRightBy(float angle);
    void FaceTowards(const AIPosition& other);
    float DistanceX(float value) const;
    float DistanceH(float value) const;
    float DistanceXY(const AIPosition& other) const;
    /// Planar distance plus the height difference: the measure of every reach and radius test.
    float Distance(const AIPosition& other) const;
    void ApproachXY(const AIPosition& target, float step);
    void ApproachH(float target, float step);
    void SetShape(bool solid, float mass, float sizeX, float sizeY, float sizeH);
    /// As SetShape with Mass := Volume.
    void SetBox(bool solid, float sizeX, float sizeY, float sizeH);
    float Volume() const;
    void Grow(float delta);
    void Shrink(float delta);
    float MinX() const { return X; }
    float MaxX() const { return X + SizeX; }
    float MinY() const { return Y; }
    float MaxY() const { return Y + SizeY; }
    float MinH() const { return H; }
    float MaxH() const { return H + SizeH; }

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
    bool Overlaps(const AIPosition& other) const;
    /// True when this box overlaps the box of any solid other than itself.
    bool OverlapsAnySolid() const;
};

/// Writes a real in the 23-character scientific form of the text dumps (" 1.00000000000000E+0000").
void WriteTextReal(std::ostream& out, double value);
/// Reads one real and the rest of its line; false on malformed or missing input.
bool ReadTextReal(std::istream& in, float& value);
/// Reads one decimal integer and the rest of its line; false on malformed or missing input.
bool ReadTextInteger(std::istream& in, int32_t& value);
