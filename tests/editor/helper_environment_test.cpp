// The environment the editor helper starts with, from the host's.
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "formats/editor/helper_environment.h"

namespace {

using tl::editor::HelperEnvironment;
using Entries = std::vector<std::string>;

// For passes the host's entries to HelperEnvironment and returns them as an Entries vector, so
// each expectation compares whole, ordered lists.
Entries For(const std::vector<std::string_view>& host) { return HelperEnvironment(host); }

TEST(HelperEnvironment, LeavesOutWhatPointsAtTheHostsLibraries)
{
  // Every name that points into the host's library folders is dropped and the rest keep their
  // order; LD_LIBRARY_PATHS and GTK_THEME show that names are matched whole, not by prefix.
  const std::vector<std::string_view> host = {
    "HOME=/home/user",
    "LD_LIBRARY_PATH=/opt/daw/lib",
    "LD_PRELOAD=/opt/daw/lib/libhook.so",
    "GTK_PATH=/opt/daw/lib/gtk",
    "GTK_MODULES=canberra-gtk-module",
    "GTK_IM_MODULE_FILE=/opt/daw/etc/immodules.cache",
    "GDK_PIXBUF_MODULE_FILE=/opt/daw/etc/loaders.cache",
    "GIO_EXTRA_MODULES=/opt/daw/lib/gio",
    "GIO_MODULE_DIR=/opt/daw/lib/gio",
    "FONTCONFIG_FILE=/opt/daw/etc/fonts.conf",
    "FONTCONFIG_PATH=/opt/daw/etc/fonts",
    "DISPLAY=:0",
    "LD_LIBRARY_PATHS=kept: another name",
    "GTK_THEME=Adwaita:dark",
  };
  EXPECT_EQ(For(host), (Entries{"HOME=/home/user", "DISPLAY=:0", "LD_LIBRARY_PATHS=kept: another name",
                                "GTK_THEME=Adwaita:dark"}));
}

// Ardour's bundle keeps the environment it was started with as `env` prints it.
TEST(HelperEnvironment, TakesTheEnvironmentBeforeTheBundleWhenTheHostKeptIt)
{
  const struct
  {
    const char* what;
    std::string prebundle;
    Entries expected;
  } cases[] = {
    {"lines of NAME=value", "HOME=/home/user\nDISPLAY=:0\nLD_LIBRARY_PATH=",
     {"HOME=/home/user", "DISPLAY=:0", "LD_LIBRARY_PATH="}},
    {"a value over several lines, one of them with an equals sign", "A=first\nsecond line\nx y=z\n\nB=2",
     {"A=first\nsecond line\nx y=z\n", "B=2"}},
    {"a value holding equals signs", "OPTS=a=b=c", {"OPTS=a=b=c"}},
    {"text before the first entry is dropped", "garbage\nHOME=/h", {"HOME=/h"}},
    {"the later of two entries wins", "A=1\nB=2\nA=3", {"B=2", "A=3"}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    // The kept text is wrapped as a PREBUNDLE_ENV entry between two host-only entries. When it
    // holds entries it replaces the host's whole environment, so neither LD_LIBRARY_PATH nor
    // DAW_ONLY appears in any expected list.
    const std::string entry = "PREBUNDLE_ENV=" + c.prebundle;
    EXPECT_EQ(For({"LD_LIBRARY_PATH=/opt/daw/lib", entry, "DAW_ONLY=1"}), c.expected);
  }
}

TEST(HelperEnvironment, AnEmptyPrebundleEnvironmentIsNotTaken)
{
  // With no NAME=value entry in the kept text, the host's environment is filtered as usual and the
  // PREBUNDLE_ENV entry itself is kept unchanged.
  for (const std::string_view prebundle : {"PREBUNDLE_ENV=", "PREBUNDLE_ENV=no entries at all"})
    EXPECT_EQ(For({"LD_LIBRARY_PATH=/opt/daw/lib", prebundle, "HOME=/h"}), (Entries{std::string(prebundle), "HOME=/h"}))
      << prebundle;
}

}  // namespace
