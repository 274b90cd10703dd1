// Photographs: the dialog's controls and proposed names, the size checks, and real pictures of
// the window's view written to BMP files and read back.

#include "frontend/fEnvironment.h"
#include "frontend/fPhotograph.h"
#include "frontend/fPrompts.h"
#include "frontend/fToolbar.h"
#include "scene/Scene.h"
#include "scene/SceneViewer.h"
#include "scene/io/BmpCodec.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <set>

namespace {

/// Answers every prompt and remembers what was asked and said.
struct TAnswers {
    // The three kinds are kept in separate lists, in the order they arrive, so a test can check
    // the exact wording of one kind and that another never came up.
    QStringList Messages, Warnings, Questions;
    bool SayYes = true;
    QString ChosenFile;  ///< what the save dialog returns (empty: cancelled)
    int SaveDialogs = 0;
    /// Runs while the photograph dialog is "shown"; returns the button it was closed with.
    std::function<int(TfmPhotograph&)> Dialog;

    // The handlers capture this, so the object must stay at the same address while they are
    // installed. Assigning a fresh TAnswers to it is fine, since that changes the fields in place.
    void Install()
    {
        TPrompts& p = Prompts();
        p.Message = [this](QWidget*, const QString& text) { Messages << text; };
        p.Warning = [this](QWidget*, const QString& text) { Warnings << text; };
        // One answer serves each question of a run, so a test cannot say yes to the photograph and
        // no to the thumbnail without replacing this handler.
        p.Confirm = [this](QWidget*, const QString& question) {
            Questions << question;
            return SayYes;
        };
        p.SaveFileName = [this](QWidget*, const QString&) {
            ++SaveDialogs;
            return ChosenFile;
        };
        // Stands in for the modal run without starting an event loop. The cast is valid only
        // because the dialogs run here are photograph dialogs. Dialog is called after show(), so
        // what it types replaces the proposed names instead of being replaced by them. With no
        // Dialog set, the proposals are accepted as they stand.
        p.RunDialog = [this](QDialog& dialog) {
            auto& photo = static_cast<TfmPhotograph&>(dialog);
            photo.show();  // FormShow runs here, as it would before a modal run
            return Dialog ? Dialog(photo) : int(QDialog::Accepted);
        };
    }
};

/// Reads a photograph back: a 24-bit bitmap by its header, whatever the file is called.
bool ReadBack(const QString& name, TImage& image, QString& problem)
{
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
        problem = name + " is missing";
        return false;
    }
    // Thirty bytes just reach the bit count, a little-endian 16-bit value at offsets 28 and 29.
    // For 24 bits these bytes are 24 and 0, so both are compared.
    const QByteArray head = file.read(30);
    if (head.size() < 30 || !head.startsWith("BM") || quint8(head[28]) != 24 || head[29] != 0) {
        problem = name + " is not a 24-bit bitmap";
        return false;
    }
    std::string error;
    // The header check says nothing about the pixels, so the file is decoded as well, and the
    // decoder's own reason ends up in problem.
    if (!ReadBmpFile(QFile::encodeName(name).toStdString(), image, error)) {
        problem = name + ": " + QString::fromStdString(error);
        return false;
    }
    return true;
}

