/*
 * Undoes the camera's projection and view to turn a pixel into a ray, then tests that ray against
 * the axis-aligned box of each candidate and keeps the smallest entry distance. Points leave scene
 * order as soon as they are unprojected, so rays and boxes share the world order (X, Y, H).
 * Nothing is kept between calls, so a ray holds only for the camera and view size it was built
 * from.
 */
#include "frontend/fPicking.h"

#include "scene/SceneObject.h"
#include "world/cAIWorld.h"

#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The scene shows world (X, Y, H) at scene (X, H, Y); the things' scene node adds nothing to it.
glm::vec3 FromScene(const glm::vec3& s) { return {s.x, s.z, s.y}; }

glm::vec3 Unproject(const glm::mat4& inverse, float ndcX, float ndcY, float ndcZ)
{
    const glm::vec4 p = inverse * glm::vec4(ndcX, ndcY, ndcZ, 1.0f);
    // The inverse projection leaves w other than 1 under perspective; without this division the
    // point would be off in scale.
    return glm::vec3(p) / p.w;
}

} // namespace

TPickRay RayThroughPixel(const TCamera& camera, int width, int height, float x, float y)
{
    const float w = static_cast<float>(std::max(width, 1));
    const float h = static_cast<float>(std::max(height, 1));
    // Through the pixel's middle, so that a click reads the pixel it lands on.
    const float ndcX = 2.0f * (x + 0.5f) / w - 1.0f;
    // Pixel rows count downwards while this axis points up, hence the flip: in a view 100 high,
    // row 0 gives 0.99 and row 99 gives -0.99.
    const float ndcY = 1.0f - 2.0f * (y + 0.5f) / h;
    const glm::mat4 inverse = glm::inverse(camera.ProjectionMatrix(w / h) * camera.ViewMatrix());
    const glm::vec3 nearPoint = FromScene(Unproject(inverse, ndcX, ndcY, -1.0f));
    const glm::vec3 farPoint = FromScene(Unproject(inverse, ndcX, ndcY, 1.0f));
    TPickRay ray;
    ray.Origin = nearPoint;
    const glm::vec3 along = farPoint - nearPoint;
    // Normalising a zero vector would divide by zero, so in that case the ray keeps its default
    // direction.
    if (glm::length(along) > 0.0f)
        ray.Direction = glm::normalize(along);
    return ray;
}

// Narrows the stretch [enter, leave] by one pair of box faces per axis; once it is empty the ray
// misses. With bounds 2 to 4, origin 0 and direction 1 on an axis, the stretch is 2 to 4; with
// direction -1 it would end at -2, before the start at 0, so the result is -1.
float RayMeetsBox(const TPickRay& ray, const glm::vec3& low, const glm::vec3& high)
{
    float enter = 0.0f;
    float leave = std::numeric_limits<float>::max();
    for (int axis = 0; axis < 3; ++axis) {
        const float o = ray.Origin[axis];
        const float d = ray.Direction[axis];
        if (std::fabs(d) < 1e-12f) {
            // Running parallel to the slab: inside it or never.
            if (o < low[axis] || o > high[axis])
                return -1.0f;
            continue;
        }
        float t0 = (low[axis] - o) / d;
        float t1 = (high[axis] - o) / d;
        if (t0 > t1)
            std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (enter > leave)
            return -1.0f;
    }
    return enter;
}

void ShownBox(const AIThing& thing, glm::vec3& low, glm::vec3& high)
{
    const AIPosition& p = *thing.Position;
    low = {p.MinX(), p.MinY(), p.MinH()};
    high = {p.MaxX(), p.MaxY(), p.MaxH()};
    if (thing.Kind == tkBrick)
        return;
    // Both corners move by the same amount, so the size stays: a SizeX of 4 shifts the X bounds
    // down by 2. Height is left alone.
    const glm::vec3 back{p.SizeX / 2, p.SizeY / 2, 0.0f};
    low -= back;
    high -= back;
}

AIThing* PickThing(const AIThingReferenceList& things, const TPickRay& ray)
{
    AIThing* nearest = nullptr;
    float best = std::numeric_limits<float>::max();
    for (int32_t i = 0; i < things.Count(); ++i) {
        AIThing* thing = things.Thing(i);
        // Squads, flocks and vibes have no mirror and nothing to click on.
        if (!thing->Crossover || !thing->Position)
            continue;
        glm::vec3 low, high;
        ShownBox(*thing, low, high);
        const float t = RayMeetsBox(ray, low, high);
        // The strict comparison lets the earlier thing in the list win when two boxes are entered
        // at the same distance, as when the ray starts inside both.
        if (t >= 0.0f && t < best) {
            best = t;
            nearest = thing;
        }
    }
    return nearest;
}
