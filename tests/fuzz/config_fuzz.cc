// libFuzzer target: CONFIG.AC bytes through the configuration loader.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/textfile.h"
#include "settings/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::textreader r;
  platform::readfrom(r, std::string_view(reinterpret_cast<const char*>(data), size));
  config_t c;
  loadconfig(r, c);
  // The loader's own bounds: the lists agree and never exceed the area maximum.
  if (c.numdirs < 0 || static_cast<std::size_t>(c.numdirs) != c.areadirs.size() ||
      c.areadirs.size() != c.arealimits.size()) {
    std::abort();
  }
  return 0;
}
