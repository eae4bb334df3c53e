// The read phase: a listing's text split into the preserved head and the pieces of
// its managed section, and the pieces left over past the entry bound.
#include "areas/areas.h"

void readlisting(platform::textreader& in, bool whole, listing_t& out) {
  out = listing_t{};
  std::string piece;
  // The preserved head, piece by piece so that long lines stay whole; a listing
  // without a marker line is all head.
  if (!whole) {
    bool ended = true;  // the last piece ended its line
    for (;;) {
      if (!platform::readpiece(in, piece, kListingRoom)) {
        if (!ended) out.head.push_back('\n');
        break;
      }
      if (ismarker(piece)) break;
      out.head += piece;
      ended = piece.back() == '\n';
    }
  }
  bool recent = false;
  while (platform::readpiece(in, piece, kListingRoom)) {
    if (isuploads(piece)) recent = true;
    out.pieces.push_back(piece_t{out.text.size(), piece.size(), recent});
    out.text += piece;
  }
  out.error = in.error;
}

std::string_view piecetext(const listing_t& l, const piece_t& p) {
  return std::string_view(l.text).substr(p.at, p.len);
}

carried_t carrypieces(const listing_t& l, std::size_t from, bool deathrow) {
  carried_t rest;
  bool recent = from > 0 && from <= l.pieces.size() && l.pieces[from - 1].recent;
  bool ended = true;  // the last piece ended its line
  for (std::size_t i = from; i < l.pieces.size(); ++i) {
    const std::string_view p = piecetext(l, l.pieces[i]);
    const bool marker = !deathrow && !recent && ended && isuploads(p);
    ended = p.back() == '\n';
    if (marker) {
      // The new listing writes its own uploads marker.
      recent = true;
      continue;
    }
    (recent ? rest.uploads : rest.entries) += p;
  }
  if (!rest.entries.empty() && rest.entries.back() != '\n') rest.entries.push_back('\n');
  if (!rest.uploads.empty() && rest.uploads.back() != '\n') rest.uploads.push_back('\n');
  return rest;
}
