#pragma once
// Photographs of the 3D view: the dialog that names them and the save behind the toolbar's
// "Photograph" button.
//   TfmPhotograph           the dialog: preview, proposed names, sizes, thumbnail switch
//   ProposedThumbnailWidth  the thumbnail width that goes with a 64-pixel-high thumbnail
//   ReadPictureSize         a size box's whole number, or a message naming the box
//   tbPhotoClick            the whole save: preview, dialog, pictures, messages
//   PlugPhotograph          hooks tbPhotoClick to the toolbar's button

#include <QtGui/QImage>
#include <QtWidgets/QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TfmEnvironment;
class TSceneViewer;

/// The largest width or height a photograph may have. The renderer draws large pictures in
/// tiles, so the GL's own limits do not bound it; this side keeps even a square picture well
/// inside what the renderer and the BMP files accept.
constexpr int MaxPictureSide = 16384;

/// Shows a picture scaled to fit, keeping its proportions, inside a 10-pixel border.
class TPhotoPreview : public QWidget {
    Q_OBJECT
public:
    explicit TPhotoPreview(QWidget* parent = nullptr);
    void SetPicture(const QImage& picture);
    const QImage& Picture() const { return Image; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage Image;
};

/// The photograph dialog. Made, shown modally and destroyed by tbPhotoClick.
class TfmPhotograph : public QDialog {
    Q_OBJECT
public:
    explicit TfmPhotograph(QWidget* owner = nullptr);

    TPhotoPreview* imgPhoto = nullptr;
    QLineEdit* edName = nullptr;
    QLineEdit* edPhotograph = nullptr;
    QPushButton* btnPhotograph = nullptr;
    QLineEdit* edPhotoHeight = nullptr;
    QLineEdit* edPhotoWidth = nullptr;
    QCheckBox* cbCreateThumbnail = nullptr;
    QLineEdit* edThumbnail = nullptr;
    QPushButton* btnThumbnail = nullptr;
    QLineEdit* edThumbHeight = nullptr;
    QLineEdit* edThumbWidth = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    /// The base name of both files, and "photos/" or empty.
    const QString& BaseName() const { return CurrentName; }
    const QString& FolderPrefix() const { return Prefix; }

    /// Proposes the first free "snapshot" name, in the photos folder when there is one in the
    /// working directory (the folder is never made). Runs whenever the dialog is shown.
    void FormShow();
    /// Both file names follow the name box.
    void edNameChange();
    /// A file chosen with the save dialog goes into the photograph's or the thumbnail's box.
    void btnPhotographClick();
    void btnThumbnailClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString CurrentName;
    QString Prefix;
};

/// The thumbnail width proposed with a height of 64 for a view of viewWidth x viewHeight: the
/// view's width over its height in whole 64ths. A view less than 64 high keeps its proportions
/// (width x 64 / height). Never less than 1.
int ProposedThumbnailWidth(int viewWidth, int viewHeight);

/// Reads a size box: a whole number from 1 to MaxPictureSide. Otherwise false, with a message
/// that names the box (boxName, e.g. "photograph height") and the allowed range.
bool ReadPictureSize(const QString& text, const QString& boxName, int& value, QString& problem);

/// The toolbar's "Photograph" click: renders a preview of the view, shows the dialog, and on OK
/// renders the photograph (and the thumbnail when asked) afresh, off-screen, into 24-bit BMP
/// files at the sizes given. Every size is checked before anything is written; an existing file
/// is replaced only after a yes; each file is written whole or not at all. Questions and
/// messages go through Prompts().
void tbPhotoClick(QWidget* owner, TSceneViewer& view);

/// Sets the toolbar's photograph hook of the window. Call once, after the toolbars are made.
void PlugPhotograph(TfmEnvironment& window);
