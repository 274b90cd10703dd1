// The scene mirror.
//   1. reading the things (the fields each kind shows)
//   2. the stage
//   3. removing, making and updating mirrors
//   4. the create column of the kind table
//   5. the update column of the kind table

#include "frontend/fMirror.h"
#include "frontend/fTemplates.h"

#include "scene/Fire.h"
#include "scene/Scene.h"
#include "scene/SceneObject.h"
#include "world/cAIWorld.h"

#include <string>
#include <unordered_map>
#include <unordered_set>

// --- 1. Reading the things

namespace {

/// The side of a bot's squad, 0 when it has none.
int32_t BotSide(const AIQuestrel& bot) { return bot.Squad ? bot.Squad->Side : 0; }

// A thing that is not an AILivingThing fails the cast and counts as not dead, so callers can ask
// about any kind without checking it first.
bool IsDead(const AIThing& thing)
{
    const auto* living = dynamic_cast<const AILivingThing*>(&thing);
    return living && living->IsDead();
}

// A thing without health reads as 0, which gives the same result as a living thing whose health
// has run out; use IsDead to tell the two apart.
int32_t HealthOf(const AIThing& thing)
{
    const auto* living = dynamic_cast<const AILivingThing*>(&thing);
    return living ? living->Health : 0;
}

float Degrees(float radians) { return static_cast<float>(radians * 180.0 / 3.14159265358979323846); }

// The returned pointer owns the node; the parent is only linked to it. A null parent leaves the
// node hanging nowhere.
template <class T> std::unique_ptr<T> Node(const char* name, TSceneObject* parent)
{
    auto node = std::make_unique<T>();
    node->Name = name;
    if (parent) node->SetParent(parent);
    return node;
}

} // namespace

// --- 2. The stage

TSceneMirror::TSceneMirror(TScene& scene) : Scene(scene) { BuildStage(); }

// The mirrors' objects hang under ThingsCube and Projectiles, so they are cleared here, in the
// destructor's body, while those stage nodes still exist. Members are destroyed only after the
// body has run.
TSceneMirror::~TSceneMirror() { ClearMirrors(); }

