// The window's assets.
//
//   paths: the search folders, finding a file, the one-line complaint about a damaged file
//   textures: the file materials and the number textures
//   template meshes: their table, the turn for their proxies, loading
//   sound: the manager, the pool, the sound list, playing, the listener
#include "frontend/fAssets.h"

#include "physics/cAIPosition.h"
#include "physics/cAIVibes.h"
#include "scene/Material.h"
#include "scene/io/JpegReader.h"
#include "scene/io/Model3ds.h"
#include "sound/SoundSample.h"

#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QFontMetrics>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

// --- Paths

std::string AssetPath(const std::string& root, const std::string& folder, const std::string& file)
{
    // An empty root leaves the path relative to the working directory: "", "textures" and
    // "grass.jpg" give textures/grass.jpg, while a root of /usr/share/questrel gives
    // /usr/share/questrel/textures/grass.jpg.
    std::filesystem::path path = root.empty() ? std::filesystem::path(folder) : std::filesystem::path(root) / folder;
    return (path / file).string();
}

namespace {

/// Only files that are there are read; a missing asset is no fault and says nothing.
bool FileExists(const std::string& path)
{
    // The error_code form does not throw, so a path that cannot be examined counts as absent and
    // Locate goes on to the next root.
    std::error_code ec;
    return std::filesystem::exists(path, ec) && !ec;
}

} // namespace

// Builds the roots in order of preference: the working directory (the empty root), the data folder
// reached from the program, then a questrel folder under each data directory. Locate takes the
// first match, so the order decides which copy of an asset wins.
std::vector<std::string> AssetSearchPath(const std::string& programDir, const char* dataDirs)
{
    std::vector<std::string> roots{""};
    const auto add = [&roots](const std::filesystem::path& folder) {
        // Normalising works on the text alone, so /usr/bin/../share/questrel and
        // /usr/share/questrel count as one root and are searched once. Symbolic links are not
        // resolved.
        const std::string normal = folder.lexically_normal().string();
        if (std::find(roots.begin(), roots.end(), normal) == roots.end()) roots.push_back(normal);
    };
    if (!programDir.empty()) add(std::filesystem::path(programDir) / QUESTREL_DATA_FROM_PROGRAM);
    // An unset or empty variable both mean the standard pair of folders. The null test has to come
    // before the character is read.
    const std::string dirs = dataDirs && *dataDirs ? dataDirs : "/usr/local/share:/usr/share";
    std::size_t start = 0;
    // For "/a:/b" the first pass takes "/a" and sets start to 3; no further colon is found, so the
    // second takes "/b" up to the end at 5 and sets start to 6, which ends the loop. A trailing
    // colon gives one more, empty entry.
    while (start <= dirs.size()) {
        const std::size_t colon = std::min(dirs.find(':', start), dirs.size());
        const std::filesystem::path entry(dirs.substr(start, colon - start));
        // The XDG rules tell programs to ignore relative entries. The test also drops the empty
        // entries that doubled or trailing colons leave.
        if (entry.is_absolute()) add(entry / "questrel");
        start = colon + 1;
    }
    return roots;
}

std::vector<std::string> DefaultAssetSearchPath()
{
    // The program's own file, not argv[0], which a menu or a shell may give without its folder.
    std::error_code ec;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    // If the link cannot be read, the empty folder name makes AssetSearchPath leave out the root
    // beside the program; the others still apply. getenv may return null, which that function
    // accepts.
    return AssetSearchPath(ec ? std::string() : program.parent_path().string(), std::getenv("XDG_DATA_DIRS"));
}

std::string TAssets::Locate(const std::string& folder, const std::string& file)
{
    std::string found;
    for (const std::string& root : Roots) {
        const std::string path = AssetPath(root, folder, file);
        if (FileExists(path)) {
            found = path;
            break;
        }
    }
    // The set is touched only while lookups are shown, and insert reports true just the first
    // time, so each folder and file pair is printed once however often it is looked up.
    if (ShowLookups && Shown.insert(folder + "/" + file).second)
        std::printf("asset %s/%s: %s\n", folder.c_str(), file.c_str(), found.empty() ? "missing" : found.c_str());
    return found;
}