/// True when the picture shows a scene: mostly not black, more than a couple of colours, and
/// sky at the top that is not the land at the bottom.
bool ShowsScene(const TImage& image)
{
    // The image must have at least one pixel, because the middle column is read before any size is
    // looked at. Equal colours at its top and bottom end the check at once, which also catches a
    // picture of a single colour.
    const uint8_t* top = image.Pixel(image.Width / 2, 0);
    const uint8_t* bottom = image.Pixel(image.Width / 2, image.Height - 1);
    if (std::equal(top, top + 3, bottom))
        return false;
    std::set<uint32_t> colours;
    std::size_t lit = 0;
    for (int y = 0; y < image.Height; ++y)
        for (int x = 0; x < image.Width; ++x) {
            const uint8_t* p = image.Pixel(x, y);
            // The three channels are added up, so 10, 10, 10 (sum 30) still counts as black while
            // 11, 10, 10 counts as lit.
            if (p[0] + p[1] + p[2] > 30)
                ++lit;
            // Packs the channels into one number so the set can count distinct colours: 1, 2, 3
            // becomes 0x010203.
            colours.insert(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
        }
    // Both limits are strict. A 96 x 64 picture has 6144 pixels, so it needs at least 3073 lit
    // ones, and at least nine colours.
    return lit * 2 > std::size_t(image.Width) * std::size_t(image.Height) && colours.size() > 8;
}

// Creates the file or replaces its contents; the folder must already exist. QVERIFY returns from
// this helper only, so after a failure the test is marked failed but its caller carries on.
void Touch(const QString& name, const QByteArray& bytes = "old")
{
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that cannot be opened gives the same empty result as an empty one, so a test that cares
// about the difference must also look at the folder's listing.
QByteArray Contents(const QString& name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// One window serves the whole run, while init() and cleanup() give each test, and each data row,
// its own empty working directory and fresh answers. The tests use relative file names, which
// therefore land in that directory. A slot ending in _data supplies the rows for the slot of the
// same name without the ending.
class TestPhotograph : public QObject {
    Q_OBJECT

private:
    // Shared by the tests, so one that resized it or moved its camera would change what the later
    // ones see.
    std::unique_ptr<TfmEnvironment> Window;
    std::unique_ptr<QTemporaryDir> Folder;  ///< the working directory of each test
    TAnswers Answers;

    // Goes straight to the toolbar button's action and returns when the dialog and the saving are
    // over, so results can be checked on the next line.
    void TakePhotograph() { tbPhotoClick(Window.get(), *Window->View); }
    QStringList FilesIn(const QString& folder) const
    {
        // Folders are listed along with files, so an unexpected folder fails a comparison too. The
        // sorting lets the result be compared with a literal list.
        return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }

private slots:
    void initTestCase()
    {
        Window = std::make_unique<TfmEnvironment>();
        Window->show();
        // The window has to be on screen before its view can be waited for. If either wait fails,
        // Qt Test runs none of the test functions.
        QVERIFY(QTest::qWaitForWindowExposed(Window.get()));
        QVERIFY(QTest::qWaitFor([&] { return Window->View->GLReady(); }, 10000));
        // Stopping time, stepping the frames by hand and then switching off the cadencer leaves a
        // still scene. photographAndThumbnailOfTheView depends on it, as it compares two separate
        // renders byte for byte.
        Window->StopTime();
        // The camera settles behind the bot over the first frames.
        for (int i = 0; i < 60; ++i)
            Window->FrameStep();
        // From here on nothing moves the camera, so two renders of the scene are the same.
        Window->GLCadencer->SetEnabled(false);
    }
    void init()
    {
        // The new folder becomes the current directory before a test creates files or a dialog
        // looks for free names, so leftovers elsewhere cannot affect the proposals.
        Folder = std::make_unique<QTemporaryDir>();
        QVERIFY(Folder->isValid());
        QVERIFY(QDir::setCurrent(Folder->path()));
        // Clears the previous test's lists, counter and Dialog. Install() has to be repeated
        // because cleanup() puts the default prompts back.
        Answers = TAnswers();
        Answers.Install();
    }
    void cleanup()
    {
        // The defaults go back first, so no handler keeps pointing at a finished test's answers.
        // The working directory is then left before it is deleted, since some systems refuse to
        // remove a current directory.
        Prompts() = TPrompts::Defaults();
        QDir::setCurrent(QDir::tempPath());
        Folder.reset();
    }
    // The window is destroyed here, while the application object still exists, as Qt requires of
    // widgets.
    void cleanupTestCase() { Window.reset(); }

    void dialogControls();
    void proposesTheFirstFreeName_data();
    void proposesTheFirstFreeName();
    void namesFollowTheNameBoxAndTheBrowseButtons();
    void photographAndThumbnailOfTheView();
    void theToolbarButtonTakesAPhotograph();
    void withoutThumbnailOnlyThePhotograph();
    void theLongestNamesAreSaved();
    void overwriteAsksFirst_data();
    void overwriteAsksFirst();
    void anEmptyNameAsksForOne_data();
    void anEmptyNameAsksForOne();
    void badSizesStopBeforeAnythingIsWritten_data();
    void badSizesStopBeforeAnythingIsWritten();
    void aFailedWriteWarnsAndLeavesNothing_data();
    void aFailedWriteWarnsAndLeavesNothing();
    void cancelWritesNothing();
    void readPictureSize_data();
    void readPictureSize();
    void proposedThumbnailWidth_data();
    void proposedThumbnailWidth();
};

void TestPhotograph::dialogControls()
{
    // The texts are read before show(), so these are the values the dialog is built with, not the
    // ones it proposes when it appears.
    TfmPhotograph dialog(Window.get());
    QCOMPARE(dialog.windowTitle(), QString("Photograph"));
    QCOMPARE(dialog.size(), QSize(474, 559));
    const struct {
        QLineEdit* Edit;
        const char* Label;
        const char* Text;
    } edits[] = {
        {dialog.edName, "Name:", "snapshot1"},
        {dialog.edPhotograph, "Photograph:", "snapshot1.bmp"},
        {dialog.edPhotoHeight, "Height:", "320"},
        {dialog.edPhotoWidth, "Width:", "640"},
        {dialog.edThumbnail, "Thumbnail:", "snapshot1-thumb.bmp"},
        {dialog.edThumbHeight, "Height:", "320"},
        {dialog.edThumbWidth, "Width:", "640"},
    };
    // Two labels read "Height:" and two read "Width:", so a label is found by the edit it is the
    // buddy of, not by its text.
    const QList<QLabel*> labels = dialog.findChildren<QLabel*>();
    for (const auto& e : edits) {
        QCOMPARE(e.Edit->text(), QString(e.Text));
        const auto label = std::find_if(labels.begin(), labels.end(), [&](QLabel* l) { return l->buddy() == e.Edit; });
        QVERIFY2(label != labels.end(), e.Text);
        QCOMPARE((*label)->text(), QString(e.Label));
    }
    QCOMPARE(dialog.cbCreateThumbnail->text(), QString("Create Thumbnail?"));
    QVERIFY(dialog.cbCreateThumbnail->isChecked());
    QCOMPARE(dialog.btnOK->text(), QString("OK"));
    QCOMPARE(dialog.btnCancel->text(), QString("Cancel"));
    QCOMPARE(dialog.parent(), Window.get());

    // Top to bottom: the preview, then the names and sizes in the table's order.
    const QWidget* order[] = {dialog.imgPhoto, dialog.edName, dialog.edPhotograph, dialog.edPhotoHeight,
                              dialog.cbCreateThumbnail, dialog.edThumbnail, dialog.edThumbHeight, dialog.btnOK};
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Measured with the window frame included. The tolerance of 2 allows a pixel of rounding in
    // each direction.
    const QPoint offCentre = dialog.frameGeometry().center() - dialog.screen()->availableGeometry().center();
    QVERIFY2(offCentre.manhattanLength() <= 2, "centred on the screen");
    // geometry() is relative to the parent widget, so these comparisons have meaning only between
    // widgets with the same parent. Starting at 1 gives each entry a predecessor.
    for (std::size_t i = 1; i < std::size(order); ++i)
        QVERIFY2(order[i]->geometry().top() > order[i - 1]->geometry().top(), qPrintable(order[i]->objectName()));
    QVERIFY(dialog.btnPhotograph->geometry().left() > dialog.edPhotograph->geometry().right());
    QVERIFY(dialog.btnThumbnail->geometry().left() > dialog.edThumbnail->geometry().right());
}

void TestPhotograph::proposesTheFirstFreeName_data()
{
    // photosFolder says whether the test makes a photos folder, and present lists the files put in
    // place before the dialog opens. The other columns are the expected texts.
    QTest::addColumn<bool>("photosFolder");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("photograph");
    QTest::addColumn<QString>("thumbnail");
    QTest::newRow("no folder, nothing there") << false << QStringList{} << "snapshot1" << "snapshot1.bmp"
                                              << "snapshot1-thumb.bmp";
    QTest::newRow("no folder, first taken") << false << QStringList{"snapshot1.bmp"} << "snapshot2"
                                            << "snapshot2.bmp" << "snapshot2-thumb.bmp";
    QTest::newRow("folder, two taken") << true << QStringList{"photos/snapshot1.bmp", "photos/snapshot2.bmp"}
                                       << "snapshot3" << "photos/snapshot3.bmp" << "photos/snapshot3-thumb.bmp";
    QTest::newRow("folder, only the folder's names count")
        << true << QStringList{"snapshot1.bmp"} << "snapshot1" << "photos/snapshot1.bmp"
        << "photos/snapshot1-thumb.bmp";
    QTest::newRow("folder, a thumbnail alone does not take a name")
        << true << QStringList{"photos/snapshot1-thumb.bmp"} << "snapshot1" << "photos/snapshot1.bmp"
        << "photos/snapshot1-thumb.bmp";
    // With 1 and 3 taken the answer is 2, not 4: the search counts up from 1 and stops at the
    // first free number.
    QTest::newRow("folder, the first gap") << true << QStringList{"photos/snapshot1.bmp", "photos/snapshot3.bmp"}
                                           << "snapshot2" << "photos/snapshot2.bmp" << "photos/snapshot2-thumb.bmp";
}

void TestPhotograph::proposesTheFirstFreeName()
{
    QFETCH(bool, photosFolder);
    QFETCH(QStringList, present);
    if (photosFolder)
        QVERIFY(QDir().mkdir("photos"));
    for (const QString& file : present)
        Touch(file);

    TfmPhotograph dialog(Window.get());
    // Text set before the dialog is shown must give way to the proposal, which is therefore worked
    // out on showing and not only on construction.
    dialog.edName->setText("typed before");
    dialog.show();
    QTEST(dialog.edName->text(), "name");
    QTEST(dialog.edPhotograph->text(), "photograph");
    QTEST(dialog.edThumbnail->text(), "thumbnail");
    QTEST(dialog.BaseName(), "name");
    QCOMPARE(QFileInfo::exists("photos"), photosFolder);  // never made
}

void TestPhotograph::namesFollowTheNameBoxAndTheBrowseButtons()
{
    QVERIFY(QDir().mkdir("photos"));
    Touch("photos/snapshot1.bmp");
    TfmPhotograph dialog(Window.get());
    dialog.show();
    QCOMPARE(dialog.edPhotograph->text(), QString("photos/snapshot2.bmp"));

    // The box holds "snapshot2" at this point and has to be emptied, or the typed letters would be
    // added to it.
    dialog.edName->clear();
    QTest::keyClicks(dialog.edName, "beach");
    QCOMPARE(dialog.BaseName(), QString("beach"));
    QCOMPARE(dialog.edPhotograph->text(), QString("photos/beach.bmp"));
    QCOMPARE(dialog.edThumbnail->text(), QString("photos/beach-thumb.bmp"));

    // A chosen file is used as chosen, folder included; a cancelled choice changes nothing.
    Answers.ChosenFile = "/elsewhere/mine.pic";
    dialog.btnPhotograph->click();
    QCOMPARE(dialog.edPhotograph->text(), QString("/elsewhere/mine.pic"));
    Answers.ChosenFile = "/elsewhere/small.pic";
    dialog.btnThumbnail->click();
    QCOMPARE(dialog.edThumbnail->text(), QString("/elsewhere/small.pic"));
    Answers.ChosenFile.clear();
    dialog.btnPhotograph->click();
    QCOMPARE(dialog.edPhotograph->text(), QString("/elsewhere/mine.pic"));
    // Two choices and one cancellation. Without the count, a third click that opened no dialog
    // would look the same as a cancelled one.
    QCOMPARE(Answers.SaveDialogs, 3);

    // Editing the name again replaces both chosen files.
    QTest::keyClicks(dialog.edName, "2");
    QCOMPARE(dialog.edPhotograph->text(), QString("photos/beach2.bmp"));
    QCOMPARE(dialog.edThumbnail->text(), QString("photos/beach2-thumb.bmp"));
}

void TestPhotograph::photographAndThumbnailOfTheView()
{
    QVERIFY(QDir().mkdir("photos"));
    // The expected thumbnail width below divides by view.height() / 64 in whole numbers, so the
    // view must be at least 64 pixels high.
    const QSize view(Window->View->width(), Window->View->height());
    QString previewProblem;
    // The real modal run: the dialog is closed with its OK button once the sizes are set.
    Prompts() = TPrompts::Defaults();
    // Only RunDialog and the file dialog keep their real behaviour. Messages, warnings and
    // questions are still recorded, because a real box would wait for a click that never comes.
    TAnswers& answers = Answers;
    Prompts().Message = [&](QWidget*, const QString& text) { answers.Messages << text; };
    Prompts().Warning = [&](QWidget*, const QString& text) { answers.Warnings << text; };
    Prompts().Confirm = [&](QWidget*, const QString& question) { answers.Questions << question; return true; };
    // Queued before the photograph is taken, because TakePhotograph() does not return until the
    // dialog closes; the timer fires inside the modal event loop. Problems are noted in a string
    // and compared afterwards, since a failing QVERIFY in here would leave only the lambda.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TfmPhotograph*>(QApplication::activeModalWidget());
        if (!dialog) {
            previewProblem = "no modal dialog";
            return;
        }
        // What tbPhotoClick proposed before the dialog was seen.
        if (dialog->imgPhoto->Picture().size() != view)
            previewProblem = "preview not the view's size";
        else if (dialog->edPhotoWidth->text() != QString::number(view.width())
                 || dialog->edPhotoHeight->text() != QString::number(view.height())
                 || dialog->edThumbHeight->text() != "64"
                 || dialog->edThumbWidth->text()
                        != QString::number(view.width() / (view.height() / 64)))
            previewProblem = "sizes not proposed from the view";
        // Larger than the view, and a different shape.
        dialog->edPhotoWidth->setText("1500");
        dialog->edPhotoHeight->setText("900");
        dialog->edThumbWidth->setText("96");
        dialog->edThumbHeight->setText("64");
        // Reached even when a problem was noted above, because the modal run would otherwise never
        // end.
        dialog->btnOK->click();
    });
    TakePhotograph();
    QCOMPARE(previewProblem, QString());
    QCOMPARE(Answers.Warnings, QStringList());
    QCOMPARE(Answers.Questions, QStringList());
    QCOMPARE(Answers.Messages, QStringList({"Photograph saved (photos/snapshot1.bmp)"}));

    TImage photo, thumb;
    QString problem;
    QVERIFY2(ReadBack("photos/snapshot1.bmp", photo, problem), qPrintable(problem));
    QCOMPARE(photo.Width, 1500);
    QCOMPARE(photo.Height, 900);
    QVERIFY(ShowsScene(photo));
    // Drawn afresh at its own size, not the preview scaled up: the same as a render of the
    // unchanged scene at that size.
    TImage fresh;
    std::string error;
    QVERIFY2(Window->View->RenderToImage(1500, 900, fresh, error), error.c_str());
    QVERIFY(fresh.Rgb == photo.Rgb);
    QVERIFY2(ReadBack("photos/snapshot1-thumb.bmp", thumb, problem), qPrintable(problem));
    QCOMPARE(thumb.Width, 96);
    QCOMPARE(thumb.Height, 64);
    QVERIFY(ShowsScene(thumb));
    // In the sorted listing '-' comes before '.', so the thumbnail stands ahead of the photograph.
    QCOMPARE(FilesIn("photos"), QStringList({"snapshot1-thumb.bmp", "snapshot1.bmp"}));
}

void TestPhotograph::theToolbarButtonTakesAPhotograph()
{
    auto* bars = Window->findChild<TToolbars*>("Toolbars");
    QVERIFY(bars);
    int shown = 0;
    Answers.Dialog = [&](TfmPhotograph& dialog) {
        ++shown;
        // Typed at the end of the proposed "snapshot1", which makes both file names start with
        // "snapshot1-button".
        QTest::keyClicks(dialog.edName, "-button");
        dialog.edPhotoWidth->setText("320");
        dialog.edPhotoHeight->setText("200");
        return int(QDialog::Accepted);
    };
    bars->tbPhoto->click();
    // Shows that the click really reached the dialog, and only once.
    QCOMPARE(shown, 1);
    QCOMPARE(Answers.Messages, QStringList({"Photograph saved (snapshot1-button.bmp)"}));
    TImage photo;
    QString problem;
    QVERIFY2(ReadBack("snapshot1-button.bmp", photo, problem), qPrintable(problem));
    QCOMPARE(photo.Width, 320);
    QVERIFY(ShowsScene(photo));
    QVERIFY(QFileInfo::exists("snapshot1-button-thumb.bmp"));
}

void TestPhotograph::withoutThumbnailOnlyThePhotograph()
{
    Answers.Dialog = [](TfmPhotograph& dialog) {
        dialog.cbCreateThumbnail->setChecked(false);
        // This text would be refused if thumbnail sizes were read, so the empty warning list below
        // proves they are skipped when the box is unticked.
        dialog.edThumbWidth->setText("not looked at");
        dialog.edPhotograph->setText("picture.png");  // a bitmap all the same
        return int(QDialog::Accepted);
    };
    TakePhotograph();
    QCOMPARE(Answers.Warnings, QStringList());
    QCOMPARE(Answers.Messages, QStringList({"Photograph saved (picture.png)"}));
    QCOMPARE(FilesIn("."), QStringList({"picture.png"}));
    TImage photo;
    QString problem;
    QVERIFY2(ReadBack("picture.png", photo, problem), qPrintable(problem));
    // The size boxes were not touched, so the photograph has the size proposed from the view.
    QCOMPARE(QSize(photo.Width, photo.Height), QSize(Window->View->width(), Window->View->height()));
}

void TestPhotograph::theLongestNamesAreSaved()
{
    // Names of the longest length a folder allows, one new and one replacing an old file.
    const QString photo = QString(251, 'p') + ".bmp";
    // 251 letters and ".bmp" make 255 characters, the usual limit for one file name. Saving
    // through a temporary file whose name adds anything to this one would fail here.
    const QString thumb = QString(251, 't') + ".bmp";
    Touch(thumb, "old thumbnail");
    Answers.SayYes = true;
    Answers.Dialog = [&](TfmPhotograph& dialog) {
        dialog.edPhotograph->setText(photo);
        dialog.edThumbnail->setText(thumb);
        dialog.edPhotoWidth->setText("64");
        dialog.edPhotoHeight->setText("48");
        return int(QDialog::Accepted);
    };
    TakePhotograph();
    QCOMPARE(Answers.Warnings, QStringList());
    QCOMPARE(Answers.Messages, QStringList({"Photograph saved (" + photo + ")"}));
    QCOMPARE(FilesIn("."), QStringList({photo, thumb}));
    TImage picture;
    QString problem;
    // The old contents did not begin with "BM", so reading a bitmap back proves that the file was
    // replaced.
    QVERIFY2(ReadBack(thumb, picture, problem), qPrintable(problem));
}

void TestPhotograph::overwriteAsksFirst_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("yes replaces") << true;
    QTest::newRow("no keeps the old file") << false;
}