// Parents are made before the nodes that hang from them, and links between nodes (the shadow's
// caster and light, the camera's target) are set once both ends exist. Keep that order when adding
// a node.
void TSceneMirror::BuildStage()
{
    TSceneObject* root = &Scene.Root();

    SceneCube = Node<TDummyCube>("SceneCube", root);
    SceneCube->SetDirection({0, 0, 1});

    Sky = Node<TSkyDome>("Sky", SceneCube.get());
    Sky->SetDirection({0, -1, 0});
    Sky->SetUp({0, 0, 1});
    TSkyBand low;
    low.StartAngle = -90;
    low.StopAngle = 15;
    low.StartColor = {1, 1, 1, 1};
    low.StopColor = {0.75f, 0.75f, 1, 1};
    // The upper band starts at the angle and colour where the lower one stops, so no seam shows at
    // 15 degrees. Change either band's shared edge and the other must follow.
    TSkyBand high;
    high.StartAngle = 15;
    high.StopAngle = 90;
    high.StartColor = low.StopColor;
    high.StopColor = {0.137255f, 0.137255f, 0.556863f, 1};
    high.Stacks = 4;
    Sky->Bands = {low, high};

    Land = Node<TShadowPlane>("Land", SceneCube.get());
    Land->Width = 250;
    Land->Height = 250;
    Land->SetDirection({0, 1, 0});
    Land->SetUp({-1, 0, 0});
    Land->XTiles = 32;
    Land->YTiles = 32;
    Land->ShadowColor = {0.15f, 0.15f, 0.15f, 0.4f};

    // The ground is 250 by 250, so each wall stands 125 from the centre, on one of its edges. This
    // wall's up vector lies along the ground, which makes Height its long side and Width its 10
    // units of rise; hence the tiles along Y. Wall2 has it the other way round and tiles along X.
    // The walls are centred on height 0, so they show 5 units above it.
    Wall1 = Node<TPlane>("Wall1", SceneCube.get());
    Wall1->Width = 10;
    Wall1->Height = 250;
    Wall1->Position = {0, 0, 125};
    Wall1->SetDirection({0, 0, -1});
    Wall1->SetUp({1, 0, 0});
    Wall1->YTiles = 16;
    Wall1->Material.Diffuse = {0.5f, 0.5f, 0.5f, 0.25f};
    Wall1->Material.Blending = TBlendMode::Transparency;
    // With culling off this see-through wall is drawn from behind as well.
    Wall1->Material.FaceCulling = false;

    Wall2 = Node<TPlane>("Wall2", SceneCube.get());
    Wall2->Width = 250;
    Wall2->Height = 10;
    Wall2->Position = {0, 0, -125};
    Wall2->SetUp({0, -1, 0});
    Wall2->XTiles = 16;

    Wall3 = Node<TPlane>("Wall3", SceneCube.get());
    Wall3->Width = 10;
    Wall3->Height = 250;
    Wall3->Position = {125, 0, 0};
    Wall3->SetDirection({-1, 0, 0});
    Wall3->SetUp({0, 0, 1});
    Wall3->YTiles = 16;

    Wall4 = Node<TPlane>("Wall4", SceneCube.get());
    Wall4->Width = 250;
    Wall4->Height = 10;
    Wall4->Position = {-125, 0, 0};
    Wall4->SetDirection({1, 0, 0});
    Wall4->XTiles = 16;

    // FocusCube is what the camera looks at when it follows no mirror. ThingsCube carries nearly
    // all the mirrors and is the one group set below as the shadow caster, so whatever hangs under
    // Projectiles, the explosions, throws no shadow on the land.
    FocusCube = Node<TDummyCube>("FocusCube", SceneCube.get());
    FocusCube->SetDirection({0, 0, 1});
    ThingsCube = Node<TDummyCube>("ThingsCube", SceneCube.get());
    Projectiles = Node<TDummyCube>("Projectiles", SceneCube.get());
    SpeakerCube = Node<TDummyCube>("SpeakerCube", SceneCube.get());
    SpeakerCube->Visible = false;

    Light = Node<TLightSource>("Light", SceneCube.get());
    Light->Position = {-25, 1000, 50};
    Light->ConstAttenuation = 1;
    Light->SpotCutOff = 180;

    Land->ShadowingObject.Set(ThingsCube.get());
    Land->ShadowedLight.Set(Light.get());

    ModelCube = Node<TDummyCube>("ModelCube", root);
    ModelCube->Visible = false;
    ModelCube->SetDirection({0, -1, 0});
    ModelCube->SetUp({0, 0, 1});
    BirdModels = Node<TDummyCube>("BirdModels", ModelCube.get());

    // Empty stand-ins until the window points Models at the loaded templates; they hang nowhere.
    OwnTemplates = std::make_unique<TTemplates>();
    // CreateMirror and UpdateMirror dereference Models without a check, so it must point at some
    // set of templates from the start.
    Models = OwnTemplates.get();

    GLCamera = Node<TCamera>("GLCamera", root);
    GLCamera->DepthOfView = 1000;
    GLCamera->FocalLength = 150;
    GLCamera->Position = {5, 5, 5};
    GLCamera->TargetObject.Set(FocusCube.get());
    Scene.SetCamera(GLCamera.get());
    Scene.BackgroundColor = {0, 0, 0, 1};
}

// The naming hook wins when it is set; otherwise a score of 3 gives "IMG3", or "IMGX3" for red.
// UpdateMirror recognises a red number by the "IMGX" prefix, so a hook has to keep that prefix for
// red names and for no others.
std::string TSceneMirror::NetMaterial(int32_t score, bool red) const
{
    if (NetMaterialName) return NetMaterialName(score, red);
    return (red ? "IMGX" : "IMG") + std::to_string(score);
}

