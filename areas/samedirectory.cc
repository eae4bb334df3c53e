// Directories told apart by the file system's identity.
#include "areas/samedirectory.h"

#include "platform/platform.h"

// Stats both paths and compares volume and index numbers, so a missing path or a plain file gives
// false even when both spellings are equal.
bool samedirectory(const std::string& a, const std::string& b) {
  platform::fileinfo ia, ib;
  if (platform::statfollow(a.empty() ? "." : a, ia) || !ia.directory ||
      platform::statfollow(b.empty() ? "." : b, ib) || !ib.directory) {
    return false;
  }
  if ((ia.volume | ia.index) == 0 || (ib.volume | ib.index) == 0) return a == b;
  return ia.volume == ib.volume && ia.index == ib.index;
}
