// The photograph dialog and the save.
//   1. the preview picture
//   2. the dialog: its controls, the proposed names, the browse buttons
//   3. sizes: the proposed thumbnail, reading a size box
//   4. the save: one picture file, then tbPhotoClick

#include "frontend/fPhotograph.h"

#include "frontend/fEnvironment.h"
#include "frontend/fPrompts.h"
#include "frontend/fToolbar.h"
#include "scene/SceneViewer.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtGui/QShowEvent>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <algorithm>
#include <memory>
#include <new>
#include <string>

// --- 1. The preview picture

TPhotoPreview::TPhotoPreview(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void TPhotoPreview::SetPicture(const QImage& picture)
{
    // QImage shares its pixels until one side changes them, so the picture passed in must own its
    // buffer; one that only wraps foreign memory would have to keep that memory alive for as long
    // as the preview.
    Image = picture;
    update();
}

void TPhotoPreview::paintEvent(QPaintEvent*)
{
    // No picture has been set yet, or the preview render failed: the widget stays blank.
    if (Image.isNull())
        return;
    // A widget 20 pixels wide or high, or less, has no room left inside the border, which the next
    // test catches.
    const QRect room = rect().adjusted(10, 10, -10, -10);
    if (room.width() <= 0 || room.height() <= 0)
        return;
    QSize size = Image.size();
    // The tighter side decides: a 1280 x 720 picture in a room of 454 x 300 becomes 454 x 255.
    // Pictures smaller than the room are enlarged the same way.
    size.scale(room.size(), Qt::KeepAspectRatio);
    QRect target(QPoint(0, 0), size);
    target.moveCenter(room.center());
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, Image);
}

// --- 2. The dialog