void TestPhotograph::overwriteAsksFirst()
{
    QFETCH(bool, yes);
    Answers.SayYes = yes;
    Touch("old.bmp", "old picture");
    Touch("old-thumb.bmp", "old thumbnail");
    Answers.Dialog = [](TfmPhotograph& dialog) {
        // Setting the name alone is enough: both file boxes follow it, to old.bmp and
        // old-thumb.bmp.
        dialog.edName->setText("old");
        dialog.edPhotoWidth->setText("64");
        dialog.edPhotoHeight->setText("48");
        return int(QDialog::Accepted);
    };
    TakePhotograph();
    // Both questions are expected in either row, so a "no" to the photograph does not stop the one
    // about the thumbnail.
    QCOMPARE(Answers.Questions, QStringList({"Overwrite file old.bmp?", "Overwrite file old-thumb.bmp?"}));
    // The file still holds its old text exactly when the answer was no: with yes, the comparison
    // is false and so is !yes.
    QCOMPARE(Contents("old.bmp") == "old picture", !yes);
    QCOMPARE(Contents("old-thumb.bmp") == "old thumbnail", !yes);
    // Only a photograph that was written is reported saved.
    QCOMPARE(Answers.Messages, yes ? QStringList({"Photograph saved (old.bmp)"}) : QStringList());
    QCOMPARE(Answers.Warnings, QStringList());
    QCOMPARE(FilesIn("."), QStringList({"old-thumb.bmp", "old.bmp"}));
}

