#pragma once
// File > Record Video...: the live view recorded to a video file, one frame after every frame
// step at the view's size, the recording's length in the status bar. Stopping, or closing the
// window, finishes the file.

#include "frontend/fVideo.h"

#include <QtCore/QObject>
#include <QtCore/QString>

class QAction;
class QLabel;
class TfmEnvironment;

class TVideoRecording : public QObject {
    Q_OBJECT
public:
    /// Adds the menu entry and the status bar's panel; a child of the window.
    explicit TVideoRecording(TfmEnvironment& window);
    ~TVideoRecording() override;

    /// Starts recording into path (.mp4 or .webm) at the view's size and the world's pace.
    /// False with the reason when the file cannot be started.
    bool Start(const QString& path, QString& reason);
    /// Finishes the file; false with the reason when it could not be written whole (then no
    /// file is left under its name). Nothing to do when not recording.
    bool Stop(QString& reason);
    bool Recording() const { return Writer.IsOpen(); }
    int64_t FrameCount() const { return Writer.FrameCount(); }

    QAction* RecordVideo1 = nullptr;
    QLabel* StatusRecording = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// The menu entry: asks for a file and starts, or stops; failures in a warning box.
    void RecordVideo1Click();
    /// After a frame step: the view's picture into the file.
    void RecordFrame();
    void ShowState();

    TfmEnvironment& Window;
    TVideoWriter Writer;
    QString File;
};

/// Makes the window's recording. Call once, after the menus are made.
TVideoRecording* PlugRecording(TfmEnvironment& window);
