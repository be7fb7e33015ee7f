// registrar_ops.cpp - every registrar operation on a fuzzed hhcolreg.dat and
// a fuzzed .col file in a scratch Wine prefix. Each must answer 0 or 1 and
// report; it must never crash, hang or write outside the prefix.
//
// Input: byte 0 picks the operation and its arguments, byte 1 the
// collection number and flags, bytes 2-3 (little endian) the length of the
// hhcolreg.dat part; the rest is the .col file (written as both collection
// files of the example environment).
#include "platform/posix/PrefixPlatform.h"
#include "registrar/RUVURari.h"
#include "support/FaultPlatform.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Refuses every host-absolute path (a prefix reaches those through Z:,
// which this scratch prefix lacks), so that a fuzzed ColName cannot make
// the target read a device or write the host's files.
class CGuardPlatform : public CFaultPlatform {
public:
  // Wraps the machine of the real prefix platform. The overrides below test the path first and
  // pass the call on unchanged when it is not refused.
  explicit CGuardPlatform(const CMachine &inner) : CFaultPlatform(inner) {}
  // True for a path with exactly one leading slash: "/etc/passwd" and "/" are refused, while
  // "//server/share", "C:\Help\w.chm" and null go on to the base class.
  static bool Outside(const char *p) { return p && p[0] == '/' && p[1] != '/'; }
  // Leaves the error code a caller would look up after a failed call, and answers false so that
  // the overrides can return it straight from a conditional expression.
  bool Refuse() {
    SetLastError(PLATFORM_ERROR_ACCESS_DENIED);
    return false;
  }
  bool ReadWholeFile(const char *p, char **ppData, size_t *pnSize) override {
    return Outside(p) ? Refuse() : CFaultPlatform::ReadWholeFile(p, ppData, pnSize);
  }
  bool ReadWholeFileAndIdentity(const char *p, char **ppData, size_t *pnSize,
                                CFileIdentity &identity) override {
    return Outside(p)
               ? Refuse()
               : CFaultPlatform::ReadWholeFileAndIdentity(p, ppData, pnSize, identity);
  }
  bool QueryFileIdentity(const char *p, CFileIdentity &identity) override {
    return Outside(p) ? Refuse() : CFaultPlatform::QueryFileIdentity(p, identity);
  }
  bool ReplaceWholeFile(const char *p, const void *pData, size_t n) override {
    return Outside(p) ? Refuse() : CFaultPlatform::ReplaceWholeFile(p, pData, n);
  }
  bool ReplaceWholeFileFrom(const char *p, CFileProducer &producer) override {
    return Outside(p) ? Refuse() : CFaultPlatform::ReplaceWholeFileFrom(p, producer);
  }
  std::unique_ptr<CStagedFile> StageWholeFileFrom(const char *p,
                                                  CFileProducer &producer) override {
    // The result here is a pointer, so Refuse is called just for its error code and null reports
    // the failure.
    if (Outside(p)) {
      Refuse();
      return nullptr;
    }
    return CFaultPlatform::StageWholeFileFrom(p, producer);
  }
  bool ProbeFile(const char *p) override {
    return Outside(p) ? Refuse() : CFaultPlatform::ProbeFile(p);
  }
  bool DeleteFile(const char *p) override {
    return Outside(p) ? Refuse() : CFaultPlatform::DeleteFile(p);
  }
  bool CopyFile(const char *pFrom, const char *pTo) override {
    // Either end of the copy can come from fuzzed data: the source could be a device, the target a
    // host file. One outside path is enough to refuse.
    return Outside(pFrom) || Outside(pTo) ? Refuse()
                                          : CFaultPlatform::CopyFile(pFrom, pTo);
  }
};

// Set once by MakePrefix and needed until RemovePrefix runs at exit. The exit handler is
// registered after this global is constructed, so it runs before the string is destroyed.
std::string g_Prefix;
std::string g_HelpDir; // host path of C:\ProgramData\Microsoft\HTML Help

// Replaces the whole file; a size of 0 leaves it empty. A failure aborts, because the run would
// otherwise go on with the files of an earlier input.
void WriteHost(const std::string &path, const char *pData, size_t nSize) {
  FILE *f = fopen(path.c_str(), "wb");
  if (!f)
    abort();
  if (nSize && fwrite(pData, 1, nSize, f) != nSize)
    abort();
  fclose(f);
}

// A file that cannot be opened reads as an empty string, the same as an empty file. MakePrefix
// relies on this to notice a missing system.reg.
std::string ReadHost(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in),
                     std::istreambuf_iterator<char>());
}

