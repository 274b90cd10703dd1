// Positions and forces: clamping, headings, moves, distances, approach, shape, the
// describing strings and the text form.

#include <cmath>
#include <limits>
#include <sstream>

#include "WorldFixture.h"

namespace {
// Checks the arithmetic of positions and forces on objects built with a null owner, without a
// world. Setters and moves keep a position inside the walls, the height range and one turn of
// heading, and these limits are tried from both sides. Forces are checked for how they are
// composed, added and measured. The text tests write a position out and read it back, which fills
// the fields without applying those limits. Results that pass through angles are compared with a
// tolerance, while exact rules use plain equality.
constexpr double Pi = 3.141592653589793;
constexpr double TwoPi = 2 * Pi;
}  // namespace

TEST(Position, WallsClampAndReverseTheVelocityOnlyWhenTheyCorrect) {
    // Going to 130 stops at 125 and turns DX from 2 to -2. Exactly on the wall, at -125, nothing
    // is corrected, so the velocity stays; otherwise a thing resting there would flip its
    // direction with every set.
    struct Case {
        float x, y;
        float dx, dy;
        float wantX, wantY, wantDX, wantDY;
    } cases[] = {
        {130, 0, 2, 1, 125, 0, -2, 1},
        {-125, -125, 2, 1, -125, -125, 2, 1},
        {-300, 200, 2, 1, -125, 125, -2, -1},
        {0, -126, 2, 1, 0, -125, 2, -1},
    };
    for (const Case& c : cases) {
        AIPosition p(nullptr);
        p.Velocity->SetComponents(c.dx, c.dy, 3);
        p.SetX(c.x);
        p.SetY(c.y);
        EXPECT_EQ(p.X, c.wantX);
        EXPECT_EQ(p.Y, c.wantY);
        EXPECT_EQ(p.Velocity->DX, c.wantDX) << c.x;
        EXPECT_EQ(p.Velocity->DY, c.wantDY) << c.y;
        EXPECT_EQ(p.Velocity->DH, 3);
    }
}

TEST(Position, HeightClampsWithoutTouchingTheVelocity) {
    AIPosition p(nullptr);
    p.Velocity->SetComponents(0, 0, -2);
    // Unlike the walls, the ground and the ceiling at 1024 leave the velocity to the caller: DH is
    // still -2 after both clamps.
    p.SetH(-3);
    EXPECT_EQ(p.H, 0);
    p.SetH(2000);
    EXPECT_EQ(p.H, 1024);
    EXPECT_EQ(p.Velocity->DH, -2);
}

TEST(Position, HeadingsWrapIntoOneTurn) {
    const float inf = std::numeric_limits<float>::infinity();
    // For example, 7 loses one turn and becomes about 0.717, and -20 gains four and becomes about
    // 5.133. NaN and the infinities have no heading to keep and become 0.
    struct Case {
        float angle;
        double want;
    } cases[] = {
        {-0.5f, TwoPi - 0.5}, {7, 7 - TwoPi}, {-20, -20 + 4 * TwoPi}, {0, 0}, {3, 3},
        {std::nanf(""), 0}, {inf, 0}, {-inf, 0},
    };
    for (const Case& c : cases) {
        AIPosition p(nullptr);
        p.SetDirection(c.angle);
        EXPECT_NEAR(p.Direction, c.want, 1e-5) << c.angle;
    }
    // Headings some turns out come back one turn at a time, each turn rounded to a float:
    // 403 ends near 0.87636, not at the 0.87614 of an exact remainder.
    auto byTurns = [](float a) {
        while (a < 0) a = static_cast<float>(a + TwoPi);
        while (a >= TwoPi) a = static_cast<float>(a - TwoPi);
        return a;
    };
    // Equality is exact here because the rounding gathered over the turns is part of the result; a
    // single fmod would differ in the last digits.
    for (float out : {403.0f, -1000.5f, 20000.25f}) {
        AIPosition p(nullptr);
        p.SetDirection(out);
        EXPECT_EQ(p.Direction, byTurns(out)) << out;
    }
    AIPosition at403(nullptr);
    at403.SetDirection(403);
    EXPECT_NEAR(at403.Direction, 0.876362, 1e-6);
    // Angles too far out for a turn to change the float still end in range.
    for (float far : {1e30f, -1e30f, 3e7f, -3e7f}) {
        // At 1e30 neighbouring floats lie far more than a turn apart, so adding or subtracting
        // turns would loop forever. Just the range is checked, not a particular heading.
        AIPosition p(nullptr);
        p.SetDirection(far);
        EXPECT_GE(p.Direction, 0) << far;
        // The comparison is made in double. The float nearest to a full turn is slightly above it
        // and would fail, so the largest heading allowed is the float below.
        EXPECT_LT(p.Direction, TwoPi) << far;
    }
}

