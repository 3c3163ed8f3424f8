// The name list (section type 39): airport names and places by identifier.
#pragma once

#include <string>
#include <string_view>

#include "driver/bgl_section.h"

namespace morvane {

class CNameListEntry {
 public:
  virtual ~CNameListEntry() = default;

  std::string m_strIdent;
  // Texts inside the loaded file.
  std::string_view m_pszName;
  std::string_view m_pszCity;
  std::string_view m_pszState;
  std::string_view m_pszCountry;
  std::string_view m_pszRegion;
};

class CNameListSection : public CBglSection {
 public:
  using CBglSection::CBglSection;
  void ProcessSubsection(uint32_t id, uint32_t count, ByteView data) override;
};

}  // namespace morvane
