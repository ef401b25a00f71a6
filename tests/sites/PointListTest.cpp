/*
 * Tests CPoint and ListClass on their own, with no file involved. MakePoint builds a named point
 * from plain numbers, and ExpectSame compares every field except the note, because copying a point
 * drops its note while assigning keeps it. The List tests check several behaviours: an empty
 * list's head equals its tail and has no next node, GetAt hands out copies by index, negative
 * indexes read as index 0, and any index past the end gives the default "dummy" point. They also
 * check that reads stay right whatever their order and however they mix with Append and Clear.
 */
#include "sites/List.h"
#include "sites/Point.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
CPoint MakePoint(const std::string& name, double lat, double lon, int tag = 0)
{
  // The tag defaults to 0, and the Point tests show that any negative tag is stored as 0.
  return CPoint(name, CLocator(lat, lon), tag);
}

// The note is left out on purpose: the copy constructor empties it, so callers check the note
// themselves where it matters.
void ExpectSame(const CPoint& actual, const CPoint& expected)
{
  EXPECT_EQ(actual.GetName(), expected.GetName());
  EXPECT_EQ(actual.GetLatitude(), expected.GetLatitude());
  EXPECT_EQ(actual.GetLongitude(), expected.GetLongitude());
  EXPECT_EQ(actual.GetTag(), expected.GetTag());
  EXPECT_EQ(actual.IsDefined(), expected.IsDefined());
}
} // namespace

TEST(Point, DefaultPointIsTheUndefinedDummy)
{
  const CPoint p;
  // A default point carries "dummy" as both name and note, is not defined, and its location is not
  // valid.
  EXPECT_EQ(p.GetName(), "dummy");
  EXPECT_EQ(p.GetNote(), "dummy");
  EXPECT_EQ(p.IsDefined(), 0);
  EXPECT_EQ(p.GetTag(), 0);
  EXPECT_FALSE(p.GetLocation().IsValid());
  EXPECT_EQ(p.GetLatitude(), 0.0);
  EXPECT_EQ(p.GetLongitude(), 0.0);
}

TEST(Point, NamedPointIsDefinedWithEmptyNoteAndNonNegativeTag)
{
  // Each case pairs a given tag with the one GetTag returns: -5 and -1 both become 0, while 0 and
  // 7 are kept as given.
  const struct
  {
    int Given;
    int Stored;
  } cases[] = {{-5, 0}, {-1, 0}, {0, 0}, {7, 7}};
  for (const auto& c : cases)
  {
    const CPoint p = MakePoint("Hill Top", 51.5, -1.25, c.Given);
    EXPECT_EQ(p.GetTag(), c.Stored) << "tag " << c.Given;
    EXPECT_EQ(p.IsDefined(), 1);
    EXPECT_EQ(p.GetNote(), "");
    EXPECT_EQ(p.GetName(), "Hill Top");
    EXPECT_EQ(p.GetLatitude(), 51.5);
    EXPECT_EQ(p.GetLongitude(), -1.25);
    EXPECT_TRUE(p.GetLocation().IsValid());
  }
}

TEST(Point, CopyDropsTheNoteButAssignmentKeepsIt)
{
  const CPoint dummy;
  // A copy of the dummy keeps the name "dummy" but not the note "dummy", so the note is dropped
  // even for the default point.
  const CPoint dummyCopy(dummy);
  EXPECT_EQ(dummyCopy.GetName(), "dummy");
  EXPECT_EQ(dummyCopy.GetNote(), "");
  EXPECT_EQ(dummyCopy.IsDefined(), 0);

  CPoint source = MakePoint("Mast", 52.0, 0.5, 3);
  source.SetNote("guyed, 300 m");
  // Clearing the defined flag on a named point shows that IsDefined is copied as set, not worked
  // out again from the name.
  source.SetDefined(0);

  const CPoint copied(source);
  ExpectSame(copied, source);
  EXPECT_EQ(copied.GetNote(), "");

  // Assignment into a default point keeps the source's note, unlike the copy made just above.
  CPoint assigned;
  assigned = source;
  ExpectSame(assigned, source);
  EXPECT_EQ(assigned.GetNote(), "guyed, 300 m");
}

TEST(List, NewListIsEmptyWithTailAtTheSentinel)
{
  const ListClass list;
  EXPECT_EQ(list.GetCount(), 0);
  // On an empty list the tail is the head node itself, and that node has no successor.
  EXPECT_EQ(list.GetHead(), list.GetTail());
  EXPECT_EQ(list.GetHead()->Next, nullptr);
}

