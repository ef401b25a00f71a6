// CRequestListener: a window beside the main one (details, path profile) that
// follows every conversion request. The logic gives it the request's record
// (the conversion's numbers and texts, without the height) and Home, after
// the result fields are written and before the height is looked up (a
// malformed tile header must not leave it stale). Positions are WGS84
// degrees; nothing here fails.
#pragma once

class CLocator;
struct CRecord;

class CRequestListener
{
public:
  virtual ~CRequestListener() = default;
  // record.Valid is false when the request gave no location; home is null
  // unless Home has been set with "Set as Home". record.Input is the text
  // typed, or with HasName the site's Name.
  virtual void RequestDone(const CRecord& record, const CLocator* home) = 0;
};
