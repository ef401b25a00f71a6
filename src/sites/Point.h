// CPoint: one named site, the value that the site list hands out.
// Positions are WGS84 degrees (north and east positive), held in a CLocator;
// a point whose position could not be read carries an invalid CLocator.
// Nothing here fails: copies and accessors only.
#pragma once

#include "locator/Locator.h"

#include <string>

class CPoint
{
public:
  // The "dummy" point: Name and Note "dummy", an invalid location, not defined.
  CPoint();
  // A defined point with an empty Note; a negative tag is stored as 0.
  CPoint(const std::string& name, const CLocator& location, int tag);
  // Copies everything but Note, which starts empty in the copy.
  CPoint(const CPoint& other);
  // Copies every field, Note included.
  CPoint& operator=(const CPoint& other);

  virtual ~CPoint();
  virtual void SetNote(const std::string& note);
  virtual void SetDefined(unsigned char flag);
  virtual std::string GetName() const;
  virtual std::string GetNote() const;
  virtual CLocator GetLocation() const;
  virtual int GetTag() const;
  virtual unsigned char IsDefined() const;
  virtual double GetLatitude() const;  // degrees
  virtual double GetLongitude() const; // degrees

private:
  std::string Name;
  std::string Note;
  CLocator Location;
  int Tag = 0;
  unsigned char Defined = 0;
};
