#include "life/cAICreature.h"

#include "world/cAIEnvironment.h"
#include "world/cAIWorldCheck.h"

AICreature::AICreature(AIThingList* owner) : AILivingThing(owner) {
    if (TheEnvironment) {
        Holding = TheEnvironment->Attachments->NewAttachment(this);
        Focus = TheEnvironment->Links->NewLinkFrom(this);
    }
}

AICreature::~AICreature() {
    if (TheEnvironment) {
        if (Holding) {
            Holding->Release();
            TheEnvironment->Attachments->Remove(Holding);
        }
        if (Focus) TheEnvironment->Links->Remove(Focus);
    }
}

void AICreature::HashFields(AIWorldHasher& h) const {
    AILivingThing::HashFields(h);
    h.Add(Holding ? Holding->TargetId : int64_t{-1});
    h.Add(Focus ? Focus->TargetId : int64_t{-1});
    h.Add(NextKickAge);
    h.Add(Mood);
}
