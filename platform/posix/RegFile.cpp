// RegFile.cpp - a Wine registry file read lazily, and the changes to it.
#include "platform/posix/RegFile.h"

#include "platform/Errors.h"
#include "platform/posix/RegText.h"
#include "platform/posix/WineText.h"

// One of m_pSections and m_pHeads is set at a time; the other methods rely on that. An empty file
// starts with the section index.
CRegFile::CRegFile() : m_pSections(new CRegSectionIndex(m_pText, 0)) {}

// The copy shares the text through the keeper and duplicates whichever index is in use, so
// changing one file leaves the other alone.
CRegFile::CRegFile(const CRegFile &other)
    : m_pText(other.m_pText), m_nText(other.m_nText), m_Keeper(other.m_Keeper) {
  if (other.m_pSections)
    m_pSections.reset(new CRegSectionIndex(*other.m_pSections));
  else
    m_pHeads.reset(new CRegHeadIndex(*other.m_pHeads));
}

CRegFile &CRegFile::operator=(const CRegFile &other) {
  if (this != &other) {
    // The copy is made in full before any member changes, so an exception while copying leaves
    // this object intact.
    CRegFile copy(other);
    m_pText = copy.m_pText;
    m_nText = copy.m_nText;
    m_Keeper = std::move(copy.m_Keeper);
    m_pHeads = std::move(copy.m_pHeads);
    m_pSections = std::move(copy.m_pSections);
  }
  return *this;
}

CRegFile::~CRegFile() = default;

// Copies the bytes, so the caller may free its buffer afterwards.
void CRegFile::Parse(const char *p, size_t n) { Parse(std::string(p, n)); }

void CRegFile::Parse(std::string &&text) {
  auto owned = std::make_shared<const std::string>(std::move(text));
  // The pointer is taken after the move, because a short string keeps its characters inside the
  // object and they change address when it moves.
  const char *p = owned->data();
  size_t n = owned->size();
  Parse(p, n, std::move(owned));
}

// The text is used in place, so p must stay valid for as long as the keeper lives. The head index
// is tried first, and the section index is built when Make returns none.
void CRegFile::Parse(const char *p, size_t n, std::shared_ptr<const void> keeper) {
  m_pText = n ? p : "";
  m_nText = n;
  m_Keeper = std::move(keeper);
  m_pSections.reset();
  m_pHeads = CRegHeadIndex::Make(m_pText, m_nText);
  if (!m_pHeads)
    m_pSections.reset(new CRegSectionIndex(m_pText, m_nText));
}

// Changes need the section index, and the switch to it is one-way until the next Parse. Look nodes
// up again afterwards, as DeleteValue and DeleteKey do.
CRegSectionIndex &CRegFile::Sections() {
  if (!m_pSections) {
    m_pSections.reset(new CRegSectionIndex(m_pText, m_nText));
    m_pHeads.reset();
  }
  return *m_pSections;
}

long CRegFile::CreateKey(const std::string &path, bool *pbCreated) {
  if (pbCreated)
    *pbCreated = false;
  // An existing key is answered from the head index, without building the section index.
  if (!m_pSections && FindKey(path) >= 0)
    return PLATFORM_OK;
  CRegSectionIndex &index = Sections();
  std::vector<std::string> parts = regtext::Components(path);
  int nNode = 0;
  size_t i = 0;
  std::string full;
  // Walks down the part that exists and collects the names as the file spells them. For A\B\C\D
  // with A\B present it stops at i = 2 with full as A\B, and the loop below adds C and D.
  for (; i < parts.size(); ++i) {
    const int nChild = index.FindSubKey(nNode, parts[i]);
    if (nChild < 0)
      break;
    nNode = nChild;
    if (!full.empty())
      full += '\\';
    full += index.KeyName(nNode);
  }
  if (i == parts.size())
    return PLATFORM_OK;
  for (; i < parts.size(); ++i) {
    // The lengths are checked before SectionOf adds anything, so a refused name leaves the file
    // unchanged.
    if (parts[i].size() > 255)
      return PLATFORM_ERROR_INVALID_PARAMETER;
    if (!full.empty())
      full += '\\';
    full += parts[i];
  }
  index.SectionOf(full);
  if (pbCreated)
    *pbCreated = true;
  return PLATFORM_OK;
}

