#pragma once
// Picking: which thing lies under a pixel of the 3D view.
//
// A ray leaves the camera through the pixel and is met against the boxes of the things that
// show in the view (those with a mirror), each box where the view shows its thing; the nearest
// box it enters wins. The land, the walls
// and the sky are no things, so a ray that meets no box picks nothing. Everything here only
// reads the world and the camera.

#include <glm/vec3.hpp>

class AIThing;
class AIThingReferenceList;
class TCamera;

/// A ray in world axes (X, Y, H): it starts at Origin and runs along Direction (unit length).
struct TPickRay {
    glm::vec3 Origin{0.0f};
    glm::vec3 Direction{0.0f, 0.0f, -1.0f};
};

/// The ray through the pixel (x, y) of a view width x height pixels (0, 0 at the top left),
/// as the camera sees it. Sizes below 1 count as 1.
TPickRay RayThroughPixel(const TCamera& camera, int width, int height, float x, float y);

/// Where along the ray it enters the box (a distance of 0 when it starts inside), or a
/// negative value when it misses or the box lies behind.
float RayMeetsBox(const TPickRay& ray, const glm::vec3& low, const glm::vec3& high);

/// The thing's box where the view draws it: a brick's mirror fills its box, every other mirror
/// stands centred on the thing's place, so its box is moved back by half its width and depth.
void ShownBox(const AIThing& thing, glm::vec3& low, glm::vec3& high);

/// The nearest thing of the list, with a mirror, whose box the ray meets; null when none.
AIThing* PickThing(const AIThingReferenceList& things, const TPickRay& ray);
