// RegTextValue.h - the lines of a Wine registry file's sections: value lines
// ("name"=data, @=data, hex data continued over lines) read into values.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct RegValue {
  std::string name; // "" is the default value
  uint32_t type = 0;
  std::string data;
};

// One line of a section (a value line with the lines its hex data continues
// on); a changed one is written again from its value.
struct RegLine {
  enum Kind { VALUE, TIME, OTHER } kind = OTHER;
  std::string raw; // as read; regenerated when dirty
  RegValue value;
  bool dirty = false;
};

namespace regtext {

// The end of the line at p (whose first line ends at pNext): hex data may
// continue on the next lines after a trailing backslash.
const char *LogicalLineEnd(const char *p, const char *pNext, const char *pEnd);

// A value line from p to pEnd (its end as LogicalLineEnd finds it) as a
// value; false when it is none.
bool ParseValueLine(const char *p, const char *pEnd, RegValue &v);

// The lines of a section's body from p to pEnd.
std::vector<RegLine> ReadLines(const char *p, const char *pEnd);

// The values of a section's body from p to pEnd, appended.
void ReadValues(const char *p, const char *pEnd, std::vector<RegValue> &values);

} // namespace regtext