// Two templates read one model file and two sound numbers one sound file: a damaged file is
// still told about once.
void TAssets::ComplainAbout(const std::string& path, const std::string& reason)
{
    // The path alone is the key: a second complaint about the same file is dropped even when its
    // reason differs.
    if (Complained.insert(path).second)
        std::fprintf(stderr, "questrel: skipped %s: %s\n", path.c_str(), reason.c_str());
}

TAssets::TAssets() : TAssets(DefaultAssetSearchPath()) {}

// A single root replaces the whole search list, so neither the working directory nor the system
// folders are tried unless that root names them.
TAssets::TAssets(std::string root) : TAssets(std::vector<std::string>{std::move(root)}) {}

TAssets::TAssets(std::vector<std::string> roots)
    : Roots(std::move(roots)), SoundManager(std::make_unique<TSoundManager>())
{
    // The constructor's parameter has been moved from by now, so the list is read from the member.
    // The empty root is printed as a dot.
    if (ShowLookups) {
        std::string list;
        for (const std::string& root : Roots)
            list += (list.empty() ? "" : ", ") + (root.empty() ? std::string(".") : root);
        std::printf("asset folders: %s\n", list.c_str());
    }
}

TAssets::~TAssets()
{
    // Taken down from borrower to owner: pool entries hold plain pointers to the speakers' nodes,
    // and the speakers hold plain pointers to emitters got from the sound manager.
    SoundPool.ClearAll();
    Speakers.clear();
    SoundManager.reset();
}

// --- Textures

bool TAssets::AddTexture(TMaterialLibrary& library, const std::string& name, const std::string& file)
{
    const std::string path = Locate("textures", file);
    if (path.empty()) return false;
    TImage image;
    std::string error;
    if (!ReadImageFile(path, image, error)) {
        ComplainAbout(path, error);
        return false;
    }
    TMaterial* material = library.AddTextureMaterial(name, image);
    if (!material) {
        ComplainAbout(path, "the picture is empty");
        return false;
    }
    material->Emission = glm::vec4(0.6f, 0.6f, 0.6f, 1.0f);
    return true;
}

// Results are ignored on purpose of the loop: a picture that is absent or damaged leaves its
// material name out of the library, and the remaining rows still load.
void TAssets::LoadTextures(TMaterialLibrary& library)
{
    static const std::array<std::pair<const char*, const char*>, 10> rows{{
        {"grass", "grass.jpg"},
        {"sun", "sunfire.bmp"},
        {"rock", "rock.jpg"},
        {"beachball", "beachball.jpg"},
        {"soccer", "soccer.jpg"},
        {"dirt", "dirt.jpg"},
        {"lake", "lake.jpg"},
        {"pond", "pond.jpg"},
        {"sea", "sea.jpg"},
        {"desert", "desert.jpg"},
    }};
    for (const auto& [name, file] : rows) AddTexture(library, name, file);
}

// Score 7 gives IMG7 in blue and IMGX7 in red. NumberMaterial and BuildNumberTextures both name
// their materials here, so the drawn-ahead textures are found again.
std::string NumberMaterialName(int32_t score, bool red) { return (red ? "IMGX" : "IMG") + std::to_string(score); }