void TSceneMirror::SetLandMaterial(const std::string& name) { Land->LibMaterialName = name; }

void TSceneMirror::SetWallMaterial(const std::string& name)
{
    for (TPlane* wall : {Wall1.get(), Wall2.get(), Wall3.get(), Wall4.get()}) wall->LibMaterialName = name;
}

void TSceneMirror::PlaceCamera(const AIPosition& position)
{
    // The position is written straight into the camera's field, so the change is announced by hand
    // at the end, after the target is settled too.
    ToScene(position, GLCamera->Position);
    // The target is chosen again on each call. When the followed mirror is gone, or has no object,
    // the camera turns back to FocusCube.
    TSceneObject* target = CameraTarget ? CameraTarget->Object() : nullptr;
    GLCamera->TargetObject.Set(target ? target : FocusCube.get());
    GLCamera->NotifyChange();
}

// --- 3. Removing, making and updating mirrors

void TSceneMirror::RemoveDeadMirrors(AIThingList& things)
{
    // The Departed list is only read here, not emptied, and its things must still exist because
    // each one's mirror is reached through the thing itself.
    AIThingReferenceList& departed = *things.Departed;
    for (int32_t i = 0; i < departed.Count(); ++i) {
        AIThing* thing = departed.Thing(i);
        TCrossover* mirror = thing->Crossover;
        // Kinds without a visible form never got a mirror.
        if (!mirror) continue;
        // The camera's pointer is dropped before the mirror is removed, and the thing's own link
        // right after, so neither is left pointing at a removed mirror.
        if (mirror == CameraTarget) CameraTarget = nullptr;
        Crossovers.RemoveCrossover(mirror);
        thing->Crossover = nullptr;
    }
}

// Gives each arrived thing its mirror and returns the last one made, or null when nothing visible
// arrived.
TCrossover* TSceneMirror::MirrorNewThings(AIThingList& things)
{
    AIThingReferenceList& arrived = *things.Arrived;
    if (arrived.Count() == 0) return nullptr;
    TCrossover* last = nullptr;
    for (int32_t i = 0; i < arrived.Count(); ++i) {
        AIThing* thing = arrived.Thing(i);
        // A vibe is a sound and nothing else: it is played once at its place, if a player is
        // plugged in, and gets no mirror.
        if (thing->Kind == tkVibe) {
            if (PlaySound) PlaySound(static_cast<const AIVibe&>(*thing).SoundIndex, *thing->Position);
            continue;
        }
        // A kind without a form returns null and must not wipe out the mirror remembered from an
        // earlier thing.
        if (TCrossover* mirror = CreateMirror(things, *thing)) last = mirror;
    }
    // Without this the next call would make a second mirror for the same things.
    things.ClearArrived();
    return last;
}

void TSceneMirror::UpdateMirrors()
{
    for (int32_t i = 0; i < Crossovers.Count(); ++i) UpdateMirror(*Crossovers.Crossover(i));
}

void TSceneMirror::ClearMirrors()
{
    // The target points into the list that is about to be emptied, so it goes first.
    CameraTarget = nullptr;
    Crossovers.ClearAll();
}

// --- 4. The create column

namespace {

/// A proxy of the master under parent, turned by the mount of the template it is made as.
std::unique_ptr<TProxy> MakeProxy(TFreeForm* master, TSceneObject* parent, const TMount& mount)
{
    auto proxy = std::make_unique<TProxy>();
    proxy->SetParent(parent);
    proxy->SetMaster(master);
    GiveMount(*proxy, mount);
    return proxy;
}

void TemplateScale(TSceneObject& object, const TFreeForm& master, float factor)
{
    object.Scale = master.Scale * factor;
}

// Takes one draw from the random generator at each call, which is why callers with a recorded look
// do not call it.
float RandomDegrees() { return static_cast<float>(Random(360)); }

} // namespace

