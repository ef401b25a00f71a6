/*
 * Keeps points in a singly linked chain whose first node is a sentinel holding a default point, so
 * Append and Clear never test for an empty chain: with no points, Tail is the sentinel. GetAt
 * copies a point out and records where it stopped in LastNode and LastIndex. Clear resets that
 * record; Append leaves it, since it only adds nodes after Tail.
 */
#include "sites/List.h"

#include <cstdlib>
#include <iostream>
#include <new>

namespace
{
const int AllocationFailureStatus = 1;
}

ListNodeClass::ListNodeClass(const CPoint& point, ListNodeClass* next)
    : Data(point), Next(next)
{
}

ListClass::ListClass() : Head(nullptr), Tail(nullptr), Count(0)
{
  const CPoint defaultPoint;
  Head = NewNode(defaultPoint, nullptr);
  Tail = Head;
}

ListClass::~ListClass()
{
  Clear();
  // The sentinel is freed last, after Clear has freed every node behind it.
  FreeNode(Head);
}

ListNodeClass* ListClass::NewNode(const CPoint& point, ListNodeClass* next)
{
  ListNodeClass* node = nullptr;
  try
  {
    // The texts of the copied point allocate too, hence the catch as well as nothrow.
    node = new (std::nothrow) ListNodeClass(point, next);
  }
  catch (const std::bad_alloc&)
  {
    node = nullptr;
  }
  if (node == nullptr)
  {
    std::cerr << "Memory allocation error!" << std::endl;
    // Running out of memory ends the process instead of returning null, so Append and the
    // constructor can use the node without checking it.
    std::exit(AllocationFailureStatus);
  }
  return node;
}

void ListClass::FreeNode(ListNodeClass* node) { delete node; }

void ListClass::Append(const CPoint& point)
{
  ListNodeClass* node = NewNode(point, nullptr);
  Tail->Next = node;
  Tail = node;
  ++Count;
}

int ListClass::GetCount() const { return Count; }

CPoint ListClass::GetAt(int index) const
{
  CPoint result;
  const int steps = index < 0 ? 0 : index;

  const ListNodeClass* current = Head->Next;
  int position = 0;
  // Resuming from the recorded node only moves forward: asking for index 2 after index 5 walks
  // again from the first point.
  if (LastNode != nullptr && LastIndex <= steps)
  {
    current = LastNode;
    position = LastIndex;
  }
  while (position < steps && current != nullptr)
  {
    current = current->Next;
    ++position;
  }

  if (current != nullptr)
  {
    result = current->Data;
    LastNode = current;
    LastIndex = position;
  }
  return CPoint(result);
}

void ListClass::Clear()
{
  ListNodeClass* node = Head->Next;
  while (node != nullptr)
  {
    ListNodeClass* next = node->Next;
    FreeNode(node);
    node = next;
  }
  Head->Next = nullptr;
  Tail = Head;
  Count = 0;
  LastNode = nullptr;
  LastIndex = 0;
}
