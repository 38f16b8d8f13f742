/*
 * Builds the helper's environment from the host's. A PREBUNDLE_ENV entry that parses to at least
 * one entry replaces everything. Otherwise the host's entries pass through without the library and
 * module variables in kHostLibraryVariables. ParseEnvText rebuilds entries from env-style text,
 * where any line not starting with a valid NAME= continues the previous value, then keeps only the
 * last entry of each name.
 */
#include "formats/editor/helper_environment.h"

#include <algorithm>
#include <array>

namespace tl::editor {

namespace {

constexpr std::string_view kPrebundleEnv = "PREBUNDLE_ENV";

constexpr std::array<std::string_view, 10> kHostLibraryVariables = {
  "LD_LIBRARY_PATH",        "LD_PRELOAD",        "GTK_PATH",         "GTK_MODULES",    "GTK_IM_MODULE_FILE",
  "GDK_PIXBUF_MODULE_FILE", "GIO_EXTRA_MODULES", "GIO_MODULE_DIR",   "FONTCONFIG_FILE", "FONTCONFIG_PATH",
};

std::string_view NameOf(std::string_view entry)
{
  const std::size_t equals = entry.find('=');
  return equals == std::string_view::npos ? std::string_view() : entry.substr(0, equals);
}

// A line that starts a new entry: a shell variable name, then "=".
bool StartsEntry(std::string_view line)
{
  const std::string_view name = NameOf(line);
  // A line without '=' or with a name starting with a digit is no entry: "x y=1" fails on the
  // space and "1A=2" on the digit.
  if (name.empty() || (name[0] >= '0' && name[0] <= '9'))
    return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
  });
}

}  // namespace

bool PointsAtTheHostsLibraries(std::string_view name)
{
  return std::find(kHostLibraryVariables.begin(), kHostLibraryVariables.end(), name) != kHostLibraryVariables.end();
}

std::vector<std::string> ParseEnvText(std::string_view text)
{
  std::vector<std::string> entries;
  while (!text.empty())
  {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    // On the last line end is npos, so substr takes the rest and the text becomes empty.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (StartsEntry(line))
      entries.emplace_back(line);
    else if (!entries.empty())
      entries.back().append("\n").append(line);
    // Text before the first entry belongs to nothing and is dropped.
  }
  // A later entry of the same name wins, as when the lines are read in order.
  std::vector<std::string> unique;
  // Lines A=1, B=2, A=3 scan backwards to A=3, B=2 and reverse to B=2, A=3.
  for (auto it = entries.rbegin(); it != entries.rend(); ++it)
    if (std::none_of(unique.begin(), unique.end(), [&](const std::string& kept) { return NameOf(kept) == NameOf(*it); }))
      unique.push_back(std::move(*it));
  std::reverse(unique.begin(), unique.end());
  return unique;
}

std::vector<std::string> HelperEnvironment(const std::vector<std::string_view>& hostEnvironment)
{
  for (const std::string_view entry : hostEnvironment)
    if (NameOf(entry) == kPrebundleEnv)
    {
      // The value starts just after "PREBUNDLE_ENV="; if it parses to nothing, the filtered host
      // environment is used instead.
      std::vector<std::string> original = ParseEnvText(entry.substr(kPrebundleEnv.size() + 1));
      if (!original.empty())
        return original;
    }
  std::vector<std::string> environment;
  for (const std::string_view entry : hostEnvironment)
    if (!PointsAtTheHostsLibraries(NameOf(entry)))
      environment.emplace_back(entry);
  return environment;
}

}  // namespace tl::editor
