// regfile_lazy_vs_eager.cpp - the registry file read lazily against the
// whole-file reading kept in the test tree: on any bytes the two must show
// the same keys, names and values, write the same file, and stay the same
// through a few changes (the lazy one reading the bytes in place).
#include "platform/SystemRegistry.h"
#include "platform/posix/RegFile.h"
#include "tests/platform/EagerRegFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

template <typename File>
void Dump(const File &file, int nNode, int nDepth, std::string &out) {
  out += "[" + file.KeyPath(nNode) + "]\n";
  for (size_t i = 0; i < file.ValueCount(nNode); ++i) {
    const RegValue &v = file.Value(nNode, i);
    out += v.name + "=" + std::to_string(v.type) + ":" + v.data + "\n";
  }
  out += std::to_string(file.FindKey(file.KeyPath(nNode)) >= 0) + "\n";
  if (nDepth < 64)
    for (size_t i = 0; i < file.SubKeyCount(nNode); ++i)
      Dump(file, file.SubKey(nNode, i), nDepth + 1, out);
}

template <typename File> std::string Describe(const File &file) {
  std::string out;
  Dump(file, 0, 0, out);
  return out + "---\n" + file.Serialize(1, 2);
}

void Same(const CEagerRegFile &eager, const CRegFile &lazy, const char *pszWhen) {
  const std::string a = Describe(eager), b = Describe(lazy);
  if (a != b) {
    fprintf(stderr, "%s:\neager:\n%s\n---\nlazy:\n%s\n", pszWhen, a.c_str(), b.c_str());
    abort();
  }
}

// The first key with a section of its own, found the same way in both.
template <typename File> std::string SomeKey(const File &file) {
  int nNode = 0;
  for (int i = 0; i < 4 && file.SubKeyCount(nNode); ++i)
    nNode = file.SubKey(nNode, 0);
  return file.KeyPath(nNode);
}

// Every key of the whole-file reading by its path, in file order.
void KeyPaths(const CEagerRegFile &file, int nNode, int nDepth,
              std::vector<std::string> &out) {
  out.push_back(file.KeyPath(nNode));
  if (nDepth < 64)
    for (size_t i = 0; i < file.SubKeyCount(nNode); ++i)
      KeyPaths(file, file.SubKey(nNode, i), nDepth + 1, out);
}

// What a lookup by path shows: the key's path, name and values.
template <typename File> std::string Asked(const File &file, const std::string &path) {
  int nNode = file.FindKey(path);
  if (nNode < 0)
    return "-";
  std::string out = file.KeyPath(nNode) + " " + file.KeyName(nNode) + "\n";
  for (size_t i = 0; i < file.ValueCount(nNode); ++i) {
    const RegValue &v = file.Value(nNode, i);
    out += v.name + "=" + std::to_string(v.type) + ":" + v.data + "\n";
  }
  return out;
}

std::string OtherCase(std::string s, size_t nSeed) {
  for (size_t i = 0; i < s.size(); ++i) {
    char &c = s[i];
    if ((i + nSeed) % 2 && c >= 'a' && c <= 'z')
      c = (char)(c - 'a' + 'A');
    else if ((i + nSeed) % 3 == 0 && c >= 'A' && c <= 'Z')
      c = (char)(c - 'A' + 'a');
  }
  return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t nSize) {
  const std::string text(reinterpret_cast<const char *>(pData), nSize);
  CEagerRegFile eager;
  CRegFile lazy;
  eager.Parse(text.data(), text.size());
  // The lazy one reads the fuzzer's own bytes where they are, as it reads a
  // mapped file: nothing after them, so the sanitizer sees any read past
  // the end.
  lazy.Parse(reinterpret_cast<const char *>(pData), nSize, nullptr);
  // Keys asked for by path before anything is walked (deepest first, in
  // other letter cases, some left out), then the whole walk.
  std::vector<std::string> paths;
  KeyPaths(eager, 0, 0, paths);
  paths.push_back("Software\\Microsoft\\HTML Help Collections");
  for (size_t i = paths.size(); i-- > 0;) {
    if (i % 3 == 1)
      continue;
    const std::string asked = OtherCase(paths[i], i);
    if (Asked(eager, asked) != Asked(lazy, asked)) {
      fprintf(stderr, "asked for %s\n", asked.c_str());
      abort();
    }
  }
  Same(eager, lazy, "as read");
  const std::string key = SomeKey(lazy);
  RegValue v;
  v.name = "Fuzz";
  v.type = PLATFORM_REG_SZ;
  v.data = std::string("x\0\0\0", 4);
  if (eager.SetValue(key, v) != lazy.SetValue(key, v))
    abort();
  Same(eager, lazy, "after SetValue");
  bool bEager = false, bLazy = false;
  if (eager.CreateKey(key + "\\New\\Key", &bEager) !=
          lazy.CreateKey(key + "\\New\\Key", &bLazy) ||
      bEager != bLazy)
    abort();
  if (eager.DeleteValue(key, "fuzz") != lazy.DeleteValue(key, "fuzz") ||
      eager.DeleteKey(key) != lazy.DeleteKey(key))
    abort();
  Same(eager, lazy, "after the changes");
  return 0;
}
