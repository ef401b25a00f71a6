#include "support/PlainProfileView.h"

#include "app/ProfileLogic.h"

void CPlainProfileView::ShowProfile(const CProfile& profile, bool imperial)
{
  Drawn = profile;
  Imperial = imperial;
  HasProfile = true;
  Words.clear();
  ++Draws;
}

void CPlainProfileView::ShowWords(const std::string& words)
{
  HasProfile = false;
  Words = words;
}

bool CPlainProfileView::IsMarked(EProfileEdit edit) const
{
  const auto found = Marked.find(edit);
  return found != Marked.end() && found->second;
}

void CPlainProfileView::Type(EProfileEdit edit, const std::string& text)
{
  Edits[edit] = text;
  if (Logic)
    Logic->Recompute();
}

void CPlainProfileView::Open()
{
  OnScreen = true;
  if (Logic)
    Logic->Recompute();
}