// Collects what the things themselves do not hold: the mirror's state, its turn, and the material
// or colours it was given. The entries come in the order of the mirror list, keyed by the thing's
// id.
std::vector<TAppearance> TSceneMirror::Appearances() const
{
    std::vector<TAppearance> looks;
    for (int32_t i = 0; i < Crossovers.Count(); ++i) {
        const TCrossover& mirror = *Crossovers.Crossover(i);
        const TSceneObject* object = mirror.Object();
        if (!mirror.Thing || !object) continue;
        TAppearance look;
        look.Id = mirror.Thing->Id;
        look.State = mirror.State;
        look.Roll = object->RollAngle();
        look.Pitch = object->PitchAngle();
        if (const auto* drawn = dynamic_cast<const TMaterialObject*>(object)) {
            look.Material = drawn->LibMaterialName;
            // A brick without a library material was coloured by hand, so its three colours are
            // the only record of its look. Other kinds and textured bricks need just the material
            // name.
            if (mirror.Thing->Kind == tkBrick && look.Material.empty()) {
                look.Coloured = true;
                look.Colour = {drawn->Material.Emission, drawn->Material.Ambient, drawn->Material.Diffuse};
            }
        }
        looks.push_back(look);
    }
    return looks;
}

void TSceneMirror::MirrorOpenedWorld(AIThingList& things, const std::vector<TAppearance>& looks)
{
    // Works in two passes. The first makes mirrors from the recorded looks, in their recorded
    // order; the second gives a fixed look to present things that had none. If two things shared
    // an id, emplace would keep the first.
    std::unordered_map<int32_t, AIThing*> byId;
    for (int32_t i = 0; i < things.Count(); ++i) byId.emplace(things.Thing(i)->Id, things.Thing(i));
    std::unordered_set<const AIThing*> mirrored;
    for (const TAppearance& look : looks) {
        const auto found = byId.find(look.Id);
        // A look whose thing is not in the world is passed over, and so is a second look for a
        // thing already mirrored, so no thing gets two mirrors.
        if (found == byId.end() || mirrored.count(found->second)) continue;
        mirrored.insert(found->second);
        CreateMirror(things, *found->second, &look);
    }
    // Things still in the Arrived list are left to MirrorNewThings, which would otherwise mirror
    // them a second time.
    std::unordered_set<const AIThing*> waiting;
    for (int32_t i = 0; i < things.Arrived->Count(); ++i) waiting.insert(things.Arrived->Thing(i));
    for (int32_t i = 0; i < things.Present->Count(); ++i) {
        AIThing* thing = things.Present->Thing(i);
        if (mirrored.count(thing) || waiting.count(thing) || thing->Kind == tkVibe) continue;
        // A look of its own that draws nothing, in place of what the mirror would have drawn.
        TAppearance plain;
        plain.Id = thing->Id;
        // For trees and nets, -1 means nothing has been shown yet: it differs from any growth or
        // score of 0 or more, so the first update sets the size or the number.
        plain.State = thing->Kind == tkAppleTree || thing->Kind == tkNet ? -1 : 0;
        if (thing->Kind == tkBall) plain.Material = things.Counts[tkBall] == 1 ? "beachball" : "soccer";
        if (thing->Kind == tkBrick && Textured) plain.Material = "rock";
        if (thing->Kind == tkBrick && !Textured) {
            // The colour follows from the id, so the same brick looks the same each time. Id 100
            // gives 3700 % 60 = 40, a shade of 0.40: red 0.40, green 0.3, blue 0.20. With ids of 0
            // or more the shade stays at or below 0.59, which keeps blue above zero.
            const float shade = static_cast<float>((thing->Id * 37) % 60) / 100.0f;
            plain.Coloured = true;
            plain.Colour
                = {{shade, 0.3f, 0.6f - shade, 1}, {shade, 0.3f, 0.6f - shade, 1}, {shade, 0.3f, 0.6f - shade, 1}};
        }
        CreateMirror(things, *thing, &plain);
    }
}

