// The window's assets: loading with nothing there, with our generated set, and with damaged
// files; the number textures; the sound pool's rotation and positional playback.
#include "frontend/fAssets.h"
#include "frontend/fEnvironment.h"
#include "frontend/fMirror.h"

#include "physics/cAIPosition.h"
#include "scene/Material.h"
#include "scene/Scene.h"
#include "world/cAIWorld.h"
#include "scene/io/Model3ds.h"

#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Runs the asset loaders against real folders and checks what reaches the material library, the
// model templates, the sound numbers and stderr. Most tests build a TAssets on the generated set
// or on a TTempRoot filled for the occasion, call LoadTextures, LoadModels or LoadSounds, and
// compare the outcome. Tests that need playback open a loopback device before CreateSoundPool,
// since the pool gets its emitters from an active sound manager. Where messages matter, stderr is
// captured around the loading, so an unexpected line fails the test as surely as a wrong value.
const std::string GeneratedRoot = QUESTREL_ASSET_ROOT;

/// A fresh empty folder for one test, removed afterwards.
class TTempRoot {
public:
    TTempRoot()
    {
        // The process number keeps test programs running side by side apart, and the counter
        // separates several roots alive in one test.
        Path = fs::temp_directory_path() / ("questrel-assets-" + std::to_string(::getpid()) + "-" + std::to_string(Counter++));
        // A process that died earlier may have had the same number and left its folder behind.
        fs::remove_all(Path);
        fs::create_directories(Path);
    }
    ~TTempRoot() { fs::remove_all(Path); }
    std::string String() const { return Path.string(); }
    void Write(const std::string& relative, const std::string& bytes) const
    {
        fs::create_directories((Path / relative).parent_path());
        // The stream is a temporary, closed at the end of this statement, so the bytes are in the
        // file before a loader opens it.
        std::ofstream(Path / relative, std::ios::binary) << bytes;
    }
    // Copies one generated file to the same relative path, or to as when that is given. A missing
    // source throws and so fails the test.
    void CopyFromGenerated(const std::string& relative, const std::string& as = {}) const
    {
        fs::create_directories((Path / (as.empty() ? relative : as)).parent_path());
        fs::copy_file(fs::path(GeneratedRoot) / relative, Path / (as.empty() ? relative : as),
                      fs::copy_options::overwrite_existing);
    }
    fs::path Path;

private:
    static inline int Counter = 0;
};

// Returns the bytes unchanged, as the damaged copies are cut and patched at byte offsets. A file
// that cannot be opened gives an empty string.
std::string ReadWhole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

/// A loopback device that renders faster than real time; false (the test skips) without OpenAL Soft's extension.
bool OpenLoopback(TAssets& assets)
{
    std::string error;
    return assets.Sound().OpenLoopback(44100, error);
}

/// A world position for one call; lives until the end of the full expression.
struct At {
    At(float x, float y, float h)
    {
        Position.X = x;
        Position.Y = y;
        Position.H = h;
    }
    operator const AIPosition&() const { return Position; }
    AIPosition Position{nullptr};
};

// The pointers lead into a.Templates, so they are good only while a lives. ExplosionModel and
// MushroomModel are left out because they stay empty even with the full set.
std::vector<TFreeForm*> TemplatesWithFiles(TAssets& a)
{
    return {&a.Templates.SpiritModel, &a.Templates.SpiritModelX, &a.Templates.FoodModel, &a.Templates.TreeModel, &a.Templates.BombModel, &a.Templates.ShellModel,
            &a.Templates.BirdFlap1,   &a.Templates.BirdFlap2,    &a.Templates.BirdFlap3, &a.Templates.BirdFlap4, &a.Templates.BirdSit,   &a.Templates.BirdDead,
            &a.Templates.CrabModel,   &a.Templates.HawkModel,    &a.Templates.GrazerModel, &a.Templates.TrexModel, &a.Templates.WeaponModel};
}

} // namespace

// --- Nothing there

TEST(AssetsMissing, EveryFolderMissingLoadsNothingSaysNothingAndStaysSilent)
{
    TTempRoot root;
    TAssets assets(root.String());
    TMaterialLibrary library;
    // The capture works on the file descriptor, so messages printed by the C libraries underneath
    // count as well as our own. It spans loading and playing alike.
    testing::internal::CaptureStderr();
    assets.LoadTextures(library);
    assets.LoadModels();
    // The result is kept and not asserted: without a loopback device the loading checks still
    // apply, and only the playing count is left out.
    const bool loopback = OpenLoopback(assets);
    TDummyCube speakers;
    assets.CreateSoundPool(64, &speakers);
    assets.LoadSounds();
    for (int i = 0; i < 24; ++i)
        assets.PlaySound(i, At(1, 2, 3));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    EXPECT_EQ(library.Count(), 0u);
    for (TFreeForm* mesh : TemplatesWithFiles(assets))
        EXPECT_TRUE(mesh->Empty());
    // The table has an entry for each of the 24 numbers even when no file was found; -1 marks a
    // number without a sample.
    ASSERT_EQ(assets.SoundNumbers().size(), 24u);
    for (int number : assets.SoundNumbers())
        EXPECT_EQ(number, -1);
    if (loopback) {
        EXPECT_EQ(assets.Sound().PlayingCount(), 0);
    }
    // Templates keep their settings although empty: proxies are still placed by them.
    EXPECT_EQ(assets.Templates.SpiritModel.Scale, glm::vec3(0.75f));
}

