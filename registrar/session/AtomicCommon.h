// AtomicCommon.h - the steps the all-or-nothing install and remove share.
#pragma once

#include "platform/Files.h"
#include "registrar/session/ColWork.h"
#include "registrar/session/SessionRun.h"

#include <memory>
#include <string>
#include <vector>

// Why a text cannot be written into a file so that it reads back the same
// (the writer's quote rule), or null when it can.
const char *TextFault(const char *pszText);
