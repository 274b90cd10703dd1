// Index: AIForce - AIPosition: setters and geometry - describing strings and text form -
// the motion step.

#include "physics/cAIPosition.h"

#include <cmath>
#include <istream>
#include <ostream>

#include "world/cAIEnvironment.h"
#include "world/cAIReferenceLists.h"
#include "world/cAIThings.h"
#include "world/cAIWorldCheck.h"
#include "world/cAIWorldIndex.h"

namespace {
constexpr double Pi = 3.141592653589793;
constexpr double TwoPi = 6.283185307179586;
constexpr float WallLow = -125.0f;
constexpr float WallHigh = 125.0f;
constexpr float Ceiling = 1024.0f;

// A heading is wrapped one whole turn at a time, each turn rounded to a float as it is
// stored, so that a heading some turns out lands where turning by hand would put it. Only
// a heading more than this many turns out is first brought near the range in one step:
// turning it back one turn at a time would take too long, and far enough out a float no
// longer changes when a turn is taken off, so the wrap would never end.
constexpr double ManyTurns = 65536 * TwoPi;

} // namespace

// --- AIForce

AIForce::AIForce(TActiveObject* owner) : AIBaseObject(owner) {}

void AIForce::Assign(const AIForce& source)
{
    DX = source.DX;
    DY = source.DY;
    DH = source.DH;
}

void AIForce::SetComponents(float dX, float dY, float dH)
{
    DX = dX;
    DY = dY;
    DH = dH;
}

void AIForce::SetPolar(float yaw, float pitch, float magnitude)
{
    DX = static_cast<float>(std::cos(static_cast<double>(yaw)) * magnitude);
    DY = static_cast<float>(std::sin(static_cast<double>(yaw)) * magnitude);
    DH = static_cast<float>(std::cos(static_cast<double>(pitch)) * std::sin(static_cast<double>(pitch)) * magnitude);
}

void AIForce::AddPolar(float yaw, float pitch, float magnitude)
{
    AIForce polar(nullptr);
    polar.SetPolar(yaw, pitch, magnitude);
    DX += polar.DX;
    DY += polar.DY;
    DH += polar.DH;
}

void AIForce::AddHorizontal(float yaw, float magnitude)
{
    DX = static_cast<float>(DX + std::cos(static_cast<double>(yaw)) * magnitude);
    DY = static_cast<float>(DY + std::sin(static_cast<double>(yaw)) * magnitude);
}

void AIForce::Add(const AIForce& other) { AddComponents(other.DX, other.DY, other.DH); }

void AIForce::AddComponents(float dX, float dY, float dH)
{
    if (dX != 0) DX += dX;
    if (dY != 0) DY += dY;
    if (dH != 0) DH += dH;
}

void AIForce::AddDivided(const AIForce& other, float divisor)
{
    if (other.DX != 0) DX += other.DX / divisor;
    if (other.DY != 0) DY += other.DY / divisor;
    if (other.DH != 0) DH += other.DH / divisor;
}

void AIForce::Clear() { DX = DY = DH = 0; }

void AIForce::Scale(float factor)
{
    DX *= factor;
    DY *= factor;
    DH *= factor;
}

float AIForce::Magnitude() const { return std::fabs(DX) + std::fabs(DY) + std::fabs(DH); }

float AIForce::HorizontalMagnitude() const { return std::fabs(DX) + std::fabs(DY); }

void AIForce::ReverseX() { DX = -DX; }

void AIForce::ReverseY() { DY = -DY; }

std::string AIForce::Describe() const
{
    return "dX: " + Fixed("%0.1f", DX) + ", dY: " + Fixed("%0.1f", DY) + ", dH: " + Fixed("%0.1f", DH);
}

void AIForce::WriteToText(std::ostream& out) const
{
    AIBaseObject::WriteToText(out);
    WriteTextReal(out, DX);
    WriteTextReal(out, DY);
    WriteTextReal(out, DH);
}

bool AIForce::ReadFromText(std::istream& in)
{
    return AIBaseObject::ReadFromText(in) && ReadTextReal(in, DX) && ReadTextReal(in, DY) && ReadTextReal(in, DH);
}

void AIForce::HashFields(AIWorldHasher& h) const
{
    h.Add(DX);
    h.Add(DY);
    h.Add(DH);
}