namespace {

/// The score three times with single spaces, in Arial with a 56-pixel cell from (15, 5), on white.
TImage DrawNumber(int32_t score, bool red)
{
    QImage picture(128, 128, QImage::Format_RGB888);
    picture.fill(Qt::white);
    {
        // The inner block ends the painter before the pixels are copied out of the picture.
        QPainter painter(&picture);
        QFont font(QStringLiteral("Arial"));
        // A cell is the font's ascent plus descent; take the largest size whose cell fits 56.
        int pixels = 56;
        // The size falls one pixel at a time until ascent plus descent is at most 56. The floor of
        // 8 ends the search even for a font that never fits.
        font.setPixelSize(pixels);
        while (pixels > 8 && QFontMetrics(font).height() > 56) font.setPixelSize(--pixels);
        painter.setFont(font);
        painter.setPen(red ? QColor(255, 0, 0) : QColor(0, 0, 255));
        const QString number = QString::number(score);
        // drawText takes the baseline, not the top, so the ascent is added: with an ascent of 45
        // the baseline is at 50 and the cell's top at 5.
        painter.drawText(15, 5 + QFontMetrics(font).ascent(), number + ' ' + number + ' ' + number);
    }
    TImage image;
    image.Width = picture.width();
    image.Height = picture.height();
    image.Rgb.resize(static_cast<std::size_t>(image.Width) * static_cast<std::size_t>(image.Height) * 3u);
    // Copied row by row because QImage may pad its scan lines to a multiple of four bytes, while
    // the target rows are addressed through Pixel.
    for (int y = 0; y < image.Height; ++y) std::copy_n(picture.constScanLine(y), image.Width * 3, image.Pixel(0, y));
    return image;
}

} // namespace

// Returns the name in every case but draws only on first need: 25 makes IMG25 once and later calls
// find it. A negative score gets a name and no new material.
std::string TAssets::NumberMaterial(TMaterialLibrary& library, int32_t score, bool red)
{
    const std::string name = NumberMaterialName(score, red);
    if (score >= 0 && !library.Find(name)) library.AddTextureMaterial(name, DrawNumber(score, red));
    return name;
}

void TAssets::BuildNumberTextures(TMaterialLibrary& library)
{
    for (bool red : {false, true})
        for (int32_t score = 0; score < 20; ++score)
            library.AddTextureMaterial(NumberMaterialName(score, red), DrawNumber(score, red));
}

// --- Template meshes

namespace {

using Colour = std::optional<glm::vec4>;

// An empty optional means that the template keeps its own setting. Mesh points into the TAssets
// that the rows were built from, so rows must not outlive it.
struct TTemplateRow {
    TFreeForm* Mesh;
    const char* File; ///< null: no file
    std::optional<glm::vec3> Up;
    float Scale;
    Colour Ambient, Diffuse, Emission;
    bool Culling;
    bool Centre;
};

glm::vec4 Rgba(float r, float g, float b) { return {r, g, b, 1.0f}; }

} // namespace