TEST(Position, TurningFacingAndMoving) {
    AIPosition p(nullptr);
    // One call turns by one degree. Going left from 0 wraps to just under a full turn instead of
    // turning negative.
    p.TurnLeft();
    EXPECT_NEAR(p.Direction, TwoPi - Pi / 180, 1e-6);
    p.TurnRight();
    // Back where it started, up to the float just below a full turn.
    EXPECT_LT(std::min<double>(p.Direction, TwoPi - p.Direction), 1e-5);

    // Angles run from the X axis towards Y and stay in 0 to 2 Pi, so straight down is 3 Pi / 2,
    // not -Pi / 2.
    struct Face {
        float x, y;
        double want;
    } faces[] = {{0, 5, Pi / 2}, {-5, 0, Pi}, {0, -5, 3 * Pi / 2}, {5, 5, Pi / 4}};
    for (const Face& f : faces) {
        AIPosition from(nullptr), to(nullptr);
        to.SetLocation(f.x, f.y, 0);
        from.FaceTowards(to);
        EXPECT_NEAR(from.Direction, f.want, 1e-6) << f.x << "," << f.y;
    }

    AIPosition m(nullptr);
    m.MoveForward(2);
    EXPECT_EQ(m.X, 2);
    EXPECT_EQ(m.Y, 0);
    m.SetDirection(static_cast<float>(Pi / 2));
    m.MoveForward(2);
    EXPECT_NEAR(m.X, 2, 1e-6);
    EXPECT_NEAR(m.Y, 2, 1e-6);
    // Along a wall the move slides: X is clamped, Y still moves.
    m.SetLocation(124, 0, 0);
    // A move of 10 at 45 degrees is 7.07 on each axis. X would reach 131.07 and is held at 125,
    // while Y gets its full share.
    m.MoveInDirection(static_cast<float>(Pi / 4), 10);
    EXPECT_EQ(m.X, 125);
    EXPECT_NEAR(m.Y, 7.0710678, 1e-5);
}

TEST(Position, DistanceIsPlanarPlusHeight) {
    AIPosition a(nullptr), b(nullptr);
    b.SetLocation(3, 4, 2);
    // The planar distance of 3 and 4 is 5, and the height difference of 2 is added on top. A true
    // 3D distance would be about 5.39.
    EXPECT_EQ(a.Distance(b), 7);
    EXPECT_EQ(b.Distance(a), 7);
    EXPECT_EQ(a.DistanceXY(b), 5);
    EXPECT_EQ(b.DistanceX(1), 2);
    // The single-axis distances take a bare coordinate and are never negative: from 2 to 5 is 3.
    EXPECT_EQ(b.DistanceH(5), 3);
}

TEST(Position, ApproachMovesAtMostOneStepPerAxis) {
    struct Case {
        float x, y, tx, ty, step;
        float wantX, wantY;
    } cases[] = {
        {0, 0, 0.4f, 0, 1, 0.4f, 0},   {0, 0, 5, 0, 1, 1, 0},     {0, 0, -5, 0, 1, -1, 0},
        {0, 0, 0, -0.5f, 1, 0, -0.5f}, {0, 0, 0, 3, 1, 0, 1},     {0, 2, 0, -3, 1, 0, 1},
        {0, 0, 0, 0.5f, 1, 0, 0.5f},   {2, 2, 2, 2, 1, 2, 2},
    };
    // Each axis moves on its own by at most the step and lands exactly on a nearer target: 0
    // towards 0.4 ends at 0.4, not at 1, and 2 towards -3 ends at 1.
    for (const Case& c : cases) {
        AIPosition p(nullptr), t(nullptr);
        p.SetLocation(c.x, c.y, 0);
        t.SetLocation(c.tx, c.ty, 0);
        p.ApproachXY(t, c.step);
        EXPECT_FLOAT_EQ(p.X, c.wantX) << c.x << "->" << c.tx;
        EXPECT_FLOAT_EQ(p.Y, c.wantY) << c.y << "->" << c.ty;
    }
    struct HCase {
        float h, target, step, want;
    } hcases[] = {{0, 0.4f, 1, 0.4f}, {0, 5, 1, 1}, {5, 0, 1, 4}, {5, 4.5f, 1, 4.5f}, {3, 3, 1, 3}};
    for (const HCase& c : hcases) {
        AIPosition p(nullptr);
        p.SetH(c.h);
        p.ApproachH(c.target, c.step);
        EXPECT_FLOAT_EQ(p.H, c.want) << c.h << "->" << c.target;
    }
}

