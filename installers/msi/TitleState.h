// TitleState.h - where a title is registered, recorded for its rollback.
//
// A rollback must put back the state from before its action, and by the
// time it runs the action has changed it. So RecordTitleState (the entry point), an
// immediate action run while the install is planned (after the property-setting action
// that forms the rollback's data, before the rollback action takes it), reads the title's
// state in its collection and adds it to the rollback's CustomActionData: "Before" says
// whether hhcolreg.dat held a LocationHistory of the title for that collection and
// whether the .col file held its entry under the contents path (none, dat, col or both);
// when hhcolreg.dat held it, BeforeChm, BeforeChi, BeforeLocationRef and
// BeforeVersion carry its values there. When the .col file held the title's
// entry under another contents path, BeforeContents names that path: an
// install moves the entry, and its rollback moves it back.
#pragma once

#include "installers/msi/ActionRunner.h"

#include <string>

// Reads the data of a title action's rollback (the form of InstallTitle's or
// RemoveTitle's data) and answers it in amended with the state added. When
// the state cannot be told (Collection=all, no readable help environment,
// no default collection, a state recorded already) amended is the data as
// it was and a line says why. False, after the reason and a "failed" line,
// for malformed data or a state that could not be read for another reason
// (another set-up holds the lock; with a contents path, a .col file that
// cannot be read): a rollback without it would remove a title that was
// there before.
// pszLabel names the data (its property) in the lines.
bool AddTitleState(const char *pszLabel, const std::string &data, std::string &amended,
                   CActionLog &log);