namespace {

/// Rows of the template table in its order (the loading order is another).
std::vector<TTemplateRow> TemplateRows(TAssets& a)
{
    const glm::vec3 down(0, -1, 0), toward(0, 0, 1);
    const Colour none;
    const Colour birdDiffuse = Rgba(0.22f, 0.69f, 0.87f);
    // The values are positional: after the scale come ambient, diffuse and emission, then culling
    // and centring. Both spirit rows read one file and differ only in their colours.
    std::vector<TTemplateRow> rows{
        {&a.Templates.SpiritModel, "spirit.3ds", down, 0.75f, Rgba(0.196078f, 0.196078f, 0.8f),
         Rgba(0.560784f, 0.560784f, 0.737255f), Rgba(0.258824f, 0.258824f, 0.435294f), true, true},
        {&a.Templates.SpiritModelX, "spirit.3ds", down, 0.75f, Rgba(0.36f, 0.2f, 0.09f),
         Rgba(0.556863f, 0.137255f, 0.137255f), Rgba(0.309804f, 0.184314f, 0.184314f), true, true},
        {&a.Templates.FoodModel, "fruit.3ds", toward, 0.1f, Rgba(1, 0, 0), Rgba(1, 0.25f, 0),
         Rgba(0.556863f, 0.137255f, 0.137255f), true, false},
        {&a.Templates.TreeModel, "newtree.3ds", down, 1, none, Rgba(0.027f, 0.655f, 0.075f), Rgba(0.36f, 0.25f, 0.2f),
         false, false},
        {&a.Templates.BombModel, "dynamite.3ds", toward, 1, none, Rgba(0.36f, 0.25f, 0.2f),
         Rgba(0.309804f, 0.184314f, 0.184314f), true, false},
        {&a.Templates.ShellModel, "dynamite.3ds", {}, 1, none, none, none, true, false},
        {&a.Templates.ExplosionModel, nullptr, toward, 1, none, none, none, true, false},
        {&a.Templates.BirdFlap1, "bird-1.3ds", down, 1, none, birdDiffuse, Rgba(0.8f, 0.8f, 0.8f), false, false},
        {&a.Templates.BirdFlap2, "bird-2.3ds", down, 1, none, birdDiffuse, Rgba(0.8f, 0.8f, 0.8f), false, false},
        {&a.Templates.BirdFlap3, "bird-3.3ds", down, 1, none, birdDiffuse, Rgba(0.8f, 0.8f, 0.8f), false, false},
        {&a.Templates.BirdFlap4, "bird-4.3ds", down, 1, none, birdDiffuse, Rgba(0.8f, 0.8f, 0.8f), false, false},
        {&a.Templates.BirdSit, "bird-sit.3ds", down, 1, none, birdDiffuse, Rgba(0.8f, 0.8f, 0.8f), false, false},
        {&a.Templates.BirdDead, "birddead.3ds", down, 1, none, birdDiffuse, Rgba(0.7f, 0.7f, 0.7f), false, false},
        {&a.Templates.CrabModel, "crab.3ds", down, 1, none, Rgba(0.72f, 0.45f, 0.2f),
         Rgba(0.556863f, 0.137255f, 0.137255f), false, false},
        {&a.Templates.HawkModel, "hawk.3ds", down, 1, none, Rgba(0.36f, 0.2f, 0.09f),
         Rgba(0.309804f, 0.184314f, 0.184314f), false, false},
        {&a.Templates.GrazerModel, "grazer.3ds", down, 1, none, Rgba(0.258824f, 0.435294f, 0.258824f),
         Rgba(0.419608f, 0.556863f, 0.137255f), false, false},
        {&a.Templates.TrexModel, "tyranno.3ds", down, 1, none, Rgba(0, 0, 0.61f), Rgba(0.258824f, 0.258824f, 0.435294f),
         false, false},
        {&a.Templates.WeaponModel,
         "weapon.3ds",
         {},
         1,
         Rgba(0.36f, 0.2f, 0.09f),
         Rgba(0.309804f, 0.184314f, 0.184314f),
         Rgba(0.329412f, 0.329412f, 0.329412f),
         false,
         false},
        {&a.Templates.MushroomModel, nullptr, {}, 1, none, Rgba(0.82f, 0.57f, 0.46f), Rgba(1, 0.25f, 0), true, false},
    };
    return rows;
}

// Matches by address, not by content. The result points into the vector passed in, so that vector
// must stay alive and unchanged while the row is used; a mesh outside the table gives null.
const TTemplateRow* RowOf(const std::vector<TTemplateRow>& rows, const TFreeForm& mesh)
{
    for (const TTemplateRow& row : rows)
        if (row.Mesh == &mesh) return &row;
    return nullptr;
}

/// The turn that makes a model of the file frame (X forward, Y left, Z up) stand upright and look
/// along scene +X (world heading 0) once its proxy has been given the mount's turns.
glm::mat3 MountCorrection(const std::vector<TTemplateRow>& rows, const TMount& mount)
{
    // The probe takes the mount's turns in the order below and has no parent, so its local matrix
    // holds the mount's orientation alone. A source row without an up vector counts as +Y.
    TSceneObject probe;
    // The up of the table, not the template's current one, so a model may load before LoadModels.
    if (const TTemplateRow* from = mount.UpFrom ? RowOf(rows, *mount.UpFrom) : nullptr)
        probe.SetUp(from->Up.value_or(glm::vec3(0, 1, 0)));
    if (mount.ThenUp) probe.SetUp(*mount.ThenUp);
    if (mount.ThenDirection) probe.SetDirection(*mount.ThenDirection);
    if (mount.Pitch != 0) probe.SetPitchAngle(mount.Pitch);
    probe.SetRollAngle(mount.Roll);
    const glm::mat3 proxy(probe.LocalMatrix());
    // File X (forward) to scene +X, file Z (up) to scene +Y, file Y (left) to scene -Z.
    const glm::mat3 target(glm::vec3(1, 0, 0), glm::vec3(0, 0, -1), glm::vec3(0, 1, 0));
    // For a pure rotation the transpose is the inverse, so proxy times this result gives target
    // again. GLM matrices are built from columns: target's second column sends file Y to (0, 0,
    // -1).
    return glm::transpose(proxy) * target;
}

// The shift is in file coordinates and is taken off before the turn: with a shift of (2, 0, 0),
// the corner (5, 0, 0) becomes turn times (3, 0, 0).
void TurnMesh(TMeshData& mesh, const glm::mat3& turn, const glm::vec3& shift)
{
    for (std::size_t i = 0; i + 2 < mesh.Positions.size(); i += 3) {
        const glm::vec3 p = turn * (glm::vec3(mesh.Positions[i], mesh.Positions[i + 1], mesh.Positions[i + 2]) - shift);
        mesh.Positions[i] = p.x, mesh.Positions[i + 1] = p.y, mesh.Positions[i + 2] = p.z;
    }
    // Normals are directions, so they are turned but not shifted. A rotation keeps their length,
    // and they need no rescaling.
    for (std::size_t i = 0; i + 2 < mesh.Normals.size(); i += 3) {
        const glm::vec3 n = turn * glm::vec3(mesh.Normals[i], mesh.Normals[i + 1], mesh.Normals[i + 2]);
        mesh.Normals[i] = n.x, mesh.Normals[i + 1] = n.y, mesh.Normals[i + 2] = n.z;
    }
}

/// The mean of all corners: the bots' model is centred on it.
glm::vec3 Barycentre(const TMeshData& mesh)
{
    // Summed in double, since adding many float corners would lose low digits.
    glm::dvec3 sum(0);
    for (std::size_t i = 0; i + 2 < mesh.Positions.size(); i += 3)
        sum += glm::dvec3(mesh.Positions[i], mesh.Positions[i + 1], mesh.Positions[i + 2]);
    const std::size_t count = mesh.Positions.size() / 3;
    // A mesh without corners gives the origin instead of a division by zero.
    return count ? glm::vec3(sum / double(count)) : glm::vec3(0);
}

} // namespace

