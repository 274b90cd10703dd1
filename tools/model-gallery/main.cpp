// model-gallery OUT-DIR [HEADING [WINDOW-PICTURE...]]: each kind of thing with a model, mirrored as the window mirrors
// it and turned to HEADING (radians, 0 at start: along world +X), photographed from the side (world
// +X to the right of the picture, world +Y towards the camera) and from above and behind, and what
// lies flat from straight above too. Writes KIND-side.png, KIND-above.png (and KIND-top.png),
// sheetN.png with eight pictures each, numbers.png with a few of the nets' numbers and
// close-ups.png (each kind's best picture, a bomb's blast at four moments and the middle of each
// window picture given) into OUT-DIR, so that a look tells whether every model stands upright
// and looks where its thing is going.
#include "frontend/fAssets.h"
#include "frontend/fMirror.h"
#include "physics/cAIPosition.h"
#include "scene/Material.h"
#include "scene/OffscreenRenderer.h"
#include "scene/Scene.h"
#include "scene/SceneViewer.h"
#include "world/cAIWorld.h"

#include <QtGui/QGuiApplication>
#include <QtCore/QFileInfo>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <algorithm>
#include <vector>
#include <cmath>
#include <cstdio>

int main(int argc, char** argv)
{
    SetDefaultSceneFormat();
    QGuiApplication app(argc, argv);
    const std::string out = argc > 1 ? argv[1] : ".";
    const float heading = argc > 2 ? std::stof(argv[2]) : 0.0f;
    TScene scene;
    TSceneMirror mirror(scene);
    TAssets assets(QUESTREL_ASSET_ROOT);
    assets.LoadTextures(scene.Materials());
    assets.AttachTemplates(mirror.ModelCube.get(), mirror.BirdModels.get());
    assets.LoadModels();
    assets.BuildNumberTextures(scene.Materials());
    mirror.Models = &assets.Templates;
    mirror.SetLandMaterial("grass");
    mirror.SetWallMaterial("pond");
    TOffscreenRenderer renderer;
    std::string error;
    if (!renderer.Initialize(error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    // Top: also photographed from straight above, for what lies flat and shows its shape only so.
    struct K {
        const char* Name;
        ThingKind Kind;
        float Dist;
        float Look;
        bool Fly;
        bool Dead = false;
        bool Top = false;
    };
    const K kinds[] = {{"bot", tkQuestrelBot, 5, 1, false},
                       {"bird", tkBird, 1.2f, 0.1f, true},
                       {"birdsit", tkBird, 1.0f, 0.1f, false},
                       {"crab", tkCrab, 1.0f, 0.1f, false},
                       {"hawk", tkHawk, 2.5f, 0.2f, true},
                       {"grazer", tkGrazer, 2.5f, 0.4f, false},
                       {"trex", tkTrex, 3, 0.4f, false},
                       {"weapon", tkWeapon, 2.2f, 0.1f, false, false, true},
                       {"tree", tkAppleTree, 14, 2.5f, false},
                       {"apple", tkApple, 0.8f, 0.05f, false},
                       {"bomb", tkBomb, 2, 0.2f, false},
                       {"bot-dead", tkQuestrelBot, 5, 0.5f, false, true},
                       {"bird-dead", tkBird, 1.0f, 0.1f, false, true},
                       {"crab-dead", tkCrab, 1.0f, 0.1f, false, true},
                       {"tree-dead", tkAppleTree, 14, 2.5f, false, true}};
    std::vector<QImage> shots, best;
    for (const K& k : kinds) {
        AIReality reality;
        AIThingList& list = *reality.Environment->ThingList;
        AIThing* thing = list.CreateThing(k.Kind);
        if (!thing) continue;
        if (auto* tree = dynamic_cast<AITree*>(thing)) tree->Growth = 10000;
        if (auto* bird = dynamic_cast<AIBird*>(thing)) bird->Flying = k.Fly;
        if (auto* living = dynamic_cast<AILivingThing*>(thing); living && k.Dead) living->DeathTicks = 1;
        AIPosition& at = *thing->Position;
        at.X = 0;
        at.Y = 0;
        at.H = (k.Kind == tkHawk || (k.Kind == tkBird && k.Fly)) ? 1.0f : 0.0f;
        at.Direction = heading;
        mirror.MirrorNewThings(list);
        mirror.UpdateMirrors();
        TDummyCube target;
        target.Position = glm::vec3(0, at.H + k.Look, 0);
        target.SetParent(&scene.Root());
        for (int view = 0; view < (k.Top ? 3 : 2); ++view) {
            // Side: camera at world (0, +d) looking toward -Y: scene camera at (0, h, d) looking -Z, +X right.
            // Top: straight down, world +X to the right and +Y down the picture.
            const glm::vec3 places[] = {glm::vec3(0, at.H + k.Look, k.Dist),
                                        glm::vec3(-k.Dist * 0.8f, at.H + k.Look + k.Dist * 0.6f, k.Dist * 0.5f),
                                        glm::vec3(0, at.H + k.Look + k.Dist * 1.2f, 0.001f)};
            mirror.GLCamera->Position = places[view];
            mirror.GLCamera->TargetObject.Set(&target);
            TImage image;
            if (!renderer.RenderToImage(scene, 480, 360, image, error)) {
                std::fprintf(stderr, "%s\n", error.c_str());
                return 1;
            }
            QImage q(image.Rgb.data(), image.Width, image.Height, image.Width * 3, QImage::Format_RGB888);
            QImage c = q.copy();
            {
                QPainter p(&c);
                p.setPen(Qt::yellow);
                p.drawText(8, 16, QString(k.Name));
            }
            shots.push_back(c.scaled(320, 240));
            // What lies flat shows itself from straight above; the rest from the side.
            if (view == (k.Top ? 2 : 0)) best.push_back(shots.back());
            const char* views[] = {"-side", "-above", "-top"};
            c.save(QString::fromStdString(out + "/" + k.Name + views[view] + ".png"));
        }
        target.SetParent(nullptr);
        mirror.ClearMirrors();
    }
    // A bomb's blast at four moments: the flash, the fireball, its cooling, the smoke. It is mirrored as the
    // window mirrors it and its fire moved on by a cadencer of its own; the blast's thing leaves the
    // world after its first moment, as a bomb's blast does within a tenth of a second, and what
    // still burns fades as embers. Side view, from 14 away.
    {
        TCadencer clock(scene);
        mirror.FireClock = &clock;
        AIReality reality;
        AIThingList& list = *reality.Environment->ThingList;
        if (AIThing* blast = list.CreateThing(tkExplosion)) {
            blast->Position->SetLocation(0, 0, 0);
            mirror.MirrorNewThings(list);
            mirror.UpdateMirrors();
            TDummyCube target;
            target.Position = glm::vec3(0, 3, 0);
            target.SetParent(&scene.Root());
            mirror.GLCamera->Position = glm::vec3(0, 3.5f, 14);
            mirror.GLCamera->TargetObject.Set(&target);
            double shown = 0;
            for (double moment : {0.06, 0.35, 0.75, 1.5}) {
                while (shown + 1e-9 < moment) {
                    const double step = std::min(1.0 / 60, moment - shown);
                    clock.Progress(step);
                    shown += step;
                }
                if (blast) {
                    blast->Remove();
                    mirror.RemoveDeadMirrors(list);
                    blast = nullptr;
                }
                TImage image;
                if (!renderer.RenderToImage(scene, 480, 360, image, error)) {
                    std::fprintf(stderr, "%s\n", error.c_str());
                    return 1;
                }
                QImage c = QImage(image.Rgb.data(), image.Width, image.Height, image.Width * 3, QImage::Format_RGB888)
                               .copy();
                const QString name = QString("explosion-%1s").arg(moment, 0, 'f', 2);
                {
                    QPainter p(&c);
                    p.setPen(Qt::yellow);
                    p.drawText(8, 16, name);
                }
                shots.push_back(c.scaled(320, 240));
                best.push_back(shots.back());
                c.save(QString::fromStdString(out + "/") + name + ".png");
            }
            target.SetParent(nullptr);
        }
        mirror.ClearMirrors();
        mirror.FireClock = nullptr;
    }
    // A few of the nets' numbers, as drawn (a score of 25 on demand).
    assets.NumberMaterial(scene.Materials(), 25, true);
    QImage numbers(4 * 132, 132, QImage::Format_RGB888);
    numbers.fill(Qt::black);
    {
        QPainter p(&numbers);
        int i = 0;
        for (const char* name : {"IMG0", "IMG7", "IMGX19", "IMGX25"}) {
            const TImage& t = *scene.Materials().Find(name)->Texture;
            p.drawImage(2 + 132 * i++, 2, QImage(t.Rgb.data(), t.Width, t.Height, t.Width * 3, QImage::Format_RGB888));
        }
    }
    numbers.save(QString::fromStdString(out + "/numbers.png"));
    for (std::size_t sheet = 0; sheet * 8 < shots.size(); ++sheet) {
        QImage page(640, 960, QImage::Format_RGB888);
        page.fill(Qt::black);
        QPainter p(&page);
        for (std::size_t i = 0; i < 8 && sheet * 8 + i < shots.size(); ++i)
            p.drawImage(int(i % 2) * 320, int(i / 2) * 240, shots[sheet * 8 + i]);
        p.end();
        page.save(QString::fromStdString(out + "/sheet" + std::to_string(sheet) + ".png"));
    }
    // close-ups.png: the pictures that show each kind best (side views, the flat weapon from
    // above, the blast's moments) and, last, the middle of each window picture given.
    std::vector<QImage> closeUps;
    for (const QImage& shot : best) closeUps.push_back(shot);
    for (int i = 3; i < argc; ++i) {
        const QImage window(QString::fromLocal8Bit(argv[i]));
        if (window.isNull()) {
            std::fprintf(stderr, "model-gallery: cannot read %s\n", argv[i]);
            return 1;
        }
        // The 3D view's middle, round the followed bot, at the window's 1280 x 800.
        const QRect middle(QPoint(window.width() * 227 / 1280, window.height() * 184 / 800),
                           QSize(window.width() / 2, window.height() * 3 / 5));
        QImage c = window.copy(middle)
                       .scaled(320, 240, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                       .convertToFormat(QImage::Format_RGB888);
        {
            QPainter p(&c);
            p.setPen(Qt::yellow);
            p.drawText(8, 16, QString("window: ") + QFileInfo(QString::fromLocal8Bit(argv[i])).baseName());
        }
        closeUps.push_back(c);
    }
    const int columns = 4, rows = static_cast<int>((closeUps.size() + columns - 1) / columns);
    QImage page(columns * 320, rows * 240, QImage::Format_RGB888);
    page.fill(Qt::black);
    {
        QPainter p(&page);
        for (std::size_t i = 0; i < closeUps.size(); ++i)
            p.drawImage(int(i % columns) * 320, int(i / columns) * 240, closeUps[i]);
    }
    page.save(QString::fromStdString(out + "/close-ups.png"));
    return 0;
}
