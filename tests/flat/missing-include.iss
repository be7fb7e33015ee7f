; A script whose include is not there: the check must not pass it on the
; declarations it has itself.
#include "Nowhere.isi"

[Code]
function ShelverCheckTitleW(UniqueKey: String; Collection, LockWaitMs: Integer): Integer;
  external 'ShelverCheckTitleW@{app}\shelverapi.dll stdcall delayload setuponly';