// Every template first goes under modelCube, then the six bird poses move to birdModels. With a
// null birdModels they stay under modelCube.
void TAssets::AttachTemplates(TSceneObject* modelCube, TSceneObject* birdModels)
{
    for (const TTemplateRow& row : TemplateRows(*this)) row.Mesh->SetParent(modelCube);
    for (TFreeForm* bird : {&Templates.BirdFlap1, &Templates.BirdFlap2, &Templates.BirdFlap3, &Templates.BirdFlap4,
                            &Templates.BirdSit, &Templates.BirdDead})
        bird->SetParent(birdModels ? birdModels : modelCube);
}

// Returns false quietly when the file is not found and with one complaint when it is damaged. The
// mesh is not touched before SetMeshData, and a mesh outside the table is loaded without any turn.
bool TAssets::LoadModel(TFreeForm& mesh, const std::string& file)
{
    const std::string path = Locate("models", file);
    if (path.empty()) return false;
    TMeshData data;
    std::string error;
    if (!Read3dsFile(path, data, error)) {
        ComplainAbout(path, error);
        return false;
    }
    const std::vector<TTemplateRow> rows = TemplateRows(*this);
    // The barycentre is worked out before TurnMesh starts to change the data, so it is still in
    // file coordinates, as the shift must be.
    if (const TTemplateRow* row = RowOf(rows, mesh))
        TurnMesh(data, MountCorrection(rows, MountOf(Templates, mesh)), row->Centre ? Barycentre(data) : glm::vec3(0));
    if (!mesh.SetMeshData(data)) {
        ComplainAbout(path, "the mesh is inconsistent");
        return false;
    }
    return true;
}

