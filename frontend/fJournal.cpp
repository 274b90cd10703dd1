// The window's journal: kept from the start-up world (or the last world opened or made anew),
// written with "Save Journal...".

#include "frontend/fEnvironment.h"

#include "frontend/fPrompts.h"
#include "frontend/fSaveText.h"
#include "world/cAIDynamicWorld.h"
#include "world/cAIWorld.h"
#include "world/cAIWorldFile.h"

#include <QtCore/QDir>
#include <QtWidgets/QLabel>

void TfmEnvironment::CatchUpJournal()
{
    // A world put in place at another tick than the journal has reached was replaced, whether
    // or not the replacing has told the journal yet.
    if (reality->TickCount != Journal.Journal.EndTick())
        JournalRestartPending = true;
    if (!JournalRestartPending)
        return;
    JournalRestartPending = false;
    AIWorldSide world;
    world.UserBot = UserControl->UserBot();
    world.GlobalBot = UserControl->GlobalBot();
    world.BotControl = UserControl->BotControl();
    Journal.ReplacedWorld(WorldText(*reality, world), reality->TickCount);
    if (JournalRestarted)
        JournalRestarted();
}

void TfmEnvironment::RecordAction(AIJournalEntry entry)
{
    CatchUpJournal();
    Journal.Action(reality->TickCount, *UserControl, std::move(entry));
}

void TfmEnvironment::RecordSetting(AIJournalKind kind, bool on)
{
    CatchUpJournal();
    Journal.Setting(reality->TickCount, kind, on);
}

bool TfmEnvironment::SaveJournalFile(const QString& path, QString& reason)
{
    CatchUpJournal();
    const std::string text = JournalText(Journal.Journal);
    if (!SaveTextFile(path, text, reason)) {
        reason = path + ": " + reason;
        return false;
    }
    return true;
}

void TfmEnvironment::SaveJournal1Click()
{
    QString path = Prompts().SaveJournalName(
        this, JournalFileName.isEmpty() ? QDir::homePath() + "/run.qjournal" : JournalFileName);
    if (path.isEmpty())
        return;
    if (!path.endsWith(".qjournal"))
        path += ".qjournal";
    QString reason;
    if (!SaveJournalFile(path, reason)) {
        Prompts().Warning(this, "The journal could not be saved.\n" + reason);
        return;
    }
    JournalFileName = path;
    StatusPanel->setText("Saved the journal to " + path);
    FocusView();
}
