// HelpEnvironment.h - CHelpEnvironment, what the file models ask of the
// discovered help environment.
//
// Cleaning a title out of a file needs the default collection, the paths
// of the files to write and the language of the request; discovery knows
// them, the models do not. A model is handed this interface and asks it,
// so that it depends on nothing above itself.
#pragma once

class CHelpEnvironment {
public:
  // The default collection's number, or -1 when there is none.
  virtual int DefaultCollection() = 0;
  // The .col file of a collection (-1: the default), and its file name
  // alone; null when the collections table has no such row.
  virtual const char *CollectionFilePath(int nColNum) = 0;
  virtual const char *CollectionFileName(int nColNum) = 0;
  // Where hhcolreg.dat is, and its name as messages show it.
  virtual const char *ColRegFilePath() = 0;
  virtual const char *ColRegFileName() = 0;
  // The language id the registrar's requests carry.
  virtual int LanguageId() = 0;

protected:
  CHelpEnvironment() = default;
  ~CHelpEnvironment() = default;
  CHelpEnvironment(const CHelpEnvironment &) = default;
  CHelpEnvironment &operator=(const CHelpEnvironment &) = default;
};
