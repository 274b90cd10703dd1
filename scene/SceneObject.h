#pragma once
// The objects of a scene and how they are placed.
//
//   TSceneComponent, TObjectLink   lifetime token and the reference that turns null with its target
//   TSceneObject                   tree links, placement, visibility, effects
//   TDummyCube                     invisible grouping node
//   TMaterialObject                base of everything drawn with a material
//   TSphere, TCube, TPlane         the simple shapes
//   TShadowPlane                   a plane that receives planar shadows
//   TSkyDome, TSkyBand             the sky, in colour bands
//   TLightSource                   a point (or spot) light
//   TFreeForm                      a template mesh
//   TProxy                         draws a template's geometry with its own placement
//   TCamera                        the eye
//
// Ownership. Every scene object is owned by whoever made it (usually a std::unique_ptr); the tree
// only refers to its members. Destroying an object takes it out of its parent and leaves its
// children without a parent (an orphan subtree is simply not drawn). So objects may be destroyed
// in any order, and no object ever frees another. Links between objects (a proxy's master, the
// camera's target, a shadow plane's caster and light, a fire effect's manager) are TObjectLinks
// and read as null once their target is gone.
//
// Placement. An object's local frame has three axes in its parent's space:
//   Z = Direction,  Y = Up,  X = cross(Up, Direction)        (a right-handed frame)
// Direction and Up are always unit and at right angles. SetDirection keeps the new direction and
// turns Up into the plane at right angles to it; when the new direction lies along Up, the old
// direction becomes Up. SetUp works the same way the other way round (the old up becomes the
// direction). Scale stretches the object along its own X, Y and Z before anything else.
//   Pitch turns Direction towards Up (nose up) about the axis cross(Direction, Up). It acts on the
// vectors at the moment it is set: SetPitchAngle(a) turns them by a minus the previous pitch, so
// a later SetUp or SetDirection starts from the pitched vectors.
//   Roll is a turn about the parent's vertical axis (+Y), applied after the frame: an object at
// roll r has its frame turned by r degrees, counter-clockwise seen from above (right-handed about
// +Y), which carries the parent's +Z onto (sin r, 0, cos r). Roll is absolute (setting it twice to
// the same value changes nothing) and is never wrapped.
//   The local matrix is therefore  T(Position) * Ry(Roll) * [X Y Z] * S(Scale).
// Facing: a model whose nose points at +Z (after its direction, up and pitch) and which is given
// roll = 450 - heading (heading in degrees, 0 along the scene's +X, 90 along its +Z) looks along
// (cos heading, 0, sin heading). A world heading measured from world X towards world Y, mapped to
// scene (X, height, Y), therefore shows as that same heading.

#include "scene/Material.h"
#include "scene/MeshData.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <memory>
#include <string>
#include <vector>

class TFireEffect;

/// Base of every object a link may point at. Carries a lifetime token that dies with the object.
class TSceneComponent {
public:
    TSceneComponent();
    virtual ~TSceneComponent();
    TSceneComponent(const TSceneComponent&) = delete;
    TSceneComponent& operator=(const TSceneComponent&) = delete;

    /// Shared with every link to this object; holds null once the object is destroyed.
    const std::shared_ptr<TSceneComponent*>& LifeToken() const { return Life; }

private:
    std::shared_ptr<TSceneComponent*> Life;
};

/// A non-owning reference that reads null as soon as its target is destroyed. Cheap to copy.
template <class T>
class TObjectLink {
public:
    TObjectLink() = default;
    TObjectLink(T* target) { Set(target); }
    void Set(T* target) { Token = target ? target->LifeToken() : nullptr; }
    void Clear() { Token.reset(); }
    /// The target, or null when none was set or it has been destroyed.
    T* Get() const { return Token && *Token ? static_cast<T*>(*Token) : nullptr; }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }

private:
    std::shared_ptr<TSceneComponent*> Token;
};

/// A node of the scene tree with its placement. Not drawn itself; the derived kinds draw.
class TSceneObject : public TSceneComponent {
public:
    TSceneObject();
    ~TSceneObject() override;

    std::string Name;                    ///< for diagnostics only
    glm::vec3 Position{0.0f, 0.0f, 0.0f};
    glm::vec3 Scale{1.0f, 1.0f, 1.0f};
    /// An invisible object draws nothing, and neither do its descendants.
    bool Visible = true;