// --- AIPosition

AIPosition::AIPosition(TActiveObject* owner)
    : AIBaseObject(owner), Velocity(std::make_unique<AIForce>(this)), AppliedForce(std::make_unique<AIForce>(this))
{}

AIPosition::~AIPosition()
{
    if (Watcher) Watcher->Forgotten(*this);
}

void AIPosition::TellWatcher() { Watcher->Touched(*this); }

void AIPosition::CopyFrom(const AIPosition& source)
{
    X = source.X;
    Y = source.Y;
    H = source.H;
    Direction = source.Direction;
    Moved();
}

void AIPosition::SetLocation(float x, float y, float h)
{
    SetX(x);
    SetY(y);
    SetH(h);
}

void AIPosition::SetX(float value)
{
    X = value;
    if (X < WallLow) {
        X = WallLow;
        Velocity->ReverseX();
    } else if (X > WallHigh) {
        X = WallHigh;
        Velocity->ReverseX();
    }
    Moved();
}

void AIPosition::SetY(float value)
{
    Y = value;
    if (Y < WallLow) {
        Y = WallLow;
        Velocity->ReverseY();
    } else if (Y > WallHigh) {
        Y = WallHigh;
        Velocity->ReverseY();
    }
    Moved();
}

void AIPosition::SetH(float value)
{
    H = value;
    if (H < 0)
        H = 0;
    else if (H > Ceiling)
        H = Ceiling;
    // The index reads the height only to tell a place that is not a number.
    if (std::isnan(H)) Moved();
}

void AIPosition::SetDirection(float angle)
{
    if (!std::isfinite(angle)) {
        Direction = 0;
        return;
    }
    if (std::fabs(static_cast<double>(angle)) > ManyTurns)
        angle = static_cast<float>(std::fmod(static_cast<double>(angle), TwoPi));
    // Below 0 a turn is added, at or above 2 pi one is taken off, until the heading is in range.
    for (;;) {
        Direction = angle;
        if (Direction < 0)
            angle = static_cast<float>(angle + TwoPi);
        else if (Direction >= TwoPi)
            angle = static_cast<float>(Direction - TwoPi);
        else
            return;
    }
}

void AIPosition::AddX(float delta) { SetX(X + delta); }

void AIPosition::AddY(float delta) { SetY(Y + delta); }

void AIPosition::AddH(float delta) { SetH(H + delta); }

void AIPosition::Shift(float dX, float dY, float dH)
{
    if (dX != 0) AddX(dX);
    if (dY != 0) AddY(dY);
    if (dH != 0) AddH(dH);
}

void AIPosition::MoveInDirection(float angle, float distance)
{
    SetX(static_cast<float>(X + std::cos(static_cast<double>(angle)) * distance));
    SetY(static_cast<float>(Y + std::sin(static_cast<double>(angle)) * distance));
}

void AIPosition::MoveForward(float distance) { MoveInDirection(Direction, distance); }

void AIPosition::TurnLeft() { SetDirection(static_cast<float>(Direction - Pi / 180)); }

void AIPosition::TurnRight() { SetDirection(static_cast<float>(Direction + Pi / 180)); }

void AIPosition::TurnLeftBy(float angle) { SetDirection(Direction - angle); }

void AIPosition::TurnRightBy(float angle) { SetDirection(Direction + angle); }

void AIPosition::FaceTowards(const AIPosition& other)
{
    SetDirection(static_cast<float>(std::atan2(static_cast<double>(other.Y - Y), static_cast<double>(other.X - X))));
}

float AIPosition::DistanceX(float value) const { return std::fabs(X - value); }

float AIPosition::DistanceH(float value) const { return std::fabs(H - value); }

float AIPosition::DistanceXY(const AIPosition& other) const
{
    float dx = X - other.X;
    float dy = Y - other.Y;
    return static_cast<float>(std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy));
}

float AIPosition::Distance(const AIPosition& other) const { return DistanceXY(other) + std::fabs(H - other.H); }