// Builds the visible object for the thing's kind, enters it in the mirror list, links thing and
// mirror both ways and places it with a first update. Without a look, turns and colours are drawn
// at random; with one they are taken from it and those draws are not made. Returns null, with the
// list untouched, for kinds that have no form.
TCrossover* TSceneMirror::CreateMirror(AIThingList& list, AIThing& thing, const TAppearance* look)
{
    TTemplates& m = *Models;
    TSceneObject* things = ThingsCube.get();
    const AIPosition& p = *thing.Position;
    std::unique_ptr<TSceneComponent> object;
    std::unique_ptr<TFireManager> fire;
    int32_t state = 0;

    switch (thing.Kind) {
    case tkBall: {
        auto sphere = std::make_unique<TSphere>();
        sphere->SetParent(things);
        sphere->Radius = p.SizeX / 2;
        // The draw comes first and is always made; the only ball in the world is a beach ball.
        if (look) {
            sphere->LibMaterialName = look->Material;
        } else {
            const bool beach = Random(2) == 0;
            sphere->LibMaterialName = (beach || list.Counts[tkBall] == 1) ? "beachball" : "soccer";
        }
        object = std::move(sphere);
        break;
    }
    case tkQuestrelBot: {
        // The model is picked by the squad's side here and not looked at again by UpdateMirror.
        // Both models take their scale from SpiritModel.
        TFreeForm* master = BotSide(static_cast<const AIQuestrel&>(thing)) != 0 ? &m.SpiritModelX : &m.SpiritModel;
        auto proxy = MakeProxy(master, things, MountOf(m, *master));
        TemplateScale(*proxy, m.SpiritModel, 1);
        object = std::move(proxy);
        break;
    }
    case tkApple: {
        auto proxy = MakeProxy(&m.FoodModel, things, MountOf(m, m.FoodModel));
        proxy->SetRollAngle(look ? look->Roll : RandomDegrees());
        object = std::move(proxy);
        break;
    }
    case tkBird: {
        auto proxy = MakeProxy(&m.BirdFlap2, things, MountOf(m, m.BirdFlap2));
        object = std::move(proxy);
        break;
    }
    case tkAppleTree: {
        auto proxy = MakeProxy(&m.TreeModel, things, MountOf(m, m.TreeModel));
        proxy->SetRollAngle(look ? look->Roll : RandomDegrees());
        // No growth has been shown yet, so the first update sets the tree's size.
        state = -1;
        object = std::move(proxy);
        break;
    }
    case tkBrick: {
        auto cube = std::make_unique<TCube>();
        cube->SetParent(things);
        // The world's SizeH is the vertical extent, while the scene's height is its second axis,
        // so H goes to the height and Y to the depth.
        cube->CubeWidth = p.SizeX;
        cube->CubeHeight = p.SizeH;
        cube->CubeDepth = p.SizeY;
        if (look) {
            cube->LibMaterialName = look->Material;
            if (look->Coloured) {
                cube->Material.Emission = look->Colour.Emission;
                cube->Material.Ambient = look->Colour.Ambient;
                cube->Material.Diffuse = look->Colour.Diffuse;
            }
        } else if (Textured) {
            cube->LibMaterialName = "rock";
        } else {
            const TBrickColour c
                = RandomBrickColour(cube->Material.Emission, cube->Material.Ambient, cube->Material.Diffuse);
            cube->Material.Emission = c.Emission;
            cube->Material.Ambient = c.Ambient;
            cube->Material.Diffuse = c.Diffuse;
        }
        object = std::move(cube);
        break;
    }
    case tkExplosion: {
        auto proxy = MakeProxy(&m.ExplosionModel, Projectiles.get(), MountOf(m, m.ExplosionModel));
        TemplateScale(*proxy, m.ExplosionModel, 1);
        fire = std::make_unique<TFireManager>(Scene);
        fire->OuterColor.r = 0.9f;
        fire->FireRadius = 2;
        fire->ParticleSize = 1;
        fire->SetCadencer(FireClock);
        // The air stops a burst within about three and a half units, a fireball round the blast,
        // and the smoke rises slowly.
        fire->Drag = 2.6f;
        fire->FireDir = {0.0f, 2.0f, 0.0f};
        // The proxy owns the effect, but the effect only refers to the manager. The manager
        // therefore has to be kept in the same mirror, which is done below.
        TFireEffect* effect = proxy->AddEffect(std::make_unique<TFireEffect>());
        effect->SetManager(fire.get());
        object = std::move(proxy);
        break;
    }
    case tkBomb: {
        const int32_t style = static_cast<const AIBomb&>(thing).Style;
        TFreeForm& form = style == 9 ? m.ShellModel : m.BombModel;
        auto proxy = MakeProxy(&form, things, MountOf(m, form));
        // Style 0 lies at any angle, while the other styles point along their flight: a direction
        // of half a turn's half, pi / 2, gives a pitch of 90 - 90 = 0, and a direction of 0 gives
        // -90. A bomb at height 0 has its pitch set to 0 by the update below in either case.
        if (style == 0) {
            proxy->SetRollAngle(look ? look->Roll : RandomDegrees());
            proxy->SetPitchAngle(look ? look->Pitch : RandomDegrees());
        } else {
            proxy->SetPitchAngle(Degrees(p.Direction) - 90);
        }
        TemplateScale(*proxy, m.BombModel, p.SizeX);
        object = std::move(proxy);
        break;
    }
    case tkNet: {
        const auto& net = static_cast<const AINet&>(thing);
        auto sphere = std::make_unique<TSphere>();
        sphere->SetParent(things);
        // The sphere is drawn a little smaller than the reach: a catch radius of 2 shows as 1.75.
        sphere->Radius = net.CatchRadius - 0.25f;
        sphere->LibMaterialName = NetMaterial(net.Score, false);
        // The net starts with a blue number. State -1 makes the first update that finds a squad
        // draw the number again in that squad's colour.
        state = -1;
        object = std::move(sphere);
        break;
    }
    case tkCrab:
    // These animals get only their model here; size, place and facing come from the update that
    // follows.
    case tkHawk: {
        TFreeForm& form = thing.Kind == tkCrab ? m.CrabModel : m.HawkModel;
        auto proxy = MakeProxy(&form, things, MountOf(m, form));
        object = std::move(proxy);
        break;
    }
    case tkGrazer:
    case tkTrex: {
        TFreeForm& form = thing.Kind == tkGrazer ? m.GrazerModel : m.TrexModel;
        auto proxy = MakeProxy(&form, things, MountOf(m, form));
        object = std::move(proxy);
        break;
    }
    case tkWeapon: {
        auto proxy = MakeProxy(&m.WeaponModel, things, MountOf(m, m.WeaponModel));
        // The weapon's scale is fixed here, as its update sets only place and facing.
        proxy->Scale = glm::vec3(1, 1, 1) * 0.8f;
        object = std::move(proxy);
        break;
    }
    default:
        // Flocks, squads and vibes have no visible form.
        return nullptr;
    }

    TCrossover* mirror = Crossovers.AddNew();
    mirror->Thing = &thing;
    // The visible object goes in first and the fire manager second; the burst below fetches the
    // manager by index 1, so this order must hold.
    mirror->SceneObjects.push_back(std::move(object));
    if (fire) mirror->SceneObjects.push_back(std::move(fire));
    mirror->State = look ? look->State : state;
    thing.Crossover = mirror;

    if (thing.Kind == tkExplosion && PlaySound) PlaySound(sndExplode, p);
    // Places the new object at once, so it does not stand at its parent's origin until the next
    // round of updates.
    UpdateMirror(*mirror);
    // A ball rolls as it moves; it takes up its turn where it stood, after the update above.
    if (look && thing.Kind == tkBall) {
        TSceneObject& ball = *mirror->Object();
        ball.SetRollAngle(look->Roll);
        ball.SetPitchAngle(look->Pitch);
    }
    // Particles live in the scene's space: the burst starts once the blast stands in place.
    if (thing.Kind == tkExplosion && static_cast<const AIExplosion&>(thing).Style == 0)
        static_cast<TFireManager*>(mirror->SceneObjects[1].get())->IsotropicExplosion(8, 10, 5);
    return mirror;
}

