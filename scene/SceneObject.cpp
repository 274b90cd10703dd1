// Scene objects: lifetime tokens, tree links, placement and the camera's matrices.

#include "scene/SceneObject.h"

#include "scene/Fire.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace {

// Keeps scene objects linked, placed and seen. Tree links are plain pointers kept in step on both
// sides, while other links read through a shared token that is nulled on destruction. The
// placement setters maintain a unit, right-angled Direction and Up, from which the local matrix is
// built; ancestors' matrices are then multiplied in, and the camera derives its view from the
// result. Vectors no longer than this threshold count as having no usable direction.
constexpr float Degenerate = 1e-5f;

// The part of v at right angles to unit axis, made unit; false when v lies along axis.
bool Orthonormalise(const glm::vec3& v, const glm::vec3& axis, glm::vec3& out)
{
    const glm::vec3 w = v - glm::dot(v, axis) * axis;
    const float len = glm::length(w);
    // Written as a negated comparison so that a NaN length is refused too.
    if (!(len > Degenerate)) return false;
    out = w / len;
    return true;
}

} // namespace

// --- lifetime ---------------------------------------------------------------------------------

TSceneComponent::TSceneComponent() : Life(std::make_shared<TSceneComponent*>(this)) {}

// Links share this token, so one write empties them all. It runs after the derived destructors, so
// links still resolve while those execute.
TSceneComponent::~TSceneComponent() { *Life = nullptr; }

// --- tree -------------------------------------------------------------------------------------

TSceneObject::TSceneObject() = default;

TSceneObject::~TSceneObject()
{
    // Effects die first so that their managers never see a half-destroyed host.
    Effects_.clear();
    SetParent(nullptr);
    // Writes the field directly, because SetParent would erase from Children_ during this loop.
    for (TSceneObject* child : Children_) child->Parent_ = nullptr;
    Children_.clear();
}

void TSceneObject::SetParent(TSceneObject* parent)
{
    if (parent == Parent_) return;
    // Refuses cycles, since the walks up Parent_ end only at a null parent.
    if (parent && (parent == this || parent->IsDescendantOf(this))) return;
    if (Parent_) {
        auto& siblings = Parent_->Children_;
        siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    }
    Parent_ = parent;
    if (parent) parent->Children_.push_back(this);
}

bool TSceneObject::IsDescendantOf(const TSceneObject* ancestor) const
{
    if (!ancestor) return false;
    for (const TSceneObject* p = Parent_; p; p = p->Parent_)
        if (p == ancestor) return true;
    return false;
}

// --- placement --------------------------------------------------------------------------------

glm::vec3 TSceneObject::Right() const { return glm::cross(Up_, Direction_); }

void TSceneObject::SetDirection(const glm::vec3& direction)
{
    const float len = glm::length(direction);
    if (!(len > Degenerate)) return;
    const glm::vec3 d = direction / len;
    glm::vec3 up;
    // With the default frame, direction (0, 1, 0) leaves nothing of the old up, so the old
    // direction (0, 0, 1) becomes up. Both vectors are assigned only after this succeeds, so a
    // refused call changes nothing.
    if (!Orthonormalise(Up_, d, up) && !Orthonormalise(Direction_, d, up)) return;
    Direction_ = d;
    Up_ = up;
}

void TSceneObject::SetUp(const glm::vec3& upVector)
{
    const float len = glm::length(upVector);
    if (!(len > Degenerate)) return;
    const glm::vec3 u = upVector / len;
    glm::vec3 dir;
    if (!Orthonormalise(Direction_, u, dir) && !Orthonormalise(Up_, u, dir)) return;
    Up_ = u;
    Direction_ = dir;
}

void TSceneObject::SetPitchAngle(float degrees)
{
    // Only the difference is turned: going from 30 to 45 rotates by 15 degrees, and setting 45
    // again rotates by 0.
    const double delta = (static_cast<double>(degrees) - Pitch) * 3.14159265358979323846 / 180.0;
    Pitch = degrees;
    const float c = static_cast<float>(std::cos(delta));
    const float s = static_cast<float>(std::sin(delta));
    const glm::vec3 d = Direction_ * c + Up_ * s;
    const glm::vec3 u = Up_ * c - Direction_ * s;
    // Renormalising keeps many small turns (a rolling ball) from shrinking the frame.
    Direction_ = glm::normalize(d);
    glm::vec3 up;
    Up_ = Orthonormalise(u, Direction_, up) ? up : Up_;
}