void TAssets::LoadModels()
{
    // Orientation, scale and colours are set for every row first, so templates without a file, or
    // whose file fails to load, still get them.
    const std::vector<TTemplateRow> rows = TemplateRows(*this);
    for (const TTemplateRow& row : rows) {
        TFreeForm& mesh = *row.Mesh;
        if (row.Up) mesh.SetUp(*row.Up);
        mesh.Scale = glm::vec3(row.Scale);
        if (row.Ambient) mesh.SetAmbient(*row.Ambient);
        if (row.Diffuse) mesh.SetDiffuse(*row.Diffuse);
        if (row.Emission) mesh.SetEmission(*row.Emission);
        mesh.Material.FaceCulling = row.Culling;
    }
    for (TFreeForm* mesh :
         {&Templates.SpiritModel, &Templates.SpiritModelX, &Templates.FoodModel, &Templates.TreeModel,
          &Templates.BombModel, &Templates.BirdDead, &Templates.BirdFlap1, &Templates.BirdFlap2, &Templates.BirdFlap3,
          &Templates.BirdFlap4, &Templates.BirdSit, &Templates.CrabModel, &Templates.HawkModel, &Templates.GrazerModel,
          &Templates.TrexModel, &Templates.WeaponModel, &Templates.ShellModel}) {
        const TTemplateRow* row = RowOf(rows, *mesh);
        // A null file name must not reach LoadModel, whose string parameter cannot be built from
        // null.
        if (row && row->File) LoadModel(*mesh, row->File);
    }
}

// --- Sound

namespace {

struct TSoundFile {
    AISound Number;
    const char* File;
};

// One row per sound number, in number order.
constexpr std::array<TSoundFile, SoundCount> SoundFiles{{
    {sndPing, "electronicping.wav"},
    {sndFire, "fire.wav"},
    {sndQuake, "quake3.wav"},
    {sndRain, "lightrainloop.wav"},
    {sndNightingale, "nightengale.wav"},
    {sndWaterDrop, "waterdrop.wav"},
    {sndAccessDenied, "accessdeniedfemale.wav"},
    {sndShutdown, "shutdowninprocess.wav"},
    {sndCricket, "cricket.wav"},
    {sndCrunch, "crunch.wav"},
    {sndExplode, "explode.wav"},
    {sndForest, "forest.wav"},
    {sndHawk, "hawk.wav"},
    {sndLion, "lion.wav"},
    {sndNightingale2, "nightengale.wav"},
    {sndOhhh, "ohhh.wav"},
    {sndPigeon, "pigeon.wav"},
    {sndSparrow, "sparrow.wav"},
    {sndKick, "707kick.wav"},
    {sndHand, "bliptick.wav"},
    {sndShot, "snare1.wav"},
    {sndWhoDaMan, "whodaman.wav"},
    {sndSuperior, "superior.wav"},
    {sndGoal, "start.wav"},
}};

// Evaluated at compile time: exchanging the rows of sndFire and sndQuake would stop the build.
// LoadSounds depends on this order, since it appends one entry per row and PlaySound indexes by
// sound number.
constexpr bool InNumberOrder()
{
    for (std::size_t i = 0; i < SoundFiles.size(); ++i)
        if (SoundFiles[i].Number != static_cast<int32_t>(i)) return false;
    return true;
}
static_assert(InNumberOrder(), "the sound file table is indexed by the sound number");

TSoundVector ToSound(const glm::vec3& v) { return {v.x, v.y, v.z}; }

} // namespace

bool TAssets::StartSoundManager()
{
    if (!SoundManager->Open()) return false;
    SoundManager->SetMasterVolume(1.0f);
    return true;
}