void AIPosition::ApproachXY(const AIPosition& target, float step)
{
    if (std::fabs(X - target.X) < step) {
        SetX(target.X);
    } else if (std::fabs(X + step - target.X) < std::fabs(X - step - target.X)) {
        SetX(X + step);
    } else {
        SetX(X - step);
    }
    if (Y > target.Y) {
        SetY(Y - step);
        if (Y < target.Y) SetY(target.Y);
    }
    if (Y < target.Y) {
        SetY(Y + step);
        if (Y > target.Y) SetY(target.Y);
    }
}

void AIPosition::ApproachH(float target, float step)
{
    if (H < target) {
        SetH(H + step);
        if (H > target) SetH(target);
    }
    if (H > target) {
        SetH(H - step);
        if (H < target) SetH(target);
    }
}

void AIPosition::SetShape(bool solid, float mass, float sizeX, float sizeY, float sizeH)
{
    Solid = solid;
    Mass = mass;
    SizeX = sizeX;
    SizeY = sizeY;
    SizeH = sizeH;
    Moved();
}

void AIPosition::SetBox(bool solid, float sizeX, float sizeY, float sizeH)
{
    Solid = solid;
    SizeX = sizeX;
    SizeY = sizeY;
    SizeH = sizeH;
    Mass = Volume();
    Moved();
}

float AIPosition::Volume() const { return SizeX * SizeY * SizeH; }

void AIPosition::Grow(float delta)
{
    SizeX += delta;
    SizeY += delta;
    SizeH += delta;
    Moved();
}

void AIPosition::Shrink(float delta)
{
    SizeX -= delta;
    SizeY -= delta;
    SizeH -= delta;
    Moved();
}

std::string AIPosition::Describe() const
{
    return "X: " + Fixed("%0.2f", X) + ", Y: " + Fixed("%0.2f", Y) + ", H: " + Fixed("%0.2f", H)
        + ", D: " + Fixed("%0.2f", Direction) + ", M: " + Fixed("%0.2f", Mass)
        + ", V: " + Fixed("%0.2f", Velocity->Magnitude()) + ", A: " + Fixed("%0.2f", AppliedForce->Magnitude());
}

void AIPosition::WriteToText(std::ostream& out) const
{
    AIBaseObject::WriteToText(out);
    WriteTextReal(out, Direction);
    WriteTextReal(out, X);
    WriteTextReal(out, Y);
    WriteTextReal(out, H);
}

bool AIPosition::ReadFromText(std::istream& in)
{
    const bool read = AIBaseObject::ReadFromText(in) && ReadTextReal(in, Direction) && ReadTextReal(in, X)
        && ReadTextReal(in, Y) && ReadTextReal(in, H);
    Moved();
    return read;
}

void AIPosition::HashFields(AIWorldHasher& h) const
{
    h.Add(Direction);
    h.Add(X);
    h.Add(Y);
    h.Add(H);
    Velocity->HashFields(h);
    AppliedForce->HashFields(h);
    h.Add(Mass);
    h.Add(SizeX);
    h.Add(SizeY);
    h.Add(SizeH);
    h.Add(Solid);
    h.Add(Held);
    h.Add(Holder ? Holder->Id : int32_t{-1});
}

// --- the motion step

void AIPosition::ApplyMotion()
{
    if (H > 0) {
        if (::Gravity) Velocity->Add(*::Gravity);
        if (Velocity->Magnitude() <= 0.001f)
            Velocity->Clear();
        else
            Velocity->Scale(0.99f);
    } else {
        if (Velocity->Magnitude() <= 0.05f)
            Velocity->Clear();
        else
            Velocity->Scale(0.8f);
    }
    if (AppliedForce->Magnitude() != 0) Velocity->AddDivided(*AppliedForce, Mass);
    if (Velocity->Magnitude() != 0) Travel();
    if (H == 0 && Velocity->DH < 0) Velocity->DH *= -0.5f;
    AppliedForce->Clear();
}