void TestPhotograph::anEmptyNameAsksForOne_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::newRow("a file chosen") << "chosen.bmp";
    QTest::newRow("cancelled") << "";
}

void TestPhotograph::anEmptyNameAsksForOne()
{
    QFETCH(QString, chosen);
    Answers.ChosenFile = chosen;
    Answers.Dialog = [](TfmPhotograph& dialog) {
        dialog.edPhotograph->clear();
        // With the thumbnail off, the single save dialog counted below can only be the
        // photograph's.
        dialog.cbCreateThumbnail->setChecked(false);
        return int(QDialog::Accepted);
    };
    TakePhotograph();
    QCOMPARE(Answers.SaveDialogs, 1);
    QCOMPARE(Answers.Messages, chosen.isEmpty() ? QStringList() : QStringList({"Photograph saved (chosen.bmp)"}));
    QCOMPARE(FilesIn("."), chosen.isEmpty() ? QStringList() : QStringList({chosen}));
}

void TestPhotograph::badSizesStopBeforeAnythingIsWritten_data()
{
    // box is the object name by which the test finds the edit, text is what goes into it, and
    // named is how the warning must refer to it. Each row spoils one box and leaves the other
    // sizes as proposed.
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("named");
    QTest::newRow("photograph height, not a number") << "edPhotoHeight" << "tall" << "photograph height";
    QTest::newRow("photograph width, zero") << "edPhotoWidth" << "0" << "photograph width";
    QTest::newRow("photograph width, a fraction") << "edPhotoWidth" << "640.5" << "photograph width";
    QTest::newRow("thumbnail height, empty") << "edThumbHeight" << "" << "thumbnail height";
    QTest::newRow("thumbnail width, too large") << "edThumbWidth" << "16385" << "thumbnail width";
    QTest::newRow("thumbnail width, negative") << "edThumbWidth" << "-64" << "thumbnail width";
}

