// FaultTableTest.cpp - every file call of every operation fails once.
//
// A clean run of each operation records its file calls (read, identity,
// replace, probe, delete, copy, each with its path). Then, for every one of those
// calls in turn, the operation runs again on the same starting files with
// exactly that call failing (a replace also fails part-way through its
// write): it must answer as the table says, report the failure, and leave
// every file either byte-identical to before or byte-identical to the
// clean run's result, with nothing else left behind.
#include "RegistrarFixture.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Records every file call on its way to the machine's fault wrapper.
class CTracePlatform : public CFaultPlatform {
public:
  struct Call {
    FaultOp op;
    std::string path;
  };
  explicit CTracePlatform(const CMachine &inner) : CFaultPlatform(inner) {}
  std::vector<Call> calls;

  bool ReadWholeFile(const char *p, char **ppData, size_t *pnSize) override {
    calls.push_back({FAULT_READ_FILE, p ? p : ""});
    return CFaultPlatform::ReadWholeFile(p, ppData, pnSize);
  }
  bool ReadWholeFileAndIdentity(const char *p, char **ppData, size_t *pnSize,
                                CFileIdentity &identity) override {
    calls.push_back({FAULT_READ_FILE, p ? p : ""});
    return CFaultPlatform::ReadWholeFileAndIdentity(p, ppData, pnSize, identity);
  }
  bool QueryFileIdentity(const char *p, CFileIdentity &identity) override {
    calls.push_back({FAULT_FILE_IDENTITY, p ? p : ""});
    return CFaultPlatform::QueryFileIdentity(p, identity);
  }
  bool ReplaceWholeFile(const char *p, const void *pData, size_t n) override {
    calls.push_back({FAULT_REPLACE_FILE, p ? p : ""});
    return CFaultPlatform::ReplaceWholeFile(p, pData, n);
  }
  bool ReplaceWholeFileFrom(const char *p, CFileProducer &producer) override {
    calls.push_back({FAULT_REPLACE_FILE, p ? p : ""});
    return CFaultPlatform::ReplaceWholeFileFrom(p, producer);
  }
  std::unique_ptr<CStagedFile> StageWholeFileFrom(const char *p,
                                                  CFileProducer &producer) override {
    calls.push_back({FAULT_REPLACE_FILE, p ? p : ""});
    return CFaultPlatform::StageWholeFileFrom(p, producer);
  }
  bool ProbeFile(const char *p) override {
    calls.push_back({FAULT_PROBE_FILE, p ? p : ""});
    return CFaultPlatform::ProbeFile(p);
  }
  bool DeleteFile(const char *p) override {
    calls.push_back({FAULT_DELETE_FILE, p ? p : ""});
    return CFaultPlatform::DeleteFile(p);
  }
  bool CopyFile(const char *pFrom, const char *pTo) override {
    calls.push_back(
        {FAULT_COPY_FILE, std::string(pFrom ? pFrom : "") + " -> " + (pTo ? pTo : "")});
    return CFaultPlatform::CopyFile(pFrom, pTo);
  }
};

typedef std::map<std::string, std::string> FileBytes;

const char *OpName(FaultOp op) {
  switch (op) {
  case FAULT_READ_FILE:
    return "read";
  case FAULT_REPLACE_FILE:
    return "replace";
  case FAULT_WRITE_PARTIAL:
    return "partial write";
  case FAULT_PROBE_FILE:
    return "probe";
  case FAULT_DELETE_FILE:
    return "delete";
  case FAULT_COPY_FILE:
    return "copy";
  case FAULT_FILE_IDENTITY:
    return "identity";
  default:
    return "?";
  }
}

// The last path component of a Windows path (or of a copy's source).
std::string FileName(const std::string &path) {
  std::string source = path.substr(0, path.find(" -> "));
  const size_t n = source.find_last_of("\\/");
  return n == std::string::npos ? source : source.substr(n + 1);
}

struct Operation {
  const char *pszName;
  // The operation's last message when its .col file cannot be read.
  const char *pszNoCol;
  std::function<int(CHelpRegistrar &)> run;
  // Reinitialize resets the registrar, callbacks included, before it
  // discovers: it reports nothing and answers null on failure.
  bool bSilent = false;
};

bool Has(const std::vector<std::string> &messages, const std::string &text) {
  for (const std::string &message : messages)
    if (message == text)
      return true;
  return false;
}

