# Register-Help.ps1 - registers a help title from PowerShell through
# shelverapi.dll (the DLL of PowerShell's own architecture: x64 for a
# 64-bit PowerShell), checks it, and removes it with -Remove.
#
#   .\Register-Help.ps1 -Chm C:\Widgets\widgets.chm -Chi C:\Widgets\widgets.chi
#   .\Register-Help.ps1 -Remove -Key '{...}'
param(
  [string]$Dll = (Join-Path $PSScriptRoot 'shelverapi.dll'),
  [string]$Contents = 'Widget SDK\Reference',
  [string]$Chm, [string]$Chi, [string]$Key = '',
  [switch]$Remove
)
Add-Type -TypeDefinition @'
using System;
using System.Runtime.InteropServices;
using System.Text;

public static class Shelver {
  [UnmanagedFunctionPointer(CallingConvention.StdCall, CharSet = CharSet.Unicode)]
  public delegate void Message(string line, IntPtr user);

  [DllImport("kernel32.dll", CharSet = CharSet.Unicode, SetLastError = true)]
  public static extern IntPtr LoadLibraryW(string path);

  [DllImport("shelverapi.dll", CharSet = CharSet.Unicode, CallingConvention = CallingConvention.StdCall)]
  public static extern int ShelverSetMessageCallbackW(Message callback, IntPtr user);
  [DllImport("shelverapi.dll", CharSet = CharSet.Unicode, CallingConvention = CallingConvention.StdCall)]
  public static extern int ShelverInstallW(string contents, string chm, string chi, string key,
    string locationRef, int version, int collection, int backup, int rebuildIndex,
    int lockWaitMs, StringBuilder keyBuffer, int keySize, out int keyNeeded,
    out int collectionUsed);
  [DllImport("shelverapi.dll", CharSet = CharSet.Unicode, CallingConvention = CallingConvention.StdCall)]
  public static extern int ShelverCheckTitleW(string key, int collection, int lockWaitMs);
  [DllImport("shelverapi.dll", CharSet = CharSet.Unicode, CallingConvention = CallingConvention.StdCall)]
  public static extern int ShelverRemoveW(string contents, string key, int collection,
    int backup, int rebuildIndex, int lockWaitMs);
  [DllImport("shelverapi.dll", CharSet = CharSet.Unicode, CallingConvention = CallingConvention.StdCall)]
  public static extern int ShelverGetLastFailureW(out int code, StringBuilder buffer, int size,
    out int needed);
}
'@

# Loaded from its full path once, DllImport finds it by name after that.
if ([Shelver]::LoadLibraryW($Dll) -eq [IntPtr]::Zero) { throw "cannot load $Dll" }
$onMessage = [Shelver+Message] { param($line, $user) Write-Verbose $line -Verbose }
[void][Shelver]::ShelverSetMessageCallbackW($onMessage, [IntPtr]::Zero)

function Get-ShelverFailure {
  $code = 0; $needed = 0
  $reason = New-Object System.Text.StringBuilder 1024
  [void][Shelver]::ShelverGetLastFailureW([ref]$code, $reason, $reason.Capacity, [ref]$needed)
  "code ${code}: $reason"
}

if ($Remove) {
  if ([Shelver]::ShelverRemoveW($Contents, $Key, -1, 0, 0, 30000) -ne 0) {
    throw "remove failed, $(Get-ShelverFailure)"
  }
  return
}
$keyBuffer = New-Object System.Text.StringBuilder 64
$needed = 0; $collection = 0
if ([Shelver]::ShelverInstallW($Contents, $Chm, $Chi, $Key, $null, -1, -1, 0, 0, 30000,
    $keyBuffer, $keyBuffer.Capacity, [ref]$needed, [ref]$collection) -ne 0) {
  throw "install failed, $(Get-ShelverFailure)"
}
if ([Shelver]::ShelverCheckTitleW($keyBuffer.ToString(), $collection, -1) -ne 0) {
  throw "registered but not found, $(Get-ShelverFailure)"
}
"registered $keyBuffer in collection $collection"
