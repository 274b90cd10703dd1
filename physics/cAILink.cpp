/*
 * Links tie a source to a target by pointer and id, and a TargetId of -1 means free. The
 * containers make and own them, and cut them by id when an object goes. Hold and Release also keep
 * the target's Held and Holder in step with the link.
 */
#include "physics/cAILink.h"

#include "world/cAIThings.h"

void TLinkObject::SetSourceId(int64_t id) {
    if (SourceId != id) SourceId = id;
}

void TLinkObject::SetTarget(AIBaseObject* object) {
    Target = object;
    // The id is copied so that RemoveLinksOf can match links without touching the target.
    TargetId = object ? object->Id : -1;
}

void TLinkObject::ClearTarget() {
    Target = nullptr;
    TargetId = -1;
}

void TLinkObject::ClearSource() {
    Source = nullptr;
    SourceId = -1;
}

void AILink::LinkTo(AIBaseObject* object) {
    if (object) SetTarget(object);
}

int32_t AILink::TargetKind() const {
    const AIThing* thing = TargetThing();
    return thing ? thing->Kind : -1;
}

AIThing* AILink::TargetThing() const { return IsLinked() && Target ? Target->AsThing() : nullptr; }

void AILink::Hold(AIThing* thing) {
    // The first holder keeps the thing. Release this link before holding something else: LinkTo
    // replaces the target without clearing the old one's Held mark.
    if (!thing || thing->Position->Held) return;
    LinkTo(thing);
    if (IsLinked()) {
        thing->Position->Held = true;
        thing->Position->Holder = Source;
    }
}

void AILink::Release() {
    if (!IsLinked()) return;
    if (AIThing* thing = TargetThing()) {
        thing->Position->Held = false;
        thing->Position->Holder = nullptr;
    }
    // Cleared last, since TargetThing gives null once the link is free.
    ClearTarget();
}

TLinkContainer::TLinkContainer(AIEnvironment* environment) : AIBaseContainer(environment) {}

AILinkContainer::AILinkContainer(AIEnvironment* environment) : TLinkContainer(environment) {}

AILink* AILinkContainer::NewLink() {
    auto* link = new AILink;
    Add(link);
    return link;
}

AILink* AILinkContainer::NewLinkFrom(AIBaseObject* source) {
    auto* link = new AILink;
    link->Source = source;
    link->SetSourceId(source ? source->Id : -1);
    Add(link);
    return link;
}

void AILinkContainer::RemoveLinksOf(int64_t id) {
    // Links are cut but stay in the container, so the indexes hold during the loop.
    for (int32_t i = 0; i < Count(); ++i) {
        TLinkObject* link = Link(i);
        if (link->TargetId == id) link->ClearTarget();
        if (link->SourceId == id) link->ClearSource();
    }
}

AIAttachmentContainer::AIAttachmentContainer(AIEnvironment* environment) : AILinkContainer(environment) {}

AIAttachment* AIAttachmentContainer::NewAttachment(AIBaseObject* source) {
    auto* attachment = new AIAttachment;
    attachment->Source = source;
    attachment->SetSourceId(source ? source->Id : -1);
    Add(attachment);
    return attachment;
}

void AIAttachmentContainer::RemoveLinksOf(int64_t id) {
    for (int32_t i = 0; i < Count(); ++i) {
        auto* attachment = static_cast<AILink*>(Link(i));
        // Release, not ClearTarget, so the thing also loses its Held mark. It reads the target,
        // which must therefore still exist. If 7 holds 12, removing 12 frees the attachment and
        // removing 7 leaves it.
        if (attachment->TargetId == id) attachment->Release();
    }
}
