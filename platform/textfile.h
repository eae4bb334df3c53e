// DOS text files. Reading drops every CR byte and stops at the first 0x1A (Ctrl-Z);
// lines come back in pieces of at most a given length, line end included. Writing
// turns every line end into CR LF. Other bytes, NUL and code page 437 among them,
// pass through untouched.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/platform.h"

namespace platform {

// The byte that ends the text of a DOS file.
inline constexpr char kCtrlZ = 0x1a;

// `text` with each "\n" turned into CR LF, as every written text file has it.
std::string dostext(std::string_view text);

// Reads a file, or text held in memory when `source` is null.
struct textreader {
  const file* source = nullptr;
  std::string_view memory;
  char buf[65536];
  std::size_t pos = 0;
  std::size_t len = 0;
  bool ended = false;  // end of data (end of file or Ctrl-Z) reached
  std::error_code error;
};

void readfrom(textreader& r, const file& f);
void readfrom(textreader& r, std::string_view text);

// Reads the next piece of a line into `line`: up to and including its line end, but
// never more than `room` characters. False when nothing is left to read.
bool readpiece(textreader& r, std::string& line, std::size_t room);

// Buffered writer; the first error sticks and later writes are skipped.
struct textwriter {
  const file* target = nullptr;  // null: the text stays in `buf`
  std::string buf;
  std::error_code error;
};

void writeto(textwriter& w, const file& f);
// Keeps everything written in `w.buf`, with CR LF line ends, writing no file.
void writetomemory(textwriter& w);
// Adds `text`, each "\n" becoming CR LF.
void put(textwriter& w, std::string_view text);
// Adds raw bytes, unchanged.
void putraw(textwriter& w, std::string_view bytes);
// Hands everything buffered to the file; returns the first error met.
std::error_code flush(textwriter& w);

}  // namespace platform