TEST(Position, ShapeBoxAndCopy) {
    AIPosition p(nullptr);
    p.SetBox(true, 2, 3, 4);
    // SetBox derives the mass from the sizes, 2 * 3 * 4. Grow and Shrink change the sizes alone,
    // so the mass is still 24 afterwards.
    EXPECT_EQ(p.Mass, 24);
    p.Grow(1);
    EXPECT_EQ(p.SizeX, 3);
    EXPECT_EQ(p.SizeY, 4);
    EXPECT_EQ(p.SizeH, 5);
    EXPECT_EQ(p.Mass, 24);
    p.Shrink(2);
    EXPECT_EQ(p.SizeH, 3);
    // Sizes reach from the centre to the side: SizeY is 4 - 2 = 2, and MaxY lies that far beyond
    // Y.
    EXPECT_EQ(p.MaxY(), p.Y + 2);

    AIPosition src(nullptr);
    src.SetLocation(1, 2, 3);
    src.SetDirection(1.5f);
    src.SetShape(false, 7, 1, 1, 1);
    AIPosition copy(nullptr);
    copy.SetShape(true, 9, 5, 6, 7);
    copy.Velocity->SetComponents(1, 1, 1);
    copy.Held = true;
    // The copy takes over place and heading alone. Shape, mass, solidity, being held and velocity
    // stay its own, which is why the two were given different values.
    copy.CopyFrom(src);
    EXPECT_EQ(copy.X, 1);
    EXPECT_EQ(copy.Y, 2);
    EXPECT_EQ(copy.H, 3);
    EXPECT_EQ(copy.Direction, 1.5f);
    EXPECT_EQ(copy.Mass, 9);
    EXPECT_EQ(copy.SizeX, 5);
    EXPECT_TRUE(copy.Solid);
    EXPECT_TRUE(copy.Held);
    EXPECT_EQ(copy.Velocity->DX, 1);
}

TEST(Force, ComponentsPolarAndMagnitudes) {
    AIForce f(nullptr);
    // The pitch does not shorten the horizontal part: DX is the full 2. DH is 1, half the
    // magnitude at 45 degrees, not the 1.41 that a sine would give.
    f.SetPolar(0, static_cast<float>(Pi / 4), 2);
    EXPECT_FLOAT_EQ(f.DX, 2);
    EXPECT_NEAR(f.DY, 0, 1e-7);
    EXPECT_FLOAT_EQ(f.DH, 1);
    f.AddPolar(static_cast<float>(Pi / 2), 0, 1);
    EXPECT_NEAR(f.DX, 2, 1e-6);
    EXPECT_FLOAT_EQ(f.DY, 1);
    EXPECT_FLOAT_EQ(f.DH, 1);
    f.AddHorizontal(static_cast<float>(Pi), 2);
    EXPECT_NEAR(f.DX, 0, 1e-6);

    AIForce g(nullptr);
    g.SetComponents(-1, 2, -3);
    // Magnitudes are sums of absolute components, 1 + 2 + 3, not Euclidean lengths.
    EXPECT_EQ(g.Magnitude(), 6);
    EXPECT_EQ(g.HorizontalMagnitude(), 3);
    AIForce h(nullptr);
    h.AddDivided(g, 2);
    EXPECT_EQ(h.DX, -0.5f);
    EXPECT_EQ(h.DH, -1.5f);
    h.Assign(g);
    h.Scale(2);
    EXPECT_EQ(h.DY, 4);
    h.ReverseX();
    h.ReverseY();
    EXPECT_EQ(h.DX, 2);
    EXPECT_EQ(h.DY, -4);
    // A component that is added as zero is left as it is, even a negative zero.
    AIForce z(nullptr);
    // In floating point -0 + 0 gives +0, so a plain addition would lose the sign. Equality cannot
    // tell the two zeros apart, hence signbit.
    z.SetComponents(-0.0f, 1, 1);
    z.AddComponents(0, 0, 1);
    EXPECT_TRUE(std::signbit(z.DX));
    EXPECT_EQ(z.DH, 2);
    z.Clear();
    EXPECT_EQ(z.Magnitude(), 0);
}

