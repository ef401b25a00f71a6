/*
 * Fills the {z}, {x} and {y} fields of a tile template, finds its server name, and checks a
 * template before it is used.
 */
#include "map/TileAddress.h"

#include <string_view>

namespace
{
void ReplaceAll(std::string& text, std::string_view field, const std::string& value)
{
  // The search resumes after the inserted value, so text already replaced is not searched again.
  for (std::size_t at = text.find(field); at != std::string::npos; at = text.find(field, at + value.size()))
    text.replace(at, field.size(), value);
}

// After the scheme's "//", up to the path, query or fragment.
std::string_view HostPart(std::string_view address)
{
  const std::size_t start = address.find("://");
  if (start == std::string_view::npos)
    return {};
  address.remove_prefix(start + 3);
  return address.substr(0, address.find_first_of("/?#"));
}

bool IsHostCharacter(char c)
{
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
         c == ':' || c == '[' || c == ']';
}
} // namespace

std::string TileAddress(const std::string& urlTemplate, int z, int x, int y)
{
  std::string address = urlTemplate;
  ReplaceAll(address, "{z}", std::to_string(z));
  ReplaceAll(address, "{x}", std::to_string(x));
  ReplaceAll(address, "{y}", std::to_string(y));
  return address;
}

std::string TileHost(const std::string& urlTemplate)
{
  const std::string address = TileAddress(urlTemplate, 0, 0, 0);
  std::string_view host = HostPart(address);
  // A last colon with no ']' after it starts a port, so "[::1]:8080" and "[::1]" both end as
  // "::1", while a bare "host:8080" loses ":8080".
  const std::size_t colon = host.rfind(':');
  if (colon != std::string_view::npos && host.find(']', colon) == std::string_view::npos)
    host = host.substr(0, colon);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  return std::string(host);
}

std::optional<std::string> CheckTileTemplate(const std::string& urlTemplate)
{
  if (urlTemplate.size() > MaxTileTemplateLength)
    return "the tile address is longer than " + std::to_string(MaxTileTemplateLength) + " characters";
  for (const char* field : {"{z}", "{x}", "{y}"})
    if (urlTemplate.find(field) == std::string::npos)
      return std::string("the tile address has no ") + field;
  const std::string sample = TileAddress(urlTemplate, 0, 0, 0);
  // Checked after the fields are filled in, so any brace left over is an unknown field.
  for (unsigned char c : sample)
    if (c <= 0x20 || c >= 0x7f || c == '{' || c == '}')
      return "the tile address may hold only {z}, {x} and {y} and no spaces or other fields";
  if (!sample.starts_with("http://") && !sample.starts_with("https://"))
    return "the tile address must start with http:// or https://";
  // No user name or password, which would go to the server in the clear.
  const std::string_view host = HostPart(sample);
  // A server part that is empty or only a port names no server.
  if (host.empty() || host.front() == ':')
    return "the tile address names no server";
  for (const char c : host)
    if (!IsHostCharacter(c))
      return "the tile address's server name may hold only letters, digits, '.', '-' and a port";
  return std::nullopt;
}