void TestPhotograph::badSizesStopBeforeAnythingIsWritten()
{
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(QString, named);
    Answers.Dialog = [&](TfmPhotograph& dialog) {
        dialog.findChild<QLineEdit*>(box)->setText(text);
        return int(QDialog::Accepted);
    };
    TakePhotograph();
    QCOMPARE(Answers.Warnings.size(), 1);
    const QString& warning = Answers.Warnings.first();
    QVERIFY2(warning.contains(named) && warning.contains("whole number from 1 to 16384"), qPrintable(warning));
    QCOMPARE(Answers.Messages, QStringList());
    QCOMPARE(FilesIn("."), QStringList());  // not even the photograph when a thumbnail size is bad
}

void TestPhotograph::aFailedWriteWarnsAndLeavesNothing_data()
{
    QTest::addColumn<QString>("photograph");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a folder of that name") << "taken.bmp" << "folder";
    // The system's own words for the reason, in the language the machine speaks.
    QTest::newRow("no such folder") << "missing/snapshot.bmp" << QString::fromLocal8Bit(std::strerror(ENOENT));
    // On Linux /proc is a virtual file system where even the administrator cannot create files, so
    // this row does not depend on who runs the tests.
    QTest::newRow("a place nobody may write") << "/proc/snapshot.bmp" << "cannot create the file";
}

