// The pass over one area as a row of phases, the same for a run and a preview.
#include "areas/pass.h"

#include <algorithm>
#include <new>

namespace {

constexpr char kHeading[] = "\n   *** %s ***\n";
constexpr char kNoMemory[] = "   memory allocation error: out of memory!\n";

// Read, look up, stamp and age: the area's entries with their files' facts.
bool readphases(const area_t& a, const config_t& c, board_t& board, const std::string& bytes,
                std::error_code readerror, listing_t& listing, entries_t& es, fbinfo_t& stats) {
  platform::textreader in;
  platform::readfrom(in, bytes);
  in.error = readerror;
  readlisting(in, a.deathrow, listing);
  if (listing.error) {
    board.fail(failure_t::unreadable, board.listingpath(a), listing.error.message());
    return false;
  }
  if (!makeroom(listing, es)) {
    board.fail(failure_t::memory, "", "");
    return false;
  }
  lookup(listing, a.dir, c, board.view(), es, board.held());
  if (es.error) {
    board.fail(failure_t::lookup, a.dir + es.failed, es.error.message());
    return false;
  }
  board.lookedup(a, listing, es);
  board.stamp(es, a);
  ageentries(es, c, stats);
  return true;
}

bool phases(const area_t& a, const config_t& c, board_t& board, fbinfo_t& totals) {
  std::string bytes;
  std::error_code readerror;
  if (!board.open(a, bytes, readerror)) return false;
  listing_t listing;
  // Kept from pass to pass: entries reuse the room their strings already have.
  static entries_t es;
  fbinfo_t stats;
  if (!readphases(a, c, board, bytes, readerror, listing, es, stats)) return false;

  board.analyzing();
  plan_t plan;
  decide(es, stats, a.limit, c.maxkill, a.deathrow, plan);
  std::vector<bool> done;
  for (std::uint32_t i : plan.leaving) done.push_back(board.transfer(es.at[i], a));
  // A cull stopped by maxkill, not by the limit: said once, after the transfers.
  if (a.limit > 0 && plan.stats.size > a.limit) {
    board.stillover(satsub(plan.stats.size, a.limit), c.maxkill);
  }
  settle(es, done, a.deathrow, plan);
  const bool resort = resorts(plan, c);
  if (resort) board.sorting(false);
  const std::vector<std::uint32_t> order = writeorder(es, plan, c);
  if (resort) board.sorting(true);

  // The lines read are done with; they go before the new listing is made, to keep
  // the pass's peak memory down.
  std::string().swap(listing.text);
  std::vector<line_t>().swap(listing.lines);
  // Written back in the listing's own line ends.
  const platform::lineend style = platform::fileends(bytes);
  std::string out =
      platform::inlineends(newlisting(listing, es, order, plan.stats, a.limit, a.deathrow), style);
  const bool placed = board.place(a, made_t{listing, es, plan, order, bytes}, std::move(out));
  addtotals(totals, plan.stats, a.deathrow);
  return placed && std::find(done.begin(), done.end(), false) == done.end();
}

}  // namespace

void sayfailure(const failurewords_t& words, failure_t why, const std::string& path,
                const std::string& reason) {
  if (why == failure_t::memory) {
    platform::say(kNoMemory);
    return;
  }
  platform::say(
      fillin(why == failure_t::unreadable ? words.unreadable : words.lookup, path, reason));
}

std::vector<area_t> areasof(const config_t& c) {
  std::vector<area_t> areas;
  for (std::size_t i = 0; i < c.dirlst.size(); ++i) {
    areas.push_back(area_t{c.dirlst[i], c.lmtlst[i], false});
  }
  areas.push_back(area_t{c.deathrowdir, c.deathrowlmt, true});
  return areas;
}

bool runarea(const area_t& a, const config_t& c, board_t& board, fbinfo_t& totals) {
  platform::say(fillin(kHeading, a.dir));
  // Memory running out anywhere in the pass ends this pass alone: the board is left
  // as it was, and the other areas and the report go on.
  try {
    return phases(a, c, board, totals);
  } catch (const std::bad_alloc&) {
    board.fail(failure_t::memory, "", "");
    return false;
  }
}
