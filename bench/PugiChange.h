// PugiChange.h - the change an Install makes, written with pugixml: the
// peer of our Install in the benchmark, in-process (warm) and as a program
// of its own (fresh).
#pragma once

#include <pugixml.hpp>

#include <string>

// Appends the title's DocCompilation (one LocationHistory in collection
// nColNum) to a loaded hhcolreg.dat; false when the key is there already
// or the file has no DocCompilations.
bool AppendDocCompilation(pugi::xml_document &dat, const std::string &key,
                          const std::string &chm, const std::string &chi, int nColNum);

// Finds the folders of the contents path (backslash-separated) in a loaded
// .col file, creating the missing ones, and appends the title entry under
// the innermost; false when the file has no Folders or the entry is there.
bool AddTitleEntry(pugi::xml_document &col, const std::string &contents,
                   const std::string &key);

// Writes the document to a temporary file beside the target, flushes it to
// the disk and renames it over the target, as our save does.
bool ReplaceDurably(pugi::xml_document &doc, const std::string &path);
