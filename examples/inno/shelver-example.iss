; shelver-example.iss - registers a help title with an HTML Help collection
; from an Inno Setup installer, through shelver's flat interface.
;
; Build one installer per architecture: iscc shelver-example.iss (x86) or
; iscc /DArch=x64 shelver-example.iss. Each ships the shelverapi.dll of its
; architecture (from that build's "cmake --install" bin folder) into {app},
; so that the uninstaller can load it after setup has gone.

#ifndef Arch
  #define Arch "x86"
#endif

[Setup]
AppName=Widget SDK Help
AppVersion=1.0
DefaultDirName={autopf}\Widget SDK
OutputBaseFilename=widget-sdk-help-{#Arch}
#if Arch == "x64"
ArchitecturesAllowed=x64compatible
ArchitecturesInstallIn64BitMode=x64compatible
#endif

[Files]
Source: "{#Arch}\shelverapi.dll"; DestDir: "{app}"; Flags: ignoreversion
Source: "Help\widgets.chm"; DestDir: "{app}\Help"
Source: "Help\widgets.chi"; DestDir: "{app}\Help"

[Code]
const
  WidgetContents = 'Widget SDK\Reference';
  NoLockWaitBound = -1;

type
  TShelverMessage = procedure(Line: String; UserData: Integer);

var
  WidgetKey: String;

// Setup loads the DLL from {app} once the files are installed; the
// uninstaller loads the copy left in {app}. Both are stdcall with
// undecorated names on x86 and x64 alike.
function ShelverSetMessageCallbackW(Callback: Longword; UserData: Integer): Integer;
  external 'ShelverSetMessageCallbackW@{app}\shelverapi.dll stdcall delayload setuponly';
function ShelverInstallW(Contents, ChmFile, ChiFile, UniqueKey, LocationRef: String;
  Version, Collection, Backup, RebuildIndex, LockWaitMs: Integer;
  KeyBuffer: String; KeySize: Integer; var KeyNeeded: Integer;
  var CollectionUsed: Integer): Integer;
  external 'ShelverInstallW@{app}\shelverapi.dll stdcall delayload setuponly';
function ShelverCheckTitleW(UniqueKey: String; Collection, LockWaitMs: Integer): Integer;
  external 'ShelverCheckTitleW@{app}\shelverapi.dll stdcall delayload setuponly';
function ShelverGetLastFailureW(var Code: Integer; Buffer: String; Size: Integer;
  var Needed: Integer): Integer;
  external 'ShelverGetLastFailureW@{app}\shelverapi.dll stdcall delayload setuponly';

function UninstallSetMessageCallbackW(Callback: Longword; UserData: Integer): Integer;
  external 'ShelverSetMessageCallbackW@{app}\shelverapi.dll stdcall delayload uninstallonly';
function UninstallRemoveW(Contents, UniqueKey: String;
  Collection, Backup, RebuildIndex, LockWaitMs: Integer): Integer;
  external 'ShelverRemoveW@{app}\shelverapi.dll stdcall delayload uninstallonly';

procedure OnShelverMessage(Line: String; UserData: Integer);
begin
  Log('shelver: ' + Line);
end;

function LastFailure(): String;
var
  Code, Needed: Integer;
begin
  Result := StringOfChar(' ', 1024);
  if ShelverGetLastFailureW(Code, Result, 1024, Needed) = 0 then
    Result := Copy(Result, 1, Pos(#0, Result + #0) - 1)
  else
    Result := 'shelver gave no reason';
end;

procedure RegisterHelp();
var
  Needed, Collection, Code: Integer;
begin
  ShelverSetMessageCallbackW(CreateCallback(@OnShelverMessage), 0);
  WidgetKey := StringOfChar(' ', 64);
  Code := ShelverInstallW(WidgetContents, ExpandConstant('{app}\Help\widgets.chm'),
    ExpandConstant('{app}\Help\widgets.chi'), '', '', -1, -1, 0, 0, 30000,
    WidgetKey, 64, Needed, Collection);
  if Code <> 0 then begin
    MsgBox('The help could not be registered: ' + LastFailure(), mbError, MB_OK);
    exit;
  end;
  WidgetKey := Copy(WidgetKey, 1, Needed - 1);
  SetIniString('Help', 'Key', WidgetKey, ExpandConstant('{app}\help.ini'));
  if ShelverCheckTitleW(WidgetKey, Collection, NoLockWaitBound) <> 0 then
    MsgBox('The help was registered but is not found: ' + LastFailure(), mbError, MB_OK);
end;

procedure CurStepChanged(CurStep: TSetupStep);
begin
  // The help files are in place only after ssInstall.
  if CurStep = ssPostInstall then
    RegisterHelp();
end;

procedure CurUninstallStepChanged(CurUninstallStep: TUninstallStep);
var
  Key: String;
begin
  if CurUninstallStep = usUninstall then begin
    Key := GetIniString('Help', 'Key', '', ExpandConstant('{app}\help.ini'));
    if Key <> '' then begin
      UninstallSetMessageCallbackW(CreateCallback(@OnShelverMessage), 0);
      if UninstallRemoveW(WidgetContents, Key, -1, 0, 0, 30000) <> 0 then
        Log('shelver: the help could not be removed');
    end;
    // Let the uninstaller delete the DLL and the file naming the key.
    UnloadDLL(ExpandConstant('{app}\shelverapi.dll'));
    DeleteFile(ExpandConstant('{app}\help.ini'));
  end;
end;
