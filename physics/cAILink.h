#pragma once
// Links: non-owning pointers that name both ends by reference and by id, and are cut
// when an end leaves the world. Attachments are the holding links of creatures.

#include <cstdint>

#include "world/cAIBaseObject.h"

class AIThing;

class TLinkObject : public TActiveObject {
public:
    int64_t SourceId = -1;
    int64_t TargetId = -1;
    AIBaseObject* Source = nullptr;  ///< not owned
    AIBaseObject* Target = nullptr;  ///< not owned; trusted only while IsLinked

    bool IsLinked() const { return TargetId != -1; }
    /// Stores the source's id.
    void SetSourceId(int64_t id);
    /// Points at the object (not owned) and takes its id; a null object leaves the link free.
    void SetTarget(AIBaseObject* object);
    /// Frees the link.
    void ClearTarget();
    /// Forgets the source.
    void ClearSource();
};

/// A plain link. Owned by its container; users keep a plain pointer until they remove it.
class AILink : public TLinkObject {
public:
    /// Links to the object; null leaves the link as it is.
    virtual void LinkTo(AIBaseObject* object);
    /// The target's kind when linked to a thing, else -1.
    int32_t TargetKind() const;
    /// The target as a thing when linked, else null.
    AIThing* TargetThing() const;
    /// Not IsLinked.
    bool IsFree() const { return !IsLinked(); }
    /// Takes hold of the thing unless it is held already; marks it Held by this link's Source.
    void Hold(AIThing* thing);
    /// Lets go: the target loses its Held mark, then the target is cleared.
    void Release();
};

/// A holding link; it lives in the attachment container.
class AIAttachment : public AILink {};

/// Owning container of links.
class TLinkContainer : public AIBaseContainer {
public:
    /// Bound to the environment that owns the container.
    explicit TLinkContainer(AIEnvironment* environment);
    /// The link at the index, still owned by the container.
    TLinkObject* Link(int32_t index) const { return static_cast<TLinkObject*>(Item(index)); }
};

class AILinkContainer : public TLinkContainer {
public:
    /// Bound to the environment that owns the container.
    explicit AILinkContainer(AIEnvironment* environment);
    /// A new sourceless link, owned by this container.
    AILink* NewLink();
    /// A new link from the source, owned by this container.
    AILink* NewLinkFrom(AIBaseObject* source);
    /// Cuts the target and then the source of every link that names the id.
    virtual void RemoveLinksOf(int64_t id);
};

class AIAttachmentContainer : public AILinkContainer {
public:
    /// Bound to the environment that owns the container.
    explicit AIAttachmentContainer(AIEnvironment* environment);
    /// A new attachment from the source, owned by this container.
    AIAttachment* NewAttachment(AIBaseObject* source);
    /// Releases every attachment whose target has the id; sources stay.
    void RemoveLinksOf(int64_t id) override;
};