TEST(AssetsMissing, WithoutASoundDeviceThereIsNoPoolAndPlayingDoesNothing)
{
    TAssets assets(GeneratedRoot);  // never opened: silent
    TDummyCube speakers;
    // With the manager inactive AddEmitter returns null, so the pool must stay empty and hang no
    // nodes under speakers.
    assets.CreateSoundPool(64, &speakers);
    assets.LoadSounds();
    assets.PlaySound(18, At(0, 0, 0));
    EXPECT_EQ(assets.SoundPool.Count(), 0);
    EXPECT_TRUE(speakers.Children().empty());
    EXPECT_EQ(assets.SoundNumbers()[18], 18);  // the library is still filled
}

// --- Where the files are found

TEST(AssetsSearch, TheWorkingDirectoryThenBesideTheProgramThenTheSystemDataFolders)
{
    using Path = std::vector<std::string>;
    // The first expected entry, "", is the working directory. The next comes from the program's
    // folder, so /opt/q/bin leads to /opt/q/share. In "/a:share::/b/" the relative "share" and the
    // empty entry drop out and the closing slash of /b/ is removed. For /usr/bin the program's own
    // share folder is /usr/share, which is then not listed a second time.
    const struct {
        const char* Name;
        const char* ProgramDir;
        const char* DataDirs;
        Path Expected;
    } cases[] = {
        {"unset", "/opt/q/bin", nullptr, {"", "/opt/q/share/questrel", "/usr/local/share/questrel", "/usr/share/questrel"}},
        {"empty", "/opt/q/bin", "", {"", "/opt/q/share/questrel", "/usr/local/share/questrel", "/usr/share/questrel"}},
        {"relative and empty entries", "/opt/q/bin", "/a:share::/b/", {"", "/opt/q/share/questrel", "/a/questrel", "/b/questrel"}},
        {"installed in a system folder", "/usr/bin", "/usr/local/share:/usr/share/", {"", "/usr/share/questrel", "/usr/local/share/questrel"}},
        {"program folder unknown", "", "/x", {"", "/x/questrel"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AssetSearchPath(c.ProgramDir, c.DataDirs), c.Expected) << c.Name;
}

TEST(AssetsSearch, EachFileComesFromTheFirstFolderThatHoldsIt)
{
    // Grass lies in both folders and rock only in the second, so one load shows both the
    // precedence and the fall-through to the next folder.
    TTempRoot first, second;
    first.CopyFromGenerated("textures/grass.jpg");
    // Read from the second folder, this one would be told about as damaged.
    second.Write("textures/grass.jpg", "no picture");
    second.CopyFromGenerated("textures/rock.jpg");
    TAssets assets(std::vector<std::string>{first.String(), second.String()});
    TMaterialLibrary library;
    testing::internal::CaptureStderr();
    assets.LoadTextures(library);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_NE(library.Find("grass"), nullptr);
    EXPECT_NE(library.Find("rock"), nullptr);
    // Two files exist, so two materials: a texture found in no folder leaves no entry behind.
    EXPECT_EQ(library.Count(), 2u);
    EXPECT_EQ(assets.Locate("textures", "rock.jpg"), (second.Path / "textures/rock.jpg").string());
    // An empty string is the answer for a file that no folder holds.
    EXPECT_EQ(assets.Locate("textures", "sea.jpg"), "");
}

// --- Our generated set

TEST(AssetsGenerated, EveryTextureLoadsWithItsNameSizeAndFrontEmission)
{
    TAssets assets(GeneratedRoot);
    TMaterialLibrary library;
    testing::internal::CaptureStderr();
    assets.LoadTextures(library);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    const char* names[] = {"grass", "sun", "rock", "beachball", "soccer", "dirt", "lake", "pond", "sea", "desert"};
    EXPECT_EQ(library.Count(), std::size(names));
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const TMaterial* material = library.Find(name);
        // ASSERT and not EXPECT, since the lines below dereference the material and then its
        // texture.
        ASSERT_NE(material, nullptr);
        ASSERT_TRUE(material->Texture);
        EXPECT_EQ(material->Texture->Width, 256);
        EXPECT_EQ(material->Texture->Height, 256);
        EXPECT_EQ(material->Emission, glm::vec4(0.6f, 0.6f, 0.6f, 1.0f));
    }
}

TEST(AssetsGenerated, TexturesThatTheStageRepeatsHaveNoSeam)
{
    TAssets assets(GeneratedRoot);
    TMaterialLibrary library;
    assets.LoadTextures(library);
    for (const char* name : {"grass", "rock", "pond"}) {
        SCOPED_TRACE(name);
        const TImage& image = *library.Find(name)->Texture;
        // Across the wrap the picture changes no more than between two neighbouring inner columns.
        double wrap = 0, inner = 0;
        // Sums the differences between the last and first column, and between two columns in the
        // middle, over all rows and the three colour channels. The bytes widen to int before
        // subtracting, so a negative difference comes out right.
        for (int y = 0; y < image.Height; ++y)
            for (int c = 0; c < 3; ++c) {
                wrap += std::abs(image.Pixel(image.Width - 1, y)[c] - image.Pixel(0, y)[c]);
                inner += std::abs(image.Pixel(image.Width / 2, y)[c] - image.Pixel(image.Width / 2 + 1, y)[c]);
            }
        // Allows twice the inner difference plus 4 levels per channel and row. At 256 rows the
        // fixed part is 256 * 3 * 4 = 3072, so an inner sum of 3000 lets the wrap reach just under
        // 9072. The fixed part keeps a nearly flat picture from failing on tiny differences.
        EXPECT_LT(wrap, inner * 2 + image.Height * 3 * 4.0);
    }
}

TEST(AssetsGenerated, EveryTemplateWithAFileLoadsAndTakesItsTableSettings)
{
    TAssets assets(GeneratedRoot);
    testing::internal::CaptureStderr();
    assets.LoadModels();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    for (TFreeForm* mesh : TemplatesWithFiles(assets))
        EXPECT_FALSE(mesh->Empty());
    // These two have no model file, so a full load still leaves them empty.
    EXPECT_TRUE(assets.Templates.ExplosionModel.Empty());
    EXPECT_TRUE(assets.Templates.MushroomModel.Empty());

    EXPECT_EQ(assets.Templates.FoodModel.Scale, glm::vec3(0.1f));
    EXPECT_EQ(assets.Templates.SpiritModelX.Material.Diffuse, glm::vec4(0.556863f, 0.137255f, 0.137255f, 1));
    EXPECT_EQ(assets.Templates.BirdDead.Material.Emission, glm::vec4(0.7f, 0.7f, 0.7f, 1));
    EXPECT_FALSE(assets.Templates.TreeModel.OwnAmbient);  // "default": the file's colour shows
    EXPECT_FALSE(assets.Templates.TreeModel.Material.FaceCulling);
    EXPECT_TRUE(assets.Templates.SpiritModel.Material.FaceCulling);
    EXPECT_EQ(assets.Templates.FoodModel.Up(), glm::vec3(0, 0, 1));
    EXPECT_EQ(assets.Templates.CrabModel.Up(), glm::vec3(0, -1, 0));
}

// Things of each kind, mirrored by the real scene mirror and turned to a few headings: each model
// must stand on the ground (or float where its lift puts it), upright, as tall as promised, and its
// front (the file's +X) must point along the heading.
TEST(AssetsGenerated, MirroredModelsStandUprightFacingTheirHeadingAtTheirSize)
{
    struct TCase {
        const char* Name;
        ThingKind Kind;
        const char* File;     ///< the file the master was loaded from
        float LowestAbove;    ///< where the model's lowest point should be, above the thing's H
        float Height;         ///< how tall it should stand, in world units
        float Tolerance;
        bool Faces;           ///< turned to the heading (the others are turned at random)
    };
    // LowestAbove is compared within Tolerance: the tree may start between 0.4 below the ground
    // and level with it, while the apple must hang between 0.052 and 0.062 above it.
    const TCase cases[] = {
        {"bot", tkQuestrelBot, "spirit.3ds", 0.0f, 2.0f, 0.05f, true},
        {"bird on the ground", tkBird, "bird-sit.3ds", 0.0f, 0.155f, 0.02f, true},
        {"crab", tkCrab, "crab.3ds", 0.0f, 0.146f, 0.02f, true},
        {"grazer", tkGrazer, "grazer.3ds", 0.0f, 0.684f, 0.03f, true},
        {"tyrannosaur", tkTrex, "tyranno.3ds", 0.0f, 0.81f, 0.03f, true},
        {"weapon, lying on its side", tkWeapon, "weapon.3ds", 0.0f, 0.32f, 0.02f, true},
        {"tree of growth 10000", tkAppleTree, "newtree.3ds", -0.2f, 5.44f, 0.2f, false},
        {"fresh apple", tkApple, "fruit.3ds", 0.057f, 0.109f, 0.005f, false},
        {"bomb at rest", tkBomb, "dynamite.3ds", 0.0f, 0.58f, 0.03f, false},
    };
    TAssets assets(GeneratedRoot);
    TScene scene;
    TSceneMirror mirror(scene);
    assets.AttachTemplates(mirror.ModelCube.get(), mirror.BirdModels.get());
    assets.LoadModels();
    // The mirror holds a pointer into assets, which is declared before it and therefore outlives
    // it.
    mirror.Models = &assets.Templates;
    AIReality reality;
    AIThingList& list = *reality.Environment->ThingList;

    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        AIThing* thing = list.CreateThing(c.Kind);
        ASSERT_NE(thing, nullptr);
        // The height in the table holds for this growth only, so it is set before the tree is
        // mirrored.
        if (auto* tree = dynamic_cast<AITree*>(thing))
            tree->Growth = 10000;
        // A bird on the ground is shown by the sitting model, the one whose file this row names.
        if (auto* bird = dynamic_cast<AIBird*>(thing))
            bird->Flying = false;
        mirror.MirrorNewThings(list);
        ASSERT_NE(thing->Crossover, nullptr);
        auto* proxy = dynamic_cast<TProxy*>(thing->Crossover->Object());
        ASSERT_NE(proxy, nullptr);

        // The file is read again on its own, in its own axes, so the expected front and back do
        // not depend on how the template was turned or scaled.
        TMeshData file;
        std::string error;
        ASSERT_TRUE(Read3dsFile(GeneratedRoot + "/models/" + c.File, file, error)) << error;
        // Starting far out on the wrong side makes the first vertex replace both values.
        float fileFront = -1e9f, fileBack = 1e9f;
        double fileMeanX = 0;
        for (std::size_t i = 0; i + 2 < file.Positions.size(); i += 3) {
            fileFront = std::max(fileFront, file.Positions[i]);
            fileBack = std::min(fileBack, file.Positions[i]);
            // Each X adds its share of the mean: for 1, 2 and 6 the parts 1/3, 2/3 and 2 add up to
            // 3.
            fileMeanX += file.Positions[i] / double(file.VertexCount());
        }

        // In radians: along world X, then one heading in each of the first three quadrants. A
        // swapped axis or a wrong sign in the turn may pass at 0 but shows at the others.
        for (float heading : {0.0f, 1.0f, 2.5f, 4.0f}) {
            SCOPED_TRACE(heading);
            AIPosition& at = *thing->Position;
            // A place off the origin, with X and Y different in size and sign, shows up
            // coordinates that were swapped on the way to the scene.
            at.X = 10;
            at.Y = -20;
            at.H = 0;
            at.Direction = heading;
            mirror.UpdateMirrors();
            ASSERT_NE(proxy->Master(), nullptr);
            // An empty mesh would leave the extents below at their starting values, so the test
            // stops here instead.
            ASSERT_FALSE(proxy->Master()->Empty());
            const TMeshData& data = *proxy->Master()->MeshData();
            const glm::mat4 matrix = proxy->AbsoluteMatrix();
            // Scene (X, H, Y); the heading runs from world X towards world Y.
            const glm::vec3 origin(at.X, at.H, at.Y), forward(std::cos(heading), 0, std::sin(heading));
            // Low and high are measured upwards from the thing's H, front and back along its
            // heading.
            float low = 1e9f, high = -1e9f, front = -1e9f, back = 1e9f;
            for (std::size_t i = 0; i + 2 < data.Positions.size(); i += 3) {
                const glm::vec3 p =
                    glm::vec3(matrix * glm::vec4(data.Positions[i], data.Positions[i + 1], data.Positions[i + 2], 1)) -
                    origin;
                low = std::min(low, p.y);
                high = std::max(high, p.y);
                // The dot product with the unit heading is the distance ahead of the thing's
                // place. A model facing backwards would swap front and back and fail wherever the
                // two differ in length.
                front = std::max(front, glm::dot(p, forward));
                back = std::min(back, glm::dot(p, forward));
            }
            EXPECT_NEAR(low, c.LowestAbove, c.Tolerance);
            EXPECT_NEAR(high - low, c.Height, c.Tolerance);
            if (c.Faces) {
                // Front and back are expected at the file's own X extents times the scale. For a
                // bot with a file front of 3, a mean X of 0.5 and a scale of 0.75 that is (3 -
                // 0.5) * 0.75 = 1.875. The other kinds are measured from the file's origin.
                const float scale = proxy->Scale.x;
                // Bots are centred on the mean of their corners.
                const float middle = c.Kind == tkQuestrelBot ? float(fileMeanX) : 0;
                EXPECT_NEAR(front, (fileFront - middle) * scale, 0.01f);
                EXPECT_NEAR(back, (fileBack - middle) * scale, 0.01f);
            }
        }
    }
    // The things belong to reality, which is destroyed before the mirror, so the links between
    // them are dropped while both still exist.
    mirror.ClearMirrors();
}