void TestPhotograph::aFailedWriteWarnsAndLeavesNothing()
{
    QFETCH(QString, photograph);
    QFETCH(QString, reason);
    // Made for each row, though only the first uses its name, so that the final listing is the
    // same for all of them.
    QVERIFY(QDir().mkdir("taken.bmp"));
    Answers.Dialog = [&](TfmPhotograph& dialog) {
        dialog.edPhotograph->setText(photograph);
        // This name could be written without trouble, so its absence afterwards shows that a
        // failed photograph stops the thumbnail too.
        dialog.edThumbnail->setText("thumb.bmp");
        return int(QDialog::Accepted);
    };
    TakePhotograph();
    QCOMPARE(Answers.Warnings.size(), 1);
    const QString& warning = Answers.Warnings.first();
    QVERIFY2(warning.contains(photograph) && warning.contains(reason), qPrintable(warning));
    QCOMPARE(Answers.Messages, QStringList());
    // No half picture, no temporary file, no thumbnail of a photograph that is not there.
    QCOMPARE(FilesIn("."), QStringList({"taken.bmp"}));
    QCOMPARE(FilesIn("taken.bmp"), QStringList());
}

void TestPhotograph::cancelWritesNothing()
{
    Answers.Dialog = [](TfmPhotograph& dialog) {
        // A width that would bring a warning if it were read, so the empty warning list shows that
        // the sizes are ignored after a cancel.
        dialog.edPhotoWidth->setText("rubbish");
        return int(QDialog::Rejected);
    };
    TakePhotograph();
    QCOMPARE(Answers.Messages, QStringList());
    QCOMPARE(Answers.Warnings, QStringList());
    QCOMPARE(FilesIn("."), QStringList());
    // Looked up straight after the call with no events processed in between, so the dialog must be
    // destroyed by the time the call returns, not by a later deleteLater().
    QVERIFY(Window->findChildren<TfmPhotograph*>().isEmpty());  // the dialog is gone
}

