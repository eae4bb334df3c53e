// DOS text files. Reading drops every CR byte (a file with CR bytes and no LF at all
// ends its lines with CR, as old Macintosh editors wrote them) and stops at the
// Ctrl-Z that ends the text; lines come back whole or in pieces of at most a given
// length, line end included. Writing turns every line end into CR LF. Other bytes,
// NUL and code page 437 among them, pass through untouched.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/platform.h"

namespace platform {

// Reads from offset 0 to the end with `readat`, the file `length` bytes long as far as
// is known; the error of the first read that fails.
using readat_t =
    std::function<std::error_code(std::int64_t offset, char* buf, std::size_t n, std::size_t& got)>;
std::error_code readwhole(std::int64_t length, const readat_t& readat, std::string& bytes);
// A file's bytes from its start to its end, whatever its position; the error of the
// first read that fails.
std::error_code readall(const file& f, std::string& bytes);
// The bytes of the plain file at `path`, never read through a symbolic link.
std::error_code readall(const std::string& path, std::string& bytes);
// The bytes of the plain file `name` in the held directory `d`.
std::error_code readall(const dirhandle& d, const std::string& name, std::string& bytes);

// The byte that ends the text of a DOS file.
inline constexpr char kCtrlZ = 0x1a;

// `text` with each "\n" turned into CR LF, as every written text file has it.
std::string dostext(std::string_view text);

// Where the text of a DOS file ends: at the first Ctrl-Z that nothing but Ctrl-Z,
// NUL, CR, LF, blank or TAB bytes follows; the whole length when there is none.
// Any other Ctrl-Z is a stray byte and is dropped when read.
std::size_t textend(std::string_view bytes);
// Whether a text ends its lines with CR alone: it holds CR bytes and no LF.
bool cronly(std::string_view text);

// How a text file ends its lines. A file is written back in its own style: a board
// kept on Linux reads LF alone, and a stray CR would end each of its lines.
enum class lineend { crlf, lf, cr };
// LF alone where every line end is a lone LF, CR alone where every one is a lone CR,
// CR LF otherwise (mixed, or no line end at all).
lineend lineendof(std::string_view text);
// The line ends of a file's bytes: of its text, up to where that ends.
lineend fileends(std::string_view bytes);
// The bytes of a line end in `style`.
std::string_view endbytes(lineend style);
// `crlftext`, in which every CR stands before an LF, with its line ends as `style`
// has them.
std::string inlineends(std::string crlftext, lineend style);

// Reads a file's text, or text held in memory.
struct textreader {
  std::string owned;      // a file's bytes, read whole
  std::string_view data;  // the text, up to where it ends
  std::size_t pos = 0;
  bool cronly = false;  // CR alone ends a line; otherwise CR bytes are dropped
  std::error_code error;
};

void readfrom(textreader& r, const file& f);
void readfrom(textreader& r, std::string_view text);

// Makes the first Ctrl-Z end the text, stray or not, as settings files have it.
void endatctrlz(textreader& r);

// Reads the next piece of a line into `line`: up to and including its line end, but
// never more than `room` characters. False when nothing is left to read.
bool readpiece(textreader& r, std::string& line, std::size_t room);
// Reads the next whole line, however long.
bool readline(textreader& r, std::string& line);
// Appends the rest of the text to `text`: the lines readline would give, one after
// another, read at once.
void readrest(textreader& r, std::string& text);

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
