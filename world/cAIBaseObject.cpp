#include "world/cAIBaseObject.h"

#include <istream>
#include <limits>
#include <ostream>

#include "physics/cAIPosition.h"

namespace {
int32_t IdCounter = 0;
}

std::string TActiveObject::Describe() const { return "UNDEFINED"; }

AIBaseObject::AIBaseObject(TActiveObject* owner) : Owner(owner) {}

std::string AIBaseObject::Describe() const { return "UNDEFINED"; }

void AIBaseObject::WriteToText(std::ostream& out) const {
    out << Id << '\n' << Tag << '\n';
}

bool AIBaseObject::ReadFromText(std::istream& in) {
    return ReadTextInteger(in, Id) && ReadTextInteger(in, Tag);
}

int32_t NewId() { return ++IdCounter; }

void ResetIdCounter() { IdCounter = 0; }

int32_t LastId() { return IdCounter; }

void SetLastId(int32_t id) { IdCounter = id; }

// ---------------------------------------------------------------- TActiveList

TActiveList::TActiveList(bool ownsItems) : OwnsItems(ownsItems) {}

TActiveList::~TActiveList() { Clear(); }

void TActiveList::Add(TActiveObject* item) { Items.push_back(item); }

void TActiveList::Remove(TActiveObject* item) {
    TActiveObject* taken = Extract(item);
    if (taken && OwnsItems) delete taken;
}

TActiveObject* TActiveList::Extract(TActiveObject* item) {
    int32_t i = IndexOf(item);
    if (i < 0) return nullptr;
    Items.erase(Items.begin() + i);
    return item;
}

int32_t TActiveList::IndexOf(const TActiveObject* item) const {
    for (size_t i = 0; i < Items.size(); ++i)
        if (Items[i] == item) return static_cast<int32_t>(i);
    return -1;
}

void TActiveList::Clear() {
    // Emptied before freeing, so that a member's destructor that looks at this list
    // never meets itself or a freed neighbour.
    std::vector<TActiveObject*> taken;
    taken.swap(Items);
    if (OwnsItems)
        for (TActiveObject* item : taken) delete item;
}

bool TActiveList::First() {
    if (Items.empty()) {
        Current = nullptr;
        return false;
    }
    Current = Items.front();
    return true;
}

bool TActiveList::Last() {
    if (Items.empty()) {
        Current = nullptr;
        return false;
    }
    Current = Items.back();
    return true;
}

bool TActiveList::Next() {
    int32_t i = IndexOf(Current);
    if (i >= -1 && i < Count() - 1) {
        Current = Items[static_cast<size_t>(i + 1)];
        return true;
    }
    return false;
}

bool TActiveList::Previous() {
    int32_t i = IndexOf(Current);
    if (i > 0 && i < Count()) {
        Current = Items[static_cast<size_t>(i - 1)];
        return true;
    }
    return false;
}

bool TActiveList::NextOrFirst() { return Next() || First(); }

bool TActiveList::PreviousOrLast() { return Previous() || Last(); }

std::string TActiveList::DescribeAll() const {
    std::string text;
    for (const TActiveObject* item : Items) {
        text += item->Describe();
        text += "\r\n";
    }
    return text;
}

AIBaseContainer::AIBaseContainer(AIEnvironment* environment)
    : TActiveList(true), Environment(environment) {}

void AIBaseContainer::ListInto(TStringList& list) const {
    for (TActiveObject* item : Items) list.emplace_back(item->Describe(), item);
}

AIReferenceList::AIReferenceList(TActiveObject* owner) : TActiveList(false), Owner(owner) {}

void AIReferenceList::ListInto(TStringList& list) const {
    for (TActiveObject* item : Items) list.emplace_back(item->Describe(), item);
}
