// How direction, up, pitch, roll and scale place an object, and how the tree and links live.

#include "scene/Fire.h"
#include "scene/Scene.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <cmath>

namespace {

constexpr float Pi = 3.14159265f;

// Compares each component with a tolerance of 0.0001, so a wrong axis is reported on its own and
// rounding in sines and square roots does not fail a case.
void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

// With w = 0 the matrix turns and scales the vector but leaves the position out, which suits axes;
// w = 1 adds the position, as for a point.
glm::vec3 Apply(const TSceneObject& o, const glm::vec3& local, float w = 0.0f)
{
    return glm::vec3(o.LocalMatrix() * glm::vec4(local, w));
}

TEST(Placement, DirectionAndUpRepairEachOther)
{
    struct TCase {
        const char* Name;
        glm::vec3 Up;            // set first
        glm::vec3 Direction;     // then this
        glm::vec3 WantDirection;
        glm::vec3 WantUp;
    };
    // A new object has direction +Z and up +Y. In the slanted case the part of (0, 1, 1) along the
    // direction (0, 0, 1) has to go, and the rest at length one is (0, 1, 0). In the last case up
    // is -Y and the new direction +Y, so nothing at right angles is left of up and the old
    // direction +Z takes its place.
    const TCase cases[] = {
        {"at right angles already", {0, 1, 0}, {1, 0, 0}, {1, 0, 0}, {0, 1, 0}},
        {"slanted up is straightened", {0, 1, 1}, {0, 0, 1}, {0, 0, 1}, {0, 1, 0}},
        // Direction along up: the old direction becomes the up.
        {"direction onto up", {0, -1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 0, 1}},
    };
    for (const TCase& c : cases) {
        TSceneObject o;
        o.SetUp(c.Up);
        o.SetDirection(c.Direction);
        ExpectNear(o.Direction(), c.WantDirection, c.Name);
        ExpectNear(o.Up(), c.WantUp, c.Name);
    }
    // Up along direction: the old up becomes the direction.
    TSceneObject o;
    o.SetUp({0, 0, 1});
    ExpectNear(o.Direction(), {0, 1, 0}, "up onto direction");
    ExpectNear(o.Up(), {0, 0, 1}, "up onto direction");
    // A zero vector cannot be brought to length one, so both axes must stay as the call before
    // left them.
    o.SetDirection({0, 0, 0});
    ExpectNear(o.Direction(), {0, 1, 0}, "a zero vector changes nothing");
}

TEST(Placement, FrameIsRightHandedAndScaledAlongItsOwnAxes)
{
    TSceneObject o;
    o.SetDirection({1, 0, 0});
    o.Scale = {2, 3, 4};
    o.Position = {10, 20, 30};
    ExpectNear(Apply(o, {0, 0, 1}), {4, 0, 0}, "local Z is the direction");
    ExpectNear(Apply(o, {0, 1, 0}), {0, 3, 0}, "local Y is up");
    // Up (0, 1, 0) x direction (1, 0, 0) is (0, 0, -1), and the X scale of 2 makes it (0, 0, -2).
    // The opposite order of the product would mirror every object.
    ExpectNear(Apply(o, {1, 0, 0}), {0, 0, -2}, "local X is up x direction");
    ExpectNear(Apply(o, {0, 0, 0}, 1), {10, 20, 30}, "origin at the position");
}

TEST(Placement, PitchTurnsTheVectorsOnceAndLaterUpStartsFromThem)
{
    TSceneObject o;
    o.SetUp({0, -1, 0});
    // Positive pitch turns the direction towards up, negative pitch away from it. Up is -Y here,
    // so -90 brings the direction from +Z to +Y, and up moves onto the old direction +Z.
    o.SetPitchAngle(-90);
    ExpectNear(o.Direction(), {0, 1, 0}, "nose up by -90 from a downward up");
    ExpectNear(o.Up(), {0, 0, 1}, "up follows");
    // The angle is a setting, not a step: only a difference from the stored pitch may turn the
    // vectors, or repeated calls would spin the object.
    o.SetPitchAngle(-90);
    ExpectNear(o.Direction(), {0, 1, 0}, "setting the same pitch again turns nothing");
    // Setting the up it started with now tips the object over.
    o.SetUp({0, -1, 0});
    ExpectNear(o.Up(), {0, -1, 0}, "tipped");
    ExpectNear(o.Direction(), {0, 0, 1}, "the pitched up became the direction");
    TSceneObject g;
    g.SetPitchAngle(90);
    ExpectNear(g.Direction(), {0, 1, 0}, "nose up by +90 from the default up");
}

TEST(Placement, RollFacesANoseOnPlusZAlongTheHeading)
{
    // A model standing up (direction +Y) with its nose on +Z, as the crab's settings give it.
    for (const float heading : {0.0f, 0.5f, Pi / 2, Pi, 4.0f, 2 * Pi - 0.01f}) {
        // Up and pitch come first, since roll turns about the direction they produce. They leave
        // up on +Z. Heading 0 gives a roll of 450 degrees, a full turn and a quarter, which brings
        // up to +X; heading Pi / 2 gives 360 and leaves it on +Z. Roll therefore has to accept
        // angles beyond one turn.
        TSceneObject o;
        o.SetUp({0, -1, 0});
        o.SetPitchAngle(-90);
        o.SetRollAngle((2 * Pi - heading + Pi / 2) * 180 / Pi);
        ExpectNear(Apply(o, {0, 1, 0}), {std::cos(heading), 0, std::sin(heading)}, "nose (local +Y) on the heading");
        ExpectNear(Apply(o, {0, 0, 1}), {0, 1, 0}, "still standing");
    }
}

TEST(Placement, ParentsCarryTheirChildren)
{
    TDummyCube parent;
    parent.Position = {5, 0, 0};
    parent.SetDirection({0, -1, 0});
    parent.SetUp({0, 0, 1});
    TDummyCube child;
    child.SetParent(&parent);
    // The parent's direction is -Y, so the child's local (0, 0, 2) becomes (0, -2, 0), and adding
    // the parent's (5, 0, 0) gives (5, -2, 0).
    child.Position = {0, 0, 2};   // two along the parent's direction: down
    ExpectNear(child.AbsolutePosition(), {5, -2, 0}, "child in parent space");
}

TEST(SceneTree, DestroyingAnObjectDetachesItAndOrphansItsChildren)
{
    TDummyCube root;
    // Held by pointer so that it can be destroyed while its parent and its child both live on. The
    // leaf is a local variable: the tree links objects without owning them.
    auto middle = std::make_unique<TDummyCube>();
    TSphere leaf;
    middle->SetParent(&root);
    leaf.SetParent(middle.get());
    EXPECT_TRUE(leaf.IsDescendantOf(&root));
    middle.reset();
    EXPECT_TRUE(root.Children().empty());
    EXPECT_EQ(leaf.Parent(), nullptr);
    EXPECT_FALSE(leaf.IsDescendantOf(&root));
}

TEST(SceneTree, AnObjectCannotBecomeItsOwnAncestor)
{
    TDummyCube a, b;
    b.SetParent(&a);
    // Accepting this would close a loop, and a walk up the parents would never end.
    a.SetParent(&b);
    EXPECT_EQ(a.Parent(), nullptr);
    a.SetParent(&a);
    EXPECT_EQ(a.Parent(), nullptr);
    // Moving a child keeps the old parent's list right.
    TDummyCube c;
    b.SetParent(&c);
    EXPECT_TRUE(a.Children().empty());
    ASSERT_EQ(c.Children().size(), 1u);
}

TEST(SceneTree, LinksReadNullOnceTheirTargetIsGone)
{
    TScene scene;
    TCamera camera;
    TProxy proxy;
    {
        // Both targets end with this block while the camera and the proxy remain, so the links
        // have to be cleared by the targets' destruction.
        TFreeForm master;
        TSphere target;
        camera.TargetObject.Set(&target);
        proxy.SetMaster(&master);
        EXPECT_EQ(camera.TargetObject.Get(), &target);
        EXPECT_EQ(proxy.Master(), &master);
    }
    EXPECT_EQ(camera.TargetObject.Get(), nullptr);
    EXPECT_EQ(proxy.Master(), nullptr);
    // The camera falls back to its own direction.
    EXPECT_TRUE(std::isfinite(camera.ViewMatrix()[0][0]));
    {
        TCamera temporary;
        scene.SetCamera(&temporary);
    }
    EXPECT_EQ(scene.Camera(), nullptr);
}

TEST(Camera, FocalLengthSetsTheVerticalField)
{
    TCamera camera;
    // An untouched camera has focal length 150: 2 x atan(60 / 150) is about 43.6 degrees. At 60
    // the ratio is 1 and the field 2 x 45 = 90, so a longer focal length narrows the view.
    EXPECT_NEAR(camera.FieldOfViewY(), 2 * std::atan(60.0f / 150.0f) * 180 / Pi, 1e-3f);
    camera.FocalLength = 60;
    EXPECT_NEAR(camera.FieldOfViewY(), 90.0f, 1e-3f);
}

TEST(Meshes, InvalidMeshDataLeavesTheTemplateEmpty)
{
    TMeshData triangle;
    triangle.Positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    triangle.Indices = {0, 1, 2};
    struct TCase {
        const char* Name;
        void (*Spoil)(TMeshData&);
    };
    // The triangle has vertices 0 to 2 and three indices. The cases break it by naming vertex 3,
    // leaving two indices, giving one normal for three vertices, and starting a part at index 3.
    const TCase spoils[] = {
        {"index out of range", [](TMeshData& m) { m.Indices[2] = 3; }},
        {"half a triangle", [](TMeshData& m) { m.Indices.pop_back(); }},
        {"normals for too few vertices", [](TMeshData& m) { m.Normals = {0, 0, 1}; }},
        {"part beyond the indices", [](TMeshData& m) { m.Parts.push_back({"p", 3, 3, {}, {}, {}}); }},
    };
    TFreeForm form;
    // A good mesh goes in first, so the first bad one also has to clear what the form held.
    ASSERT_TRUE(form.SetMeshData(triangle));
    EXPECT_FALSE(form.Empty());
    for (const TCase& c : spoils) {
        TMeshData bad = triangle;
        c.Spoil(bad);
        EXPECT_FALSE(form.SetMeshData(bad)) << c.Name;
        EXPECT_TRUE(form.Empty()) << c.Name;
    }
}

} // namespace
