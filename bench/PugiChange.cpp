// PugiChange.cpp - Install's change to both files, with pugixml.
#include "bench/PugiChange.h"

#include <cstdio>
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

namespace {

// Adds one help title to two pugixml documents and writes a document back to disk.
// AppendDocCompilation adds the title's record to one, and AddTitleEntry adds its entry to the
// folder tree of the other. Both compare names without regard to case and return false when the
// key is already there. ReplaceDurably saves a document through a temporary file. Data sits in the
// "value" attribute of child elements, which the small helpers read and write.
void AddValue(pugi::xml_node parent, const char *pszName, const char *pszValue) {
  parent.append_child(pszName).append_attribute("value") = pszValue;
}

void AddValue(pugi::xml_node parent, const char *pszName, int nValue) {
  parent.append_child(pszName).append_attribute("value") = nValue;
}

// A missing child or attribute gives an empty string, not null, so the result can go straight to
// strcasecmp.
const char *ValueOf(pugi::xml_node node, const char *pszChild) {
  return node.child(pszChild).attribute("value").value();
}

// One more than the largest FolderOrder among the folders under parent.
int NextFolderOrder(pugi::xml_node parent) {
  // Orders 1, 2 and 5 give 6; no folders give 1, and a folder without a FolderOrder counts as 0.
  int nMax = 0;
  for (pugi::xml_node folder : parent.children("Folder")) {
    const int n = folder.child("FolderOrder").attribute("value").as_int();
    if (n > nMax)
      nMax = n;
  }
  return nMax + 1;
}

class CFileWriter : public pugi::xml_writer {
public:
  explicit CFileWriter(FILE *f) : m_f(f) {}
  void write(const void *pData, size_t nSize) override {
    // write cannot return an error, so a short write is remembered for the check after the save.
    if (fwrite(pData, 1, nSize, m_f) != nSize)
      m_bFailed = true;
  }
  bool m_bFailed = false;

private:
  FILE *m_f;
};

} // namespace

bool AppendDocCompilation(pugi::xml_document &dat, const std::string &key,
                          const std::string &chm, const std::string &chi, int nColNum) {
  // A missing element gives a null node whose child() is null too, so one test covers the whole
  // chain.
  pugi::xml_node docs =
      dat.child("XML").child("HTMLHelpDocInfo").child("DocCompilations");
  if (!docs)
    return false;
  for (pugi::xml_node d : docs.children("DocCompilation"))
    if (strcasecmp(ValueOf(d, "DocCompId"), key.c_str()) == 0)
      return false;
  pugi::xml_node d = docs.append_child("DocCompilation");
  AddValue(d, "DocCompId", key.c_str());
  AddValue(d, "DocCompLanguage", 1033);
  pugi::xml_node history = d.append_child("LocationHistory");
  AddValue(history, "ColNum", nColNum);
  AddValue(history, "TitleLocation", chm.c_str());
  AddValue(history, "IndexLocation", chi.c_str());
  AddValue(history, "LocationRef", "");
  AddValue(history, "Version", 1);
  return true;
}

bool AddTitleEntry(pugi::xml_document &col, const std::string &contents,
                   const std::string &key) {
  pugi::xml_node folder = col.child("XML").child("HTMLHelpCollection").child("Folders");
  if (!folder)
    return false;
  size_t nStart = 0;
  // "Tools\Editors" gives "Tools" with nStart 6, then "Editors" with nStart 14, past the size of
  // 13. Empty contents skip the loop, and the entry goes directly under Folders.
  while (nStart < contents.size()) {
    size_t nEnd = contents.find('\\', nStart);
    if (nEnd == std::string::npos)
      nEnd = contents.size();
    const std::string title = contents.substr(nStart, nEnd - nStart);
    nStart = nEnd + 1;
    pugi::xml_node found;
    for (pugi::xml_node child : folder.children("Folder"))
      if (strcasecmp(ValueOf(child, "TitleString"), title.c_str()) == 0) {
        found = child;
        break;
      }
    if (!found) {
      const int nOrder = NextFolderOrder(folder);
      found = folder.append_child("Folder");
      AddValue(found, "TitleString", title.c_str());
      AddValue(found, "FolderOrder", nOrder);
    }
    folder = found;
  }
  const std::string entry = "=" + key;
  // A duplicate can only turn up when the whole path already existed, because a folder created
  // above has no Folder children. A false return therefore leaves the document unchanged.
  for (pugi::xml_node child : folder.children("Folder"))
    if (strcasecmp(ValueOf(child, "TitleString"), entry.c_str()) == 0)
      return false;
  const int nOrder = NextFolderOrder(folder);
  pugi::xml_node title = folder.append_child("Folder");
  AddValue(title, "TitleString", entry.c_str());
  AddValue(title, "FolderOrder", nOrder);
  AddValue(title, "LangId", 1033);
  return true;
}

bool ReplaceDurably(pugi::xml_document &doc, const std::string &path) {
  const std::string temp = path + ".tmp";
  FILE *f = fopen(temp.c_str(), "wb");
  if (!f)
    return false;
  CFileWriter writer(f);
  doc.save(writer, "   ");
  // fflush must come before fsync, which only covers data already handed to the kernel.
  bool bOk = !writer.m_bFailed && fflush(f) == 0 && fsync(fileno(f)) == 0;
  // fclose stands first so that the file is closed even after an earlier failure.
  bOk = fclose(f) == 0 && bOk;
  if (!bOk || rename(temp.c_str(), path.c_str()) != 0)
    return false;
  const size_t nSlash = path.rfind('/');
  const std::string dir = nSlash == std::string::npos ? "." : path.substr(0, nSlash + 1);
  const int fdDir = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  // Syncing the folder makes the rename itself durable; the file is already replaced, so the
  // result does not affect the answer.
  if (fdDir >= 0) {
    fsync(fdDir);
    close(fdDir);
  }
  return true;
}
