#pragma once
// The few questions and messages the windows put to the user, behind one seam: by default they
// are modal boxes and the save dialog; tests swap in answers so that nothing blocks.

#include <QtCore/QString>

#include <functional>

class QDialog;
class QWidget;

struct TPrompts {
    /// A plain message box with an OK button (the program's own messages).
    std::function<void(QWidget* parent, const QString& text)> Message;
    /// A warning box: something the user asked for could not be done.
    std::function<void(QWidget* parent, const QString& text)> Warning;
    /// A yes/no question; true for yes.
    std::function<bool(QWidget* parent, const QString& question)> Confirm;
    /// A save dialog without filter or default extension, starting at start; the chosen file
    /// name, or empty when the dialog was cancelled.
    std::function<QString(QWidget* parent, const QString& start)> SaveFileName;
    /// A save dialog for a CSV file, starting at start, that adds ".csv" to a name without a
    /// suffix; the chosen file name, or empty when the dialog was cancelled.
    std::function<QString(QWidget* parent, const QString& start)> SaveCsvFileName;
    /// The open and save dialogs of world files, with a filter of .qworld files, starting at
    /// start; the chosen file name, or empty when the dialog was cancelled. Saving asks before
    /// it overwrites.
    std::function<QString(QWidget* parent, const QString& start)> OpenWorldName;
    std::function<QString(QWidget* parent, const QString& start)> SaveWorldName;
    std::function<QString(QWidget* parent, const QString& start)> SaveJournalName;
    /// A save dialog for a video, .mp4 or .webm, that adds ".mp4" to a name without a suffix.
    std::function<QString(QWidget* parent, const QString& start)> SaveVideoName;
    /// A one-line question; false when cancelled, else text holds the answer (it starts as the
    /// text shown in the box).
    std::function<bool(QWidget* parent, const QString& label, QString& text)> AskText;
    /// Runs a dialog modally and returns its result (QDialog::Accepted or Rejected).
    std::function<int(QDialog& dialog)> RunDialog;

    /// The real boxes and dialogs.
    static TPrompts Defaults();
};

/// The process's prompts, used on the user-interface thread only. Tests assign members (and
/// put Defaults() back) to answer without a person.
TPrompts& Prompts();
