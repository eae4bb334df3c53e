// Putting a written listing in place, as one step that needs nothing of the pass.
#include "areas/write/placement.h"

#include "areas/read/listing.h"

void place(placement_t& p) {
  const vfs::dirhandle& d = p.where();
  bool changed = false;
  lateuploads_t late;
  late.read = p.read;
  std::error_code ec =
      endlisting(d, p.name, p.temp, p.written, p.seen, true, late, changed, p.notowned);
  const std::string_view now = late.seen.empty() ? std::string_view(p.seen) : late.seen;
  // Windows replaces no file that is open.
  vfs::closefile(p.listing);
  p.made.add(late.lines);
  if (ec || changed) {
    p.how = ec ? place_t::writefailed : place_t::changed;
    p.reason = ec ? ec.message() : "";
    p.notowned.clear();
    p.temp = vfs::file();
    vfs::removein(d, kTempName);
    return;
  }
  if (!(ec = replacelisting(d, p.name))) {
    p.how = place_t::done;
    p.carried = carrybackuploads(d, p.name, now, late.was);
    return;
  }
  p.notowned.clear();
  p.how = afterfailure(d, p.name, now, p.made);
  p.reason = ec.message();
}
