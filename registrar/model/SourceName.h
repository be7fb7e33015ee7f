// SourceName.h - the source name the registrar's precondition reports carry,
// from the file models as from the registrar itself.
#pragma once

#define RUVURARI_SOURCE "RUVURari"