TEST(AssetsGenerated, EverySoundOfTheListLoadsShortAndUnderFullScale)
{
    TAssets assets(GeneratedRoot);
    testing::internal::CaptureStderr();
    assets.LoadSounds();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    const std::vector<int>& numbers = assets.SoundNumbers();
    ASSERT_EQ(numbers.size(), 24u);
    // Each list position gives its own sample number, which holds only when no file failed: a
    // missing one would put -1 here.
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(numbers[i], i);
    EXPECT_EQ(assets.Sound().SampleName(10), "explode.wav");
    EXPECT_EQ(assets.Sound().SampleName(18), "707kick.wav");
    // Both nightingale numbers name one file, so they play one sample.
    EXPECT_EQ(assets.Sound().FindSample(assets.Sound().SampleName(14)), 4);
}

TEST(AssetsGenerated, SoundsStartAndEndInSilenceAndPeakBelowClipping)
{
    // Reads the WAV files directly, without TAssets or a device, so the stored samples themselves
    // are judged.
    fs::path folder = fs::path(GeneratedRoot) / "audio";
    int files = 0;
    int quietestPeak = 32767, loudestPeak = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        SCOPED_TRACE(entry.path().filename().string());
        TSoundSample sample;
        std::string error;
        ASSERT_TRUE(ReadWavFile(entry.path().string(), sample, error)) << error;
        ++files;
        // Also a guard: front(), back() and the scan below need samples to look at.
        ASSERT_GT(sample.Mono.size(), 100u);
        EXPECT_LT(sample.Seconds(), 4.0);
        int peak = 0;
        for (int16_t s : sample.Mono)
            peak = std::max(peak, std::abs(int(s)));
        // Loud enough to be heard, yet short of the 16-bit limit of 32767.
        EXPECT_GT(peak, 20000);
        EXPECT_LT(peak, 32000);
        quietestPeak = std::min(quietestPeak, peak);
        loudestPeak = std::max(loudestPeak, peak);
        // The first and last sample must be near zero, because a jump from or to silence is heard
        // as a click.
        EXPECT_LT(std::abs(sample.Mono.front()), 300);
        EXPECT_LT(std::abs(sample.Mono.back()), 300);
        // Nothing stops dead: wherever the sound falls silent for 2 ms, it was already quiet in
        // the quarter of a millisecond before (a note cut off at a tenth of full scale clicks).
        const std::size_t hush = std::size_t(sample.SampleRate) / 500, lead = std::size_t(sample.SampleRate) / 4000;
        // A sample under 100 counts as silent. At 44100 frames per second hush is 88 samples and
        // lead is 11.
        const auto quiet = [&](std::size_t i) { return std::abs(int(sample.Mono[i])) < 100; };
        // Starts at lead so that looking back stays inside the data. After a quiet stretch the
        // scan jumps past it: silence at 500 lasting 200 samples continues at 700. Everywhere else
        // run is 0 and the step is 1.
        for (std::size_t i = lead, run = 0; i < sample.Mono.size(); i += std::max<std::size_t>(run, 1)) {
            run = 0;
            // Only the first quiet sample after a loud one is of interest, the place where the
            // sound falls silent.
            if (!quiet(i) || quiet(i - 1))
                continue;
            while (i + run < sample.Mono.size() && quiet(i + run))
                ++run;
            // A wave passing through zero is quiet for a few samples as well; such short stretches
            // are no ending.
            if (run < hush)
                continue;
            // The loudest of the lead samples just before the silence; the limit of 1600 is about
            // a twentieth of full scale.
            int before = 0;
            for (std::size_t k = i - lead; k < i; ++k)
                before = std::max(before, std::abs(int(sample.Mono[k])));
            EXPECT_LT(before, 1600) << "stops dead at " << double(i) / sample.SampleRate << " s";
        }
    }
    EXPECT_EQ(files, 23);  // 24 numbers, one file named twice
    // Normalised: every sound peaks at the same level, so none is drowned by another.
    EXPECT_GT(quietestPeak, loudestPeak * 98 / 100);
}