    // --- tree -------------------------------------------------------------------------------
    /// Appends this object to parent's children (after leaving any previous parent); null detaches.
    /// parent must not be this object or one of its descendants (such a call does nothing).
    void SetParent(TSceneObject* parent);
    TSceneObject* Parent() const { return Parent_; }
    /// Children in the order they were attached; the list does not own them.
    const std::vector<TSceneObject*>& Children() const { return Children_; }
    /// True when ancestor is this object's parent, grandparent, ...
    bool IsDescendantOf(const TSceneObject* ancestor) const;

    // --- placement (see the header comment for how these combine) -------------------------------
    const glm::vec3& Direction() const { return Direction_; }
    const glm::vec3& Up() const { return Up_; }
    /// X axis of the local frame: cross(Up, Direction).
    glm::vec3 Right() const;
    /// A zero vector is ignored.
    void SetDirection(const glm::vec3& direction);
    /// A zero vector is ignored.
    void SetUp(const glm::vec3& up);
    float RollAngle() const { return Roll; }
    void SetRollAngle(float degrees) { Roll = degrees; }
    float PitchAngle() const { return Pitch; }
    void SetPitchAngle(float degrees);

    /// T(Position) * Ry(Roll) * frame * S(Scale), in the parent's space.
    glm::mat4 LocalMatrix() const;
    /// Local matrix times every ancestor's, i.e. in the space of the tree's root.
    glm::mat4 AbsoluteMatrix() const;
    glm::vec3 AbsolutePosition() const;

    // --- effects --------------------------------------------------------------------------------
    /// Takes ownership of effect; it lives as long as this object. Returns it (null for null).
    TFireEffect* AddEffect(std::unique_ptr<TFireEffect> effect);
    const std::vector<std::unique_ptr<TFireEffect>>& Effects() const { return Effects_; }

private:
    TSceneObject* Parent_ = nullptr;
    std::vector<TSceneObject*> Children_;
    glm::vec3 Direction_{0.0f, 0.0f, 1.0f};
    glm::vec3 Up_{0.0f, 1.0f, 0.0f};
    float Roll = 0.0f;
    float Pitch = 0.0f;
    std::vector<std::unique_ptr<TFireEffect>> Effects_;
};

/// An invisible grouping node. Its size is kept for callers; nothing is drawn for it.
class TDummyCube : public TSceneObject {
public:
    float CubeSize = 1.0f;
};

/// Something drawn with a material: its own, or the library material named LibMaterialName when
/// the scene's library holds that name at render time.
class TMaterialObject : public TSceneObject {
public:
    TMaterial Material;
    std::string LibMaterialName;
};

/// A sphere about the object's origin; texture u runs round the local Y axis, v from bottom to top.
class TSphere : public TMaterialObject {
public:
    float Radius = 0.5f;
};

/// A box centred on the origin: CubeWidth along local X, CubeHeight along Y, CubeDepth along Z.
/// Each face shows the whole texture once.
class TCube : public TMaterialObject {
public:
    float CubeWidth = 1.0f;
    float CubeHeight = 1.0f;
    float CubeDepth = 1.0f;
};

/// A rectangle centred on the origin in the local XY plane, facing local +Z: Width along X,
/// Height along Y. The texture repeats XTiles times across and YTiles times up.
class TPlane : public TMaterialObject {
public:
    float Width = 1.0f;
    float Height = 1.0f;
    float XTiles = 1.0f;
    float YTiles = 1.0f;
};

class TLightSource;

/// A plane that also receives the planar shadows that every visible descendant of ShadowingObject
/// casts from ShadowedLight, drawn in ShadowColor (blended by its alpha) and only on this plane's
/// own pixels, each pixel darkened once however many shadows overlap (the stencil buffer). With
/// either link empty it is a plain plane.
class TShadowPlane : public TPlane {
public:
    TObjectLink<TSceneObject> ShadowingObject;
    TObjectLink<TLightSource> ShadowedLight;
    glm::vec4 ShadowColor{0.15f, 0.15f, 0.15f, 0.4f};
};

/// One colour band of a sky dome, between two elevations in degrees (-90 the nadir, 90 the zenith).
/// The colour runs from StartColor at StartAngle to StopColor at StopAngle over Stacks rings.
struct TSkyBand {
    float StartAngle = 0.0f;
    float StopAngle = 15.0f;
    glm::vec4 StartColor{1.0f, 1.0f, 1.0f, 1.0f};
    glm::vec4 StopColor{0.75f, 0.75f, 1.0f, 1.0f};
    int Slices = 24;
    int Stacks = 1;
};

