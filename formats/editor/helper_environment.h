#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tl::editor {

// The environment the editor helper starts with: the one the user's desktop
// gave, not the host's private library folders.
//
// Ardour's Linux bundle starts with LD_LIBRARY_PATH and GTK's module paths
// pointing at its own copies of glib, cairo, pango and GTK, and keeps the
// environment it was started with in PREBUNDLE_ENV, as the text `env` prints
// (NAME=value lines; a value with a line break goes on over the next lines).
// When that is set, it is the helper's environment. Otherwise the host's
// environment is used without the variables that point a GTK program at
// another set of libraries or modules.
//
// hostEnvironment: the host's entries, NAME=value each.
std::vector<std::string> HelperEnvironment(const std::vector<std::string_view>& hostEnvironment);

// Whether the variable is one of those left out of the host's environment.
bool PointsAtTheHostsLibraries(std::string_view name);

// The NAME=value entries of a text as `env` prints it.
std::vector<std::string> ParseEnvText(std::string_view text);

}  // namespace tl::editor