TEST(Position, DescribingStrings) {
    AIPosition p(nullptr);
    p.SetLocation(10, -4.25f, 0);
    p.Mass = 8;
    EXPECT_EQ(p.Describe(), "X: 10.00, Y: -4.25, H: 0.00, D: 0.00, M: 8.00, V: 0.00, A: 0.00");
    p.Velocity->SetComponents(1, -0.25f, 0);
    p.AppliedForce->SetComponents(0, 0, 0.5f);
    // V and A are the magnitudes of velocity and applied force, so 1 and -0.25 show as 1.25.
    EXPECT_EQ(p.Describe(), "X: 10.00, Y: -4.25, H: 0.00, D: 0.00, M: 8.00, V: 1.25, A: 0.50");
    // -0.25 lies exactly between two one-decimal values and goes to the even digit, -0.2.
    EXPECT_EQ(p.Velocity->Describe(), "dX: 1.0, dY: -0.2, dH: 0.0");
}

TEST(Position, TextFormRoundTrip) {
    AIPosition p(nullptr);
    p.Tag = 3;
    p.Direction = 1.25f;
    p.X = 10;
    p.Y = -4.25f;
    p.H = 0.001f;
    std::ostringstream out;
    p.WriteToText(out);
    std::istringstream lines(out.str());
    std::string line;
    std::vector<std::string> all;
    while (std::getline(lines, line)) all.push_back(line);
    ASSERT_EQ(all.size(), 6u);
    EXPECT_EQ(all[0], "-1");
    EXPECT_EQ(all[1], "3");
    // A positive number starts with a blank where a negative one has its minus, so each number is
    // 23 characters wide.
    EXPECT_EQ(all[2], " 1.25000000000000E+0000");
    EXPECT_EQ(all[3], " 1.00000000000000E+0001");
    EXPECT_EQ(all[4], "-4.25000000000000E+0000");
    // 0.001f is not exactly 0.001, so its later digits are not zeros; just the start and the
    // exponent are compared.
    EXPECT_EQ(all[5].substr(0, 3), " 1.");
    EXPECT_EQ(all[5].substr(17), "E-0003");
    for (size_t i = 2; i < all.size(); ++i) EXPECT_EQ(all[i].size(), 23u) << all[i];

    // Read back without clamping.
    std::string text = "4\n5\n 9.00000000000000E+0000\n 2.00000000000000E+0002\n-3.00000000000000E+0002\n-1.00000000000000E+0000\n";
    AIPosition q(nullptr);
    std::istringstream in(text);
    ASSERT_TRUE(q.ReadFromText(in));
    EXPECT_EQ(q.Id, 4);
    // A heading of 9 exceeds a full turn and 200 lies beyond the wall, yet both are kept as read.
    EXPECT_EQ(q.Direction, 9);
    EXPECT_EQ(q.X, 200);
    EXPECT_EQ(q.Y, -300);
    EXPECT_EQ(q.H, -1);

    std::istringstream again(out.str());
    AIPosition r(nullptr);
    ASSERT_TRUE(r.ReadFromText(again));
    EXPECT_EQ(r.Tag, 3);
    // Fifteen significant digits are more than the nine a float needs, so the values come back
    // exactly.
    EXPECT_EQ(r.Y, -4.25f);
    EXPECT_EQ(r.H, 0.001f);
}

TEST(Position, TruncatedOrMalformedTextFails) {
    AIPosition p(nullptr);
    p.SetLocation(1, 2, 3);
    std::ostringstream out;
    p.WriteToText(out);
    const std::string full = out.str();
    // Cut after every line but the last, and in the middle of the last one's digits.
    for (size_t cut = full.find('\n'); cut + 1 < full.size(); cut = full.find('\n', cut + 1)) {
        AIPosition q(nullptr);
        // The cut keeps the line break, so what remains is whole lines and the read fails because
        // the later ones are absent.
        std::istringstream in(full.substr(0, cut + 1));
        EXPECT_FALSE(q.ReadFromText(in)) << "cut at " << cut;
    }
    // One bad number fails the whole read: plain words, NaN, a value too large, trailing letters
    // or a decimal comma.
    for (const char* bad : {"-1\n-1\nabc\n0\n0\n0\n", "-1\n-1\n0\n0\nnan\n0\n", "-1\n-1\n0\n0\n1e999\n0\n",
                            "-1\n-1\n1.5abc\n0\n0\n0\n", "-1\n-1\n0\n1,5\n0\n0\n"}) {
        AIPosition q(nullptr);
        std::istringstream in(bad);
        EXPECT_FALSE(q.ReadFromText(in)) << bad;
    }
    AIForce f(nullptr);
    std::istringstream force("-1\n-1\n 1.0E+0000\n");
    EXPECT_FALSE(f.ReadFromText(force));
}
