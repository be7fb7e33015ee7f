// Documents.h - hhcolreg.dat-shaped documents for the benchmark.
#pragma once

#include <string>

// A registry file of nTitles DocCompilations (one LocationHistory each) in
// the library's own layout, written by our writer; its two collections are
// those of the example environment, so that it can stand in for its
// hhcolreg.dat.
std::string MakeRegistryDocument(int nTitles);

// The .col file of collection 3 (MSDNTOOLS.col) that goes with it: one
// folder "Vendor K" per 100 titles, each holding a folder "Reference" with
// the title entries of its titles in collection 3, in our layout.
std::string MakeCollectionDocument(int nTitles);

// The contents path of the title added to a file of nTitles titles: a
// folder chain that exists, in the middle of the file.
std::string InstallContents(int nTitles);

// The same bytes with every unquoted integer value put in double quotes,
// so that XML libraries read it.
std::string QuoteIntegers(const std::string &text);

// The key, title and index paths of the title numbered n: the same for
// our Install and the peer programs.
std::string TitleKey(int n);
std::string TitleFile(int n, const char *pszExtension);