glm::mat4 TSceneObject::LocalMatrix() const
{
    const glm::vec3 x = Right();
    glm::mat4 frame(1.0f);
    // Scaling each axis column equals multiplying the frame by S(Scale) on the right, so scale
    // acts before any rotation.
    frame[0] = glm::vec4(x * Scale.x, 0.0f);
    frame[1] = glm::vec4(Up_ * Scale.y, 0.0f);
    frame[2] = glm::vec4(Direction_ * Scale.z, 0.0f);
    glm::mat4 m = glm::translate(glm::mat4(1.0f), Position);
    if (Roll != 0.0f) m = glm::rotate(m, glm::radians(Roll), glm::vec3(0.0f, 1.0f, 0.0f));
    return m * frame;
}

glm::mat4 TSceneObject::AbsoluteMatrix() const
{
    glm::mat4 m = LocalMatrix();
    // Each ancestor multiplies on the left, giving grandparent * parent * local; swapping the
    // factors would apply the placements in the wrong order.
    for (const TSceneObject* p = Parent_; p; p = p->Parent_) m = p->LocalMatrix() * m;
    return m;
}

glm::vec3 TSceneObject::AbsolutePosition() const { return glm::vec3(AbsoluteMatrix()[3]); }

TFireEffect* TSceneObject::AddEffect(std::unique_ptr<TFireEffect> effect)
{
    if (!effect) return nullptr;
    effect->Host_ = this;
    Effects_.push_back(std::move(effect));
    return Effects_.back().get();
}

// --- template meshes --------------------------------------------------------------------------

bool TFreeForm::SetMeshData(const TMeshData& mesh)
{
    if (!mesh.Valid()) {
        Mesh.reset();
        return false;
    }
    // Allocates a fresh copy, so anyone still holding the previous pointer keeps an intact old
    // mesh.
    Mesh = std::make_shared<const TMeshData>(mesh);
    return true;
}

// --- camera -----------------------------------------------------------------------------------

float TCamera::FieldOfViewY() const
{
    // The lower bound keeps the division finite for zero or negative lengths. A length of 60 gives
    // 2 * atan(1), or 90 degrees.
    const float f = FocalLength > 0.01f ? FocalLength : 0.01f;
    return glm::degrees(2.0f * std::atan(60.0f / f));
}

glm::mat4 TCamera::ViewMatrix() const
{
    const glm::mat4 abs = AbsoluteMatrix();
    const glm::vec3 eye(abs[3]);
    // Normalising strips any scale inherited from the object or its ancestors.
    glm::vec3 up = glm::normalize(glm::vec3(abs[1]));
    glm::vec3 forward = glm::normalize(glm::vec3(abs[2]));
    if (const TSceneObject* target = TargetObject.Get()) {
        const glm::vec3 to = target->AbsolutePosition() - eye;
        if (glm::length(to) > Degenerate) forward = glm::normalize(to);
    }
    glm::vec3 side = glm::cross(forward, up);
    if (!(glm::length(side) > Degenerate)) {
        // Looking straight along up: any sideways up keeps the picture defined.
        up = std::fabs(forward.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(0, 0, 1);
        side = glm::cross(forward, up);
    }
    // Crossing side with forward again yields an up exactly at right angles to the view, even when
    // a target has turned forward away from the object's own axis.
    return glm::lookAt(eye, eye + forward, glm::normalize(glm::cross(glm::normalize(side), forward)));
}

glm::mat4 TCamera::ProjectionMatrix(float aspect) const
{
    const float nearPlane = NearPlane > 1e-4f ? NearPlane : 1e-4f;
    // Keeps the far plane beyond the near one: near 0.1 with a depth of 0.05 gives a far plane of
    // 0.2.
    const float farPlane = DepthOfView > nearPlane * 2.0f ? DepthOfView : nearPlane * 2.0f;
    return glm::perspective(glm::radians(FieldOfViewY()), aspect > 0.0f ? aspect : 1.0f, nearPlane, farPlane);
}