void MakePrefix() {
  // The files are rewritten for each input, so a memory-backed folder is preferred where it is
  // writable.
  const char *pszBase = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  std::string templ = std::string(pszBase) + "/shelver-fuzz-XXXXXX";
  // mkdtemp overwrites the six X's in place, so it needs the string's own writable buffer;
  // afterwards templ holds the real folder name.
  if (!mkdtemp(&templ[0]))
    abort();
  g_Prefix = templ;
  // Parents stand before their children, because mkdir makes one level at a time.
  const char *const folders[] = {"/drive_c",
                                 "/drive_c/ProgramData",
                                 "/drive_c/ProgramData/Microsoft",
                                 "/drive_c/ProgramData/Microsoft/HTML Help",
                                 "/drive_c/windows",
                                 "/drive_c/windows/Help",
                                 "/dosdevices"};
  for (const char *pszFolder : folders)
    mkdir((g_Prefix + pszFolder).c_str(), 0755);
  // The link target is relative to the dosdevices folder, so "../drive_c" leads to the prefix's
  // own drive_c and C: paths stay inside the scratch folder.
  if (symlink("../drive_c", (g_Prefix + "/dosdevices/c:").c_str()) != 0)
    abort();
  const std::string reg = ReadHost(SHELVER_SOURCE_DIR "/examples/prefix/system.reg");
  if (reg.empty())
    abort();
  WriteHost(g_Prefix + "/system.reg", reg.data(), reg.size());
  g_HelpDir = g_Prefix + "/drive_c/ProgramData/Microsoft/HTML Help";
}

size_t g_nMessages = 0;

// pUser is the size_t total that the fuzz target passes in. Taking strlen reads the text up to its
// terminator, so a sanitizer can see a text that lacks one.
void OnMessage(const char *pszText, void *pUser) {
  // Every message must be a whole, readable text.
  *static_cast<size_t *>(pUser) += strlen(pszText);
  ++g_nMessages;
}
// Adds to the total but leaves g_nMessages alone: a parser diagnostic does not count as the
// operation saying what it did.
void OnDiagnostic(int, const char *pszText, int, int, void *pUser) {
  *static_cast<size_t *>(pUser) += strlen(pszText);
}

// Ordinary paths beside edge cases: empty, doubled and trailing separators, and a separator alone.
// The index is taken modulo 6, so a new entry needs that number changed too.
const char *const kContents[] = {"Widget SDK\\Reference",
                                 "Getting Started",
                                 "Reference\\Languages",
                                 "",
                                 "A\\\\B\\",
                                 "\\"};
const char *const kKeys[] = {"{6F1C2A10-3B4D-4E5F-8A9B-0C1D2E3F4A51}",
                             "{0B5E7A42-91C3-4D8E-A6F2-3C7B19D04E85}", nullptr, "x"};
const char *const kRefs[] = {"MSDNEX-DISC", "NEW-DISC", nullptr, ""};
// Eight entries, to match the three bits that pick one; the list includes negative numbers and the
// largest int.
const int kColNums[] = {-1, 1, 3, 0, 2, 7, -2, 2147483647};

