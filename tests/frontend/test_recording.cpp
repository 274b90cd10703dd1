// Recording the live view: the menu entry asks for a file and starts, the status bar counts the
// time, and the file that stopping or closing the window finishes plays with one frame for every
// frame step drawn, at the view's size made even.

#include "ShownWindow.h"
#include "frontend/fEnvironment.h"
#include "frontend/fPrompts.h"
#include "frontend/fRecording.h"

#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>

namespace {

/// ffprobe's count of decoded frames, width and height, as "frames,width,height".
QString Probe(const QString& file)
{
    QProcess probe;
    // ffprobe prints the fields in its own order, not the order asked for here, so the line reads
    // width, height, frames.
    probe.start(QStringLiteral(QUESTREL_FFPROBE),
                {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                 "stream=nb_read_frames,width,height", "-of", "csv=p=0", file});
    // A probe that can't start, fails or takes over 30 seconds returns its error text in place of
    // the numbers, so the caller's comparison fails and shows it.
    if (!probe.waitForFinished(30000) || probe.exitCode() != 0)
        return QStringLiteral("ffprobe failed: ") + QString::fromLocal8Bit(probe.readAllStandardError());
    const QStringList f = QString::fromLatin1(probe.readAllStandardOutput()).trimmed().split(',');
    // "640,480,12" becomes "12,640,480".
    return f.size() == 3 ? f[2] + "," + f[0] + "," + f[1] : QStringLiteral("ffprobe said: ") + f.join(',');
}

QString EvenSize(const TfmEnvironment& window)
{
    // Widget sizes are in logical pixels; the ratio turns them into the device pixels that are
    // recorded.
    const double ratio = window.View->devicePixelRatioF();
    // Clearing the lowest bit rounds down to even: 267 wide at ratio 1.5 is 400.5, rounded to 401,
    // then 400.
    return QStringLiteral("%1,%2")
        .arg(static_cast<int>(std::lround(window.View->width() * ratio)) & ~1)
        .arg(static_cast<int>(std::lround(window.View->height() * ratio)) & ~1);
}

} // namespace

class TRecordingTests : public QObject {
    Q_OBJECT
private:
    // One folder serves all the tests, so each uses its own file name.
    QTemporaryDir Folder;
    QString At(const char* name) const { return QDir(Folder.path()).filePath(QString::fromLatin1(name)); }

private slots:
    void initTestCase() { QVERIFY(Folder.isValid()); }
    // Runs after every test, failed ones too. Without it a replaced prompt would outlive its test,
    // and one that captured a local by reference would dangle.
    void cleanup() { Prompts() = TPrompts::Defaults(); }

    void menuStartsAndStopsAndTheFileHoldsEveryFrameStep()
    {
        auto window = ShowWindow();
        QVERIFY(window);
        // With the clock stopped, only the FrameStep calls below add frames, which makes an exact
        // count possible.
        window->StopTime();
        auto* recording = window->findChild<TVideoRecording*>("VideoRecording");
        QVERIFY(recording);
        QVERIFY(window->File1->actions().indexOf(recording->RecordVideo1) < window->File1->actions().indexOf(window->Exit1));
        const QString file = At("menu.mp4");
        Prompts().SaveVideoName = [file](QWidget*, const QString&) { return file; };
        recording->RecordVideo1->trigger();
        QVERIFY(recording->Recording());
        for (int i = 0; i < 12; ++i)
            window->FrameStep();
        QVERIFY(recording->StatusRecording->isVisible());
        QVERIFY2(recording->StatusRecording->text().startsWith("Recording 0:00."),
                 qPrintable(recording->StatusRecording->text()));
        // Nothing under the name until the file is whole.
        QVERIFY(!QFileInfo::exists(file));
        // The same action that started the recording stops it, and the file must be whole on
        // return because Probe reads it straight away.
        recording->RecordVideo1->trigger();
        QVERIFY(!recording->Recording());
        QVERIFY(!recording->StatusRecording->isVisible());
        QCOMPARE(Probe(file), "12," + EvenSize(*window));
    }

    void closingTheWindowFinishesTheFile()
    {
        const QString file = At("closed.webm");
        // Declared outside the block because the window is gone by the time the file is probed.
        QString size;
        {
            auto window = ShowWindow();
            QVERIFY(window);
            window->StopTime();
            auto* recording = window->findChild<TVideoRecording*>("VideoRecording");
            QString reason;
            QVERIFY2(recording->Start(file, reason), qPrintable(reason));
            for (int i = 0; i < 5; ++i)
                window->FrameStep();
            size = EvenSize(*window);
            window->close();
            // Checked while the window object still exists, so closing has to end the recording,
            // not destruction.
            QVERIFY(!recording->Recording());
        }
        QCOMPARE(Probe(file), "5," + size);
    }

    void aFileThatCannotBeStartedIsSaidAndLeavesNothing()
    {
        auto window = ShowWindow();
        QVERIFY(window);
        window->StopTime();
        QString warned;
        Prompts().Warning = [&warned](QWidget*, const QString& text) { warned = text; };
        // Nothing creates this folder, so the file can't be opened.
        const QString file = At("missing-folder/x.mp4");
        Prompts().SaveVideoName = [file](QWidget*, const QString&) { return file; };
        auto* recording = window->findChild<TVideoRecording*>("VideoRecording");
        recording->RecordVideo1->trigger();
        QVERIFY(!recording->Recording());
        QVERIFY2(warned.contains("x.mp4"), qPrintable(warned));
        // Drawing must go on after a failed start and still write nothing.
        window->FrameStep();
        // Hidden is needed to list names that begin with a dot.
        QVERIFY(QDir(At("")).entryList({"*partial*"}, QDir::Files | QDir::Hidden).isEmpty());
    }
};

QTEST_MAIN(TRecordingTests)
#include "test_recording.moc"
