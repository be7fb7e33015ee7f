// Peers.h - one parser under test: ours on our file, or an XML library on
// the quoted file.
#pragma once

#include <cstddef>
#include <string>

class CBenchParser {
public:
  virtual ~CBenchParser() {}
  virtual const char *Name() const = 0;
  // Whether it reads our own layout (else the quoted file).
  virtual bool ReadsOwnLayout() const { return false; }
  // Called before each timed parse, untimed (rapidxml parses in place and
  // needs a fresh copy each time).
  virtual void Prepare(const std::string & /*text*/) {}
  // Parses the text into a document held until Clear; false on failure.
  virtual bool Parse(const std::string &text) = 0;
  virtual void Clear() = 0;
  // Writes the held document, indented, into a buffer of the peer's own
  // that it keeps from one save to the next (as a writer of file after
  // file would); answers the bytes written, 0 when the peer does not save.
  virtual size_t Save() { return 0; }
  // Loads a file into a held document (for the memory figures).
  virtual bool LoadFile(const char * /*pszPath*/) { return false; }
};

// ours, pugixml, rapidxml, tinyxml2, libxml2, expat; null past the end.
CBenchParser *MakeBenchParser(int nIndex);
