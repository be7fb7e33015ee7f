; A script whose declarations the check must refuse: a wrong number of
; parameters, a missing stdcall and a name the library does not export.
[Code]
function ShelverCheckTitleW(UniqueKey: String; Collection: Integer): Integer;
  external 'ShelverCheckTitleW@files:shelverapi.dll stdcall';
function ShelverRemoveLocationW(LocationRef: String; LockWaitMs: Integer): Integer;
  external 'ShelverRemoveLocationW@files:shelverapi.dll cdecl';
function ShelverFormatDisk(Drive: String): Integer;
  external 'ShelverFormatDisk@files:shelverapi.dll stdcall';
