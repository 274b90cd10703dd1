#pragma once
// The root of every world object, the process-wide id counter, the ordered lists that the
// world is built from (owning containers and reference lists) and the text form of the
// numbers every object writes and reads.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

class AIEnvironment;
class AIThing;
class TCrossover; // the front end's scene record; the world never reads it

/// Anything a TActiveList can hold, and anything that can own a world object (lists own
/// things). Lists delete through this root when they own.
class TActiveObject {
public:
    virtual ~TActiveObject() = default;
    /// One line describing the object; "UNDEFINED" unless a class says more.
    virtual std::string Describe() const;
};

class AIBaseObject : public TActiveObject {
public:
    /// owner is not owned and may be null.
    explicit AIBaseObject(TActiveObject* owner);
    ~AIBaseObject() override = default;

    AIBaseObject(const AIBaseObject&) = delete;
    AIBaseObject& operator=(const AIBaseObject&) = delete;

    int32_t Id = -1;
    int32_t Tag = -1;
    TActiveObject* Owner = nullptr;  ///< the creator, not owned
    TCrossover* Crossover = nullptr; ///< set and cleared by the front end only

    /// "UNDEFINED"; things describe their position.
    std::string Describe() const override;
    /// Writes Id and Tag, one decimal line each. Overriders write their parent's lines first.
    virtual void WriteToText(std::ostream& out) const;
    /// Reads what WriteToText wrote. False on malformed or truncated text; the object may then
    /// hold a partly read state. Never throws.
    virtual bool ReadFromText(std::istream& in);
    /// The object as a thing of the world, or null (a link's target, a position's holder).
    virtual AIThing* AsThing() { return nullptr; }
};

/// The next id of the process-wide counter: 1, 2, 3, ... Ids are never reused within a run.
int32_t NewId();
/// Starts the counter again at 0. Only a new reality calls it, when no thing exists.
void ResetIdCounter();
/// The id given last (0 before the first).
int32_t LastId();
/// Continues the counter after the id: a world read back numbers its new things as it would have.
void SetLastId(int32_t id);

/// The value printed with the printf format ("%0.2f"), as the describing strings show it.
std::string Fixed(const char* format, float value);
/// One line without its end (LF or CR LF); false at the end of the input.
bool ReadLine(std::istream& in, std::string& line);
/// Writes a real in the 23-character scientific form of the text dumps (" 1.00000000000000E+0000").
void WriteTextReal(std::ostream& out, double value);
/// Reads one real and the rest of its line; false on malformed or missing input.
bool ReadTextReal(std::istream& in, float& value);
/// Reads one decimal integer and the rest of its line; false on malformed or missing input.
bool ReadTextInteger(std::istream& in, int32_t& value);

/// A string list that stores a string and an object per line (ListInto fills it).
using TStringList = std::vector<std::pair<std::string, TActiveObject*>>;

/// Ordered list of object references with an optional ownership and a cursor.
/// Duplicates are allowed. An owning list frees an item when it is removed, cleared or destroyed.
class TActiveList : public TActiveObject {
public:
    /// Empty, with no cursor. An owning list frees what it holds.
    explicit TActiveList(bool ownsItems);
    ~TActiveList() override;

    TActiveList(const TActiveList&) = delete;
    TActiveList& operator=(const TActiveList&) = delete;

    /// Appends; an owning list takes ownership.
    virtual void Add(TActiveObject* item);
    /// Takes out the first occurrence and frees it when the list owns it; absent items are ignored.
    void Remove(TActiveObject* item);
    /// Takes out the first occurrence without ever freeing it (the caller takes the item over).
    virtual TActiveObject* Extract(TActiveObject* item);
    /// Index of the first occurrence, or -1.
    int32_t IndexOf(const TActiveObject* item) const;
    bool Contains(const TActiveObject* item) const { return IndexOf(item) >= 0; }
    /// The member at the index (0 .. Count - 1), still owned as before.
    TActiveObject* Item(int32_t index) const { return Items[static_cast<size_t>(index)]; }
    /// Number of members.
    int32_t Count() const { return static_cast<int32_t>(Items.size()); }
    /// Empties the list; frees every member when the list owns them.
    virtual void Clear();

    /// Cursor to the first member; false (cursor cleared) on an empty list.
    bool First();
    /// Cursor to the last member; false (cursor cleared) on an empty list.
    bool Last();
    /// Cursor one on; from a cursor not in the list, to the first member. False at the end.
    bool Next();
    /// Cursor one back; false at the start and from a cursor not in the list.
    bool Previous();
    /// Next, wrapping to the first member.
    bool NextOrFirst();
    /// Previous, wrapping to the last member.
    bool PreviousOrLast();

    /// Every member's Describe followed by CR LF.
    virtual std::string DescribeAll() const;

    const bool OwnsItems;
    TActiveObject* Current = nullptr; ///< the cursor, not owned

protected:
    std::vector<TActiveObject*> Items;
};

/// Owning list bound to its environment.
class AIBaseContainer : public TActiveList {
public:
    /// Owns what is added; the environment is not owned.
    explicit AIBaseContainer(AIEnvironment* environment);
    /// Appends one line (Describe, member) per member.
    virtual void ListInto(TStringList& list) const;

    AIEnvironment* Environment = nullptr; ///< not owned
};

/// Non-owning list bound to the object that holds it. Whoever frees a member takes it out first.
class AIReferenceList : public TActiveList {
public:
    /// Never owns its members; the owner is not owned either.
    explicit AIReferenceList(TActiveObject* owner);
    /// Appends one line (Describe, member) per member.
    virtual void ListInto(TStringList& list) const;

    TActiveObject* Owner = nullptr; ///< not owned
};
