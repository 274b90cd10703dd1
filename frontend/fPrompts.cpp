// Modal boxes and the save dialog.

#include "frontend/fPrompts.h"

#include <QtGui/QGuiApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>

// Fills every member, so callers can invoke any of them without testing for an empty function. The
// lambdas capture nothing, which makes each returned set independent of the others.
TPrompts TPrompts::Defaults()
{
    TPrompts p;
    // Like the other boxes here, exec returns only once the box is closed, but it runs an event
    // loop meanwhile, so timers and signals can still reach the caller's objects.
    p.Message = [](QWidget* parent, const QString& text) {
        QMessageBox box(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(), text, QMessageBox::Ok, parent);
        box.exec();
    };
    p.Warning = [](QWidget* parent, const QString& text) {
        QMessageBox::warning(parent, QGuiApplication::applicationDisplayName(), text);
    };
    // No is the default button, so pressing Enter by reflex declines; only an explicit Yes gives
    // true.
    p.Confirm = [](QWidget* parent, const QString& question) {
        return QMessageBox::question(parent, QGuiApplication::applicationDisplayName(), question,
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            == QMessageBox::Yes;
    };
    p.SaveFileName = [](QWidget* parent, const QString& start) {
        // The picture is written later, after its own question about an existing file.
        return QFileDialog::getSaveFileName(parent, QString(), start, QString(), nullptr,
                                            QFileDialog::DontConfirmOverwrite);
    };
    // The dialog is built by hand because the static getSaveFileName has no way to set a default
    // suffix. A typed "run" comes back as "run.csv".
    p.SaveCsvFileName = [](QWidget* parent, const QString& start) {
        QFileDialog dialog(parent);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilters({QStringLiteral("CSV files (*.csv)"), QStringLiteral("All files (*)")});
        dialog.setDefaultSuffix(QStringLiteral("csv"));
        dialog.selectFile(start);
        // The result code is checked first, since a cancelled dialog may still report the
        // preselected file.
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                        : QString();
    };
    // Only a name without a suffix gets one: "clip" becomes "clip.mp4", while "clip.webm" stays as
    // typed.
    p.SaveVideoName = [](QWidget* parent, const QString& start) {
        QFileDialog dialog(parent, QStringLiteral("Record Video"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilters({QStringLiteral("Videos (*.mp4 *.webm)"), QStringLiteral("All files (*)")});
        dialog.setDefaultSuffix(QStringLiteral("mp4"));
        dialog.selectFile(start);
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                        : QString();
    };
    p.OpenWorldName = [](QWidget* parent, const QString& start) {
        return QFileDialog::getOpenFileName(parent, QStringLiteral("Open World"), start,
                                            QStringLiteral("Questrel worlds (*.qworld);;All files (*)"));
    };
    p.SaveWorldName = [](QWidget* parent, const QString& start) {
        return QFileDialog::getSaveFileName(parent, QStringLiteral("Save World"), start,
                                            QStringLiteral("Questrel worlds (*.qworld)"));
    };
    p.SaveJournalName = [](QWidget* parent, const QString& start) {
        return QFileDialog::getSaveFileName(parent, QStringLiteral("Save Journal"), start,
                                            QStringLiteral("Questrel journals (*.qjournal)"));
    };
    // The text is both the suggestion and the result. It is written only on OK, so cancelling
    // leaves the caller's string as it was; an empty answer that was accepted still returns true.
    p.AskText = [](QWidget* parent, const QString& label, QString& text) {
        bool ok = false;
        const QString answer = QInputDialog::getText(parent, QGuiApplication::applicationDisplayName(), label,
                                                     QLineEdit::Normal, text, &ok);
        if (ok)
            text = answer;
        return ok;
    };
    p.RunDialog = [](QDialog& dialog) { return dialog.exec(); };
    return p;
}

// Built on the first call and shared from then on. The reference matters: assigning a member
// changes what every later caller gets, and no lock guards it.
TPrompts& Prompts()
{
    static TPrompts prompts = TPrompts::Defaults();
    return prompts;
}
