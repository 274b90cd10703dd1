// Objects, ids, the lists and their cursor, and the text form of the base object.

#include <sstream>

#include "WorldFixture.h"

namespace {
// Adds one to the caller's counter when destroyed, which makes frees visible to a test. The
// counter is held by pointer and must outlive each object that uses it.
struct Counted : TActiveObject {
    explicit Counted(int* freed, std::string name = "item") : Freed(freed), Name(std::move(name)) {}
    ~Counted() override { ++*Freed; }
    std::string Describe() const override { return Name; }
    int* Freed;
    std::string Name;
};
}  // namespace

TEST(ActiveList, CursorStepsOnEmptyOneAndManyMembers) {
    int freed = 0;
    TActiveList list(true);
    EXPECT_FALSE(list.First());
    EXPECT_EQ(list.Current, nullptr);
    EXPECT_FALSE(list.Last());
    EXPECT_FALSE(list.Next());
    EXPECT_FALSE(list.Previous());

    auto* a = new Counted(&freed);
    list.Add(a);
    // With one member, the step past the end wraps round to that same member.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(list.NextOrFirst());
        EXPECT_EQ(list.Current, a);
    }

    auto* b = new Counted(&freed);
    auto* c = new Counted(&freed);
    list.Add(b);
    list.Add(c);
    ASSERT_TRUE(list.First());
    EXPECT_TRUE(list.Next());
    EXPECT_EQ(list.Current, b);
    EXPECT_TRUE(list.Next());
    // A step that fails at the end leaves the cursor where it was, on the last member.
    EXPECT_FALSE(list.Next());
    EXPECT_EQ(list.Current, c);
    EXPECT_TRUE(list.NextOrFirst());
    EXPECT_EQ(list.Current, a);
    EXPECT_FALSE(list.Previous());
    EXPECT_TRUE(list.PreviousOrLast());
    EXPECT_EQ(list.Current, c);
}

TEST(ActiveList, CursorOnAMemberThatWasTakenOut) {
    int freed = 0;
    // The members live on the stack, so the list must not own them; freeing them would destroy
    // them twice.
    TActiveList list(false);
    Counted a(&freed), b(&freed), c(&freed);
    list.Add(&a);
    list.Add(&b);
    list.Add(&c);
    list.Current = &b;
    list.Remove(&b);
    // The cursor still points at the member taken out, and the list is now a, c. Steps behave as
    // if it stood before the first member: Previous fails, Next gives a, and PreviousOrLast wraps
    // to c.
    EXPECT_FALSE(list.Previous());
    EXPECT_EQ(list.Current, &b);
    EXPECT_TRUE(list.Next());
    EXPECT_EQ(list.Current, &a);
    list.Current = &b;
    EXPECT_TRUE(list.PreviousOrLast());
    EXPECT_EQ(list.Current, &c);
    EXPECT_EQ(freed, 0);
}

TEST(ActiveList, OwningListFreesOnRemoveAndClearReferenceListNever) {
    int freed = 0;
    {
        AIBaseContainer owning(nullptr);
        auto* a = new Counted(&freed);
        owning.Add(a);
        owning.Add(new Counted(&freed));
        owning.Add(new Counted(&freed));
        owning.Remove(a);
        EXPECT_EQ(freed, 1);
        owning.Remove(a);  // absent: nothing happens
        EXPECT_EQ(freed, 1);
        owning.Clear();
        EXPECT_EQ(freed, 3);
        // Left in the list on purpose: the destructor of an owning list must free it, which brings
        // the count from 3 to 4.
        owning.Add(new Counted(&freed));
    }
    EXPECT_EQ(freed, 4);

    Counted kept(&freed);
    {
        AIReferenceList refs(nullptr);
        refs.Add(&kept);
        // The same object may be listed twice; Remove takes out a single entry.
        refs.Add(&kept);
        refs.Remove(&kept);
        EXPECT_EQ(refs.Count(), 1);
        refs.Clear();
    }
    EXPECT_EQ(freed, 4);
}

TEST(ActiveList, DescribeAllAndListInto) {
    int freed = 0;
    AIReferenceList list(nullptr);
    EXPECT_EQ(list.DescribeAll(), "");
    Counted a(&freed, "one"), b(&freed, "two");
    list.Add(&a);
    list.Add(&b);
    // Each description ends with its own line break, the last one too.
    EXPECT_EQ(list.DescribeAll(), "one\r\ntwo\r\n");
    TStringList lines;
    list.ListInto(lines);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].first, "two");
    EXPECT_EQ(lines[1].second, &b);
}

TEST(BaseObject, TextFormOfThePlainObject) {
    AIBaseObject o(nullptr);
    EXPECT_EQ(o.Describe(), "UNDEFINED");
    std::ostringstream out;
    o.WriteToText(out);
    EXPECT_EQ(out.str(), "-1\n-1\n");

    AIBaseObject back(nullptr);
    back.Id = 5;
    back.Tag = 6;
    // The number ends at the first space and the rest of the line is ignored, as is the carriage
    // return. Id is read first, then Tag.
    std::istringstream in("17 trailing words\n-4\r\n");
    ASSERT_TRUE(back.ReadFromText(in));
    EXPECT_EQ(back.Id, 17);
    EXPECT_EQ(back.Tag, -4);
    std::istringstream minus(out.str());
    ASSERT_TRUE(back.ReadFromText(minus));
    EXPECT_EQ(back.Id, -1);
    EXPECT_EQ(back.Tag, -1);
}

TEST(BaseObject, MalformedTextIsReportedNotRead) {
    // Both lines must be present and start with a whole number that fits 32 bits. Unlike "17
    // trailing words", "12abc" fails because letters run straight on from the digits, and
    // 99999999999 is beyond 2147483647.
    const char* cases[] = {"", "12\n", "x\n3\n", "\n\n", "99999999999\n1\n", "1\n--2\n", "12abc\n1\n", "1\n2.5\n"};
    for (const char* text : cases) {
        AIBaseObject o(nullptr);
        std::istringstream in(text);
        EXPECT_FALSE(o.ReadFromText(in)) << '"' << text << '"';
    }
}

using Ids = WorldFixture;

// One counter serves every kind of thing. Positions, velocities, the environment and the world
// draw nothing from it, so the three things get 1, 2 and 3 without gaps.
TEST_F(Ids, ThingsAreNumberedFromOneWhateverTheirKindOtherObjectsKeepMinusOne) {
    AIThing* a = Make(tkBrick);
    AIThing* b = Make(tkVibe);
    AIThing* c = Make(tkBall);
    EXPECT_EQ(a->Id, 1);
    EXPECT_EQ(b->Id, 2);
    EXPECT_EQ(c->Id, 3);
    EXPECT_EQ(a->Position->Id, -1);
    EXPECT_EQ(a->Position->Velocity->Id, -1);
    EXPECT_EQ(Env().Id, -1);
    EXPECT_EQ(Reality->Id, -1);
    EXPECT_EQ(Env().Describe(), "UNDEFINED");
    EXPECT_EQ(Reality->Describe(), "UNDEFINED");

    // Ids are not reused after the world is cleared.
    List().Present->RemoveAll();
    Frame();
    EXPECT_EQ(Make(tkBall)->Id, 4);
}