void AIPosition::Travel()
{
    float rX = Velocity->DX;
    float rY = Velocity->DY;
    float rH = Velocity->DH;
    // Far from every solid the collision tests would all find nothing: they are left out.
    const AIThingReferenceList* solids = TheEnvironment ? TheEnvironment->ThingList->Solids.get() : nullptr;
    // An index that serves the solids at the start of a travel serves them to its end: only
    // this thing moves meanwhile and no list changes.
    AIWorldIndex* index = solids && solids->Index && solids->Index->ServesSolids(AIWorldIndex::TestsPerTravel)
        ? solids->Index
        : nullptr;
    if (index && index->NoSolidsAlong(*this, rX, rY)) {
        TravelClear(rX, rY, rH);
        return;
    }
    auto collide = [this, index](float dX, float dY, float dH) {
        if (index)
            index->Collide(*this, dX, dY, dH);
        else
            CollideFrom(0, dX, dY, dH);
    };
    // The signed sum is tested on purpose: a thing moving only towards -X, or only falling,
    // makes its whole move in the final step.
    while (0.1f < rX + rY + rH) {
        float sX = 0.1f * rX;
        float sY = 0.1f * rY;
        float sH = 0.1f * rH;
        Shift(sX, sY, sH);
        collide(sX, sY, sH);
        rX -= sX;
        rY -= sY;
        rH -= sH;
    }
    Shift(rX, rY, rH);
    collide(rX, rY, rH);
}

// The travel of a thing that no solid can meet: the very sub-steps and sums of Shift and the
// clamping setters, kept in registers, with the index told once at the end instead of at the
// first setter (nothing reads the place in between).
void AIPosition::TravelClear(float rX, float rY, float rH)
{
    float x = X;
    float y = Y;
    float h = H;
    bool placed = false;
    auto shift = [&](float dX, float dY, float dH) {
        if (dX != 0) {
            x = x + dX;
            if (x < WallLow) {
                x = WallLow;
                Velocity->ReverseX();
            } else if (x > WallHigh) {
                x = WallHigh;
                Velocity->ReverseX();
            }
            placed = true;
        }
        if (dY != 0) {
            y = y + dY;
            if (y < WallLow) {
                y = WallLow;
                Velocity->ReverseY();
            } else if (y > WallHigh) {
                y = WallHigh;
                Velocity->ReverseY();
            }
            placed = true;
        }
        if (dH != 0) {
            h = h + dH;
            if (h < 0)
                h = 0;
            else if (h > Ceiling)
                h = Ceiling;
        }
    };
    while (0.1f < rX + rY + rH) {
        float sX = 0.1f * rX;
        float sY = 0.1f * rY;
        float sH = 0.1f * rH;
        shift(sX, sY, sH);
        rX -= sX;
        rY -= sY;
        rH -= sH;
    }
    shift(rX, rY, rH);
    X = x;
    Y = y;
    H = h;
    // A height that is not a number stays one, so the last height tells whether any setter would
    // have told the index.
    if (placed || std::isnan(h)) Moved();
}

void AIPosition::Collide(float dX, float dY, float dH)
{
    if (!TheEnvironment) return;
    const AIThingReferenceList& solids = *TheEnvironment->ThingList->Solids;
    if (solids.Index && solids.Index->ServesSolids()) {
        solids.Index->Collide(*this, dX, dY, dH);
        return;
    }
    CollideFrom(0, dX, dY, dH);
}

void AIPosition::CollideFrom(int32_t first, float dX, float dY, float dH)
{
    if (!TheEnvironment) return;
    const AIThingReferenceList& solids = *TheEnvironment->ThingList->Solids;
    for (int32_t i = first; i < solids.Count(); ++i) {
        AIPosition& other = *solids.Thing(i)->Position;
        if (&other == this) continue;
        if (Overlaps(other)) {
            other.AppliedForce->AddComponents(dX, dY, dH);
            Shift(-dX, -dY, -dH);
            Velocity->AddComponents(-1.5f * dX, -1.5f * dY, -1.5f * dH);
        }
    }
}

bool AIPosition::OverlapsAnySolid() const
{
    if (!TheEnvironment) return false;
    const AIThingReferenceList& solids = *TheEnvironment->ThingList->Solids;
    if (solids.Index && solids.Index->ServesSolids()) return solids.Index->OverlapsAnySolid(*this);
    return OverlapsAnySolidPlain();
}

bool AIPosition::OverlapsAnySolidPlain() const
{
    if (!TheEnvironment) return false;
    const AIThingReferenceList& solids = *TheEnvironment->ThingList->Solids;
    for (int32_t i = 0; i < solids.Count(); ++i) {
        const AIPosition& other = *solids.Thing(i)->Position;
        if (&other != this && Overlaps(other)) return true;
    }
    return false;
}