TEST(List, HandsOutCopiesInAppendOrder)
{
  ListClass list;
  const std::vector<CPoint> points = {MakePoint("P1", 1, 1, 1), MakePoint("P2", 2, 2, 2),
                                      MakePoint("P3", 3, 3, 3)};
  for (const CPoint& p : points)
    list.Append(p);

  ASSERT_EQ(list.GetCount(), 3);
  // The tail is the node of the last point appended, and it ends the chain.
  EXPECT_EQ(list.GetTail()->Data.GetName(), "P3");
  EXPECT_EQ(list.GetTail()->Next, nullptr);
  for (int i = 0; i < 3; ++i)
    ExpectSame(list.GetAt(i), points[i]);
  // Negative indexes, however far below zero, read as the first point.
  ExpectSame(list.GetAt(-1), points[0]);
  ExpectSame(list.GetAt(-100), points[0]);
}

TEST(List, AnyOrderOfReadsGivesTheSamePoints)
{
  // Reads backwards, repeated and skipping must not be fooled by the list
  // remembering where the previous read stopped.
  ListClass list;
  // Point i is named "S" plus i and has latitude i, so each read can be checked by both its name
  // and its number.
  const int count = 10;
  for (int i = 0; i < count; ++i)
    list.Append(MakePoint("S" + std::to_string(i), i, -i));

  const int order[] = {9, 3, 3, 4, 0, 8, 2, -1, 7, 1, 9, 5, 6, 0};
  for (int index : order)
  {
    // An index of -1 expects S0, because negative indexes read as index 0.
    const int expected = index < 0 ? 0 : index;
    const CPoint p = list.GetAt(index);
    EXPECT_EQ(p.GetName(), "S" + std::to_string(expected)) << "index " << index;
    EXPECT_EQ(p.GetLatitude(), expected);
  }

  // Appending after reads keeps every index right, the new one included.
  EXPECT_EQ(list.GetAt(9).GetName(), "S9");
  // The read of index 9 just before leaves the list positioned at its old end when the new point
  // is appended.
  list.Append(MakePoint("S10", 10, -10));
  EXPECT_EQ(list.GetAt(10).GetName(), "S10");
  EXPECT_EQ(list.GetAt(2).GetName(), "S2");
}

TEST(List, IndexBeyondTheEndGivesTheDummyPoint)
{
  ListClass empty;
  for (int index : {0, 1, 5})
  {
    // An empty list gives the dummy for index 0 too, since every index is past its end.
    const CPoint p = empty.GetAt(index);
    EXPECT_EQ(p.GetName(), "dummy");
    EXPECT_EQ(p.IsDefined(), 0);
  }

  ListClass list;
  list.Append(MakePoint("Only", 1, 2));
  // On a one-point list, index 1 is one past the end.
  EXPECT_EQ(list.GetAt(1).GetName(), "dummy");
  EXPECT_EQ(list.GetAt(0).GetName(), "Only"); // a miss leaves later reads intact
}

TEST(List, PointsGoInAndComeOutAsCopies)
{
  ListClass list;
  CPoint p = MakePoint("Original", 1, 1);
  p.SetNote("a note");
  list.Append(p);
  // Reassigning p after Append does not reach the stored point, so Append keeps its own copy.
  p = MakePoint("Changed", 2, 2);

  CPoint out = list.GetAt(0);
  EXPECT_EQ(out.GetName(), "Original");
  // The note set before Append is gone, because a copy is made on the way in or on the way out.
  EXPECT_EQ(out.GetNote(), "");
  out.SetNote("changed outside");
  // Changing the returned point leaves the stored note empty, so GetAt returns a copy and not a
  // reference into the list.
  EXPECT_EQ(list.GetAt(0).GetNote(), "");
}

TEST(List, ClearEmptiesTheListForNewPoints)
{
  ListClass list;
  for (int i = 0; i < 3; ++i)
    list.Append(MakePoint("Old" + std::to_string(i), i, i));
  // Reading index 2 before Clear gives the list a read position that Clear must forget.
  EXPECT_EQ(list.GetAt(2).GetName(), "Old2");

  list.Clear();
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.GetHead(), list.GetTail());
  EXPECT_EQ(list.GetHead()->Next, nullptr);
  // After Clear, index 0 lies past the end and gives the dummy.
  EXPECT_EQ(list.GetAt(0).GetName(), "dummy");

  const CPoint p4 = MakePoint("P4", 4, 4);
  list.Append(p4);
  EXPECT_EQ(list.GetCount(), 1);
  // Index 2 was the last one read before Clear; nothing of that read may survive.
  EXPECT_EQ(list.GetAt(2).GetName(), "dummy");
  ExpectSame(list.GetAt(0), p4);
}