// --- 5. The update column

void TSceneMirror::UpdateMirror(TCrossover& mirror)
{
    AIThing* thing = mirror.Thing;
    TSceneObject* object = mirror.Object();
    // A mirror that has lost its thing or has no object is skipped.
    if (!thing || !object) return;
    const AIPosition& p = *thing->Position;
    TTemplates& m = *Models;

    switch (thing->Kind) {
    case tkBall: {
        auto& sphere = static_cast<TSphere&>(*object);
        if (p.SizeX / 2 != sphere.Radius) sphere.Radius = p.SizeX / 2;
        // A held ball is carried and does not roll. Otherwise the turn grows with speed and
        // shrinks with size: a speed of 0.5 and a size of 2 add 4 degrees of roll and 2 of pitch
        // per update, so the rolling rate depends on how often updates run.
        if (!p.Held) {
            const float speed = p.Velocity->Magnitude();
            sphere.SetRollAngle(sphere.RollAngle() + speed * 16 / p.SizeX);
            sphere.SetPitchAngle(sphere.PitchAngle() + speed * 8 / p.SizeX);
        }
        // Lifting by slightly less than the radius sinks the ball a little into the ground: a
        // radius of 1 is lifted 0.95.
        ToSceneLifted(p, sphere.Position, sphere.Radius * 0.95f);
        break;
    }
    case tkQuestrelBot:
        // Nothing here turns the up vector back, so the pose of the dead is final for this mirror.
        // The same holds for trees and crabs below.
        if (IsDead(*thing)) object->SetUp({0, 1, 0});
        ToSceneLifted(p, object->Position, 1.0f);
        object->SetRollAngle(Facing(p.Direction));
        break;
    case tkApple:
        // An apple shrinks as its health falls: 1000 gives a factor of 0.7, 0 gives 0.5.
        TemplateScale(*object, m.FoodModel, 0.5f + 0.0002f * HealthOf(*thing));
        ToSceneLifted(p, object->Position, 0.1f);
        break;
    case tkBird: {
        auto& proxy = static_cast<TProxy&>(*object);
        const auto& bird = static_cast<const AIBird&>(*thing);
        // Wing beats are made by swapping the proxy's master between ready-made poses; Keep leaves
        // the present one.
        switch (WingBeat(mirror.State, bird.Flying, p.Velocity->DH)) {
        case TBirdFrame::Keep: break;
        case TBirdFrame::Flap1: proxy.SetMaster(&m.BirdFlap1); break;
        case TBirdFrame::Flap2: proxy.SetMaster(&m.BirdFlap2); break;
        case TBirdFrame::Flap3: proxy.SetMaster(&m.BirdFlap3); break;
        case TBirdFrame::Flap4: proxy.SetMaster(&m.BirdFlap4); break;
        case TBirdFrame::Sit: proxy.SetMaster(&m.BirdSit); break;
        }
        // This comes after the wing beat so that a dead bird shows its dead pose whatever frame
        // was chosen.
        if (IsDead(*thing)) proxy.SetMaster(&m.BirdDead);
        // The scale is taken from BirdFlap2 for every pose, so the bird keeps its size as the
        // models change. A size of 100 gives a factor of 1.0.
        TemplateScale(proxy, m.BirdFlap2, 0.5f + 0.005f * bird.Size);
        ToScene(p, proxy.Position);
        proxy.SetRollAngle(Facing(p.Direction));
        break;
    }
    case tkAppleTree: {
        if (IsDead(*thing)) object->SetUp({0, -1, 0});
        const int32_t growth = static_cast<const AITree&>(*thing).Growth;
        // State holds the growth last shown, and the tree is scaled again only when it moves. A
        // growth of 1000 gives a factor of 1.0.
        if (growth != mirror.State) {
            mirror.State = growth;
            TemplateScale(*object, m.TreeModel, 0.5f + 0.0005f * growth);
        }
        ToSceneLifted(p, object->Position, -0.1f);
        break;
    }
    case tkBrick:
        // The brick's world position is its corner, while the cube is drawn about its centre, so
        // half of each side is added: a corner at scene x 10 with SizeX 2 puts the centre at 11.
        // ToSceneLifted sets the position anew first, so the offsets do not pile up from one
        // update to the next.
        ToSceneLifted(p, object->Position, p.SizeH / 2);
        object->Position[0] += p.SizeX / 2;
        object->Position[2] += p.SizeY / 2;
        break;
    case tkExplosion: ToSceneLifted(p, object->Position, p.SizeH); break;
    case tkBomb:
        // A bomb tumbles only off the ground, and a heavier one more slowly: speed 0.5 and mass 5
        // add 5 degrees of roll and 2 of pitch per update. On the ground the pitch is levelled and
        // the roll stays as it was.
        if (p.H != 0) {
            const float speed = p.Velocity->Magnitude();
            object->SetRollAngle(object->RollAngle() + speed * 50 / p.Mass);
            object->SetPitchAngle(object->PitchAngle() + speed * 20 / p.Mass);
        } else {
            object->SetPitchAngle(0);
        }
        ToSceneLifted(p, object->Position, p.SizeH);
        break;
    case tkNet: {
        auto& sphere = static_cast<TSphere&>(*object);
        const auto& net = static_cast<const AINet&>(*thing);
        // The net holds its squad through a link that is cut when the squad leaves, so a gone
        // squad reads as none and is never touched.
        // The number is drawn anew only when the score moves; the squad's side is read then.
        if (const AIGlobalBot* squad = net.SquadBot()) {
            if (net.Score != mirror.State) {
                sphere.LibMaterialName = NetMaterial(net.Score, squad->Side != 0);
                mirror.State = net.Score;
            }
        } else if (sphere.LibMaterialName.rfind("IMGX", 0) == 0) {
            // Its squad has left: the net goes back to the blue numbers and looks again for a
            // squad on every update.
            sphere.LibMaterialName = NetMaterial(net.Score, false);
            // Forgetting the score makes the next squad's number be drawn even if the score has
            // not changed, so its side's colour shows at once.
            mirror.State = -1;
        }
        ToScene(p, sphere.Position);
        break;
    }
    case tkCrab:
        if (IsDead(*thing)) object->SetUp({0, -1, 0});
        // A crab of size 100 has a factor of 1.0. The larger animals below start from 0.9 instead:
        // at size 100 a hawk or grazer reaches 1.4 and a tkTrex 1.3.
        TemplateScale(*object, m.CrabModel, 0.5f + 0.005f * static_cast<const AICrab&>(*thing).Size);
        ToScene(p, object->Position);
        object->SetRollAngle(Facing(p.Direction));
        break;
    case tkHawk:
        TemplateScale(*object, m.HawkModel, 0.9f + 0.005f * static_cast<const AIHawk&>(*thing).Size);
        ToScene(p, object->Position);
        object->SetRollAngle(Facing(p.Direction));
        break;
    case tkGrazer:
        TemplateScale(*object, m.GrazerModel, 0.9f + 0.005f * static_cast<const AIGrazer&>(*thing).Size);
        ToScene(p, object->Position);
        object->SetRollAngle(Facing(p.Direction));
        break;
    case tkTrex:
        TemplateScale(*object, m.TrexModel, 0.9f + 0.004f * static_cast<const AITrex&>(*thing).Size);
        ToScene(p, object->Position);
        object->SetRollAngle(Facing(p.Direction));
        break;
    case tkWeapon:
        ToScene(p, object->Position);
        object->SetRollAngle(WeaponFacing(p.Direction));
        break;
    default: break;
    }
}