// Uses the error_code form, since an exception leaving an exit handler would end the process
// through std::terminate.
void RemovePrefix() {
  std::error_code ec;
  std::filesystem::remove_all(g_Prefix, ec);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  MakePrefix();
  // Each fork-mode job makes a prefix of its own; it goes when the job ends.
  atexit(RemovePrefix);
  // Both platforms are static because the registrars of later inputs still work through them after
  // this function has returned. The prefix must be complete before the platform is created on it.
  static CWinePrefixPlatform *pInner = CreateWinePrefixPlatform(g_Prefix.c_str());
  static CGuardPlatform guard(pInner->Machine());
  InstallMachine(guard.Machine());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t nSize) {
  if (nSize < 4)
    return 0;
  const unsigned nOp = pData[0];
  const unsigned nFlags = pData[1];
  // Bytes 0x10 0x01 give 0x0110, or 272. When fewer bytes remain, the length is cut to what is
  // there and the .col part is empty.
  size_t nDat = (size_t)pData[2] | ((size_t)pData[3] << 8);
  const char *pRest = reinterpret_cast<const char *>(pData + 4);
  const size_t nRest = nSize - 4;
  if (nDat > nRest)
    nDat = nRest;
  // All three files are written anew before the registrar is constructed, so changes an earlier
  // input made to them do not carry over.
  WriteHost(g_HelpDir + "/hhcolreg.dat", pRest, nDat);
  WriteHost(g_HelpDir + "/MSDNEX.col", pRest + nDat, nRest - nDat);
  WriteHost(g_HelpDir + "/MSDNTOOLS.col", pRest + nDat, nRest - nDat);

  // The fields of byte 0 overlap. 0x29 is 41: 41 % 8 picks operation 1 (Remove), 41 >> 3 is 5 and
  // picks the lone separator, 41 >> 5 is 1 and picks the second key.
  const char *pszContents = kContents[(nOp >> 3) % 6];
  const char *pszKey = kKeys[(nOp >> 5) % 4];
  // Byte 1 has separate bits. 0xA9 gives collection entry 1 (bits 0-2), reference entry 1 (bits
  // 3-4), backup on (bit 5), rebuild off (bit 6) and a title version of 1 (bit 7).
  const char *pszRef = kRefs[(nFlags >> 3) % 4];
  const int nColNum = kColNums[nFlags & 7];
  const int bBackup = (nFlags >> 5) & 1;
  const int bRebuild = (nFlags >> 6) & 1;

  // Declared before the registrar, so it is destroyed after it and the callbacks' pointer stays
  // valid for the registrar's whole life.
  size_t nTexts = 0;
  g_nMessages = 0;
  CHelpRegistrar reg;
  reg.SetMessageCallback(OnMessage, &nTexts);
  reg.SetParserCallback(OnDiagnostic, &nTexts);
  int nResult = 0;
  switch (nOp % 8) {
  case 0:
    nResult = reg.Install(pszContents, "C:\\Help\\w.chm", "C:\\Help\\w.chi", pszKey,
                          pszRef, (int)(nFlags >> 7), nColNum, bBackup, bRebuild);
    break;
  case 1:
    nResult = reg.Remove(pszContents, pszKey, nColNum, bBackup, bRebuild);
    break;
  case 2: {
    int nLevel = -1;
    char szKey[64];
    // The size passed is 63, one less than the buffer. On success a terminator must stand within
    // the 64 bytes; strnlen looks no further than that. After a failure szKey is left unread, as
    // it was not initialised.
    nResult =
        reg.CheckCOL(pszContents, pszKey, nColNum, &nLevel, szKey, (int)sizeof szKey - 1);
    if (nResult && strnlen(szKey, sizeof szKey) == sizeof szKey)
      abort();
    break;
  }
  case 3:
    nResult = reg.CheckDocCompilation(pszKey, nColNum);
    break;
  case 4:
    nResult = reg.InstallLocation(pszRef, "Title", "C:\\Help\\", "Vol 1", nColNum,
                                  bBackup, bRebuild);
    break;
  case 5:
    nResult = reg.CheckLocation(pszRef);
    break;
  case 6:
    nResult = reg.RemoveLocation(pszRef);
    break;
  default:
    // The accessors after a fresh discovery.
    nResult = reg.Reinitialize() != nullptr;
    // The accessors for folder and file name take a collection number, not an index, so the index
    // is translated first. Either may answer null, which is skipped.
    for (int i = 0; i < reg.GetCollectionCount(); ++i) {
      const int nNum = reg.GetCollectionNumber(i);
      if (const char *psz = reg.GetCollectionFolder(nNum))
        nTexts += strlen(psz);
      if (const char *psz = reg.GetCollectionFileName(nNum))
        nTexts += strlen(psz);
    }
    break;
  }
  if (nResult != 0 && nResult != 1) {
    fprintf(stderr, "operation %u answered %d\n", nOp % 8, nResult);
    abort();
  }
  // A file the operation wrote must parse again.
  const std::string dat(pRest, nDat);
  const std::string col(pRest + nDat, nRest - nDat);
  // The rows refer to dat and col rather than copying them, so both strings must outlive this
  // array.
  const struct {
    const char *pszName;
    const std::string &input;
  } written[] = {{"/hhcolreg.dat", dat}, {"/MSDNEX.col", col}, {"/MSDNTOOLS.col", col}};
  for (const auto &file : written) {
    const std::string now = ReadHost(g_HelpDir + file.pszName);
    // An unchanged file still holds the fuzzed bytes, which need not parse; the check is for
    // content that the operation changed.
    if (now == file.input)
      continue;
    CParser check;
    size_t nIgnored = 0;
    check.SetReportCallback(OnDiagnostic, &nIgnored);
    if (!check.ParseBuffer(now.c_str())) {
      fprintf(stderr, "operation %u wrote %s that does not parse\n", nOp % 8,
              file.pszName);
      abort();
    }
  }
  // Every operation says what it did or why it failed.
  if (nOp % 8 < 7 && g_nMessages == 0) {
    fprintf(stderr, "operation %u answered %d without a message\n", nOp % 8, nResult);
    abort();
  }
  return 0;
}