void TestPhotograph::readPictureSize_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    // For refused texts this is 0, the number read is expected to hold after a refusal.
    QTest::addColumn<int>("value");
    QTest::newRow("one") << "1" << true << 1;
    QTest::newRow("spaces around") << " 640 " << true << 640;
    QTest::newRow("the largest") << "16384" << true << 16384;
    QTest::newRow("one more") << "16385" << false << 0;
    QTest::newRow("zero") << "0" << false << 0;
    QTest::newRow("negative") << "-1" << false << 0;
    QTest::newRow("fraction") << "2.5" << false << 0;
    // Read as numbers, this would be 1000 and the next row 64, both within range. They are refused
    // for their notation, not their size.
    QTest::newRow("exponent") << "1e3" << false << 0;
    QTest::newRow("hexadecimal") << "0x40" << false << 0;
    // Too big for a 32-bit int, so it must be refused and not wrap round to some value that might
    // fall in range.
    QTest::newRow("beyond an int") << "99999999999" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
}

void TestPhotograph::readPictureSize()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, value);
    int read = 0;
    QString problem;
    QCOMPARE(ReadPictureSize(text, "thumbnail width", read, problem), ok);
    if (ok) {
        QCOMPARE(read, value);
    } else {
        QCOMPARE(read, 0);
        QCOMPARE(problem, QString("The thumbnail width must be a whole number from 1 to 16384 (it is \"%1\").").arg(text));
    }
}