class FaultTable : public RegistrarFixture {
protected:
  FaultTable() {
    // Index files beside both collections, so that a rebuild deletes one.
    WriteFile(std::string(kCol1FolderRel) + "MSDNVS98.chw", "index 1");
    WriteFile(std::string(kCol3FolderRel) + "MSDNQTR.chw", "index 3");
    start = Snapshot();
  }

  FileBytes Snapshot() const {
    FileBytes files;
    const fs::path drive = machine.HostPath("");
    for (const auto &entry : fs::recursive_directory_iterator(drive)) {
      if (!entry.is_regular_file())
        continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::ostringstream bytes;
      bytes << in.rdbuf();
      files[fs::relative(entry.path(), drive).generic_string()] = bytes.str();
    }
    return files;
  }

  // Puts the starting files back: rewrites every one, removes the rest.
  void Restore() {
    const FileBytes now = Snapshot();
    for (const auto &file : now)
      if (!start.count(file.first)) {
        fs::remove(machine.HostPath("") / file.first);
      }
    for (const auto &file : start)
      if (now.count(file.first) == 0 || now.at(file.first) != file.second)
        WriteFile(file.first, file.second);
  }

  // Each file is as it was before or as the clean run left it.
  void ExpectOldOrNew(const FileBytes &after, const FileBytes &clean) {
    for (const auto &file : after) {
      const bool bOld = start.count(file.first) && start.at(file.first) == file.second;
      const bool bNew = clean.count(file.first) && clean.at(file.first) == file.second;
      EXPECT_TRUE(bOld || bNew) << file.first << " is neither the old nor the new file";
    }
    for (const auto &file : start) {
      if (!after.count(file.first)) {
        EXPECT_FALSE(clean.count(file.first)) << file.first << " vanished";
      }
    }
  }

  FileBytes start;
};

} // namespace

