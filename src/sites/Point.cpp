/*
 * Holds one site's name, note, location, tag and defined flag. The default constructor builds the
 * "dummy" point. The copy constructor leaves Note empty, so copies handed out by the list never
 * carry a note, while assignment copies the note as well.
 */
#include "sites/Point.h"

namespace
{
const char* const DummyText = "dummy";
// Read as a Maidenhead locator, this text is rejected, so the location is invalid.
const char* const DummyLocatorText = "Dummy";
} // namespace

CPoint::CPoint()
    : Name(DummyText), Note(DummyText), Location(std::string(DummyLocatorText)), Tag(0),
      Defined(0)
{
}

CPoint::CPoint(const std::string& name, const CLocator& location, int tag)
    : Name(name), Location(location), Tag(tag < 0 ? 0 : tag), Defined(1)
{
}

// Note is left out of the initializer list, so it is default-constructed empty.
CPoint::CPoint(const CPoint& other)
    : Name(other.Name), Location(other.Location), Tag(other.Tag), Defined(other.Defined)
{
}

CPoint& CPoint::operator=(const CPoint& other) = default;

CPoint::~CPoint() = default;

void CPoint::SetNote(const std::string& note) { Note = note; }

void CPoint::SetDefined(unsigned char flag) { Defined = flag; }

std::string CPoint::GetName() const { return Name; }

std::string CPoint::GetNote() const { return Note; }

CLocator CPoint::GetLocation() const { return CLocator(Location); }

int CPoint::GetTag() const { return Tag; }

unsigned char CPoint::IsDefined() const { return Defined; }

double CPoint::GetLatitude() const { return Location.GetLatitude(); }

double CPoint::GetLongitude() const { return Location.GetLongitude(); }
