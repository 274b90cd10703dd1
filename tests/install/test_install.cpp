// An install into a fresh prefix, used the way a desktop uses it: the programs are started from
// the root folder, where no asset lies, and must find every model, texture and sound in the
// prefix they were installed into. Needs an X display (the suite runs under Xvfb).
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

struct TRun {
    int Status = -1;
    QString Out, Err;
};

TRun Start(const QString& program, const QStringList& arguments, const QString& folder,
           const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    TRun run;
    if (!process.waitForStarted(10000) || !process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        run.Err = "did not start or end: " + process.errorString();
        return run;
    }
    run.Status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.Out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.Err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

/// "asset FOLDER/FILE: WHERE" lines of --show-assets, file -> where.
QMap<QString, QString> AssetLines(const QString& out)
{
    QMap<QString, QString> found;
    static const QRegularExpression line(QStringLiteral("^asset ([a-z]+/[^:]+): (.*)$"), QRegularExpression::MultilineOption);
    for (auto match = line.globalMatch(out); match.hasNext();) {
        const auto m = match.next();
        found[m.captured(1)] = m.captured(2);
    }
    return found;
}

/// Land with its grass texture is green and mottled; without the texture it is one flat grey.
/// Looks at a band of the view below the bot, away from the help panel on the right.
void ExpectTexturedLand(const QString& file)
{
    QImage picture(file);
    ASSERT_FALSE(picture.isNull()) << "no picture in " << file.toStdString();
    picture = picture.convertToFormat(QImage::Format_RGB32);
    int green = 0, samples = 0;
    double sum = 0, squares = 0;
    for (int y = picture.height() * 72 / 100; y < picture.height() * 88 / 100; y += 3)
        for (int x = picture.width() * 5 / 100; x < picture.width() * 60 / 100; x += 3) {
            const QRgb pixel = picture.pixel(x, y);
            const int r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
            green += g > r + 10 && g > b + 10;
            sum += g;
            squares += double(g) * g;
            ++samples;
        }
    ASSERT_GT(samples, 100);
    const double mean = sum / samples;
    const double spread = std::sqrt(std::max(0.0, squares / samples - mean * mean));
    EXPECT_GT(green, samples * 9 / 10) << "the land is not green";
    EXPECT_GT(spread, 6.0) << "the land is one flat colour: its texture is missing";
}

class Installed : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        Prefix = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(Prefix->isValid());
        const TRun install =
            Start(QStringLiteral(QUESTREL_CMAKE), {"--install", QStringLiteral(QUESTREL_BUILD_DIR), "--prefix", Prefix->path()}, "/");
        ASSERT_EQ(install.Status, 0) << install.Out.toStdString() << install.Err.toStdString();
    }
    static void TearDownTestSuite() { Prefix.reset(); }

    static QString In(const QString& relative) { return Prefix->path() + "/" + relative; }

    /// The environment of a desktop session; sound is off so that no device is waited for.
    static QProcessEnvironment Desktop()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("ALSOFT_DRIVERS", "null");
        environment.insert("ALSOFT_LOGLEVEL", "0");
        return environment;
    }

    /// Starts program from / with --show-assets and --snapshot; every asset must come from
    /// under dataFolder, none be missing or damaged, and the land be textured.
    static void ExpectEveryAssetFrom(const QString& program, const QString& dataFolder, const QProcessEnvironment& environment)
    {
        QTemporaryDir pictures;
        const QString picture = pictures.path() + "/view.png";
        const TRun run = Start(program, {"--show-assets", "--snapshot", picture, "--ticks", "5"}, "/", environment);
        ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
        EXPECT_FALSE(run.Err.contains(QRegularExpression("^questrel:", QRegularExpression::MultilineOption)))
            << "the program complained: " << run.Err.toStdString();
        const QMap<QString, QString> assets = AssetLines(run.Out);
        // Ten textures, fifteen model files and twenty-three sound files (one plays twice).
        EXPECT_EQ(assets.size(), 48) << run.Out.toStdString();
        for (auto it = assets.cbegin(); it != assets.cend(); ++it)
            EXPECT_EQ(it.value(), dataFolder + "/" + it.key()) << "for " << it.key().toStdString();
        ExpectTexturedLand(picture);
    }

    static inline std::unique_ptr<QTemporaryDir> Prefix;
};

} // namespace

TEST_F(Installed, StartedFromTheRootFolderItFindsEveryAssetBesideItself)
{
    ExpectEveryAssetFrom(In("bin/questrel"), In("share/questrel"), Desktop());
}

// A program that is not beside its data (here the one in the build folder) finds it through the
// system's data folders; relative entries there are no folders and are passed over.
TEST_F(Installed, AProgramElsewhereFindsTheAssetsThroughTheSystemDataFolders)
{
    QProcessEnvironment environment = Desktop();
    environment.insert("XDG_DATA_DIRS", "share:" + In("share") + ":/usr/share");
    ExpectEveryAssetFrom(QStringLiteral(QUESTREL_BUILT_PROGRAM), In("share/questrel"), environment);
}

TEST_F(Installed, TheMenuEntryIconMetadataAndManualPagesAreInPlace)
{
    for (const char* file : {"bin/questrel-sim", "share/applications/questrel.desktop",
                             "share/metainfo/org.questrel.questrel.metainfo.xml", "share/man/man1/questrel.1.gz",
                             "share/man/man1/questrel-sim.1.gz", "share/icons/hicolor/scalable/apps/questrel.svg",
                             "share/doc/questrel/copyright"})
        EXPECT_TRUE(QFile::exists(In(file))) << file;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QImage icon(In(QString("share/icons/hicolor/%1x%1/apps/questrel.png").arg(size)));
        EXPECT_EQ(icon.size(), QSize(size, size)) << "icon " << size;
    }
    // The entry starts the program by the name the install gave it, and names the icon.
    QFile entry(In("share/applications/questrel.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    EXPECT_TRUE(text.contains(QRegularExpression("^Exec=questrel$", QRegularExpression::MultilineOption)));
    EXPECT_TRUE(text.contains(QRegularExpression("^Icon=questrel$", QRegularExpression::MultilineOption)));
    EXPECT_TRUE(QFile::exists(In("bin/questrel")));
}