namespace {

// Sets a value among a section's lines: in place, or in Wine's order of
// names (after the comments before the first value).
void SetLine(RegChangedSection &s, const RegValue &value) {
  // nAt equal to the line count means no place found yet. Among a and c, a new b goes to the line
  // of c, while d goes right after c, ahead of any trailing lines that are not values.
  size_t nAt = s.lines.size(), nAfterLast = 0;
  bool bSeen = false;
  for (size_t i = 0; i < s.lines.size(); ++i) {
    RegLine &line = s.lines[i];
    if (line.kind != RegLine::VALUE) {
      if (!bSeen && !line.raw.empty() && line.raw[0] == '#')
        nAfterLast = i + 1;
      continue;
    }
    int r = winetext::CompareNames1252(line.value.name, value.name);
    if (r == 0) {
      line.value.type = value.type;
      line.value.data = value.data;
      line.dirty = true;
      return;
    }
    // The first larger name fixes the place, but the scan goes on, since an equal name may still
    // follow if the lines are out of order.
    if (r > 0 && nAt == s.lines.size())
      nAt = i;
    bSeen = true;
    nAfterLast = i + 1;
  }
  if (nAt == s.lines.size())
    nAt = nAfterLast;
  RegLine line;
  line.kind = RegLine::VALUE;
  line.value = value;
  line.dirty = true;
  s.lines.insert(s.lines.begin() + (long)nAt, std::move(line));
}

} // namespace

long CRegFile::SetValue(const std::string &path, const RegValue &value) {
  if (FindKey(path) < 0)
    return PLATFORM_ERROR_BADKEY;
  CRegSectionIndex &index = Sections();
  RegChangedSection &s = index.Own((size_t)index.SectionOf(path));
  s.dirty = true;
  index.ForgetKeys();
  SetLine(s, value);
  return PLATFORM_OK;
}

long CRegFile::DeleteValue(const std::string &path, const std::string &name) {
  int nNode = FindKey(path);
  if (nNode < 0)
    return PLATFORM_ERROR_BADKEY;
  // A key without a section of its own has no values. Testing here avoids building the section
  // index for a value that is missing.
  if (Index().SectionOfKey(nNode) < 0 || FindValue(nNode, name) < 0)
    return PLATFORM_ERROR_FILE_NOT_FOUND;
  CRegSectionIndex &index = Sections();
  RegChangedSection &s = index.Own((size_t)index.SectionOfKey(index.FindSubKey(0, path)));
  for (size_t i = 0; i < s.lines.size(); ++i) {
    if (s.lines[i].kind == RegLine::VALUE &&
        winetext::CompareNames1252(s.lines[i].value.name, name) == 0) {
      s.lines.erase(s.lines.begin() + (long)i);
      s.dirty = true;
      index.ForgetKeys();
      return PLATFORM_OK;
    }
  }
  return PLATFORM_ERROR_FILE_NOT_FOUND;
}

long CRegFile::DeleteKey(const std::string &path) {
  int nNode = FindKey(path);
  if (nNode < 0)
    return PLATFORM_ERROR_FILE_NOT_FOUND;
  // The root and keys that still have sub-keys are refused.
  if (nNode == 0 || SubKeyCount(nNode) != 0)
    return PLATFORM_ERROR_ACCESS_DENIED;
  CRegSectionIndex &index = Sections();
  nNode = index.FindSubKey(0, path);
  std::string full = index.KeyPath(nNode);
  // A\B\C gives A\B, and a top-level key gives the empty path.
  std::string parent =
      full.substr(0, full.rfind('\\') == std::string::npos ? 0 : full.rfind('\\'));
  int nParent = index.FindSubKey(0, parent);
  // This has to be worked out before the section is erased, while the parent still counts this key
  // as its child. The root, node 0, is left out.
  bool bLastChild =
      nParent > 0 && index.SubKeyCount(nParent) == 1 && index.SectionOfKey(nParent) < 0;
  int nSection = index.SectionOfKey(nNode);
  if (nSection >= 0)
    index.EraseSection((size_t)nSection);
  index.ForgetKeys();
  // A key in between existed only through this one; it needs a section of
  // its own now, as Wine writes one for a key without sub-keys.
  if (bLastChild)
    index.SectionOf(parent);
  return PLATFORM_OK;
}
