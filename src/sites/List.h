// ListClass: an ordered chain of CPoint copies behind a sentinel node; the
// site list keeps its sites in one. Points go in and come out as copies, so
// no caller ever holds a node. The only failure, running out of memory for a
// node, ends the process with "Memory allocation error!" on stderr, status 1.
#pragma once

#include "sites/Point.h"

class ListNodeClass
{
public:
  // Data is copy-constructed, so a node's Note is always empty.
  ListNodeClass(const CPoint& point, ListNodeClass* next);

  CPoint Data;
  ListNodeClass* Next;
};

class ListClass
{
public:
  ListClass();
  ~ListClass();
  ListClass(const ListClass&) = delete;
  ListClass& operator=(const ListClass&) = delete;

  void Append(const CPoint& point);
  int GetCount() const;
  // A copy (Note empty) of the point at the 0-based index; a negative index
  // gives the first point, an index at or beyond GetCount() the default
  // "dummy" point.
  CPoint GetAt(int index) const;
  void Clear();

  // For tests of the structure: the sentinel and the last node.
  const ListNodeClass* GetHead() const { return Head; }
  const ListNodeClass* GetTail() const { return Tail; }

private:
  static ListNodeClass* NewNode(const CPoint& point, ListNodeClass* next);
  static void FreeNode(ListNodeClass* node);

  ListNodeClass* Head;
  ListNodeClass* Tail;
  int Count;
  // Where the last GetAt stopped, so that reading in index order walks the
  // chain once instead of once per call. Null when nothing is remembered.
  mutable const ListNodeClass* LastNode = nullptr;
  mutable int LastIndex = 0;
};
