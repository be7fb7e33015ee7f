// PeVersion.cpp - reads the version resource of a Windows DLL or EXE back
// from its bytes and checks it against expected values:
//
//   pe_version FILE [NAME=VALUE]...
//
// NAME is a string of the resource (CompanyName, OriginalFilename, ...) or
// one of the fixed fields "FILEVERSION" and "PRODUCTVERSION" (a.b.c.d).
// Prints every field found; exit status 1 when the file has no version
// resource or a value differs, 2 on a usage error. Plain C++ on purpose, so
// that it reads PE files on any build machine; on Windows it also asks the
// system (GetFileVersionInfo) and fails when the system reads another
// version, since that is the reading Windows Installer and Explorer use.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

struct CBytes {
  std::vector<unsigned char> data;
  bool Has(size_t offset, size_t size) const {
    return offset <= data.size() && size <= data.size() - offset;
  }
  uint32_t U16(size_t offset) const {
    return Has(offset, 2) ? data[offset] | data[offset + 1] << 8 : 0;
  }
  uint32_t U32(size_t offset) const {
    return Has(offset, 4) ? U16(offset) | U16(offset + 2) << 16 : 0;
  }
};

struct CVersionInfo {
  std::string fileVersion, productVersion; // from VS_FIXEDFILEINFO
  std::map<std::string, std::string> strings;
};

std::string Dotted(uint32_t high, uint32_t low) {
  return std::to_string(high >> 16) + "." + std::to_string(high & 0xffff) + "." +
         std::to_string(low >> 16) + "." + std::to_string(low & 0xffff);
}

// A UTF-16 text of at most `units` code units ending at a 0; kept as ASCII
// with anything else as '?', which the expected values never hold.
std::string Utf16(const CBytes &bytes, size_t offset, size_t units, size_t *end) {
  std::string text;
  size_t i = 0;
  for (; i < units && bytes.Has(offset + 2 * i, 2); ++i) {
    uint32_t unit = bytes.U16(offset + 2 * i);
    if (unit == 0)
      break;
    text += unit < 0x80 ? char(unit) : '?';
  }
  if (end)
    *end = offset + 2 * (i + 1);
  return text;
}

size_t Align4(size_t offset) { return (offset + 3) & ~size_t(3); }

// One block of the version tree: wLength, wValueLength, wType, szKey, then
// the value and the child blocks, each on a 32-bit boundary.
struct CBlock {
  size_t start = 0, end = 0, value = 0, children = 0;
  uint32_t valueLength = 0, type = 0;
  std::string key;
};

bool ReadBlock(const CBytes &bytes, size_t start, size_t limit, CBlock &block) {
  uint32_t length = bytes.U16(start);
  if (length < 6 || start + length > limit || !bytes.Has(start, length))
    return false;
  block.start = start;
  block.end = start + length;
  block.valueLength = bytes.U16(start + 2);
  block.type = bytes.U16(start + 4);
  size_t keyEnd = 0;
  block.key = Utf16(bytes, start + 6, (length - 6) / 2, &keyEnd);
  block.value = Align4(keyEnd);
  // A text value's length counts UTF-16 units, a binary one's bytes.
  size_t valueBytes = block.type == 1 ? 2 * block.valueLength : block.valueLength;
  block.children = Align4(block.value + valueBytes);
  return block.value + valueBytes <= block.end;
}

template <typename Visit>
void EachChild(const CBytes &bytes, const CBlock &parent, Visit visit) {
  CBlock child;
  for (size_t at = parent.children; at < parent.end; at = Align4(child.end)) {
    if (!ReadBlock(bytes, at, parent.end, child))
      return;
    visit(child);
  }
}

bool ParseVersionInfo(const CBytes &bytes, size_t start, size_t size, CVersionInfo &info,
                      std::string &error) {
  CBlock root;
  if (!ReadBlock(bytes, start, start + size, root) || root.key != "VS_VERSION_INFO") {
    error = "the version resource does not begin with VS_VERSION_INFO";
    return false;
  }
  if (root.valueLength < 52 || bytes.U32(root.value) != 0xFEEF04BD) {
    error = "the version resource has no VS_FIXEDFILEINFO";
    return false;
  }
  info.fileVersion = Dotted(bytes.U32(root.value + 8), bytes.U32(root.value + 12));
  info.productVersion = Dotted(bytes.U32(root.value + 16), bytes.U32(root.value + 20));
  EachChild(bytes, root, [&](const CBlock &group) {
    if (group.key != "StringFileInfo")
      return;
    EachChild(bytes, group, [&](const CBlock &table) {
      EachChild(bytes, table, [&](const CBlock &entry) {
        info.strings[entry.key] = Utf16(bytes, entry.value, entry.valueLength, nullptr);
      });
    });
  });
  return true;
}