namespace {

QLineEdit* MakeEdit(QWidget* parent, const char* name, const char* text)
{
    auto* edit = new QLineEdit(QString::fromLatin1(text), parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const char* caption, QWidget* buddy)
{
    auto* label = new QLabel(QString::fromLatin1(caption), parent);
    label->setObjectName(QString::fromLatin1(name));
    // The box must exist before its label, so the constructor makes all the edit boxes before it
    // fills the grid.
    label->setBuddy(buddy);
    return label;
}

QPushButton* MakeBrowseButton(QWidget* parent, const char* name)
{
    auto* button = new QPushButton(QStringLiteral("..."), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFixedWidth(28);
    return button;
}

} // namespace

// Every control is a child of the dialog and is deleted with it, so the member pointers are plain.
// The texts given here are only starting values: FormShow replaces the names and tbPhotoClick the
// sizes.
TfmPhotograph::TfmPhotograph(QWidget* owner) : QDialog(owner), CurrentName(QStringLiteral("snapshot1"))
{
    setObjectName(QStringLiteral("fmPhotograph"));
    setWindowTitle(QStringLiteral("Photograph"));
    resize(474, 559);

    imgPhoto = new TPhotoPreview(this);
    imgPhoto->setObjectName(QStringLiteral("imgPhoto"));
    edName = MakeEdit(this, "edName", "snapshot1");
    edPhotograph = MakeEdit(this, "edPhotograph", "snapshot1.bmp");
    btnPhotograph = MakeBrowseButton(this, "btnPhotograph");
    edPhotoHeight = MakeEdit(this, "edPhotoHeight", "320");
    edPhotoWidth = MakeEdit(this, "edPhotoWidth", "640");
    cbCreateThumbnail = new QCheckBox(QStringLiteral("Create Thumbnail?"), this);
    cbCreateThumbnail->setObjectName(QStringLiteral("cbCreateThumbnail"));
    cbCreateThumbnail->setChecked(true);
    edThumbnail = MakeEdit(this, "edThumbnail", "snapshot1-thumb.bmp");
    btnThumbnail = MakeBrowseButton(this, "btnThumbnail");
    edThumbHeight = MakeEdit(this, "edThumbHeight", "320");
    edThumbWidth = MakeEdit(this, "edThumbWidth", "640");
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto* fields = new QGridLayout;
    int row = 0;
    fields->addWidget(MakeLabel(this, "lblName", "Name:", edName), row, 0);
    fields->addWidget(edName, row, 1, 1, 3);
    ++row;
    fields->addWidget(MakeLabel(this, "lblPhotograph", "Photograph:", edPhotograph), row, 0);
    fields->addWidget(edPhotograph, row, 1, 1, 3);
    fields->addWidget(btnPhotograph, row, 4);
    ++row;
    fields->addWidget(MakeLabel(this, "lblPhotoHeight", "Height:", edPhotoHeight), row, 0);
    fields->addWidget(edPhotoHeight, row, 1);
    fields->addWidget(MakeLabel(this, "lblPhotoWidth", "Width:", edPhotoWidth), row, 2);
    fields->addWidget(edPhotoWidth, row, 3);
    ++row;
    fields->addWidget(cbCreateThumbnail, row, 0, 1, 4);
    ++row;
    fields->addWidget(MakeLabel(this, "lblThumbnail", "Thumbnail:", edThumbnail), row, 0);
    fields->addWidget(edThumbnail, row, 1, 1, 3);
    fields->addWidget(btnThumbnail, row, 4);
    ++row;
    fields->addWidget(MakeLabel(this, "lblThumbHeight", "Height:", edThumbHeight), row, 0);
    fields->addWidget(edThumbHeight, row, 1);
    fields->addWidget(MakeLabel(this, "lblThumbWidth", "Width:", edThumbWidth), row, 2);
    fields->addWidget(edThumbWidth, row, 3);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto* column = new QVBoxLayout(this);
    // Only the preview has a stretch factor, so it takes the extra height when the dialog grows.
    column->addWidget(imgPhoto, 1);
    column->addLayout(fields);
    column->addLayout(buttons);

    // textChanged also fires when code calls setText with a different text, so FormShow sets off
    // edNameChange too. Connecting after the boxes are filled keeps the handlers quiet during
    // construction.
    connect(edName, &QLineEdit::textChanged, this, &TfmPhotograph::edNameChange);
    connect(btnPhotograph, &QPushButton::clicked, this, &TfmPhotograph::btnPhotographClick);
    connect(btnThumbnail, &QPushButton::clicked, this, &TfmPhotograph::btnThumbnailClick);
    // OK closes the dialog without looking at the sizes; tbPhotoClick reads them from the boxes
    // afterwards.
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfmPhotograph::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. Going on would reset the names the user has already typed.
    if (event->spontaneous())
        return;
    if (QScreen* screen = this->screen()) {
        // The frame includes the title bar, and move() places the frame's corner, so the whole
        // window is centred and not just its contents.
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    FormShow();
}

void TfmPhotograph::FormShow()
{
    CurrentName = QStringLiteral("snapshot1");
    // The relative path is looked up in the working directory, and so are the file names built
    // from it.
    Prefix = QFileInfo(QStringLiteral("photos")).isDir() ? QStringLiteral("photos/") : QString();
    edPhotograph->setText(Prefix + CurrentName + QStringLiteral(".bmp"));
    // Only the photograph's name must be free; its thumbnail may be overwritten.
    for (int n = 2; QFileInfo::exists(edPhotograph->text()); ++n) {
        // The loop tests the text in the box, so each turn must write the new name there. With
        // snapshot1.bmp and snapshot2.bmp present, it stops at snapshot3.
        CurrentName = QStringLiteral("snapshot") + QString::number(n);
        edPhotograph->setText(Prefix + CurrentName + QStringLiteral(".bmp"));
    }
    // Prefix and CurrentName must be final by now, because a changed text runs edNameChange at
    // once, which builds both file names from them.
    edName->setText(CurrentName);
    // Still needed after the line above: if the name box already held "snapshot1", no signal fires
    // and the thumbnail's box would lack the "photos/" prefix.
    edThumbnail->setText(Prefix + CurrentName + QStringLiteral("-thumb.bmp"));
}

void TfmPhotograph::edNameChange()
{
    // Each change of the name overwrites both file boxes, including a path typed or browsed for.
    // No free name is searched for here; SavePicture asks before replacing a file.
    CurrentName = edName->text();
    edPhotograph->setText(Prefix + CurrentName + QStringLiteral(".bmp"));
    edThumbnail->setText(Prefix + CurrentName + QStringLiteral("-thumb.bmp"));
}

void TfmPhotograph::btnPhotographClick()
{
    // An empty answer leaves the box as it was. A chosen path goes into this box only; the name
    // box and the thumbnail keep theirs.
    const QString chosen = Prompts().SaveFileName(this, edPhotograph->text());
    if (!chosen.isEmpty())
        edPhotograph->setText(chosen);
}

void TfmPhotograph::btnThumbnailClick()
{
    const QString chosen = Prompts().SaveFileName(this, edThumbnail->text());
    if (!chosen.isEmpty())
        edThumbnail->setText(chosen);
}

// --- 3. Sizes

int ProposedThumbnailWidth(int viewWidth, int viewHeight)
{
    // Both divisions drop their remainders: 1280 x 720 gives 720 / 64 = 11, then 1280 / 11 = 116.
    // The height test also keeps the inner quotient from being zero.
    if (viewHeight >= 64)
        return std::max(1, viewWidth / (viewHeight / 64));
    // Fewer than 64 rows leave no whole 64ths to divide by: keep the view's proportions.
    const long long width = static_cast<long long>(viewWidth) * 64 / std::max(1, viewHeight);
    // A 300 x 30 view gives 300 * 64 / 30 = 640. The product is formed in 64 bits so it cannot
    // overflow, and the clamp keeps the result within what ReadPictureSize accepts.
    return static_cast<int>(std::clamp<long long>(width, 1, MaxPictureSide));
}

bool ReadPictureSize(const QString& text, const QString& boxName, int& value, QString& problem)
{
    bool whole = false;
    // Spaces around the number are allowed. Empty text, "12.5" or a number too big for an int
    // clears whole, and value is then left untouched.
    const int number = text.trimmed().toInt(&whole, 10);
    if (whole && number >= 1 && number <= MaxPictureSide) {
        value = number;
        return true;
    }
    // The user's text is filled in last, so a "%1" or "%2" typed into the box is not taken for a
    // place marker.
    problem = QStringLiteral("The %1 must be a whole number from 1 to %2 (it is \"%3\").")
                  .arg(boxName)
                  .arg(MaxPictureSide)
                  .arg(text);
    return false;
}

// --- 4. The save

namespace {

// Skipped means the user gave no name or refused to overwrite; Failed means the user has already
// been shown a warning. tbPhotoClick goes on to the thumbnail after the first but not after the
// second.
enum class TPictureResult { Written, Skipped, Failed };

/// The view's size in pixels, as it draws into the window.
QSize ViewPixels(const TSceneViewer& view)
{
    // Widget sizes are in logical pixels: 800 x 600 at a ratio of 1.5 gives 1200 x 900. The lower
    // bound of 1 covers a view with no area.
    const qreal ratio = view.devicePixelRatioF();
    return {std::max(1, static_cast<int>(view.width() * ratio)), std::max(1, static_cast<int>(view.height() * ratio))};
}

/// Renders the view's scene afresh at width x height and writes it as a 24-bit BMP to name,
/// whatever its extension. An empty name asks for one; an existing file is replaced only after
/// a yes. The file is complete or untouched: a failure leaves no half picture.
TPictureResult SavePicture(QWidget* parent, TSceneViewer& view, QString name, int width, int height,
                           QString& written)
{
    if (name.isEmpty()) {
        name = Prompts().SaveFileName(parent, QString());
        if (name.isEmpty())
            return TPictureResult::Skipped;
    }
    // This also covers a name just picked in the save dialog. A folder of that name gets no
    // overwrite question and is left to the write below.
    const QFileInfo info(name);
    if (info.exists() && !info.isDir()
        && !Prompts().Confirm(parent, QStringLiteral("Overwrite file %1?").arg(name)))
        return TPictureResult::Skipped;

    std::string error;
    bool ok = false;
    try {
        ok = view.RenderToBmpFile(QFile::encodeName(name).toStdString(), width, height, error);
    } catch (const std::bad_alloc&) {
        // A picture of the largest size has 16384 * 16384 * 3 = 805,306,368 bytes of pixels, so
        // running out of memory is a real case. ok is still false here, and the warning below
        // reports it.
        error = "not enough memory for a picture of " + std::to_string(width) + " x " + std::to_string(height)
            + " pixels";
    }
    if (!ok) {
        // Both values go into one arg() call, so a "%2" inside the file name is not replaced by
        // the error text.
        Prompts().Warning(parent, QStringLiteral("The picture could not be saved to %1: %2.")
                                      .arg(name, QString::fromStdString(error)));
        return TPictureResult::Failed;
    }
    // Set on success only. The caller needs it because the name may have come from the save dialog
    // rather than the box.
    written = name;
    return TPictureResult::Written;
}

} // namespace

void tbPhotoClick(QWidget* owner, TSceneViewer& view)
{
    auto dialog = std::make_unique<TfmPhotograph>(owner);

    const QSize pixels = ViewPixels(view);
    TImage preview;
    std::string error;
    // A failed preview is not reported; the dialog simply opens with an empty picture.
    if (view.RenderToImage(pixels.width(), pixels.height(), preview, error)) {
        // The row length is given because the rows are packed, while QImage would otherwise expect
        // them padded to 4 bytes: 101 pixels take 303 bytes, not 304.
        const QImage picture(preview.Rgb.data(), preview.Width, preview.Height, preview.Width * 3,
                             QImage::Format_RGB888);
        // picture only points into preview's buffer, and preview is destroyed before dialog, which
        // was declared first. The deep copy gives the dialog pixels of its own.
        dialog->imgPhoto->SetPicture(picture.copy());
    }

    // These texts survive the showing of the dialog, since FormShow sets only the names.
    dialog->edPhotoWidth->setText(QString::number(pixels.width()));
    dialog->edPhotoHeight->setText(QString::number(pixels.height()));
    dialog->edThumbHeight->setText(QStringLiteral("64"));
    dialog->edThumbWidth->setText(QString::number(ProposedThumbnailWidth(pixels.width(), pixels.height())));

    if (Prompts().RunDialog(*dialog) != QDialog::Accepted)
        return;

    // Every size is checked before the first file is touched.
    const bool thumbnail = dialog->cbCreateThumbnail->isChecked();
    int photoHeight = 0, photoWidth = 0, thumbHeight = 0, thumbWidth = 0;
    QString problem;
    // The checks stop at the first bad box, so problem names that one. With the thumbnail switched
    // off its boxes are not read, and whatever they hold cannot block the photograph.
    if (!ReadPictureSize(dialog->edPhotoHeight->text(), QStringLiteral("photograph height"), photoHeight, problem)
        || !ReadPictureSize(dialog->edPhotoWidth->text(), QStringLiteral("photograph width"), photoWidth, problem)
        || (thumbnail
            && (!ReadPictureSize(dialog->edThumbHeight->text(), QStringLiteral("thumbnail height"), thumbHeight,
                                 problem)
                || !ReadPictureSize(dialog->edThumbWidth->text(), QStringLiteral("thumbnail width"), thumbWidth,
                                    problem)))) {
        Prompts().Warning(dialog.get(), problem);
        return;
    }

    QString photograph;
    const TPictureResult photo =
        SavePicture(dialog.get(), view, dialog->edPhotograph->text(), photoWidth, photoHeight, photograph);
    // A photograph that could not be written takes its thumbnail's save with it.
    if (photo == TPictureResult::Failed)
        return;
    if (thumbnail) {
        QString thumb;
        // The result is not needed: SavePicture has already reported a failure, and the closing
        // message speaks only of the photograph.
        SavePicture(dialog.get(), view, dialog->edThumbnail->text(), thumbWidth, thumbHeight, thumb);
    }
    if (photo == TPictureResult::Written)
        Prompts().Message(owner, QStringLiteral("Photograph saved (") + photograph + QStringLiteral(")"));
}

void PlugPhotograph(TfmEnvironment& window)
{
    // The toolbars are found by object name among the window's children, so they must exist by
    // now; without them or a view, no hook is set.
    auto* toolbars = window.findChild<TToolbars*>(QStringLiteral("Toolbars"));
    if (!toolbars || !window.View)
        return;
    TfmEnvironment* owner = &window;
    // The view is looked up and tested again at each click, not captured, so the hook uses
    // whatever view the window has then.
    toolbars->PhotographClick = [owner] {
        if (owner->View)
            tbPhotoClick(owner, *owner->View);
    };
}
