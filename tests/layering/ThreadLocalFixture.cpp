// ThreadLocalFixture.cpp - a DLL with what the thread-exit check must find:
// a thread_local with a destructor.
#include <string>

extern "C" __declspec(dllexport) int ThreadLocalFixture(const char *pszText) {
  static thread_local std::string t_text;
  t_text = pszText;
  return static_cast<int>(t_text.size());
}