// --- Damaged files

TEST(AssetsDamaged, ADamagedFileIsSkippedLikeAMissingOneWithOneLineNamingIt)
{
    // One kind of damage. Spoil puts the bad file into an empty root, File is the name the message
    // must contain, and Loaded runs the matching loader and tells whether anything came of it.
    struct TCase {
        const char* Name;
        std::function<void(const TTempRoot&)> Spoil;
        const char* File;
        std::function<bool(TAssets&, TMaterialLibrary&)> Loaded;
    };
    // Rows below capture this by reference, so it has to outlive cases.
    const std::string noise = "\x13\x99garbage that is no picture, no mesh and no sound\x01\x02\x03";
    const TCase cases[] = {
        {"random texture", [&](const TTempRoot& r) { r.Write("textures/grass.jpg", noise); }, "grass.jpg",
         [](TAssets& a, TMaterialLibrary& l) { a.LoadTextures(l); return l.Find("grass") != nullptr; }},
        {"truncated texture",
         [](const TTempRoot& r) { r.Write("textures/rock.jpg", ReadWhole(fs::path(GeneratedRoot) / "textures/rock.jpg").substr(0, 300)); },
         "rock.jpg", [](TAssets& a, TMaterialLibrary& l) { a.LoadTextures(l); return l.Find("rock") != nullptr; }},
        {"empty bitmap", [](const TTempRoot& r) { r.Write("textures/sunfire.bmp", ""); }, "sunfire.bmp",
         [](TAssets& a, TMaterialLibrary& l) { a.LoadTextures(l); return l.Find("sun") != nullptr; }},
        {"truncated model",
         [](const TTempRoot& r) { r.Write("models/crab.3ds", ReadWhole(fs::path(GeneratedRoot) / "models/crab.3ds").substr(0, 200)); },
         "crab.3ds", [](TAssets& a, TMaterialLibrary&) { a.LoadModels(); return !a.Templates.CrabModel.Empty(); }},
        // Read by two templates and by two sound numbers, and still told about once.
        {"truncated model of both bots",
         [](const TTempRoot& r) { r.Write("models/spirit.3ds", ReadWhole(fs::path(GeneratedRoot) / "models/spirit.3ds").substr(0, 1000)); },
         "spirit.3ds",
         [](TAssets& a, TMaterialLibrary&) { a.LoadModels(); return !a.Templates.SpiritModel.Empty() || !a.Templates.SpiritModelX.Empty(); }},
        {"random nightingale", [&](const TTempRoot& r) { r.Write("audio/nightengale.wav", noise); }, "nightengale.wav",
         [](TAssets& a, TMaterialLibrary&) { a.LoadSounds(); return a.SoundNumbers()[4] >= 0 || a.SoundNumbers()[14] >= 0; }},
        {"random model", [&](const TTempRoot& r) { r.Write("models/hawk.3ds", noise); }, "hawk.3ds",
         [](TAssets& a, TMaterialLibrary&) { a.LoadModels(); return !a.Templates.HawkModel.Empty(); }},
        {"random sound", [&](const TTempRoot& r) { r.Write("audio/fire.wav", noise); }, "fire.wav",
         [](TAssets& a, TMaterialLibrary&) { a.LoadSounds(); return a.SoundNumbers()[1] >= 0; }},
        {"empty sound", [](const TTempRoot& r) { r.Write("audio/crunch.wav", ""); }, "crunch.wav",
         [](TAssets& a, TMaterialLibrary&) { a.LoadSounds(); return a.SoundNumbers()[9] >= 0; }},
        {"sound with a header of nonsense",
         [](const TTempRoot& r) {
             // A RIFF header takes 12 bytes and the chunk's own name and size 8, so its fields
             // begin at byte 20. The magic before them stays intact, and the file is refused for
             // its contents.
             std::string wav = ReadWhole(fs::path(GeneratedRoot) / "audio/pigeon.wav");
             wav.replace(20, 16, std::string(16, '\x7f'));  // the format chunk's fields
             r.Write("audio/pigeon.wav", wav);
         },
         "pigeon.wav", [](TAssets& a, TMaterialLibrary&) { a.LoadSounds(); return a.SoundNumbers()[16] >= 0; }},
        {"picture that claims to be huge",
         [](const TTempRoot& r) {
             std::string jpeg = ReadWhole(fs::path(GeneratedRoot) / "textures/desert.jpg");
             // FF C0 opens the frame header of a baseline JPEG. After the marker come 2 bytes of
             // length and 1 of precision, which puts height and width, 2 bytes each, at offset 5.
             const std::size_t frame = jpeg.find("\xFF\xC0");
             // ASSERT leaves only this lambda. The file is then not written, and the row fails on
             // its missing message as well.
             ASSERT_NE(frame, std::string::npos);
             jpeg.replace(frame + 5, 4, "\xFF\xF0\xFF\xF0");  // 65520 x 65520
             r.Write("textures/desert.jpg", jpeg);
         },
         "desert.jpg", [](TAssets& a, TMaterialLibrary& l) { a.LoadTextures(l); return l.Find("desert") != nullptr; }},
        // Neither a folder nor a pipe in a file's place is read: a pipe without a writer would block.
        {"folder in a texture's place", [](const TTempRoot& r) { fs::create_directories(r.Path / "textures/lake.jpg"); },
         "lake.jpg", [](TAssets& a, TMaterialLibrary& l) { a.LoadTextures(l); return l.Find("lake") != nullptr; }},
        {"pipe in a model's place",
         [](const TTempRoot& r) {
             // mkfifo creates no parent folders, so the folder has to be there first.
             fs::create_directories(r.Path / "models");
             ASSERT_EQ(::mkfifo((r.Path / "models/grazer.3ds").c_str(), 0600), 0);
         },
         "grazer.3ds", [](TAssets& a, TMaterialLibrary&) { a.LoadModels(); return !a.Templates.GrazerModel.Empty(); }},
        {"pipe in a sound's place",
         [](const TTempRoot& r) {
             fs::create_directories(r.Path / "audio");
             ASSERT_EQ(::mkfifo((r.Path / "audio/lion.wav").c_str(), 0600), 0);
         },
         "lion.wav", [](TAssets& a, TMaterialLibrary&) { a.LoadSounds(); return a.SoundNumbers()[13] >= 0; }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new root for each row holds the spoiled file and nothing else. All other files are
        // merely missing, which is silent, so whatever is printed is about this one.
        TTempRoot root;
        c.Spoil(root);
        TAssets assets(root.String());
        TMaterialLibrary library;
        testing::internal::CaptureStderr();
        const bool loaded = c.Loaded(assets, library);
        // Ending the capture before the checks lets their own failure messages reach the real
        // stderr.
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(loaded);
        // One newline means one line, also where two templates or two sound numbers read the same
        // bad file.
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_NE(said.find(c.File), std::string::npos) << said;
    }
}

// --- Number textures

namespace {

// Tally of the drawn pixels of a number texture. Left and Top start beyond the 128-pixel picture,
// so the first drawn pixel lowers them, while a blank picture keeps 1000 and fails the position
// checks.
struct TInk {
    int Dark = 0;      ///< pixels clearly drawn on
    int Blueish = 0;
    int Reddish = 0;
    int Left = 1000, Top = 1000;
};

TInk InkOf(const TImage& image)
{
    TInk ink;
    for (int y = 0; y < image.Height; ++y)
        for (int x = 0; x < image.Width; ++x) {
            const uint8_t* p = image.Pixel(x, y);
            // Background is whatever averages above 160 per channel. Pure blue sums to 255 and
            // counts as drawn; light grey of 200 sums to 600 and is passed over.
            if (p[0] + p[1] + p[2] > 3 * 160)
                continue;
            ++ink.Dark;
            // A comparison adds 0 or 1. Blue must lead red by more than 80, so grey pixels count
            // for neither colour, and the sum is done in int and cannot wrap.
            ink.Blueish += p[2] > p[0] + 80;
            ink.Reddish += p[0] > p[2] + 80;
            ink.Left = std::min(ink.Left, x);
            ink.Top = std::min(ink.Top, y);
        }
    return ink;
}

} // namespace

TEST(AssetsNumbers, FortyTexturesBlueThenRedEachShowingItsNumberThreeTimes)
{
    TAssets assets;
    TMaterialLibrary library;
    assets.BuildNumberTextures(library);
    EXPECT_EQ(library.Count(), 40u);
    // Twice twenty names: IMG0 to IMG19 in blue, then IMGX0 to IMGX19 in red.
    for (bool red : {false, true})
        for (int score = 0; score < 20; ++score) {
            const std::string name = (red ? "IMGX" : "IMG") + std::to_string(score);
            SCOPED_TRACE(name);
            const TMaterial* material = library.Find(name);
            ASSERT_NE(material, nullptr);
            ASSERT_TRUE(material->Texture);
            const TImage& image = *material->Texture;
            EXPECT_EQ(image.Width, 128);
            EXPECT_EQ(image.Height, 128);
            const TInk ink = InkOf(image);
            EXPECT_GT(ink.Dark, 300);
            // Out of 1000 drawn pixels more than 900 must show the colour clearly. The rest may be
            // too close to grey, but the next check allows none of the opposite colour.
            EXPECT_GT(red ? ink.Reddish : ink.Blueish, ink.Dark * 9 / 10);
            EXPECT_EQ(red ? ink.Blueish : ink.Reddish, 0);
            // The text starts 15 from the left and its cell 5 from the top (the glyphs a little lower).
            EXPECT_GE(ink.Left, 15);
            EXPECT_LE(ink.Left, 22);
            EXPECT_GE(ink.Top, 5);
            EXPECT_LE(ink.Top, 20);
        }
    // More strokes, more ink: 8 is drawn with more pixels than 1, and 10 with more than 1.
    auto dark = [&](const char* name) { return InkOf(*library.Find(name)->Texture).Dark; };
    // If the 1 had 400 drawn pixels, the 8 would need more than 600.
    EXPECT_GT(dark("IMG8"), dark("IMG1") * 3 / 2);
    EXPECT_GT(dark("IMG10"), dark("IMG1"));
    // Number textures keep a material's default emission, unlike the pictures read from files.
    EXPECT_EQ(library.Find("IMG7")->Emission, TMaterial().Emission);
}

TEST(AssetsNumbers, AScoreOfTwentyOrMoreGetsItsTextureTheFirstTimeItIsAsked)
{
    TAssets assets;
    TMaterialLibrary library;
    assets.BuildNumberTextures(library);
    // Only 0 to 19 are drawn in advance, so 25 must be absent before it is asked for.
    EXPECT_EQ(library.Find("IMGX25"), nullptr);
    EXPECT_EQ(assets.NumberMaterial(library, 25, true), "IMGX25");
    ASSERT_NE(library.Find("IMGX25"), nullptr);
    EXPECT_GT(InkOf(*library.Find("IMGX25")->Texture).Reddish, 300);
    // Taken after the first request, so a later change of the generation would mean that a
    // repeated or prebuilt number was stored again.
    const uint64_t generation = library.Generation();
    EXPECT_EQ(assets.NumberMaterial(library, 25, true), "IMGX25");
    EXPECT_EQ(assets.NumberMaterial(library, 3, false), "IMG3");
    EXPECT_EQ(library.Generation(), generation);  // nothing drawn twice, nothing replaced
    assets.NumberMaterial(library, -1, false);
    // The forty from the start and IMGX25 make 41; asking for -1 added nothing.
    EXPECT_EQ(library.Count(), 41u);
}

// --- The sound pool

TEST(AssetsSound, ThePoolRotatesAndThe65thSoundTakesTheFirstEmitter)
{
    TAssets assets(GeneratedRoot);
    if (!OpenLoopback(assets))
        GTEST_SKIP() << "no loopback device";
    // The pool hangs its nodes under speakers, one for each emitter.
    TDummyCube speakers;
    assets.CreateSoundPool(64, &speakers);
    assets.LoadSounds();
    ASSERT_EQ(assets.SoundPool.Count(), 64);
    EXPECT_EQ(speakers.Children().size(), 64u);
    TSceneObject* first = assets.SoundPool.Crossover(0)->SoundObjects.at(0);
    TSoundEmitter* firstEmitter = assets.EmitterOf(first);
    ASSERT_NE(firstEmitter, nullptr);

    // Even steps play 10 and odd ones 13. A loopback device moves on only when it is rendered, and
    // nothing renders here, so no sound can run out during the loop.
    for (int i = 0; i < 64; ++i)
        assets.PlaySound(i % 2 ? 13 : 10, At(float(i), 0, 0));  // long sounds: all still play
    EXPECT_EQ(assets.Sound().PlayingCount(), 64);
    // The pool starts on its first entry and steps before it plays, so the 64th sound took
    // entry 0 and the first sound entry 1...
    EXPECT_EQ(assets.SoundPool.CurrentCrossover(), assets.SoundPool.Crossover(0));
    // The last step, 63, is odd, hence 13 on entry 0.
    EXPECT_EQ(firstEmitter->Sample(), 13);
    // ...and the 65th takes over the emitter of the first: the rotation wraps and never grows.
    assets.PlaySound(23, At(-40, 30, 2));
    EXPECT_EQ(assets.SoundPool.CurrentCrossover(), assets.SoundPool.Crossover(1));
    EXPECT_EQ(assets.EmitterOf(assets.SoundPool.Crossover(1)->SoundObjects.at(0))->Sample(), 23);
    // Still 64: the new sound replaced one that was playing, and no emitter was added.
    EXPECT_EQ(assets.Sound().PlayingCount(), 64);
    // The emitter's node went to the scene place of the world position (X, H, Y).
    EXPECT_EQ(assets.SoundPool.Crossover(1)->SoundObjects.at(0)->Position, glm::vec3(-40, 2, 30));
}

TEST(AssetsSound, AMissingSoundLeavesItsNumberSilentAndTheOthersInPlace)
{
    // Two files out of the whole set are present, so the numbers around them have to stay empty
    // without shifting theirs.
    TTempRoot root;
    for (const char* file : {"forest.wav", "crunch.wav"})
        root.CopyFromGenerated(std::string("audio/") + file);
    TAssets assets(root.String());
    const bool loopback = OpenLoopback(assets);
    TDummyCube speakers;
    assets.CreateSoundPool(64, &speakers);
    assets.LoadSounds();
    EXPECT_EQ(assets.SoundNumbers()[10], -1);
    // Asserted because the number is used to look up a name on the next line.
    ASSERT_GE(assets.SoundNumbers()[11], 0);
    EXPECT_EQ(assets.Sound().SampleName(assets.SoundNumbers()[11]), "forest.wav");
    EXPECT_EQ(assets.Sound().SampleName(assets.SoundNumbers()[9]), "crunch.wav");
    // A plain return and not a skip, as the numbering has been checked by now and needs no device.
    if (!loopback)
        return;
    assets.PlaySound(10, At(0, 0, 0));  // the explosion's number: no file, no sound
    EXPECT_EQ(assets.Sound().PlayingCount(), 0);
    assets.PlaySound(11, At(0, 0, 0));
    EXPECT_EQ(assets.Sound().PlayingCount(), 1);
    // 24 and -1 lie just outside the list of 0 to 23. They must be ignored, so the count stays at
    // 1.
    assets.PlaySound(24, At(0, 0, 0));
    assets.PlaySound(-1, At(0, 0, 0));
    EXPECT_EQ(assets.Sound().PlayingCount(), 1);
}

TEST(AssetsSound, ASoundToTheCameraRightIsLouderOnTheRight)
{
    struct TCase {
        const char* Name;
        float X, Y;
        bool RightLouder;
    };
    // The camera stands at the world's middle looking along world +X; world +Y (scene +Z) is on its right.
    const TCase cases[] = {{"right", 20, 15, true}, {"left", 20, -15, false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Fresh assets for each row, so the sound of the first is not still playing in the second.
        TAssets assets(GeneratedRoot);
        if (!OpenLoopback(assets))
            GTEST_SKIP() << "no loopback device";
        TDummyCube speakers;
        assets.CreateSoundPool(64, &speakers);
        assets.LoadSounds();
        TCamera camera;
        TDummyCube target;
        camera.Position = glm::vec3(0, 2, 0);
        target.Position = glm::vec3(10, 2, 0);
        // The target lies 10 ahead at the camera's own height, which makes the view level and
        // leaves the sideways direction to decide the balance.
        camera.TargetObject.Set(&target);
        // The listener takes its place and direction from the camera here; without this call it
        // would keep its starting direction, scene -Z.
        assets.UpdateListener(camera);
        // World (20, 15) at height 2 becomes scene (20, 2, 15), level with the camera: ahead and
        // to the right.
        assets.PlaySound(13, At(c.X, c.Y, 2));
        std::vector<float> stereo;
        // 22050 frames at 44100 per second are half a second of sound.
        ASSERT_TRUE(assets.Sound().RenderLoopback(22050, stereo));
        double left = 0, right = 0;
        for (std::size_t i = 0; i + 1 < stereo.size(); i += 2) {
            // Squares add up to the energy of each side. Left samples sit at even places and right
            // ones at odd places.
            left += stereo[i] * stereo[i];
            right += stereo[i + 1] * stereo[i + 1];
        }
        ASSERT_GT(left + right, 0.0);
        // Twice the energy is about 3 dB, a margin that a slight imbalance in the recording does
        // not reach.
        if (c.RightLouder)
            EXPECT_GT(right, left * 2);
        else
            EXPECT_GT(left, right * 2);
    }
}

// --- The window's start-up

TEST(AssetsWindow, StartUpReadsTheFoldersOfTheWorkingDirectoryAndDrawsHighScoresWhenNeeded)
{
    // The working directory belongs to the whole process, so it is remembered and put back for the
    // tests that follow.
    const fs::path before = fs::current_path();
    fs::current_path(GeneratedRoot);
    {
        // The window looks for its folders while it is built, so the directory must be changed
        // before this line. The block destroys the window before the directory changes back.
        TfmEnvironment window;
        TMaterialLibrary& library = window.GLScene().Materials();
        EXPECT_NE(library.Find("grass"), nullptr);
        // The highest of the numbers drawn in advance, so the whole row was built at start-up.
        EXPECT_NE(library.Find("IMGX19"), nullptr);
        EXPECT_FALSE(window.Assets().Templates.SpiritModel.Empty());
        EXPECT_EQ(window.Assets().SoundNumbers().size(), 24u);
        EXPECT_EQ(window.Assets().SoundNumbers()[23], 23);

        AIThing* net = window.environment->ThingList->Present->FirstOfKind(tkNet);
        ASSERT_NE(net, nullptr);
        // Both colours are checked to be absent, so a texture found later can only come from the
        // update.
        EXPECT_EQ(library.Find("IMG25"), nullptr);
        EXPECT_EQ(library.Find("IMGX25"), nullptr);
        // The score is set on the thing itself; the mirror has to notice it and ask for the
        // texture.
        static_cast<AINet*>(net)->Score = 25;
        window.Mirror().UpdateMirrors();
        // Either colour will do, as the test does not depend on which side the net belongs to.
        const TMaterial* shown = library.Find("IMG25") ? library.Find("IMG25") : library.Find("IMGX25");
        ASSERT_NE(shown, nullptr);
        EXPECT_GT(InkOf(*shown->Texture).Dark, 300);
    }
    fs::current_path(before);
}

int main(int argc, char** argv)
{
    // Qt picks its platform when the application object is built, so this has to come first. The
    // offscreen one needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Lives until main returns, because the window test creates widgets and those need an
    // application object.
    QApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