/// A sky drawn behind everything else, centred on the camera, unlit. Its zenith lies opposite its
/// Direction (a dome looks down its direction vector), so direction (0, -1, 0) puts the zenith
/// straight up. Elevations between the bands, and outside all of them, show the colour of the
/// nearest band edge.
class TSkyDome : public TSceneObject {
public:
    std::vector<TSkyBand> Bands;
};

/// A light at the object's absolute position. Up to 4 lights shine at once (the first 4 visible
/// ones in tree order). SpotCutOff 180 shines every way; below that, a cone of that half-angle
/// about SpotDirection (in the light's local frame).
class TLightSource : public TSceneObject {
public:
    bool Shining = true;
    glm::vec4 Ambient{0.0f, 0.0f, 0.0f, 1.0f};
    glm::vec4 Diffuse{1.0f, 1.0f, 1.0f, 1.0f};
    float ConstAttenuation = 1.0f;
    float LinearAttenuation = 0.0f;
    float QuadraticAttenuation = 0.0f;
    float SpotCutOff = 180.0f;
    glm::vec3 SpotDirection{0.0f, 0.0f, -1.0f};
};

/// A template mesh. Draws its geometry where it stands when visible (templates usually hang under
/// an invisible node and show only through proxies). Its Material gives the draw state (blending,
/// face culling, texture) and the colours; a colour the template has not set (SetAmbient,
/// SetDiffuse, SetEmission) comes from each mesh part instead, so a many-coloured file keeps its
/// colours. LibMaterialName is not used for template meshes.
class TFreeForm : public TMaterialObject {
public:
    /// Takes a copy; an invalid mesh (see TMeshData::Valid) leaves the template empty and returns false.
    bool SetMeshData(const TMeshData& mesh);
    void ClearMesh() { Mesh.reset(); }
    /// Null while empty. Shared with the renderer; replaced, never changed, by SetMeshData.
    const std::shared_ptr<const TMeshData>& MeshData() const { return Mesh; }
    bool Empty() const { return !Mesh || Mesh->Empty(); }

    void SetAmbient(const glm::vec4& c) { Material.Ambient = c; OwnAmbient = true; }
    void SetDiffuse(const glm::vec4& c) { Material.Diffuse = c; OwnDiffuse = true; }
    void SetEmission(const glm::vec4& c) { Material.Emission = c; OwnEmission = true; }
    bool OwnAmbient = false;
    bool OwnDiffuse = false;
    bool OwnEmission = false;

private:
    std::shared_ptr<const TMeshData> Mesh;
};

/// Draws its master's geometry, with the master's material, at the proxy's own placement. The
/// master's placement, visibility and effects are not used. Proxies of one master are drawn
/// together, one draw call per mesh part (and per level of detail: a shape drawn only a few
/// pixels across on the picture is drawn with fewer triangles, its corners merged where they lie
/// less than three pixels apart, so it looks alike). An empty or missing master draws nothing.
class TProxy : public TSceneObject {
public:
    void SetMaster(TFreeForm* master) { Master_.Set(master); }
    TFreeForm* Master() const { return Master_.Get(); }

private:
    TObjectLink<TFreeForm> Master_;
};

/// The eye. Looks at TargetObject's absolute position when it has one, else along its Direction;
/// its Up gives the picture's up (a target straight above or below falls back to a sideways up).
/// Field of view: FocalLength is measured against a picture 120 units high, so the vertical field
/// is 2 * atan(60 / FocalLength): 150 gives about 43.6 degrees, and the horizontal field follows
/// the picture's aspect. Anything nearer than NearPlane or beyond DepthOfView is not drawn.
class TCamera : public TSceneObject {
public:
    float DepthOfView = 1000.0f;
    float FocalLength = 150.0f;
    float NearPlane = 0.1f;
    TObjectLink<TSceneObject> TargetObject;

    /// The vertical field of view in degrees.
    float FieldOfViewY() const;
    /// World (root space) to eye.
    glm::mat4 ViewMatrix() const;
    glm::mat4 ProjectionMatrix(float aspect) const;
    /// Moves come through the placement fields and take effect at the next render; kept so that
    /// callers can say where a move ends.
    void NotifyChange() {}
};