// Does nothing while the manager is inactive, so StartSoundManager has to come first. When no
// further emitter is given, the pool is left with the speakers made so far.
void TAssets::CreateSoundPool(int count, TSceneObject* speakerCube)
{
    if (!SoundManager->Active()) return;
    for (int i = 0; i < count; ++i) {
        TSoundEmitter* emitter = SoundManager->AddEmitter();
        if (!emitter) break;
        emitter->SetVolume(1.0f);
        TSpeaker speaker{std::make_unique<TDummyCube>(), emitter};
        speaker.Node->Name = "Speaker" + std::to_string(i);
        speaker.Node->Visible = false;
        speaker.Node->SetParent(speakerCube);
        // The pool keeps a plain pointer to a node on the heap. It stays valid when the speaker is
        // moved into Speakers and when that vector grows, because only the owning pointer moves.
        SoundPool.AddNew()->SoundObjects.push_back(speaker.Node.get());
        Speakers.push_back(std::move(speaker));
    }
    SoundPool.First();
}

TSoundEmitter* TAssets::EmitterOf(const TSceneObject* node) const
{
    for (const TSpeaker& speaker : Speakers)
        if (speaker.Node.get() == node) return speaker.Emitter;
    return nullptr;
}

int TAssets::AddSound(const std::string& file)
{
    const std::string path = Locate("audio", file);
    if (path.empty()) return -1;
    TSoundSample sample;
    std::string error;
    if (!ReadWavFile(path, sample, error)) {
        ComplainAbout(path, error);
        return -1;
    }
    // Named by the bare file name, without its root. PlaySound looks samples up by this name, so
    // it must be set before the sample is moved away.
    sample.Name = file;
    return SoundManager->AddSample(std::move(sample));
}

void TAssets::LoadSounds()
{
    Numbers.clear();
    // A sound that could not be loaded still takes a place, as -1; skipping it would shift every
    // later number by one.
    for (const TSoundFile& row : SoundFiles) Numbers.push_back(AddSound(row.File));
}

void TAssets::PlaySound(int index, const AIPosition& position)
{
    // The range is tested before Numbers is read. An entry of -1, left by a sound that did not
    // load, makes the call silent.
    if (!SoundManager->Active() || index < 0 || index >= static_cast<int>(Numbers.size()) || Numbers[index] < 0) return;
    if (SoundPool.Count() == 0) return;
    // The pool moves on before an entry is taken, so that consecutive sounds are spread over the
    // emitters instead of cutting each other off on one.
    SoundPool.NextOrFirst();
    const TCrossover* entry = SoundPool.CurrentCrossover();
    if (!entry || entry->SoundObjects.empty()) return;
    TSceneObject* node = entry->SoundObjects.front();
    TSoundEmitter* emitter = EmitterOf(node);
    if (!emitter) return;
    ToScene(position, node->Position);
    // ToScene fills the node's local position; the emitter gets the absolute one, which takes in
    // the placement of the node's parents.
    emitter->SetPosition(ToSound(node->AbsolutePosition()));
    emitter->SetVolume(1.0f);
    // Emitters play by name, so two numbers that name the same file play the same sample.
    emitter->Play(SoundManager->FindSample(SoundManager->SampleName(Numbers[index])));
}

void TAssets::UpdateListener(const TCamera& camera)
{
    if (!SoundManager->Active()) return;
    const glm::mat4 view = camera.ViewMatrix();
    // GLM indexes by column first, so these read rows of the view matrix: the second row is the
    // camera's up in world space and the third points backwards, hence the minus signs. An
    // identity view gives up (0, 1, 0) and forward (0, 0, -1).
    const glm::vec3 up(view[0][1], view[1][1], view[2][1]);
    const glm::vec3 forward(-view[0][2], -view[1][2], -view[2][2]);
    SoundManager->SetListener(ToSound(camera.AbsolutePosition()), ToSound(forward), ToSound(up));
}
