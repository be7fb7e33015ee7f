// CustomActionData.h - the name=value text a deferred custom action reads.
//
// A deferred action sees no property but CustomActionData, so a
// property-setting action packs its arguments into that one text:
//
//   Name=Value;Name=Value;...
//
// A single ';' ends a pair; ';;' stands for one ';' inside a value, so any
// text can be passed. A value runs from the first '=' of its pair (later
// '=' belong to the value) and is taken as it is: no spaces are trimmed. A
// trailing ';' after the last pair is allowed. Names are checked by the
// caller (ActionArguments.h); here a pair only needs a non-empty name and
// its '='.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

using CustomActionPairs = std::vector<std::pair<std::string, std::string>>;

// Splits text into its pairs, in order. False for a malformed text, with a
// one-line reason in error (pairs then holds the pairs read before it).
bool SplitCustomActionData(const std::string &text, CustomActionPairs &pairs,
                           std::string &error);

// Appends one pair to text in the form SplitCustomActionData reads, each ';'
// of the value doubled. The name must hold neither '=' nor ';'.
void AppendCustomActionPair(std::string &text, const std::string &name,
                            const std::string &value);

// Formats one value's template as the installer formats a property
// ("[HELPDIR]s.chm", "[#File]"): true with the text in value, else false
// with a one-line reason in error.
using CustomActionFormatter = std::function<bool(const std::string &pattern,
                                                 std::string &value, std::string &error)>;

// Builds a deferred action's CustomActionData from a recipe: the recipe is
// in the form SplitCustomActionData reads ("Contents=[HELP_CONTENTS];Key=
// [HELP_KEY]", a ';' of the recipe's own doubled), and it is split into its
// pairs before anything is formatted. Each value is then formatted on its
// own and appended with its ';' doubled, so that a property's value, which
// a user may set, always stays one value and can never add a pair. False
// with a one-line reason in error for a malformed recipe or a value that
// cannot be formatted; data then holds nothing.
bool BuildCustomActionData(const std::string &recipe, const CustomActionFormatter &format,
                           std::string &data, std::string &error);
