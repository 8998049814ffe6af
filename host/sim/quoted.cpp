#include "quoted.h"

namespace sim {

std::string Quoted(const std::string& text) {
  if (text.size() <= kQuotedPrefixBytes) return "'" + text + "'";
  std::size_t cut = kQuotedPrefixBytes;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return "'" + text.substr(0, cut) + "...' (" + std::to_string(text.size()) + " bytes)";
}

}  // namespace sim
