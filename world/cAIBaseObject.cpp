// Index: the text form of reals and integers - the root objects and the id counter -
// TActiveList - the containers and reference lists.

#include "world/cAIBaseObject.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <limits>
#include <ostream>

namespace {
// Holds the text form of numbers, the root object's dump, the process-wide id counter and the
// cursor list that containers and reference lists build on. Numbers are written one per line, and
// the readers consume a whole line per value, so reads must follow the order of the writes. The
// lists keep raw pointers, and a flag set at construction decides whether removing or clearing
// also deletes. The cursor is a member pointer rather than an index, so each step looks up its
// position again.
int32_t IdCounter = 0;

// A number ends where its line ends or at a blank; "12abc" is no number. What follows the
// blank up to the end of the line is skipped.
bool EndsTheNumber(const char* end) { return *end == '\0' || std::isspace(static_cast<unsigned char>(*end)); }
} // namespace

// --- text form

std::string Fixed(const char* format, float value)
{
    // The largest float under "%0.2f" takes 43 characters with its sign, so it fits; a longer
    // result is cut off by snprintf.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, static_cast<double>(value));
    return buffer;
}

bool ReadLine(std::istream& in, std::string& line)
{
    if (!std::getline(in, line)) return false;
    // getline strips only the LF, so "7\r" from a CR LF text becomes "7" here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

void WriteTextReal(std::ostream& out, double value)
{
    char text[40];
    if (!std::isfinite(value)) {
        // Padded to the same 23 characters as a finite number.
        std::snprintf(text, sizeof text, "%23s", std::isnan(value) ? "Nan" : (value > 0 ? "+Inf" : "-Inf"));
        out << text << '\n';
        return;
    }
    char mantissa[40];
    std::snprintf(mantissa, sizeof mantissa, "%.14E", std::fabs(value));
    // mantissa is "d.ddddddddddddddE+xx"; the exponent is widened to four digits.
    const char* e = std::strchr(mantissa, 'E');
    int exponent = std::atoi(e + 1);
    // The precision copies only the 16 characters before the 'E'. For -0.5, mantissa is
    // "5.00000000000000E-01" and exponent is -1, giving "-5.00000000000000E-0001". The sign comes
    // from signbit, so negative zero keeps its minus.
    std::snprintf(text, sizeof text, "%c%.*sE%c%04d", std::signbit(value) ? '-' : ' ', static_cast<int>(e - mantissa),
                  mantissa, exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
    out << text << '\n';
}

bool ReadTextReal(std::istream& in, float& value)
{
    std::string line;
    if (!ReadLine(in, line)) return false;
    const char* start = line.c_str();
    char* end = nullptr;
    errno = 0;
    double parsed = std::strtod(start, &end);
    // strtod also accepts "Inf" and "Nan"; the finite test turns them away. An empty line leaves
    // end at start.
    if (end == start || !EndsTheNumber(end) || !std::isfinite(parsed)) return false;
    float stored = static_cast<float>(parsed);
    // 1E39 is finite as a double but too large for a float. value is assigned only after this
    // test, so a failed read leaves it unchanged.
    if (!std::isfinite(stored)) return false;
    value = stored;
    return true;
}

bool ReadTextInteger(std::istream& in, int32_t& value)
{
    std::string line;
    if (!ReadLine(in, line)) return false;
    const char* start = line.c_str();
    char* end = nullptr;
    errno = 0;
    long long parsed = std::strtoll(start, &end, 10);
    // ERANGE catches what overflows long long; the bounds catch what fits there but not in 32
    // bits, such as 3000000000.
    if (end == start || !EndsTheNumber(end) || errno == ERANGE || parsed < INT32_MIN || parsed > INT32_MAX)
        return false;
    value = static_cast<int32_t>(parsed);
    return true;
}

// --- the root objects

std::string TActiveObject::Describe() const { return "UNDEFINED"; }

AIBaseObject::AIBaseObject(TActiveObject* owner) : Owner(owner) {}

std::string AIBaseObject::Describe() const { return "UNDEFINED"; }

void AIBaseObject::WriteToText(std::ostream& out) const { out << Id << '\n' << Tag << '\n'; }

// Same order as WriteToText. If the second line fails, Id has already been replaced.
bool AIBaseObject::ReadFromText(std::istream& in) { return ReadTextInteger(in, Id) && ReadTextInteger(in, Tag); }

int32_t NewId() { return ++IdCounter; }

void ResetIdCounter() { IdCounter = 0; }

int32_t LastId() { return IdCounter; }

// After SetLastId(41), NewId returns 42.
void SetLastId(int32_t id) { IdCounter = id; }

// --- TActiveList

TActiveList::TActiveList(bool ownsItems) : OwnsItems(ownsItems) {}

// Within this destructor the call reaches TActiveList::Clear, not a derived override.
TActiveList::~TActiveList() { Clear(); }

void TActiveList::Add(TActiveObject* item) { Items.push_back(item); }

void TActiveList::Remove(TActiveObject* item)
{
    // Extract returns null for an absent item, which is then not deleted even by an owning list.
    TActiveObject* taken = Extract(item);
    if (taken && OwnsItems) delete taken;
}

TActiveObject* TActiveList::Extract(TActiveObject* item)
{
    int32_t i = IndexOf(item);
    if (i < 0) return nullptr;
    Items.erase(Items.begin() + i);
    return item;
}

int32_t TActiveList::IndexOf(const TActiveObject* item) const
{
    for (size_t i = 0; i < Items.size(); ++i)
        if (Items[i] == item) return static_cast<int32_t>(i);
    return -1;
}

void TActiveList::Clear()
{
    // Emptied before freeing, so that a member's destructor that looks at this list
    // never meets itself or a freed neighbour.
    std::vector<TActiveObject*> taken;
    taken.swap(Items);
    // An item whose destructor calls Remove on this list finds it empty, so nothing is deleted
    // twice.
    if (OwnsItems)
        for (TActiveObject* item : taken) delete item;
}

bool TActiveList::First()
{
    if (Items.empty()) {
        Current = nullptr;
        return false;
    }
    Current = Items.front();
    return true;
}

bool TActiveList::Last()
{
    if (Items.empty()) {
        Current = nullptr;
        return false;
    }
    Current = Items.back();
    return true;
}

bool TActiveList::Next()
{
    int32_t i = IndexOf(Current);
    // A null or absent cursor gives -1, so the step lands on index 0. In a list of three, index 2
    // fails the test and the cursor stays on the last member.
    if (i >= -1 && i < Count() - 1) {
        Current = Items[static_cast<size_t>(i + 1)];
        return true;
    }
    return false;
}

bool TActiveList::Previous()
{
    int32_t i = IndexOf(Current);
    // Both -1 and 0 fail, leaving the cursor where it was.
    if (i > 0 && i < Count()) {
        Current = Items[static_cast<size_t>(i - 1)];
        return true;
    }
    return false;
}

// With a single member Next fails and First selects it again, so the result is false only for an
// empty list.
bool TActiveList::NextOrFirst() { return Next() || First(); }

bool TActiveList::PreviousOrLast() { return Previous() || Last(); }

std::string TActiveList::DescribeAll() const
{
    std::string text;
    for (const TActiveObject* item : Items) {
        text += item->Describe();
        text += "\r\n";
    }
    return text;
}

AIBaseContainer::AIBaseContainer(AIEnvironment* environment) : TActiveList(true), Environment(environment) {}

void AIBaseContainer::ListInto(TStringList& list) const
{
    // Appends without clearing list first. The stored pointers carry no ownership.
    for (TActiveObject* item : Items) list.emplace_back(item->Describe(), item);
}

AIReferenceList::AIReferenceList(TActiveObject* owner) : TActiveList(false), Owner(owner) {}

void AIReferenceList::ListInto(TStringList& list) const
{
    for (TActiveObject* item : Items) list.emplace_back(item->Describe(), item);
}