void TestPhotograph::proposedThumbnailWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("thumbWidth");
    // The height holds 320 / 64 = 5 whole 64ths, and 640 / 5 = 128.
    QTest::newRow("640 x 320") << 640 << 320 << 128;
    // 700 / 64 is cut down to 10, giving 1000 / 10 = 100; keeping the exact shape would give about
    // 91.
    QTest::newRow("whole 64ths only") << 1000 << 700 << 100;
    QTest::newRow("64 high") << 500 << 64 << 500;
    // Below 64 the whole division would give 0, so the width is scaled directly: 100 * 64 / 32 =
    // 200.
    QTest::newRow("under 64 high keeps the shape") << 100 << 32 << 200;
    QTest::newRow("one row") << 3 << 1 << 192;
    QTest::newRow("never below 1") << 1 << 63 << 1;
    // 1000 * 64 / 2 = 32000 is cut to 16384, the largest size ReadPictureSize accepts, so the
    // proposal is never one the dialog would refuse.
    QTest::newRow("never above the largest size") << 1000 << 2 << 16384;
}

void TestPhotograph::proposedThumbnailWidth()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QTEST(ProposedThumbnailWidth(width, height), "thumbWidth");
}

int main(int argc, char* argv[])
{
    // This and the context sharing come before the application object, because Qt honours
    // AA_ShareOpenGLContexts only if it is set by then.
    SetDefaultSceneFormat();
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    // Declared after the application, so it is destroyed before it, along with any window a
    // cut-short run left behind.
    TestPhotograph test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_photograph.moc"