// The resource directory: type 16 (RT_VERSION), then its first name and
// first language; the leaf gives the data's address and size.
bool FindVersionResource(const CBytes &bytes, size_t &offset, size_t &size,
                         std::string &error) {
  if (bytes.U16(0) != 0x5A4D) {
    error = "not a PE file (no MZ header)";
    return false;
  }
  size_t pe = bytes.U32(0x3C);
  if (bytes.U32(pe) != 0x4550) {
    error = "not a PE file (no PE signature)";
    return false;
  }
  size_t coff = pe + 4;
  uint32_t sections = bytes.U16(coff + 2);
  size_t optional = coff + 20;
  size_t sectionTable = optional + bytes.U16(coff + 16);
  uint32_t magic = bytes.U16(optional);
  size_t directories = magic == 0x20b ? optional + 112 : optional + 96;
  uint32_t resourceRva = bytes.U32(directories + 2 * 8);
  if (resourceRva == 0) {
    error = "no resources";
    return false;
  }
  auto fileOffset = [&](uint32_t rva, size_t &out) {
    for (uint32_t i = 0; i < sections; ++i) {
      size_t header = sectionTable + 40 * i;
      uint32_t address = bytes.U32(header + 12);
      uint32_t rawSize = bytes.U32(header + 16);
      if (rva >= address && rva - address < rawSize) {
        out = bytes.U32(header + 20) + (rva - address);
        return true;
      }
    }
    return false;
  };
  size_t base = 0;
  if (!fileOffset(resourceRva, base)) {
    error = "the resource directory lies in no section";
    return false;
  }
  // Finds the entry of `id` (any entry when id is 0) in a directory.
  auto entry = [&](size_t directory, uint32_t id, uint32_t &target) {
    uint32_t count = bytes.U16(directory + 12) + bytes.U16(directory + 14);
    for (uint32_t i = 0; i < count; ++i) {
      size_t at = directory + 16 + 8 * i;
      if (!bytes.Has(at, 8))
        return false;
      if (id == 0 || bytes.U32(at) == id) {
        target = bytes.U32(at + 4);
        return true;
      }
    }
    return false;
  };
  uint32_t target = 0;
  size_t directory = base;
  for (uint32_t id : {16u, 0u}) { // the type, then the resource's name
    if (!entry(directory, id, target) || !(target & 0x80000000u)) {
      error = "no version resource";
      return false;
    }
    directory = base + (target & 0x7fffffffu);
  }
  // The third level: the language's entry points at the data.
  if (!entry(directory, 0, target) || (target & 0x80000000u)) {
    error = "no version resource data";
    return false;
  }
  size_t leaf = base + target;
  if (!fileOffset(bytes.U32(leaf), offset)) {
    error = "the version resource lies in no section";
    return false;
  }
  size = bytes.U32(leaf + 4);
  return bytes.Has(offset, size);
}

#ifdef _WIN32
// The system's reading of the fixed versions, or "" when it finds none.
bool SystemVersions(const char *path, std::string &fileVersion,
                    std::string &productVersion) {
  DWORD ignored = 0;
  DWORD size = GetFileVersionInfoSizeA(path, &ignored);
  if (size == 0)
    return false;
  std::vector<unsigned char> block(size);
  VS_FIXEDFILEINFO *fixed = nullptr;
  UINT length = 0;
  if (!GetFileVersionInfoA(path, 0, size, block.data()) ||
      !VerQueryValueA(block.data(), "\\", reinterpret_cast<void **>(&fixed), &length) ||
      length < sizeof(VS_FIXEDFILEINFO))
    return false;
  fileVersion = Dotted(fixed->dwFileVersionMS, fixed->dwFileVersionLS);
  productVersion = Dotted(fixed->dwProductVersionMS, fixed->dwProductVersionLS);
  return true;
}
#endif

} // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: pe_version FILE [NAME=VALUE]...\n");
    return 2;
  }
  const char *path = argv[1];
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "pe_version: cannot read %s\n", path);
    return 1;
  }
  CBytes bytes;
  bytes.data.assign(std::istreambuf_iterator<char>(in), {});

  CVersionInfo info;
  size_t offset = 0, size = 0;
  std::string error;
  if (!FindVersionResource(bytes, offset, size, error) ||
      !ParseVersionInfo(bytes, offset, size, info, error)) {
    std::fprintf(stderr, "pe_version: %s: %s\n", path, error.c_str());
    return 1;
  }
  std::printf("FILEVERSION=%s\nPRODUCTVERSION=%s\n", info.fileVersion.c_str(),
              info.productVersion.c_str());
  for (const auto &field : info.strings)
    std::printf("%s=%s\n", field.first.c_str(), field.second.c_str());

  int status = 0;
#ifdef _WIN32
  std::string systemFile, systemProduct;
  if (!SystemVersions(path, systemFile, systemProduct)) {
    std::fprintf(stderr, "pe_version: %s: the system finds no version\n", path);
    status = 1;
  } else if (systemFile != info.fileVersion || systemProduct != info.productVersion) {
    std::fprintf(stderr, "pe_version: %s: the system reads %s / %s\n", path,
                 systemFile.c_str(), systemProduct.c_str());
    status = 1;
  }
#endif
  for (int i = 2; i < argc; ++i) {
    std::string expectation = argv[i];
    size_t equals = expectation.find('=');
    if (equals == std::string::npos) {
      std::fprintf(stderr, "pe_version: '%s' is not NAME=VALUE\n", argv[i]);
      return 2;
    }
    std::string name = expectation.substr(0, equals);
    std::string want = expectation.substr(equals + 1);
    std::string have;
    bool found = true;
    if (name == "FILEVERSION") {
      have = info.fileVersion;
    } else if (name == "PRODUCTVERSION") {
      have = info.productVersion;
    } else {
      auto field = info.strings.find(name);
      found = field != info.strings.end();
      if (found)
        have = field->second;
    }
    if (!found || have != want) {
      std::fprintf(stderr, "pe_version: %s: %s is %s, expected \"%s\"\n", path,
                   name.c_str(), found ? ("\"" + have + "\"").c_str() : "missing",
                   want.c_str());
      status = 1;
    }
  }
  return status;
}
