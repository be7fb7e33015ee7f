// Consumer.cpp - links shelver::shelver and binds every ordinal through the
// one exported symbol; constructs and destroys a registrar and asks it for
// the registry file name, which needs no help environment.
#include <shelver/HelpRegistrar.h>

#include <cstdio>
#include <cstring>

int main() {
  for (int n = SHELVER_ORD_CONSTRUCT; n <= SHELVER_ORD_REMOVE; ++n)
    if (!HelpRegistrarOrdinal(n)) {
      std::printf("ordinal %d missing\n", n);
      return 1;
    }
  if (HelpRegistrarOrdinal(0) || HelpRegistrarOrdinal(21)) {
    std::printf("ordinals outside 1 to 20 answer an entry point\n");
    return 1;
  }
  alignas(SHELVER_REGISTRAR_ALIGN) static unsigned char memory[SHELVER_REGISTRAR_SIZE];
  auto construct = reinterpret_cast<ShelverConstructFn>(HelpRegistrarOrdinal(1));
  auto destruct = reinterpret_cast<ShelverDestructFn>(HelpRegistrarOrdinal(2));
  auto fileName = reinterpret_cast<ShelverGetColRegFileNameFn>(HelpRegistrarOrdinal(12));
  void *registrar = construct(memory);
  const char *name = fileName(registrar);
  bool ok = registrar == memory && name && std::strcmp(name, "hhcolreg.dat") == 0;
  destruct(registrar);
  std::printf("%s\n", ok ? "ok" : "wrong answers");
  return ok ? 0 : 1;
}