TEST_F(FaultTable, EveryFileCallOfEveryOperationFailsOnce) {
  const std::string chm = Win("Help\\Widgets\\widgets.chm");
  const std::string chi = Win("Help\\Widgets\\widgets.chi");
  const char *const kNewKey = "{0B5E7A42-91C3-4D8E-A6F2-3C7B19D04E85}";
  const std::vector<Operation> operations = {
      {"Install new title, backup and rebuild", "Unable to parse COL file ::Install",
       [&](CHelpRegistrar &r) {
         return r.Install("Widget SDK\\Reference", chm.c_str(), chi.c_str(), kNewKey,
                          "WidgetDisc", 1, 3, 1, 1);
       }},
      {"Install over a registered title", "Unable to parse COL file ::Install",
       [&](CHelpRegistrar &r) {
         return r.Install("Visual Tools", chm.c_str(), chi.c_str(), kToolsKey,
                          kToolsLocation, 2, 1, 0, 0);
       }},
      {"Remove from one collection, backup and rebuild",
       "Unable to parse COL file :CleanCOLfile",
       [&](CHelpRegistrar &r) { return r.Remove("Visual Tools", kToolsKey, 1, 1, 1); }},
      {"Remove from every collection", "Unable to parse COL file :CleanCOLfile",
       [&](CHelpRegistrar &r) { return r.Remove(nullptr, kToolsKey, -2, 0, 0); }},
      {"InstallLocation, backup and rebuild", nullptr,
       [&](CHelpRegistrar &r) {
         return r.InstallLocation("NewDisc", "New Disc", Win("Help\\").c_str(), "Vol 2",
                                  3, 1, 1);
       }},
      {"RemoveLocation", nullptr,
       [&](CHelpRegistrar &r) { return r.RemoveLocation(kToolsLocation); }},
      {"CheckLocation", nullptr,
       [&](CHelpRegistrar &r) { return r.CheckLocation(kToolsLocation); }},
      {"CheckCOL", "Unable to parse COL file :CheckCOL",
       [&](CHelpRegistrar &r) {
         int nLevel = 0;
         char szKey[64] = "";
         return r.CheckCOL("Visual Tools", kToolsKey, 1, &nLevel, szKey, 63);
       }},
      {"Reinitialize", nullptr,
       [&](CHelpRegistrar &r) { return r.Reinitialize() != nullptr ? 1 : 0; }, true},
      {"CheckDocCompilation", nullptr,
       [&](CHelpRegistrar &r) { return r.CheckDocCompilation(kToolsKey, 1); }},
  };

  // Each run gets a registrar of its own, as a new set-up program would.
  auto Run = [&](const Operation &operation) {
    CHelpRegistrar fresh;
    fresh.SetMessageCallback(&CollectMessage, &messages);
    fresh.SetParserCallback(&CollectDiagnostic, &diagnostics);
    return operation.run(fresh);
  };
  CTracePlatform trace(machine.Platform().Machine());
  const CMachine previous = InstallMachine(trace.Machine());
  int nInjected = 0;
  // Files the clock has moved well past, whose later loads in one operation
  // ask for their identity, and files just written, which are read again
  // at every load (the fixture rewrites them between runs, so which of the
  // two they are must not be left to the clock).
  for (const int64_t nClockShift : {10, -10}) {
    SCOPED_TRACE(nClockShift > 0 ? "settled files" : "files just written");
    machine.Faults().ShiftFileClock(nClockShift);
    for (const Operation &operation : operations) {
      SCOPED_TRACE(operation.pszName);
      Restore();
      ClearMessages();
      trace.calls.clear();
      const int nClean = Run(operation);
      const std::vector<CTracePlatform::Call> calls = trace.calls;
      const FileBytes clean = Snapshot();
      EXPECT_FALSE(calls.empty());

      // Each file call in turn; a replace also once as a write cut short.
      std::map<FaultOp, int> seen;
      std::vector<std::pair<FaultOp, CTracePlatform::Call>> points;
      for (const CTracePlatform::Call &call : calls) {
        points.push_back({call.op, call});
        if (call.op == FAULT_REPLACE_FILE)
          points.push_back({FAULT_WRITE_PARTIAL, call});
      }
      for (const auto &point : points) {
        const FaultOp op = point.first;
        const int n = ++seen[op];
        const std::string file = FileName(point.second.path);
        SCOPED_TRACE(std::string(OpName(op)) + " #" + std::to_string(n) + " " +
                     point.second.path);
        Restore();
        ClearMessages();
        machine.Faults().ResetCounts();
        machine.Faults().FailNth(op, n, 0);
        const int nResult = Run(operation);
        machine.Faults().DisarmAll();
        ++nInjected;
        ASSERT_EQ(machine.Faults().FaultsFired(), 1) << Transcript();
        if (operation.bSilent) {
          EXPECT_TRUE(messages.empty()) << Transcript();
          EXPECT_EQ(nResult, 0);
          ExpectOldOrNew(Snapshot(), clean);
          continue;
        }
        ASSERT_FALSE(messages.empty());
        const std::string last = messages.back();
        const bool bDat = file == "hhcolreg.dat";
        switch (op) {
        case FAULT_DELETE_FILE:
          // A .chw that cannot be deleted is reported; the operation goes on.
          EXPECT_EQ(nResult, nClean) << Transcript();
          EXPECT_TRUE(Has(messages,
                          "Unable to delete " + file.substr(0, file.size() - 4) + ".chw"))
              << Transcript();
          break;
        case FAULT_COPY_FILE:
          EXPECT_EQ(nResult, 0);
          EXPECT_TRUE(Has(messages, "Unable to back up " + file)) << Transcript();
          EXPECT_EQ(last, "Unable to backup " + file) << Transcript();
          break;
        case FAULT_REPLACE_FILE:
        case FAULT_WRITE_PARTIAL:
          EXPECT_EQ(nResult, 0);
          EXPECT_TRUE(Has(messages, "Unable to write " + file)) << Transcript();
          break;
        case FAULT_PROBE_FILE:
        case FAULT_READ_FILE:
        case FAULT_FILE_IDENTITY:
          if (bDat) {
            // Discovery reports the file it could not read. The operation
            // stops, unless it reads the file afresh later on (the
            // accessors discover on demand before the operation's own
            // discovery) and then does all of its work.
            EXPECT_TRUE(Has(messages, "Unable to parse DAT file")) << Transcript();
            if (nResult) {
              EXPECT_EQ(nResult, nClean);
              EXPECT_EQ(Snapshot(), clean);
            }
          } else {
            EXPECT_EQ(nResult, 0);
            ASSERT_NE(operation.pszNoCol, nullptr) << Transcript();
            EXPECT_TRUE(Has(messages, "Unable to parse COL file - " + point.second.path))
                << Transcript();
            EXPECT_EQ(last, operation.pszNoCol) << Transcript();
          }
          break;
        default:
          ADD_FAILURE() << "unexpected call";
        }
        ExpectOldOrNew(Snapshot(), clean);
      }
    }
  }
  machine.Faults().ShiftFileClock(0);
  InstallMachine(previous);
  // Every operation performs file calls, so the table is never empty.
  EXPECT_GT(nInjected, (int)operations.size());
  printf("I/O faults injected and survived: %d\n", nInjected);
}
