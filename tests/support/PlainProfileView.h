// CPlainProfileView: a Path Profile window made of plain fields, for running
// the profile logic without a toolkit in tests (never shipped). Its fields
// start as the real window's do; typing into one, or showing the window,
// runs the logic as the real window's events do once it is attached.
#pragma once

#include "app/ProfileView.h"
#include "paths/Profile.h"

#include <map>
#include <string>

class CProfileLogic;

class CPlainProfileView : public CProfileView
{
public:
  void Attach(CProfileLogic* logic) { Logic = logic; }

  std::string GetEditText(EProfileEdit edit) const override { return Edits.at(edit); }
  void SetEditText(EProfileEdit edit, const std::string& text) override { Edits[edit] = text; }
  void SetHeightUnit(bool feet) override { HeightsInFeet = feet; }
  void MarkEdit(EProfileEdit edit, bool bad) override { Marked[edit] = bad; }
  void SetVerdict(const std::string& text) override { Verdict = text; }
  void ShowProfile(const CProfile& profile, bool imperial) override;
  void ShowWords(const std::string& words) override;
  bool IsOnScreen() const override { return OnScreen; }

  bool IsMarked(EProfileEdit edit) const;
  // What a user does.
  void Type(EProfileEdit edit, const std::string& text);
  void Open();

  std::map<EProfileEdit, std::string> Edits{{EProfileEdit::HomeAntenna, "10"},
                                            {EProfileEdit::OtherAntenna, "10"},
                                            {EProfileEdit::Frequency, "144"},
                                            {EProfileEdit::EarthFactor, "4/3"}};
  std::map<EProfileEdit, bool> Marked;
  std::string Verdict;
  std::string Words;
  bool HasProfile = false;
  CProfile Drawn; // the profile last drawn
  bool Imperial = false;
  int Draws = 0; // profiles drawn
  bool OnScreen = false;
  bool HeightsInFeet = false; // the antenna fields' label

private:
  CProfileLogic* Logic = nullptr;
};
