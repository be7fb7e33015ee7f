// System.cpp - the calls a system backend may leave to the base.
#include "platform/System.h"

void CSystem::PrefaultForWrite(void * /*p*/, size_t /*nSize*/) {}
