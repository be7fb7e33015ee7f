; shelver-example.iss - registers a help title with an HTML Help collection
; from an Inno Setup installer, through shelver's flat interface.
;
; Build one installer per architecture: iscc shelver-example.iss (x86) or
; iscc /DArch=x64 shelver-example.iss. Each ships the shelverapi.dll of its
; architecture (from that build's "cmake --install" bin folder) into {app},
; so that the uninstaller can load it after setup has gone. Shelver.isi
; declares the library's functions.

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

; The declarations of shelverapi.dll: Shelver.isi lies beside this script
; in the release zip's inno/ folder, and in installers/inno/ of the source
; tree. #include resolves a relative name from the including file's folder.
#if FileExists(AddBackslash(SourcePath) + "Shelver.isi")
  #include "Shelver.isi"
#else
  #include "..\..\installers\inno\Shelver.isi"
#endif

[Code]
const
  WidgetContents = 'Widget SDK\Reference';
  NoLockWaitBound = -1;

var
  WidgetKey: String;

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
