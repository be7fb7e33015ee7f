// PugiInstall.cpp - the pugixml program making the same change as one
// Install with a contents path, as a fresh process: load hhcolreg.dat and
// the .col file, look for the key, append the DocCompilation, find the
// folders and append the title entry, save both files. Both saves are
// flushed atomic replaces, as ours are.
//
//   shelver_bench_pugixml DAT COL CONTENTS CHM CHI KEY COLNUM
#include "bench/PugiChange.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv) {
  if (argc != 8) {
    fprintf(stderr, "usage: shelver_bench_pugixml DAT COL CONTENTS CHM CHI KEY COLNUM\n");
    return 2;
  }
  const char *pszDat = argv[1], *pszCol = argv[2];
  pugi::xml_document dat, col;
  if (!dat.load_file(pszDat) || !col.load_file(pszCol)) {
    fprintf(stderr, "cannot load %s or %s\n", pszDat, pszCol);
    return 1;
  }
  if (!AppendDocCompilation(dat, argv[6], argv[4], argv[5], atoi(argv[7])) ||
      !AddTitleEntry(col, argv[3], argv[6])) {
    fprintf(stderr, "the title is there already, or a section is missing\n");
    return 1;
  }
  if (!ReplaceDurably(dat, pszDat) || !ReplaceDurably(col, pszCol)) {
    fprintf(stderr, "cannot save %s or %s\n", pszDat, pszCol);
    return 1;
  }
  return 0;
}
